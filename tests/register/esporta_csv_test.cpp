#include "register/esporta_csv_rules.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "register/csv_lettura.h"
#include "register/registro_file.h"
#include "register/registro_voce.h"
#include "storage/crypto_file.h"
#include "storage/storage_test_util.h"

namespace {

using csv_test::leggi;

// A 1020-byte register entry with the given fields (the others empty).
vdl::Record voce(const std::vector<std::pair<size_t, std::string>>& campi) {
  vdl::Record r(vdl::kRegistroRecord, '\0');
  for (const auto& [k, t] : campi) vdl::field_put(r, vdl::kRegistroOffset[k], t.c_str(), vdl::kRegistroLarghezza[k]);
  return r;
}

int modo(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? static_cast<int>(st.st_mode & 0777) : -1;
}

class EsportaCsvTest : public storage_test::StorageTest {};

// Field 3 as "Salva" writes it from a composition: the names, then the list
// of grams and excipient.
std::string campo_sostanze() {
  vdl::Composizione c;
  c.sostanze = {{"Bedrocan \"light\"", "0.5"}, {"Bediol; forte", "1.25"}};
  c.eccipiente = vdl::EccipienteComposto{"Olio di oliva", "10.5"};
  return vdl::registro_campo_sostanze(c);
}

// Every awkward field comes back as it went in, in its own cell.
TEST(CsvCampo, AwkwardTextsComeBackFieldByField) {
  const std::vector<std::string> campi = {
      "Nicolò Però",         // accents (UTF-8)
      "Via Roma; 3",         // the separator
      "detto \"Nino\"",      // quotes
      "riga uno\nriga due",  // a line break
      "riga\r\naltra",       // CR LF inside
      " spazio davanti",     // blanks at the ends
      "",                    // empty
      "\"",                  // a lone quote
      "1,50",                // a decimal comma
      "semplice",
  };
  std::string tabella = vdl::csv_tabella({"A", "B"}, {campi, campi});
  csv_test::Tabella t = leggi(tabella);
  ASSERT_TRUE(t.ok) << tabella;
  EXPECT_TRUE(t.bom);
  ASSERT_EQ(t.righe.size(), 3u);
  EXPECT_EQ(t.righe[0], (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(t.righe[1], campi);
  EXPECT_EQ(t.righe[2], campi);
  // Plain fields are not quoted; the others are.
  EXPECT_EQ(vdl::csv_campo("semplice"), "semplice");
  EXPECT_EQ(vdl::csv_campo("detto \"Nino\""), "\"detto \"\"Nino\"\"\"");
  // A byte that is not UTF-8 never reaches the spreadsheet as it is.
  EXPECT_EQ(vdl::csv_campo("a\xff"
                           "b"),
            "a\xEF\xBF\xBD"
            "b");
}

TEST(CsvCampo, DecimalCommaAndDates) {
  struct Caso {
    const char* in;
    const char* out;
  };
  for (const Caso& c : std::vector<Caso>{{"1.50", "1,50"},
                                         {"Bedrocan 0.5 + Bediol 1.25", "Bedrocan 0,5 + Bediol 1,25"},
                                         {"Dott. Rossi", "Dott. Rossi"},
                                         {"10.", "10."},
                                         {".5", ".5"},
                                         {"12", "12"}})
    EXPECT_EQ(vdl::con_virgola_decimale(c.in), c.out) << c.in;
  for (const Caso& c : std::vector<Caso>{{"15/03/26", "15/03/2026"},
                                         {"5/3/26", "05/03/2026"},
                                         {"150326", "15/03/2026"},
                                         {"15/03/2026", "15/03/2026"},
                                         {"31/02/26", "31/02/26"},
                                         {"ieri", "ieri"},
                                         {"", ""}})
    EXPECT_EQ(vdl::data_per_foglio(c.in), c.out) << c.in;
}

// The register, saved with protection on, exported and read back cell by
// cell as a spreadsheet would.
TEST_F(EsportaCsvTest, TheRegisterComesBackCellByCell) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  const vdl::Record a = voce({{0, "Nicolò Però Cod. PRN01"},
                              {1, "ASP Palermo"},
                              {2, "Via Roma; 3\nscala B"},
                              {3, campo_sostanze()},
                              {4, "1.75"},
                              {5, "Olio di oliva ml 10"},
                              {6, "Estratto oleoso"},
                              {7, "Romano-Hazekamp"},
                              {8, "2 gocce 3 volte al giorno"},
                              {9, "orale"},
                              {10, "15/03/26"},
                              {11, "Uno"},
                              {12, "1/2/26"}});
  const vdl::Record b = voce({{0, "ROSSI MARIO Cod. RSS01"}, {4, "6.00"}, {10, "ieri"}, {11, "Tre"}});
  ASSERT_EQ(vdl::registro_salva("registro.bin", a), vdl::EsitoRegistro::kFatto);
  ASSERT_EQ(vdl::registro_salva("registro.bin", b), vdl::EsitoRegistro::kFatto);
  // The register is scrambled on disk: the export is what makes it readable.
  ASSERT_EQ(dir.read("registro.bin").find("PRN01"), std::string::npos);

  vdl::EsitoEsportazione e = vdl::esporta_registro_csv("registro.bin", "export.csv");
  ASSERT_TRUE(e.ok) << e.messaggio;
  EXPECT_EQ(e.righe, 2);
  EXPECT_NE(e.messaggio.find("in chiaro"), std::string::npos) << e.messaggio;
  EXPECT_EQ(modo(dir.path("export.csv")), 0600);
  csv_test::Tabella t = leggi(dir.read("export.csv"));
  ASSERT_TRUE(t.ok);
  EXPECT_TRUE(t.bom);
  ASSERT_EQ(t.righe.size(), 3u);
  EXPECT_EQ(t.righe[0], vdl::intestazione_registro_csv());
  EXPECT_EQ(t.righe[0][0], "Nome paziente");
  // Sorted by patient: "Nicolò" before "ROSSI" (bytes).
  EXPECT_EQ(t.righe[1], (std::vector<std::string>{"Nicolò Però",
                                                  "PRN01",
                                                  "ASP Palermo",
                                                  "Via Roma; 3\nscala B",
                                                  "Bedrocan \"light\" + Bediol; forte",
                                                  "Bedrocan \"light\"",
                                                  "0,5",
                                                  "Bediol; forte",
                                                  "1,25",
                                                  "",
                                                  "Olio di oliva",
                                                  "10,5",
                                                  "1,75",
                                                  "Olio di oliva ml 10",
                                                  "Estratto oleoso",
                                                  "Romano-Hazekamp",
                                                  "2 gocce 3 volte al giorno",
                                                  "orale",
                                                  "15/03/2026",
                                                  "Uno",
                                                  "01/02/2026"}));
  // An entry saved before the list: its substance cells are empty.
  ASSERT_EQ(t.righe[2].size(), 21u);
  EXPECT_EQ(t.righe[2][0], "ROSSI MARIO");
  EXPECT_EQ(t.righe[2][1], "RSS01");
  for (size_t k = 5; k <= 11; ++k) EXPECT_EQ(t.righe[2][k], "") << k;
  EXPECT_EQ(t.righe[2][12], "6,00");
  EXPECT_EQ(t.righe[2][18], "ieri");  // no date: kept as written
}

// An old 780-byte register exports the same cells; a file others could read
// becomes the owner's only; a link is not followed.
TEST_F(EsportaCsvTest, OldRegistersAndTheExportFilesMode) {
  std::string vecchio(780, '\0');
  vdl::field_put(vecchio, 0, "BIANCHI Cod. B1");
  vdl::field_put(vecchio, 180, "Bedrocan");
  vdl::field_put(vecchio, 240, "2.5");
  vdl::field_put(vecchio, 600, "01/03/26");
  vdl::field_put(vecchio, 660, "Due");
  dir.write("registro.bin", vecchio);
  dir.write("export.csv", "vecchio contenuto");
  ASSERT_EQ(::chmod(dir.path("export.csv").c_str(), 0644), 0);
  vdl::EsitoEsportazione e = vdl::esporta_registro_csv("registro.bin", "export.csv");
  ASSERT_TRUE(e.ok) << e.messaggio;
  EXPECT_EQ(modo(dir.path("export.csv")), 0600);
  csv_test::Tabella t = leggi(dir.read("export.csv"));
  ASSERT_EQ(t.righe.size(), 2u);
  EXPECT_EQ(t.righe[1][0], "BIANCHI");
  EXPECT_EQ(t.righe[1][4], "Bedrocan");
  EXPECT_EQ(t.righe[1][12], "2,5");
  EXPECT_EQ(t.righe[1][18], "01/03/2026");
  EXPECT_EQ(t.righe[1][19], "Due");

  ASSERT_EQ(::symlink("altrove.csv", dir.path("link.csv").c_str()), 0);
  EXPECT_FALSE(vdl::esporta_registro_csv("registro.bin", "link.csv").ok);
  EXPECT_FALSE(dir.exists("altrove.csv"));
}

// A register saved under another password is not exported as if it were
// empty or garbled.
TEST_F(EsportaCsvTest, ARegisterOfAnotherPasswordIsNotExported) {
  vdl_crypto_set_password("prima-password");
  vdl_crypto_set_enabled(1);
  ASSERT_EQ(vdl::registro_salva("registro.bin", voce({{0, "ROSSI Cod. R1"}, {10, "01/03/26"}})),
            vdl::EsitoRegistro::kFatto);
  vdl_crypto_set_password("seconda-password");
  vdl::EsitoEsportazione e = vdl::esporta_registro_csv("registro.bin", "export.csv");
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.messaggio, vdl::kMsgEsportaRegistroNonLeggibile);
  EXPECT_FALSE(dir.exists("export.csv"));
}

TEST_F(EsportaCsvTest, AnEmptyRegisterGivesTheHeaderAlone) {
  vdl::EsitoEsportazione e = vdl::esporta_registro_csv("registro.bin", "export.csv");
  ASSERT_TRUE(e.ok);
  EXPECT_EQ(e.righe, 0);
  csv_test::Tabella t = leggi(dir.read("export.csv"));
  ASSERT_EQ(t.righe.size(), 1u);
  EXPECT_EQ(t.righe[0], vdl::intestazione_registro_csv());
}

}  // namespace
