#include "printing/piano_titolazione.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/startup_fonts.h"
#include "support/pdf_tools.h"
#include "support/temp_dir.h"

using vdl_test::PdfWord;

namespace {

vdl::FigureGoccia olio_thc() {
  vdl::FigureGoccia f;
  f.thc = vdl::MgIntervallo{165.0 / 280, 165.0 / 280, false};
  f.cbd = vdl::MgIntervallo{0, 7.5 / 280, true};
  f.fonte = "stima: resa 75 %, 28 gocce/ml";
  return f;
}

const vdl::Protocollo& routine_thc() { return vdl::protocolli_titolazione().front(); }

vdl::PaginaTitolazione pagina_routine() {
  vdl::PaginaTitolazione p;
  p.codice_paziente = "RSSMRA80A01H501U";
  p.preparazione = "Bedrocan (THC 22%) g 1 in 10 ml Olio di oliva metodica Romano-Hazekamp";
  p.data = "05/01/2027";
  p.medico.nome = "Anna";
  p.medico.cognome = "Verdi";
  p.medico.indirizzo = "Via Roma 1";
  p.medico.cap = "90100";
  p.medico.citta = "Palermo";
  p.medico.provincia = "PA";
  p.medico.enpam = "12345";
  p.medico.telefono = "091123456";
  p.protocollo = &routine_thc();
  p.parametri.unita_passi = vdl::UnitaPasso::kMg;
  p.parametri.unita_tetto = vdl::UnitaPasso::kMg;
  p.parametri.inizio = 2.5;
  p.parametri.passo = 2.5;
  p.parametri.giorni_passo = 7;
  p.parametri.tetto = 40;
  p.parametri.dosi_giorno = 1;
  p.parametri.cannabinoide_protocollo = vdl::Cannabinoide::kThc;
  p.parametri.dal = {5, 1, 2027};
  p.parametri.al = {3, 2, 2027};
  p.parametri.ml_prescritti = 10;
  p.figure = olio_thc();
  p.piano = vdl::calcola_titolazione(p.parametri, p.figure);
  return p;
}

class PianoTitolazioneTest : public ::testing::Test {
 protected:
  void SetUp() override { vdl::font_config_startup(); }

  int stampa(const vdl::PaginaTitolazione& p, vdl::Ritagli* ritagli = nullptr) {
    pdf_ = dir.path("titolazione.pdf");
    cairo_surface_t* s = cairo_pdf_surface_create(pdf_.c_str(), 595, 842);
    cairo_t* cr = cairo_create(s);
    int pagine = vdl::disegna_piano_titolazione(cr, p, ritagli);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    cairo_surface_destroy(s);
    return pagine;
  }

  // The page as pdftotext -layout reads it, each run of blanks made one:
  // a row of the table reads as one line.
  std::string righe() {
    std::string out, testo = vdl_test::run_output({"pdftotext", "-layout", pdf_, "-"});
    bool blank = false;
    for (char c : testo) {
      if (c == ' ') {
        blank = true;
        continue;
      }
      if (blank && c != '\n' && !out.empty() && out.back() != '\n') out += ' ';
      blank = false;
      out += c;
    }
    return out;
  }

  vdl_test::TempWorkdir dir;
  std::string pdf_;
};

TEST_F(PianoTitolazioneTest, TheRoutineTableReadsBackWithDatesDropsMgAndCodeButNoName) {
  vdl::Ritagli ritagli;
  vdl::PaginaTitolazione p = pagina_routine();
  ASSERT_TRUE(p.piano.valido());
  EXPECT_EQ(stampa(p, &ritagli), 1);
  EXPECT_TRUE(ritagli.vuoto()) << vdl::messaggio_ritagli(ritagli);
  EXPECT_EQ(vdl_test::pdf_page_count(pdf_), 1);
  std::string tutto = vdl_test::pdf_all_text(pdf_);
  EXPECT_NE(tutto.find("PIANO DI TITOLAZIONE"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("Codice paziente: RSSMRA80A01H501U"), std::string::npos) << tutto;
  // The rows worked out by hand (2.5 mg -> 4 drops, 5 -> 8, 7.5 -> 12,
  // 10 -> 16, 12.5 -> 21), each with its dates and mg a day: 4 x 0.589286 =
  // 2.36 THC, CBD < 0.107; 8 -> 4.71 / < 0.214; 21 -> 12.38 / < 0.562.
  const char* attese[] = {
      "05/01/2027 11/01/2027 1-7 4 1 2.36 < 0.107",     "12/01/2027 18/01/2027 8-14 8 1 4.71 < 0.214",
      "19/01/2027 25/01/2027 15-21 12 1 7.07 < 0.321",  "26/01/2027 01/02/2027 22-28 16 1 9.43 < 0.429",
      "02/02/2027 03/02/2027 29-30 21 1 12.38 < 0.562",  // 21 x 0.026786 = 0.5625 exactly, printed to even
  };
  std::string tabella = righe();
  for (const char* r : attese)
    EXPECT_NE(tabella.find(std::string("\n") + r + "\n"), std::string::npos) << r << "\n" << tabella;
  // The headings say the figures are estimates.
  EXPECT_NE(tutto.find("mg THC al giorno (stima)"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("stima: resa 75 %, 28 gocce/ml"), std::string::npos) << tutto;
  // The oil: 322 drops = 11.5 ml needed, 10 ml prescribed, lasting to 01/02/2027.
  EXPECT_NE(tutto.find("11.5 ml (322 gocce a 28 gocce/ml)"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("Olio prescritto: 10.0 ml"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("copre fino al 01/02/2027"), std::string::npos) << tutto;
  // The preset, the prevailing cannabinoid, the two preparations, the source.
  EXPECT_NE(tutto.find("aumenta il THC, il cannabinoide prevalente"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("richiede due preparazioni distinte"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("Bhaskar et al., J Cannabis Res 2021;3:22"), std::string::npos) << tutto;
  // The stamp.
  EXPECT_NE(tutto.find("Dott. Anna Verdi"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("COD.12345 Tl.091123456"), std::string::npos) << tutto;
  // Every word on the page.
  for (const PdfWord& w : vdl_test::pdf_words(pdf_)) {
    EXPECT_GE(w.x_min, 41.5) << w.text;
    EXPECT_LE(w.x_max, 553.5) << w.text;
  }
}

TEST_F(PianoTitolazioneTest, ADeclaredTitrationSaysNoEstimateAndAMissingTitreSaysSo) {
  vdl::PaginaTitolazione p = pagina_routine();
  p.figure.stima = false;
  p.figure.cbd.reset();
  p.figure.fonte = "titolazione della farmacia: THC 16.5 mg/ml, 28 gocce/ml";
  p.piano = vdl::calcola_titolazione(p.parametri, p.figure);
  stampa(p);
  std::string tutto = vdl_test::pdf_all_text(pdf_);
  EXPECT_EQ(tutto.find("stima"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("mg THC al giorno mg CBD al giorno"), std::string::npos) << tutto;
  EXPECT_NE(tutto.find("CBD titolo non indicato per goccia"), std::string::npos) << tutto;
  EXPECT_NE(righe().find("\n05/01/2027 11/01/2027 1-7 4 1 2.36 titolo non indicato\n"), std::string::npos) << righe();
}

TEST_F(PianoTitolazioneTest, ALongTableGoesOnToMorePagesEachWithTheCode) {
  // 1 drop, +1 every day, up to 60, for 60 days: 60 rows, more than a page.
  vdl::PaginaTitolazione p = pagina_routine();
  p.protocollo = nullptr;
  p.parametri = vdl::ParametriTitolazione{};
  p.parametri.inizio = 1;
  p.parametri.passo = 1;
  p.parametri.giorni_passo = 1;
  p.parametri.tetto = 60;
  p.parametri.dosi_giorno = 1;
  p.parametri.dal = {1, 3, 2027};
  p.parametri.al = {29, 4, 2027};
  p.piano = vdl::calcola_titolazione(p.parametri, p.figure);
  ASSERT_EQ(p.piano.righe.size(), 60u);
  EXPECT_EQ(stampa(p), 2);  // 28 rows, then 32 and the foot
  EXPECT_EQ(vdl_test::pdf_page_count(pdf_), 2);
  EXPECT_EQ(vdl_test::pdf_find(pdf_, "RSSMRA80A01H501U").size(), 2u);
  std::string tutto = vdl_test::pdf_all_text(pdf_);
  EXPECT_NE(righe().find("\n29/04/2027 29/04/2027 60 60 (tetto) 1 35.36 < 1.61\n"), std::string::npos) << righe();
  EXPECT_EQ(vdl_test::pdf_find(pdf_, "TIMBRO").size(), 1u);
}

TEST_F(PianoTitolazioneTest, TheDocumentIsWrittenUnderPngWithItsTitleAndNoneForAPlanThatIsNotValid) {
  vdl::PaginaTitolazione p = pagina_routine();
  std::optional<std::string> path = vdl::pdf_piano_titolazione(p);
  ASSERT_TRUE(path);
  EXPECT_EQ(path->rfind("../png/tmpfile", 0), 0u) << *path;
  std::string info = vdl_test::run_output({"pdfinfo", *path});
  EXPECT_NE(info.find("Piano di titolazione \u2013 RSSMRA80A01H501U"), std::string::npos) << info;
  p.parametri.dosi_giorno = 0;
  p.piano = vdl::calcola_titolazione(p.parametri, p.figure);
  EXPECT_FALSE(vdl::pdf_piano_titolazione(p));
}

TEST(PianoTitolazioneTesti, SchemeAndFigures) {
  vdl::ParametriTitolazione p;
  p.inizio = 1;
  p.passo = 1;
  p.giorni_passo = 1;
  p.tetto = 10;
  p.dosi_giorno = 1;
  EXPECT_EQ(vdl::testo_schema(p, std::nullopt),
            "da 1 goccia per dose, +1 goccia per dose ogni 1 giorno, fino a 10 gocce per dose; 1 dose al giorno");
  p.unita_passi = vdl::UnitaPasso::kMg;
  p.inizio = 2.5;
  p.passo = 0;
  p.unita_tetto = vdl::UnitaPasso::kMg;
  p.tetto = 40;
  p.dosi_giorno = 3;
  EXPECT_EQ(vdl::testo_schema(p, vdl::Cannabinoide::kThc),
            "da 2.5 mg di THC al giorno, fino a 40 mg di THC al giorno; 3 dosi al giorno");
  EXPECT_EQ(vdl::testo_figure_goccia(olio_thc()),
            "THC 0.589 mg, CBD < 0.027 mg per goccia (stima: resa 75 %, 28 gocce/ml)");
}

}  // namespace
