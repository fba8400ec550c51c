#include "register/scadenze_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "register/registro_file.h"
#include "storage/crypto_file.h"
#include "storage/storage_test_util.h"

namespace {

const vdl::Giorno kOggi{15, 3, 2026};

vdl::Record voce(const std::string& paziente, const std::string& data, const std::string& durata) {
  vdl::Record r(vdl::kRegistroRecord, '\0');
  vdl::field_put(r, 0, paziente.c_str());
  vdl::field_put(r, vdl::kRegistroOffset[10], data.c_str());
  vdl::field_put(r, vdl::kRegistroOffset[11], durata.c_str());
  return r;
}

class ScadenzeTest : public storage_test::StorageTest {
 protected:
  void salva(const std::vector<vdl::Record>& voci) {
    for (const vdl::Record& r : voci) ASSERT_EQ(vdl::registro_salva("registro.bin", r), vdl::EsitoRegistro::kFatto);
  }
  // A register with fixed dates, today being 15/03/2026.
  void registro_di_prova() {
    salva({
        // Latest entry counts: the first plan ended 14 days ago, the second
        // (saved after it) runs to 10/06/26: not listed.
        voce("ANNA Cod. A1", "01/01/26", "Due"),
        voce("ANNA Cod. A1", "10/03/26", "Tre"),
        voce("BRUNO Cod. B1", "31/01/26", "uno"),    // 28/02/26 (day clamped): ended 15 days ago
        voce("CARLA Cod. C1", "15/02/26", "SEI"),    // 15/08/26: not listed
        voce("DARIO Cod. D1", "12/02/26", " Uno "),  // 12/03/26: ended 3 days ago
        voce("ELSA Cod. E1", "13/02/26", "Due"),     // 13/04/26: in 29 days
        voce("FABIO Cod. F1", "13/01/26", "Uno"),    // 13/02/26: ended 30 days ago, still listed
        voce("GINO Cod. G1", "12/01/26", "Uno"),     // 12/02/26: 31 days ago, not listed
        voce("IVO Cod. I1", "14/02/26", "Due"),      // 14/04/26: in 30 days, listed
        voce("LEA Cod. L1", "16/02/26", "Due"),      // 16/04/26: in 32 days, not listed
        voce("MARA Cod. M1", "15/02/26", "Uno"),     // today
        voce("NINO Cod. N1", "01/03/26", "tre mesi"),
        voce("OLGA Cod. O1", "ieri", "Uno"),
    });
  }
};

TEST(MesiDaDurata, TheWordsOneToSixInAnyCase) {
  const std::vector<std::pair<const char*, int>> ok = {{"Uno", 1},     {"due", 2},    {"TRE", 3},
                                                       {"Quattro", 4}, {"cInQuE", 5}, {" Sei\t", 6}};
  for (const auto& [t, m] : ok) EXPECT_EQ(vdl::mesi_da_durata(t), m) << t;
  for (const char* t : {"", "1", "Sette", "uno mese", "Unoo", "tre mesi"})
    EXPECT_FALSE(vdl::mesi_da_durata(t).has_value()) << t;
}

TEST_F(ScadenzeTest, TheListUnderAFixedClock) {
  registro_di_prova();
  std::vector<vdl::PianoInScadenza> piani = vdl::piani_in_scadenza("registro.bin", kOggi);
  std::vector<std::string> chi, stati;
  for (const auto& p : piani) {
    chi.push_back(p.paziente);
    stati.push_back(p.stato);
  }
  EXPECT_EQ(chi, (std::vector<std::string>{"FABIO Cod. F1", "BRUNO Cod. B1", "DARIO Cod. D1", "MARA Cod. M1",
                                           "ELSA Cod. E1", "IVO Cod. I1", "NINO Cod. N1", "OLGA Cod. O1"}));
  EXPECT_EQ(stati, (std::vector<std::string>{"scaduto da 30 giorni", "scaduto da 15 giorni", "scaduto da 3 giorni",
                                             "scade oggi", "scade tra 29 giorni", "scade tra 30 giorni",
                                             "durata non leggibile", "data non leggibile"}));
  ASSERT_TRUE(piani[1].fine.has_value());
  EXPECT_EQ(*piani[1].fine, (vdl::Giorno{28, 2, 2026}));
  EXPECT_EQ(piani[1].giorni, -15);
  EXPECT_FALSE(piani[6].fine.has_value());
  EXPECT_EQ(piani[6].durata, "tre mesi");
  // The entry the list names is the patient's latest in the register.
  vdl::Record r;
  ASSERT_TRUE(vdl::leggi_record_registro("registro.bin", piani[0].indice, r));
  EXPECT_EQ(vdl::field_get(r, 0), "FABIO Cod. F1");
}

// Read one entry at a time, scrambled with a password, the scan gives what
// one whole read gives, and the old 780-byte form is read at its own offsets.
TEST_F(ScadenzeTest, SlicesProtectionAndTheOldForm) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  registro_di_prova();
  ASSERT_EQ(dir.read("registro.bin").find("FABIO"), std::string::npos);
  std::vector<vdl::PianoInScadenza> intera = vdl::piani_in_scadenza("registro.bin", kOggi);
  ASSERT_EQ(intera.size(), 8u);
  vdl::ScansionePiani s;
  ASSERT_TRUE(s.apri("registro.bin"));
  int passi = 0;
  while (s.passo(1)) ++passi;
  EXPECT_EQ(passi, 13 - 1);
  EXPECT_TRUE(s.finita());
  std::vector<vdl::PianoInScadenza> a_fette = s.elenco(kOggi);
  ASSERT_EQ(a_fette.size(), intera.size());
  for (size_t i = 0; i < intera.size(); ++i) {
    EXPECT_EQ(a_fette[i].paziente, intera[i].paziente);
    EXPECT_EQ(a_fette[i].stato, intera[i].stato);
  }

  vdl::crypto_reset();
  std::string vecchio(780 * 2, '\0');
  vdl::field_put(vecchio, 0, "ZENO Cod. Z1");
  vdl::field_put(vecchio, 180, "Bedrocan");
  vdl::field_put(vecchio, 240, "1.00");
  vdl::field_put(vecchio, 600, "20/02/26");
  vdl::field_put(vecchio, 660, "Uno");
  vdl::field_put(vecchio, 780, "ZENO Cod. Z1");
  vdl::field_put(vecchio, 780 + 180, "Bedrocan");
  vdl::field_put(vecchio, 780 + 240, "1.00");
  vdl::field_put(vecchio, 780 + 600, "01/03/26");
  vdl::field_put(vecchio, 780 + 660, "Uno");
  dir.write("vecchio.bin", vecchio);
  std::vector<vdl::PianoInScadenza> v = vdl::piani_in_scadenza("vecchio.bin", kOggi);
  ASSERT_EQ(v.size(), 1u);
  EXPECT_EQ(v[0].data, "01/03/26");
  EXPECT_EQ(v[0].stato, "scade tra 17 giorni");
  EXPECT_EQ(v[0].indice, 1);
}

TEST_F(ScadenzeTest, NoRegisterNoPlansAndTheStatusLine) {
  EXPECT_TRUE(vdl::piani_in_scadenza("registro.bin", kOggi).empty());
  vdl::ScansionePiani s;
  EXPECT_TRUE(s.apri("registro.bin"));
  EXPECT_FALSE(s.passo(100));
  EXPECT_EQ(vdl::riga_stato_scadenze(0), "");
  EXPECT_NE(vdl::riga_stato_scadenze(1).find("1 piano terapeutico in scadenza"), std::string::npos);
  EXPECT_NE(vdl::riga_stato_scadenze(7).find("7 piani terapeutici in scadenza"), std::string::npos);
}

}  // namespace
