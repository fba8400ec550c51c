#include "printing/raccolta_pilota_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "access/access_file.h"
#include "backup/backup_file.h"
#include "register/csv_lettura.h"
#include "storage/crypto_file.h"
#include "storage/storage_test_util.h"

namespace {

using vdl::Giorno;

vdl::PaginaPilota1 pagina(const std::string& codice, const std::string& eta, const std::string& sesso) {
  vdl::PaginaPilota1 p;
  p.regione = "Sicilia";
  p.asp = "ASP Palermo";
  p.special = true;
  p.specializzazione = "Neurologia";
  p.codice = codice;
  p.eta = eta;
  p.sesso = sesso;
  p.fm2 = true;
  p.data_inizio = "01/03/26";
  p.durata = "60";
  p.dose_die = "0.25";
  p.somministrazioni = "2";
  p.via_orale = true;
  p.cronic = true;
  p.altro_on = true;
  p.altro = "Emicrania; cefalea a grappolo";
  p.prima = true;
  return p;
}

std::string campo(const vdl::Record& r, size_t k) {
  return vdl::field_get(r, vdl::raccolta_offset(k), vdl::raccolta_larghezza(k));
}

std::vector<vdl::Record> tutte() {
  std::vector<vdl::Record> out;
  EXPECT_TRUE(vdl::raccolta_leggi_periodo(vdl::kRaccoltaPilotaPath, {1, 1, 2000}, {31, 12, 2099}, out));
  return out;
}

class RaccoltaTest : public storage_test::StorageTest {};

// Two printed pages and a reprint: one record per patient and day, the
// reprint replacing the first page's record; scrambled with protection on
// and readable by the owner only.
TEST_F(RaccoltaTest, TwoPagesAndAReprint) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  const Giorno oggi{15, 3, 2026};
  ASSERT_TRUE(
      vdl::raccolta_registra(vdl::kRaccoltaPilotaPath, vdl::raccolta_da_pagina(pagina("PRN01", "44", "M"), oggi)));
  ASSERT_TRUE(
      vdl::raccolta_registra(vdl::kRaccoltaPilotaPath, vdl::raccolta_da_pagina(pagina("RSS02", "71", "F"), oggi)));
  vdl::PaginaPilota1 ristampa = pagina("PRN01", "44", "M");
  ristampa.dose_die = "0.5";
  ASSERT_TRUE(vdl::raccolta_registra(vdl::kRaccoltaPilotaPath, vdl::raccolta_da_pagina(ristampa, oggi)));

  std::vector<vdl::Record> r = tutte();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(campo(r[0], vdl::kRcCodice), "PRN01");
  EXPECT_EQ(campo(r[0], vdl::kRcDose), "0.5");
  EXPECT_EQ(campo(r[0], vdl::kRcData), "15/03/2026");
  EXPECT_EQ(campo(r[1], vdl::kRcCodice), "RSS02");
  EXPECT_EQ(campo(r[1], vdl::kRcMedico), "Specialista");
  EXPECT_EQ(campo(r[1], vdl::kRcSpecializzazione), "Neurologia");
  EXPECT_EQ(campo(r[1], vdl::kRcProdotto), "FM2");
  EXPECT_EQ(campo(r[1], vdl::kRcVia), "Orale");
  EXPECT_EQ(campo(r[1], vdl::kRcEsigenza), "Dolore cronico; Altro: Emicrania; cefalea a grappolo");
  EXPECT_EQ(campo(r[1], vdl::kRcTipo), "Prima prescrizione");

  // The same patient printed another day is a new record.
  ASSERT_TRUE(vdl::raccolta_registra(vdl::kRaccoltaPilotaPath, vdl::raccolta_da_pagina(ristampa, Giorno{16, 3, 2026})));
  EXPECT_EQ(tutte().size(), 3u);

  const std::string grezzo = dir.read(vdl::kRaccoltaPilotaPath);
  EXPECT_EQ(grezzo.size(), 3 * vdl::raccolta_file().layout.record_size);
  EXPECT_EQ(grezzo.find("PRN01"), std::string::npos);
  EXPECT_EQ(grezzo.find("Neurologia"), std::string::npos);
  struct stat st;
  ASSERT_EQ(::stat(dir.path(vdl::kRaccoltaPilotaPath).c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// A file saved under another password is left as it is, not rewritten.
TEST_F(RaccoltaTest, AFileOfAnotherPasswordIsNotRewritten) {
  vdl_crypto_set_password("prima-password");
  vdl_crypto_set_enabled(1);
  ASSERT_TRUE(vdl::raccolta_registra(vdl::kRaccoltaPilotaPath,
                                     vdl::raccolta_da_pagina(pagina("PRN01", "44", "M"), Giorno{15, 3, 2026})));
  const std::string prima = dir.read(vdl::kRaccoltaPilotaPath);
  vdl_crypto_set_password("seconda-password");
  EXPECT_FALSE(vdl::raccolta_registra(vdl::kRaccoltaPilotaPath,
                                      vdl::raccolta_da_pagina(pagina("RSS02", "71", "F"), Giorno{15, 3, 2026})));
  EXPECT_EQ(dir.read(vdl::kRaccoltaPilotaPath), prima);
  EXPECT_FALSE(vdl::esporta_raccolta(vdl::kRaccoltaPilotaPath, {1, 1, 2026}, {31, 12, 2026}, "r.csv").ok);
  EXPECT_FALSE(dir.exists("r.csv"));
}

// The period's rows, read back as a spreadsheet reads them, and the counts by
// age band and sex (a patient counted once, with the latest record).
TEST_F(RaccoltaTest, ThePeriodsTableAndItsCounts) {
  auto registra = [](const vdl::PaginaPilota1& p, Giorno g) {
    ASSERT_TRUE(vdl::raccolta_registra(vdl::kRaccoltaPilotaPath, vdl::raccolta_da_pagina(p, g)));
  };
  registra(pagina("A1", "44", "M"), {28, 2, 2026});  // before the period
  registra(pagina("A1", "45", "m"), {1, 3, 2026});
  registra(pagina("A1", "46", "M"), {31, 3, 2026});  // the latest of A1: 46-60
  registra(pagina("B2", "17", "F"), {10, 3, 2026});
  registra(pagina("C3", "80", "F"), {20, 3, 2026});
  registra(pagina("D4", "", "X"), {21, 3, 2026});
  registra(pagina("E5", "30", "F"), {1, 4, 2026});  // after the period
  vdl::EsitoEsportazioneRaccolta e =
      vdl::esporta_raccolta(vdl::kRaccoltaPilotaPath, {1, 3, 2026}, {31, 3, 2026}, "raccolta.csv");
  ASSERT_TRUE(e.ok) << e.messaggio;
  EXPECT_EQ(e.righe, 5);
  csv_test::Tabella t = csv_test::leggi(dir.read("raccolta.csv"));
  ASSERT_TRUE(t.ok);
  EXPECT_TRUE(t.bom);
  ASSERT_EQ(t.righe.size(), 6u);
  EXPECT_EQ(t.righe[0][0], "Data scheda");
  EXPECT_EQ(t.righe[0][6], "Età");
  ASSERT_EQ(t.righe[1].size(), static_cast<size_t>(vdl::kRcCampi));
  EXPECT_EQ(t.righe[1][vdl::kRcData], "01/03/2026");
  EXPECT_EQ(t.righe[1][vdl::kRcCodice], "A1");
  EXPECT_EQ(t.righe[1][vdl::kRcDose], "0,25");
  EXPECT_EQ(t.righe[1][vdl::kRcDataInizio], "01/03/2026");
  EXPECT_EQ(t.righe[1][vdl::kRcEsigenza], "Dolore cronico; Altro: Emicrania; cefalea a grappolo");

  csv_test::Tabella s = csv_test::leggi(dir.read("raccolta_riepilogo.csv"));
  ASSERT_TRUE(s.ok);
  const std::vector<std::vector<std::string>> attese = {
      {"Fascia d'età", "M", "F", "Sesso non indicato", "Totale pazienti"},
      {"0-17", "0", "1", "0", "1"},
      {"18-30", "0", "0", "0", "0"},
      {"31-45", "0", "0", "0", "0"},
      {"46-60", "1", "0", "0", "1"},
      {"61-75", "0", "0", "0", "0"},
      {"oltre 75", "0", "1", "0", "1"},
      {"non indicata", "0", "0", "1", "1"},
      {"Totale", "1", "2", "1", "4"},
  };
  EXPECT_EQ(s.righe, attese);
  struct stat st;
  ASSERT_EQ(::stat(dir.path("raccolta_riepilogo.csv").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(RaccoltaRegole, AgeBandsAndTheSummarysName) {
  const std::vector<std::pair<const char*, const char*>> casi = {{"0", "0-17"},          {"17", "0-17"},
                                                                 {"18", "18-30"},        {" 30 ", "18-30"},
                                                                 {"45", "31-45"},        {"60", "46-60"},
                                                                 {"75", "61-75"},        {"76", "oltre 75"},
                                                                 {"", "non indicata"},   {"anni 40", "non indicata"},
                                                                 {"-3", "non indicata"}, {"999", "non indicata"}};
  for (const auto& [eta, fascia] : casi) EXPECT_EQ(vdl::fascia_eta(eta), fascia) << eta;
  EXPECT_EQ(vdl::percorso_riepilogo("/home/u/dati.csv"), "/home/u/dati_riepilogo.csv");
  EXPECT_EQ(vdl::percorso_riepilogo("/home/u.x/dati"), "/home/u.x/dati_riepilogo.csv");
  EXPECT_EQ(vdl::percorso_riepilogo("/home/u/.csv"), "/home/u/.csv_riepilogo.csv");
}

// The backup takes the data collection among the sensitive files and reads
// it by its own layout: accepted under its password, refused under another.
TEST_F(RaccoltaTest, TheBackupAcceptsItUnderItsPasswordOnly) {
  bool listed = false;
  for (const auto& f : vdl::backup_file_sensibili()) listed = listed || f.nome == std::string(vdl::kRaccoltaPilotaPath);
  EXPECT_TRUE(listed);
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  vdl::PaginaPilota1 p = pagina("PRN01", "44", "M");
  p.altro = std::string(200, 'a');  // the long treatment-need field filled
  ASSERT_TRUE(vdl::raccolta_registra(vdl::kRaccoltaPilotaPath, vdl::raccolta_da_pagina(p, Giorno{15, 3, 2026})));
  EXPECT_TRUE(vdl::file_sensibile_accettato(vdl::kRaccoltaPilotaPath));
  vdl_crypto_set_password("altra-password");
  EXPECT_FALSE(vdl::file_sensibile_accettato(vdl::kRaccoltaPilotaPath));
}

// The protection switch converts the data collection with the other
// sensitive files, both ways.
TEST_F(RaccoltaTest, TheProtectionSwitchConvertsIt) {
  ASSERT_TRUE(vdl::raccolta_registra(vdl::kRaccoltaPilotaPath,
                                     vdl::raccolta_da_pagina(pagina("PRN01", "44", "M"), Giorno{15, 3, 2026})));
  ASSERT_NE(dir.read(vdl::kRaccoltaPilotaPath).find("PRN01"), std::string::npos);
  vdl_crypto_set_password("segreta123");
  ASSERT_TRUE(vdl::converti_archivi(true));
  EXPECT_EQ(dir.read(vdl::kRaccoltaPilotaPath).find("PRN01"), std::string::npos);
  ASSERT_EQ(tutte().size(), 1u);
  EXPECT_EQ(campo(tutte()[0], vdl::kRcCodice), "PRN01");
  ASSERT_TRUE(vdl::converti_archivi(false));
  EXPECT_NE(dir.read(vdl::kRaccoltaPilotaPath).find("PRN01"), std::string::npos);
}

}  // namespace
