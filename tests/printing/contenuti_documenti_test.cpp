// What the documents carry beyond their form fields, read back from the
// PDFs: the plan's date and Terapia block (both models), the galenic page's
// patient code, its own validity beside the plan's expiry, the pilot page's
// days of therapy, the consent's re-evaluation paragraph, the metadata a
// viewer shows; and text that does not fit stays inside its box on every
// page, with the characters no font has printed as "?" and told once.
#include <cairo-pdf.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "build_config.h"
#include "common/clock.h"
#include "composer/arithmetic.h"
#include "composer/date_rules.h"
#include "composer/prescription_state.h"
#include "composer/testi_ricetta.h"
#include "printing/documenti.h"
#include "printing/modello_prescrizione.h"
#include "printing/modello_pt_file.h"
#include "printing/pdf_page.h"
#include "registries/medici_file.h"
#include "shell/startup_fonts.h"
#include "storage/crypto_file.h"
#include "support/pdf_tools.h"
#include "support/temp_dir.h"

using vdl_test::PdfWord;

namespace {

constexpr double kAscent10 = 9.05;
constexpr double kTol = 0.3;

void copy_file(const std::string& from, const std::string& to) { vdl_test::write_file(to, vdl_test::read_file(from)); }

// The words whose baseline is y, from x on, joined by blanks.
std::string line_at(const std::vector<PdfWord>& words, double x, double y, double x_to = 1e9) {
  std::string out;
  for (const PdfWord& w : words)
    if (std::abs(w.y_min - (y - kAscent10)) < kTol && w.x_min >= x - kTol && w.x_min < x_to)
      out += (out.empty() ? "" : " ") + w.text;
  return out;
}

std::string pdf_title(const std::string& pdf) {
  std::string info = vdl_test::run_output({"pdfinfo", pdf});
  auto at = info.find("Title:");
  if (at == std::string::npos) return {};
  auto end = info.find('\n', at);
  std::string t = info.substr(at + 6, end - at - 6);
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

std::string pdf_info_field(const std::string& pdf, const std::string& field) {
  std::string info = vdl_test::run_output({"pdfinfo", "-isodates", pdf});
  auto at = info.find(field + ":");
  if (at == std::string::npos) return {};
  auto end = info.find('\n', at);
  std::string t = info.substr(at + field.size() + 1, end - at - field.size() - 1);
  t.erase(0, t.find_first_not_of(' '));
  return t;
}

class ContenutiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::font_config_startup();
    vdl::prescription_state_reset();
    vdl::medici_reset_state();
    vdl::modello_pt_reset();
    vdl::crypto_reset();
    for (const char* n : {"piano-terapeutico.png", "pt_morvento.png", "progetto-pilota-pg1.png",
                          "progetto-pilota-pg2.png", "Consensoinformato.png", "prescrizione.png"})
      copy_file(std::string(VERDALIS_BINARY_DIR "/png/") + n, env.root() + "/png/" + n);
    GDateTime* when = g_date_time_new_local(2027, 1, 5, 10, 20, 30);
    vdl::clock_set_fixed(when);
    g_date_time_unref(when);
    Nome_start = "Anna";
    Cognome_start = "Verdi";
    Codice_paziente = "RSSMRA70A01F158X";
    piano.codice = "RSSMRA70A01F158X";
    Nome_paziente = "Maria Rossi";
    // 1 g of Bedrocan in 10 ml of olive oil, 5 drops twice a day.
    Global_ff = "Estratto oleoso";
    ricetta.forma = "Estratto oleoso";
    Ricetta_sostanze_count = 1;
    Ricetta_sostanze_nome[0] = "Bedrocan";
    Ricetta_sostanze_quantita[0] = "1";
    aggiorna_sostanze_ricetta();
    Sel_Olio = 1;
    ricetta.sostanze = "Bedrocan";
    ricetta.quantita = "1";
    Global_ecp = "Olio di oliva";
    // The excipient closed the composition.
    ricetta.nome_eccipiente = "Olio di oliva";
    ricetta.quantita_eccipiente = "10";
    Eccipiente_aggiunto = 1;
    ricetta.metodo = "Romano";
    ricetta.posologia = "5";
    ricetta.frequenza = "2";
    ricetta.via = "orale";
  }
  void TearDown() override { vdl::clock_set_fixed(nullptr); }

  vdl_test::TempWorkdir env;
};

TEST(FattoPiano, TheLengthHoldsAndTheExpiryFollowsIt) {
  struct Caso {
    const char* piano;
    int mesi;
    const char* scadenza;  // dd/mm/yyyy, "" for none
  } casi[] = {
      {"10/01/26", 2, "10/03/2026"},
      {"31/01/26", 1, "28/02/2026"},
      {"31/08/26", 6, "28/02/2027"},
      {"31/01/2028", 1, "29/02/2028"},
      {"15/03/26", 0, "15/04/2026"},
      {"15/03/26", 9, "15/09/2026"},
      {"", 2, ""},
      {"oggi", 2, ""},
  };
  for (const Caso& c : casi) {
    vdl::CampiPiano p{c.piano, c.mesi};
    EXPECT_EQ(vdl::scadenza_stampa(p), c.scadenza) << c.piano << " + " << c.mesi;
  }
  // A day chosen in the expiry popup sets the length by the month
  // difference, and the expiry shown is then the plan date plus that length:
  // 15/03/26 for a plan of 10/01/26 gives 2 months and 10/03/26.
  vdl::DurataPiano d = vdl::durata_piano("10/01/26", vdl::Giorno{15, 3, 2026});
  ASSERT_EQ(d.esito, vdl::DurataPiano::Esito::kMesi);
  EXPECT_EQ(d.mesi, 2);
  EXPECT_EQ(vdl::testo_data_oggi(*vdl::scadenza_da_durata("10/01/26", d.mesi)), "10/03/26");
}

TEST(ValiditaRicetta, IssuePlusThirtyDays) {
  EXPECT_EQ(vdl::validita_ricetta("31/01/26"), "02/03/2026");
  EXPECT_EQ(vdl::validita_ricetta("31/01/2026"), "02/03/2026");
  EXPECT_EQ(vdl::validita_ricetta("15/12/26"), "14/01/2027");
  EXPECT_EQ(vdl::validita_ricetta(""), "");
}

TEST_F(ContenutiTest, BothPlanModelsCarryTheDateAndTheTerapiaBlock) {
  for (const char* m : {"piano-terapeutico.png", "pt_morvento.png"}) {
    SCOPED_TRACE(m);
    vdl::modello_pt_reset();
    env.write("mod_pt.bin", std::string(m) + std::string(60 - std::string(m).size(), '\0'));
    auto pdf = vdl::pdf_piano_terapeutico({"10/01/26", 2});
    ASSERT_TRUE(pdf);
    auto w = vdl_test::pdf_words(*pdf);
    EXPECT_EQ(line_at(w, 72, 812, 200), "10/01/26");
    EXPECT_EQ(line_at(w, vdl::kTerapiaX, vdl::kTerapiaPreparazioneY), "Bedrocan g 1 in Olio di oliva ml 10");
    // ...wrapped in the block, 11.17 points (the font's height) lower.
    EXPECT_EQ(line_at(w, vdl::kTerapiaX, vdl::kTerapiaPreparazioneY + 11.17), "metodica Romano, estratto oleoso");
    EXPECT_EQ(line_at(w, vdl::kTerapiaX, vdl::kTerapiaPosologiaY), "5 gocce 2 volte al giorno per via orale");
    EXPECT_EQ(line_at(w, vdl::kTerapiaX, vdl::kTerapiaDurataY), "Durata: 2 mesi");
    EXPECT_EQ(line_at(w, vdl::kTerapiaX, vdl::kTerapiaScadenzaY), "Scadenza: 10/03/2026");
    EXPECT_EQ(line_at(w, 300, vdl::kTerapiaLiberaY), "") << "the line left free for the dose in mg";
    EXPECT_EQ(pdf_title(*pdf), "Piano terapeutico \u2013 RSSMRA70A01F158X \u2013 05/01/2027");
    EXPECT_EQ(pdf_info_field(*pdf, "Author"), "Dott. Anna Verdi");
    EXPECT_EQ(pdf_info_field(*pdf, "CreationDate").substr(0, 19), "2027-01-05T10:20:30");
  }
}

TEST_F(ContenutiTest, GalenicPageTellsItsValidityFromThePlanExpiry) {
  vdl::TestiFinestraPrescrizione f;
  f.data = "31/01/26";
  f.scadenza = "28/2/26";
  f.scadenza_pt = "Uno";
  f.data_piano = "31/01/26";
  f.mesi = 1;
  auto pdf = vdl::modello_prescrizione(f);
  ASSERT_TRUE(pdf);
  auto w = vdl_test::pdf_words(*pdf);
  EXPECT_EQ(line_at(w, 75, 765, 300), "02/03/2026");
  EXPECT_EQ(line_at(w, vdl::kScadenzaPianoX, vdl::kScadenzaPianoY), "28/02/2026");
  EXPECT_EQ(line_at(w, vdl::kCodicePazienteX, vdl::kCodicePazienteY, 330), "RSSMRA70A01F158X");
  EXPECT_EQ(line_at(w, 325, 495), "") << "the line left free under the dose";
  std::string all = vdl_test::pdf_all_text(*pdf);
  EXPECT_EQ(all.find("Rossi"), std::string::npos) << "a code, never the name";
  EXPECT_EQ(pdf_title(*pdf), "Prescrizione galenica \u2013 RSSMRA70A01F158X \u2013 05/01/2027");
}

TEST_F(ContenutiTest, PilotPageOneCarriesTheDaysOfThePlanLength) {
  const char* parole[] = {"UNO", "DUE", "TRE", "QUATTRO", "CINQUE", "SEI"};
  for (int m = 1; m <= 6; ++m) {
    vdl::CampiPilota1 c;
    c.durata = *vdl::durata_in_giorni(parole[m - 1]);
    auto pdf = vdl::pdf_pilota_pg1(c);
    ASSERT_TRUE(pdf);
    auto w = vdl_test::pdf_words(*pdf);
    EXPECT_EQ(line_at(w, 395, 397, 440), std::to_string(30 * m)) << parole[m - 1];
  }
  // FM1 is the name the form prints by its box.
  EXPECT_NE(vdl_test::run_output({"pdftotext", VERDALIS_BINARY_DIR "/png/pdf/ProgettoPilota.pdf", "-"}).find("FM1"),
            std::string::npos);
}

TEST_F(ContenutiTest, ConsentNamesTheBenefitsAndTheReEvaluationDate) {
  vdl::PaginaConsenso p{"Maria Rossi", "Enna",     "Catania", "Via Etna 1", "095111", "347222",
                        "Anna  Verdi", "05/01/27", ""};
  p.scadenza_piano = "05/04/2027";
  auto pdf = vdl::pdf_consenso(p);
  ASSERT_TRUE(pdf);
  std::string all = vdl_test::pdf_all_text(*pdf);
  for (auto& c : all)
    if (c == '\n') c = ' ';
  EXPECT_NE(all.find("Benefici attesi"), std::string::npos) << all;
  EXPECT_NE(all.find("entro il 05/04/2027, scadenza del piano terapeutico"), std::string::npos) << all;
  // The paragraph stands between the form's last sentence (436) and "Data" (532).
  for (const PdfWord& w : vdl_test::pdf_words(*pdf))
    if (w.text == "Benefici") {
      EXPECT_NEAR(w.x_min, 40, kTol);
      EXPECT_NEAR(w.y_min, 458 - kAscent10, kTol);
    }
  EXPECT_TRUE(vdl::ritagli_ultima_pagina().vuoto());
}

// A 2 000-character posology with a character no installed font has, on
// every page that prints a posology, observation or name: every word of it
// inside its box, no U+FFFD, and the cut and the "?" told once.
TEST_F(ContenutiTest, LongTextsAndUnknownCharactersStayInTheirBoxes) {
  std::string lunga;
  while (lunga.size() < 2000) lunga += "assumere gocce ";
  const std::string ignoto = "\xF0\x9F\xAB\xA0";  // U+1FAE0, in no installed font
  lunga = "Ore " + ignoto + " " + lunga;
  ricetta.posologia = lunga;
  Global_tipo = lunga;  // the imported product's name on pilot page 1
  Cognome_start = lunga;
  TEXT_POSOLOGIA = lunga;
  TEXT_OSSERVAZIONI = lunga;
  PP2_TIMBRO = 1;
  IMPORTAZIONE = 1;

  struct Riquadro {
    double x0, y0, x1, y1;
  };
  struct Pagina {
    const char* nome;
    std::optional<std::string> pdf;
    std::vector<Riquadro> riquadri;  // where the long text may stand
  };
  vdl::CampiPilota1 c1;
  c1.dose_die = lunga;
  std::vector<Pagina> pagine;
  pagine.push_back(
      {"plan", vdl::pdf_piano_terapeutico({"10/01/26", 2}), {{356, 440, 551.5, 570}, {262, 205, 555.5, 225}}});
  vdl::TestiFinestraPrescrizione f{"10/01/26", "", "Due", "10/01/26", 2};
  pagine.push_back({"galenic", vdl::modello_prescrizione(f), {{345, 650, 550.5, 700}, {325, 468, 540.5, 486}}});
  pagine.push_back(
      {"pilot 1", vdl::pdf_pilota_pg1(c1), {{130, 420, 320.5, 440}, {327, 360, 555.5, 378}, {335, 200, 555.5, 216}}});
  pagine.push_back({"pilot 2",
                    vdl::pdf_pilota_pg2(vdl::CampiPilota2{}),
                    {{125, 270, 555.5, 300}, {65, 545, 555.5, 610}, {60, 640, 320.5, 700}}});
  pagine.push_back({"non SSN",
                    vdl::pdf_non_ssn("10/01/26", "Bedrocan g 1"),
                    {{42, 20, 555, 120}, {42, 452, 553, 542}, {304, 660, 553, 768}}});
  for (const Pagina& p : pagine) {
    SCOPED_TRACE(p.nome);
    ASSERT_TRUE(p.pdf);
    auto words = vdl_test::pdf_words(*p.pdf);
    int found = 0;
    for (const PdfWord& w : words) {
      if (w.text.find("assumere") == std::string::npos && w.text.find("gocce") == std::string::npos) continue;
      ++found;
      bool inside = false;
      for (const Riquadro& r : p.riquadri)
        inside = inside ||
                 (w.x_min >= r.x0 - kTol && w.x_max <= r.x1 + kTol && w.y_min >= r.y0 - kTol && w.y_max <= r.y1 + kTol);
      EXPECT_TRUE(inside) << "'" << w.text << "' at " << w.x_min << "," << w.y_min << "-" << w.x_max << "," << w.y_max;
    }
    EXPECT_GT(found, 0);
    std::string all = vdl_test::pdf_all_text(*p.pdf);
    EXPECT_EQ(all.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD";
    EXPECT_EQ(all.find(ignoto), std::string::npos);
    EXPECT_NE(all.find("Ore ?"), std::string::npos);
    EXPECT_NE(all.find("\u2026"), std::string::npos) << "the cut text ends in an ellipsis";
  }
  // The last page's report, as the document buttons show it.
  const vdl::Ritagli& r = vdl::ritagli_ultima_pagina();
  EXPECT_FALSE(r.tagliati.empty());
  EXPECT_FALSE(r.sostituiti.empty());
  std::string m = vdl::messaggio_ritagli(r);
  EXPECT_NE(m.find("accorciati"), std::string::npos) << m;
  EXPECT_NE(m.find("\u00ab?\u00bb"), std::string::npos) << m;
}

TEST(TestoInCasella, WrapsThenShrinksThenCuts) {
  vdl::font_config_startup();
  vdl_test::TempWorkdir env;
  std::string pdf = env.path("t.pdf");
  cairo_surface_t* s = cairo_pdf_surface_create(pdf.c_str(), 595, 842);
  cairo_t* cr = cairo_create(s);
  vdl::Casella c;
  c.x = 100;
  c.larghezza = 100;
  c.righe = 2;
  vdl::Ritagli r;
  c.y = 100;
  double fits = vdl::testo_in_casella(cr, "breve", c, vdl::StileTesto{}, &r);  // fits as it is
  c.y = 200;
  double wraps = vdl::testo_in_casella(cr, "due righe di testo a capo", c, vdl::StileTesto{}, &r);
  c.y = 300;
  double shrinks =
      vdl::testo_in_casella(cr, "tre righe di testo che stanno in due righe solo se piccole", c, vdl::StileTesto{}, &r);
  EXPECT_TRUE(r.vuoto());
  c.y = 400;
  std::string molto(400, 'w');
  double cut = vdl::testo_in_casella(cr, molto, c, vdl::StileTesto{}, &r);
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  EXPECT_EQ(fits, 10);
  EXPECT_EQ(wraps, 10);
  EXPECT_LT(shrinks, 10);
  EXPECT_GE(shrinks, vdl::kPuntiMinimi);
  EXPECT_EQ(cut, vdl::kPuntiMinimi);
  ASSERT_EQ(r.tagliati.size(), 1u);
  EXPECT_TRUE(r.sostituiti.empty());
  for (const PdfWord& w : vdl_test::pdf_words(pdf)) EXPECT_LE(w.x_max, 200 + kTol) << w.text;
}

}  // namespace
