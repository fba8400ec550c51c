/*
 * Checks how a saved register entry is read back: the excipient and posology sentences are split
 * into their parts, the saved total is turned into grams per unit, and the patient is found again
 * from the text of name and code. The calls take strings and records held in memory, so most tests
 * are tables of inputs with expected results. Several rows cover entries without the usual
 * wording, where a fallback rule gives the result.
 */
#include "register/registro_riapri.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registries/pazienti_file.h"

namespace {

TEST(RegistroRiapri, ExcipientFieldSplitAtItsSeparator) {
  struct Case {
    const char* campo;
    const char* forma;
    const char* nome;
    const char* numero;
  } cases[] = {
      {"Olio di oliva ml 10", "Estratto oleoso", "Olio di oliva", "10"},
      {"Olio di oliva ml 10,5", "Estratto oleoso", "Olio di oliva", "10,5"},
      {"Olio ml  ml 20", "Estratto oleoso", "Olio ml ", "20"},  // the last separator
      {"Nessuno - Unita posologiche 30", "Cartine", "Nessuno", "30"},
      {"Nessuno - Unita posologiche 180.00", "Capsule decarbossilate", "Nessuno", "180.00"},
      // Edited or older entries: the digits, and the text without 8 characters.
      {"Olio MCT 25ml", "Estratto oleoso", "Olio ", "25"},
      {"Olio 5", "Estratto oleoso", "", "5"},
      {"Nessuno 30 unità", "Cartine", "Nessuno ", "30"},
  };
  // The fallback drops the last 8 characters, counted as characters and not as bytes: "Nessuno 30
  // unità" has 16, so "Nessuno " remains, while "Olio 5" has fewer than 8 and leaves an empty
  // name.
  for (const Case& c : cases) {
    vdl::EccipienteRegistro e = vdl::registro_leggi_eccipiente(c.campo, c.forma);
    EXPECT_EQ(e.nome, c.nome) << c.campo;
    EXPECT_EQ(e.numero, c.numero) << c.campo;
  }
}

TEST(RegistroRiapri, PosologySentenceReadBackAsWritten) {
  struct Case {
    const char* campo;
    const char* p;
    const char* f;
  } cases[] = {
      {"2 capsule 3 volte al giorno", "2", "3"},
      {"1 capsula apribile 2 volte al giorno", "1", "2"},
      {"3 Capsule apribili 2 volte al giorno", "3", "2"},
      {"0,5 goccia 2 volte al giorno", "0,5", "2"},
      {"2 gocce  volta al giorno", "2", ""},
      {" capsula 2 volte al giorno", "", "2"},
      {"2  2 volte al giorno", "2", "2"},
      // Without the ending: digits at the start, digits from the third on.
      {"5 gocce 2 volte", "5", "2"},
      {"12 x 3", "12", "3"},
      {"1 2 3", "1", "23"},
      {"7", "7", "7"},
      {"", "", ""},
  };
  // "1 2 3" lacks the ending, so P is the 1 at the start and F joins the digits from the third
  // character on, giving 23.
  for (const Case& c : cases) {
    vdl::PosologiaRegistro r = vdl::registro_leggi_posologia(c.campo);
    EXPECT_EQ(r.p, c.p) << c.campo;
    EXPECT_EQ(r.f, c.f) << c.campo;
  }
}

TEST(RegistroRiapri, GramsPerUnitInvertTheTotal) {
  // 6 g over 20 sachets taken 1 x 3 a day: 0.10 g each.
  EXPECT_DOUBLE_EQ(vdl::registro_grammi_per_unita("Cartine", "6.00", "20", "1", "3"), 0.1);
  // 10 / (20 x 1 x 1). In the decarbossilate row that follows, 18 / 180 is already the dose, so P
  // and F do not divide again.
  EXPECT_DOUBLE_EQ(vdl::registro_grammi_per_unita("Capsule apribili", "10", "20", "1", "1"), 0.5);
  // 0,1 g per capsule, P 2 F 3: 180 capsules, 18 g saved.
  EXPECT_DOUBLE_EQ(vdl::registro_grammi_per_unita("Capsule decarbossilate", "18.00", "180", "2", "3"), 0.1);
  // An empty count leaves the 6 g undivided, while a count of 0 gives 0 and not an infinite value.
  EXPECT_DOUBLE_EQ(vdl::registro_grammi_per_unita("Cartine", "6", "", "1", "1"), 6.0);
  EXPECT_DOUBLE_EQ(vdl::registro_grammi_per_unita("Cartine", "6", "0", "1", "1"), 0.0);
  // The oil form gives 0 even when every number is present.
  EXPECT_DOUBLE_EQ(vdl::registro_grammi_per_unita("Estratto oleoso", "1.00", "10", "5", "2"), 0.0);
}

vdl::Record paziente(const std::string& nome, const std::string& codice) {
  std::array<std::string, vdl::kCampiPaziente> campi;
  campi[vdl::kPazienteNome] = nome;
  campi[vdl::kPazienteCodice] = codice;
  return vdl::paziente_record(campi);
}

TEST(RegistroRiapri, PatientOfAnEntry) {
  const std::vector<vdl::Record> pazienti = {
      paziente("GIOVANNA BIANCHI", "11"), paziente("ANNA BIANCHI", "12"),    paziente("MARIO ROSSI", "7"),
      paziente("MARIO ROSSI", "8"),       paziente("LUCIA NERI NUOVA", "9"),
  };
  struct Case {
    std::string campo0;
    long expected;
  } cases[] = {
      {"ANNA BIANCHI Cod. 12", 1},                             // not GIOVANNA, whose name holds ANNA
      {"Mario Rossi Cod. 8", 3},                               // the homonym with that code, letters folded
      {"MARIO ROSSI Cod. 7", 2},    {"LUCIA NERI Cod. 9", 4},  // renamed since: by the code
      {"ANNA BIANCHI Cod. 99", -1},                            // no such patient
      {"ANNA BIANCHI", -1},
  };
  for (const Case& c : cases) EXPECT_EQ(vdl::registro_paziente_di(c.campo0, pazienti), c.expected) << c.campo0;

  // A text longer than the field matches as the register stored it.
  const std::string lungo(50, 'Z');
  // The stored text stops at 59 bytes: 50 letters, 6 for " Cod. " and the first 3 digits of the
  // code.
  std::vector<vdl::Record> uno = {paziente(lungo, "123456789")};
  EXPECT_EQ(vdl::registro_paziente_di(lungo + " Cod. 123", uno), 0);
}

TEST(RegistroRiapri, NameAndCodeOfAnUnknownPatient) {
  std::string nome, codice;
  // The last " Cod. " separates, so the earlier one stays in the name.
  vdl::registro_nome_codice("ANNA Cod. X Cod. 12", nome, codice);
  EXPECT_EQ(nome, "ANNA Cod. X");
  EXPECT_EQ(codice, "12");
  vdl::registro_nome_codice("ANNA", nome, codice);
  EXPECT_EQ(nome, "ANNA");
  EXPECT_EQ(codice, "");
}

}  // namespace
