// The composition snapshot and the form table: every form through every
// document and the register entry, each made from one composition alone.
#include "composer/composizione.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_config.h"
#include "common/number_format.h"
#include "composer/forme.h"
#include "composer/prescription_state.h"
#include "printing/documenti.h"
#include "printing/modello_prescrizione.h"
#include "printing/non_ssn.h"
#include "printing/ricetta_ssn.h"
#include "register/registro_file.h"
#include "register/registro_riapri.h"
#include "register/registro_voce.h"
#include "storage/record_file.h"
#include "support/temp_dir.h"

namespace {

using vdl::Forma;

bool contiene(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

// A composition of form `f`: two substances where the form takes them, the
// olive oil where it needs an excipient.
vdl::Composizione di(Forma f) {
  vdl::Composizione c;
  c.paziente.nome = "ROSSI MARIO";
  c.paziente.codice = "RSS01";
  c.paziente.asp = "ASP Enna";
  c.paziente_scelto = true;
  c.medico.nome = "Anna";
  c.medico.cognome = "Verdi";
  c.forma = &vdl::forma_di(f);
  c.via = "orale";
  c.via_orale = true;
  c.posologia = "2";
  c.frequenza = "3";
  c.metodo = "Sifap";
  c.data = "15/03/26";
  if (vdl::forma_per_unita(*c.forma)) {
    c.sostanze = {{"Bedrocan", "0,1"}};
    c.numero_unita = "20";
  } else {
    c.sostanze = {{"Bedrocan", "0,1"}, {"FM2 + X", "0,05"}};
    c.eccipiente = vdl::EccipienteComposto{"Olio di oliva", "20"};
  }
  c.capsule_qt = "180.00";
  c.capsule = 180;
  return c;
}

TEST(FormaTable, OneRowPerFormAndOneWriterOfTheFlags) {
  int n = 0;
  const vdl::FormaPreparazione* forme = vdl::forme_preparazione(&n);
  ASSERT_EQ(n, 4);
  for (int i = 0; i < n; ++i) {
    const vdl::FormaPreparazione& f = forme[i];
    SCOPED_TRACE(f.testo);
    EXPECT_EQ(vdl::forma_da_testo(std::string(f.testo)), &f);
    vdl::imposta_forma(f.forma);
    for (int j = 0; j < n; ++j) EXPECT_EQ(*forme[j].flag, i == j ? 1 : 0);
    EXPECT_EQ(vdl::forma_dai_flag(), f.forma);
    // Only the forms that can be inhaled are offered by "Selezione".
    EXPECT_EQ(f.voce_selezione != nullptr, f.inalabile);
    // A form needs an excipient exactly when it is not counted in units.
    EXPECT_EQ(f.eccipiente, !vdl::forma_per_unita(f));
  }
  EXPECT_EQ(vdl::forma_da_testo(std::string("cartine")), nullptr);  // exact texts only
}

// Every form through every document: each prints its own substances with
// their grams, its own units and excipient, and nothing of another form.
TEST(FormaTable, EveryFormThroughEveryDocument) {
  struct Atteso {
    Forma forma;
    const char* ssn;
    const char* galenica;
    const char* non_ssn;
    const char* totale;
    const char* campo5;
    const char* posologia;
  };
  const Atteso attesi[] = {
      {Forma::kOlio,
       "Prepara Bedrocan g 0,1\ne FM2 + X g 0,05\nin Olio di oliva ml 20 metodica Sifap\nsomministra 2 gocce 3",
       "Bedrocan g 0,1 + FM2 + X g 0,05 in Olio di oliva ml 20 metodica Sifap",
       "Bedrocan g 0,1\ne FM2 + X g 0,05\nin Olio di oliva ml 20 metodica Sifap", "0.15", "Olio di oliva ml 20",
       "2 gocce 3 volte al giorno per via orale"},
      {Forma::kCartine, "Prepara Bedrocan g 0,1\nn. 20 cartine somministra 2 cartine 3 volte",
       "Bedrocan g 0,1 n\xC2\xB0 20 cartine", "Bedrocan g 0,1\nN. 20 Cartine / Bustine", "2.00",
       "Nessuno - Unita posologiche 20", "2 cartine 3 volte al giorno per via orale"},
      {Forma::kCapsule, "Prepara Bedrocan g 0,1\ne FM2 + X g 0,05\nn. 180 capsule decarbossilate\nin Olio di oliva 20",
       "Bedrocan g 0,1 + FM2 + X g 0,05 in Olio di oliva 20 n\xC2\xB0 180 capsule decarbossilate",
       "Bedrocan g 0,1\ne FM2 + X g 0,05\nN. 180 Capsule decarbossilate", "27.00",
       "Olio di oliva - Unita posologiche 180.00", "2 capsule 3 volte al giorno per via orale"},
      {Forma::kApribili, "Prepara Bedrocan g 0,1\nn. 20 capsule apribili somministra 2 capsule 3 volte",
       "Bedrocan g 0,1 n\xC2\xB0 20 capsule apribili", "Bedrocan g 0,1\nN. 20 Capsule apribili", "2.00",
       "Nessuno - Unita posologiche 20", "2 capsule 3 volte al giorno per via orale"},
  };
  vdl_test::TempWorkdir env;
  for (const Atteso& a : attesi) {
    const vdl::Composizione c = di(a.forma);
    SCOPED_TRACE(c.forma_testo());
    EXPECT_EQ(vdl::composizione_mancante(c), std::nullopt);
    testing::internal::CaptureStdout();
    const std::string ssn = vdl::pagina_ssn(c).prescrizione;
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(contiene(ssn, a.ssn)) << ssn;
    EXPECT_EQ(vdl::pagina_prescrizione(c).corpo, a.galenica);
    EXPECT_EQ(vdl::testo_preparazione(c), a.galenica);
    EXPECT_EQ(vdl::testi_non_ssn(c).prescrizione, a.non_ssn);
    EXPECT_EQ(vdl::testi_non_ssn(c).posologia, a.posologia);
    EXPECT_EQ(vdl::frase_posologia(c), a.posologia);
    EXPECT_EQ(vdl::format_fixed(vdl::totale_cannabis(c), 2), a.totale);

    // The register entry, and what a reopen reads back from it.
    const vdl::Record r = vdl::registro_record(c, vdl::registro_posologia(c.posologia, c.frequenza, c.forma_testo()));
    auto campo = [&r](size_t i) { return vdl::field_get(r, vdl::kRegistroOffset[i], vdl::kRegistroLarghezza[i]); };
    EXPECT_EQ(campo(0), "ROSSI MARIO Cod. RSS01");
    EXPECT_EQ(vdl::registro_nomi(campo(3)), c.nomi());
    EXPECT_EQ(campo(4), a.totale);
    EXPECT_EQ(campo(5), a.campo5);
    EXPECT_EQ(campo(6), c.forma_testo());
    EXPECT_EQ(campo(7), a.forma == Forma::kOlio ? "Sifap" : "Nessuno");
    const std::optional<vdl::VoceRegistroV1> v = vdl::registro_leggi_v1(campo(3));
    ASSERT_TRUE(v);
    ASSERT_EQ(v->sostanze.size(), c.sostanze.size());
    for (size_t i = 0; i < c.sostanze.size(); ++i) {
      EXPECT_EQ(v->sostanze[i].nome, c.sostanze[i].nome);
      EXPECT_EQ(v->sostanze[i].grammi, c.sostanze[i].grammi);
    }
    EXPECT_EQ(v->eccipiente.nome, c.eccipiente ? c.eccipiente->nome : "");
    EXPECT_EQ(v->eccipiente.quantita, c.eccipiente ? c.eccipiente->quantita : "");
    EXPECT_EQ(v->unita, a.forma == Forma::kOlio ? "" : a.forma == Forma::kCapsule ? "180.00" : "20");
  }
}

TEST(Composizione, WhatIsMissingIsNamedInOneMessage) {
  vdl::Composizione vuota;
  EXPECT_EQ(vdl::composizione_mancante(vuota), std::string("Inserisci prima una prescrizione"));
  vdl::Composizione c = di(Forma::kOlio);
  c.paziente = {};
  c.eccipiente.reset();
  EXPECT_EQ(vdl::composizione_mancante(c),
            std::string("Prescrizione incompleta, manca il paziente e l'eccipiente con la sua quantit\xC3\xA0"));
  c = di(Forma::kCartine);
  c.numero_unita.clear();
  c.sostanze[0].grammi = "0";
  EXPECT_EQ(vdl::composizione_mancante(c),
            std::string("Prescrizione incompleta, manca una sostanza con i suoi grammi e il numero di cartine"));
  c = di(Forma::kCapsule);
  c.eccipiente->quantita = "qb";  // an entry of an older register
  EXPECT_EQ(vdl::composizione_mancante(c), std::nullopt);
  c = di(Forma::kOlio);
  c.eccipiente->quantita = "0";
  EXPECT_TRUE(vdl::composizione_mancante(c));
  EXPECT_EQ(vdl::domanda_paziente(di(Forma::kOlio)), "Stampare per ROSSI MARIO (RSS01)?");
}

// The cannabis prepared, by form: 20 sachets of 0,5 g are 10 g, whatever
// the posology and the frequency.
TEST(Composizione, TheTotalIsTheCannabisInThePreparation) {
  vdl::Composizione c = di(Forma::kCartine);
  c.sostanze = {{"X", "0,5"}};
  c.posologia = "1";
  c.frequenza = "2";
  EXPECT_DOUBLE_EQ(vdl::totale_cannabis(c), 10.0);
  c = di(Forma::kCapsule);
  c.sostanze = {{"X", "0,1"}};
  c.capsule = 90;  // the doctor's own number of capsules
  EXPECT_NEAR(vdl::totale_cannabis(c), 9.0, 1e-9);
  c = di(Forma::kOlio);
  c.sostanze = {{"A", "1"}, {"B", "0,5"}};
  EXPECT_DOUBLE_EQ(vdl::totale_cannabis(c), 1.5);
  // 1 g in 10 ml, 5 drops twice a day.
  c.sostanze = {{"A", "1"}};
  c.eccipiente->quantita = "10";
  c.posologia = "5";
  c.frequenza = "2";
  EXPECT_NEAR(vdl::mg_goccia(c), 35.71, 0.01);
}

TEST(RegistroVoce, TheListReadsBackAndAnythingElseIsAnOldEntry) {
  const std::string m(1, vdl::kMarcaRegistro);
  struct Caso {
    std::string campo;
    bool letta;
  } casi[] = {
      {"A + B" + m + "v1" + m + "2" + m + "1" + m + "1" + m + "1" + m + "2" + m + m + "Olio" + m + "10", true},
      {"A + B", false},                                                    // no marker: an old entry
      {"A" + m + "v2" + m + "1" + m + "1" + m + "1" + m + m + m, false},   // a version not known
      {"A" + m + "v1" + m + "1" + m + "5" + m + "1" + m + m + m, false},   // a length past the names
      {"A" + m + "v1" + m + "3" + m + "1" + m + "1" + m + m + m, false},   // three substances
      {"A" + m + "v1" + m + "1" + m + "1", false},                         // cut short
      {"AB" + m + "v1" + m + "1" + m + "1" + m + "1" + m + m + m, false},  // names left over
      {"A" + m + "v1" + m + "x" + m + "1" + m + "1" + m + m + m, false},   // not a number
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.campo);
    EXPECT_EQ(vdl::registro_leggi_v1(c.campo).has_value(), c.letta);
    EXPECT_EQ(vdl::registro_nomi(c.campo).find(vdl::kMarcaRegistro), std::string::npos);
  }
  const auto v = vdl::registro_leggi_v1(casi[0].campo);
  ASSERT_TRUE(v);
  ASSERT_EQ(v->sostanze.size(), 2u);
  EXPECT_EQ(v->sostanze[1].nome, "B");
  EXPECT_EQ(v->sostanze[1].grammi, "2");
  EXPECT_EQ(v->eccipiente.quantita, "10");
}

// Names holding " + " or the marker, and the longest texts, still fit the
// field and read back; the form rule never takes the new register for an old
// one.
TEST(RegistroVoce, LongNamesFitAndTheRegisterStaysCurrent) {
  vdl_test::TempWorkdir env;
  vdl::Composizione c = di(Forma::kOlio);
  c.sostanze = {{std::string(56, 'a') + " + b", "1234567890"}, {std::string(58, 'c') + "\x1F", "0,0000001"}};
  c.eccipiente = vdl::EccipienteComposto{std::string(59, 'o'), "1234567890"};
  const vdl::Record r = vdl::registro_record(c, "x");
  const std::string campo3 = vdl::field_get(r, vdl::kRegistroOffset[3], vdl::kRegistroLarghezza[3]);
  const auto v = vdl::registro_leggi_v1(campo3);
  ASSERT_TRUE(v) << campo3;
  EXPECT_EQ(v->sostanze[0].nome, c.sostanze[0].nome);
  EXPECT_EQ(v->sostanze[1].nome, std::string(58, 'c') + " ");  // the marker is never stored
  EXPECT_EQ(v->eccipiente.nome, c.eccipiente->nome);
  ASSERT_EQ(vdl::registro_salva(vdl::kRegistroPath, r), vdl::EsitoRegistro::kFatto);
  ASSERT_EQ(vdl::registro_salva(vdl::kRegistroPath, r), vdl::EsitoRegistro::kFatto);
  const vdl::RegistroForma forma = vdl::registro_forma(vdl::kRegistroPath);
  EXPECT_FALSE(forma.vecchio);
  EXPECT_EQ(forma.count, 2);
}

// The register written by the save before the list existed (the fixture):
// every entry lists and reads as before, none carries the list.
TEST(RegistroVoce, AnOldRegisterReadsAsBefore) {
  vdl_test::TempWorkdir env;
  env.write("registro.bin", vdl_test::read_file(VERDALIS_SOURCE_DIR "/tests/fixtures/registro_prima_del_v1.bin"));
  std::vector<vdl::Record> records;
  vdl::leggi_tutto_registro(vdl::kRegistroPath, records);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_FALSE(vdl::registro_forma(vdl::kRegistroPath).vecchio);
  for (const vdl::Record& r : records) {
    const std::string campo3 = vdl::field_get(r, vdl::kRegistroOffset[3], vdl::kRegistroLarghezza[3]);
    EXPECT_FALSE(vdl::registro_leggi_v1(campo3));
    EXPECT_EQ(vdl::registro_nomi(campo3), campo3);
  }
  // The sachets of ROSSI MARIO: 4.00 saved for 20 sachets at 1 x 2 a day,
  // read back as 0,10 g a sachet (the division of the reopen).
  auto campo = [&records](size_t r, size_t i) {
    return vdl::field_get(records[r], vdl::kRegistroOffset[i], vdl::kRegistroLarghezza[i]);
  };
  EXPECT_EQ(campo(3, 0), "ROSSI MARIO Cod. RSS01");
  const vdl::EccipienteRegistro e = vdl::registro_leggi_eccipiente(campo(3, 5), campo(3, 6));
  const vdl::PosologiaRegistro p = vdl::registro_leggi_posologia(campo(3, 8));
  EXPECT_NEAR(vdl::registro_grammi_per_unita(campo(3, 6), campo(3, 4), e.numero, p.p, p.f), 0.1, 1e-9);
  // The decarboxylated capsules: 18.00 for 180.00 capsules.
  const vdl::EccipienteRegistro e4 = vdl::registro_leggi_eccipiente(campo(4, 5), campo(4, 6));
  EXPECT_EQ(e4.nome, "Olio di oliva");
  EXPECT_NEAR(vdl::registro_grammi_per_unita(campo(4, 6), campo(4, 4), e4.numero, "2", "3"), 0.1, 1e-9);
}

}  // namespace

// Version 2 of the list: the settings of the estimate of the dose in mg of
// THC and CBD, after the version-1 items, which still read as before.
TEST(RegistroVoce, TheSettingsOfTheEstimateComeBackFromVersionTwo) {
  vdl::Composizione c;
  c.forma = vdl::forma_da_testo(std::string("Estratto oleoso"));
  c.sostanze = {{"Bedrocan THC 22%", "1"}};
  c.eccipiente = vdl::EccipienteComposto{"Olio di oliva", "10"};
  c.stima.resa = 80;
  c.stima.titolazione_thc = 7.5;
  c.stima.gocce_ml = 20;
  const std::string campo3 = vdl::registro_campo_sostanze(c);
  ASSERT_NE(campo3.find("\x1Fv2\x1F"
                        "80\x1F"
                        "7.5\x1F\x1F"
                        "20"),
            std::string::npos)
      << campo3;
  const auto v1 = vdl::registro_leggi_v1(campo3);
  ASSERT_TRUE(v1);
  EXPECT_EQ(v1->eccipiente.quantita, "10");
  const auto v2 = vdl::registro_leggi_v2(campo3);
  ASSERT_TRUE(v2);
  EXPECT_EQ(*v2, c.stima);
  // The defaults are written too, and read back as the defaults.
  c.stima = vdl::ImpostazioniStima{};
  EXPECT_EQ(vdl::registro_leggi_v2(vdl::registro_campo_sostanze(c)), vdl::ImpostazioniStima{});
  // An entry of version 1 (the list without the version-2 items) and an old
  // entry have no settings: they reopen with the defaults.
  const std::string solo_v1 = campo3.substr(0, campo3.find("\x1Fv2"));
  EXPECT_TRUE(vdl::registro_leggi_v1(solo_v1));
  EXPECT_FALSE(vdl::registro_leggi_v2(solo_v1));
  EXPECT_FALSE(vdl::registro_leggi_v2("Bedrocan THC 22%"));
  // Too long for the field: the version-1 list is kept, the settings left out.
  c.sostanze = {{std::string(59, 'a'), "1"}, {std::string(59, 'b'), "2"}};
  c.eccipiente = vdl::EccipienteComposto{std::string(59, 'o'), "1234567890"};
  const std::string lungo = vdl::registro_campo_sostanze(c);
  EXPECT_TRUE(vdl::registro_leggi_v1(lungo)) << lungo;
  EXPECT_LE(lungo.size(), 299u);
}
