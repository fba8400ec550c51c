#include "printing/non_ssn.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "build_config.h"
#include "composer/prescription_state.h"
#include "shell/startup_fonts.h"
#include "support/pdf_tools.h"
#include "support/png_ink.h"
#include "support/temp_dir.h"

using vdl_test::PdfWord;

namespace {

class NonSsnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::font_config_startup();  // "Arial" as the program serves it
    vdl::prescription_state_reset();
  }

  std::vector<PdfWord> stampa(const vdl::PaginaNonSsn& p, cairo_surface_t* logo = nullptr) {
    pdf_ = dir.path("non_ssn.pdf");
    cairo_surface_t* s = cairo_pdf_surface_create(pdf_.c_str(), 595, 842);
    cairo_t* cr = cairo_create(s);
    vdl::disegna_non_ssn(cr, p, logo);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    cairo_surface_finish(s);
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
    return vdl_test::pdf_words(pdf_);
  }

  vdl_test::TempWorkdir dir;
  std::string pdf_;
};

vdl::MedicoStampa medico() {
  vdl::MedicoStampa m;
  m.nome = "Anna";
  m.cognome = "Verdi";
  m.indirizzo = "Via Roma 3";
  m.citta = "Palermo";
  m.provincia = "PA";
  m.cap = "90100";
  m.telefono = "091555";
  m.enpam = "E77";
  m.specializzazione = "Neurologia";
  return m;
}

void oil() {
  ricetta.forma = "Estratto oleoso";
  ricetta.posologia = "1";
  ricetta.frequenza = "3";
  ricetta.via = "orale";
  ricetta.metodo = "SIFAP";
  // The excipient closed the composition.
  ricetta.nome_eccipiente = "Olio di oliva";
  ricetta.quantita_eccipiente = "10";
  Eccipiente_aggiunto = 1;
  Codice_paziente = "A<b>&1";
}

// First word at or below `top` whose text is `text`.
const PdfWord* word(const std::vector<PdfWord>& words, const std::string& text, double top) {
  for (const PdfWord& w : words)
    if (w.text == text && std::abs(w.y_min - top) < 0.5) return &w;
  return nullptr;
}

// Left and right ends of the line whose top is `top` and that lies within [x0, x1].
std::pair<double, double> line_span(const std::vector<PdfWord>& words, double top, double x0, double x1) {
  double l = 1e9, r = -1e9;
  for (const PdfWord& w : words)
    if (std::abs(w.y_min - top) < 0.5 && w.x_min >= x0 && w.x_max <= x1) {
      l = std::min(l, w.x_min);
      r = std::max(r, w.x_max);
    }
  return {l, r};
}

TEST_F(NonSsnTest, TextsOfTheHeading) {
  auto p = vdl::testi_non_ssn(medico(), "15/03/26", "S");
  EXPECT_EQ(p.nome, "Dott. Anna Verdi");
  EXPECT_EQ(p.specializzazione, "Neurologia");
  EXPECT_EQ(p.indirizzo, "Via Roma 3 - 90100 Palermo (PA)");
  EXPECT_EQ(p.codice, "Cod. ENPAM E77  |  Tel. 091555");
  EXPECT_EQ(p.data, "Data: 15/03/26");
  // No default doctor yet: the lines keep their fixed words.
  auto vuoto = vdl::testi_non_ssn(vdl::MedicoStampa{}, "", "");
  EXPECT_EQ(vuoto.nome, "Dott.  ");
  EXPECT_EQ(vuoto.indirizzo, " -   ()");
  EXPECT_EQ(vuoto.codice, "Cod. ENPAM   |  Tel. ");
}

TEST_F(NonSsnTest, TextsOfTheFiveForms) {
  struct Case {
    const char* forma;
    const char* posologia;
    const char* frequenza;
    const char* prescrizione;
    const char* testo_posologia;
  } cases[] = {
      {"Estratto oleoso", "1", "3", "Bedrocan g 1\nin Olio di oliva ml 10 metodica SIFAP",
       "1 goccia 3 volte al giorno per via orale"},
      {"Estratto oleoso", "3", "1", "Bedrocan g 1\nin Olio di oliva ml 10 metodica SIFAP",
       "3 gocce 1 volta al giorno per via orale"},
      {"Cartine", "2", "2", "Bedrocan g 1\nN. 20 Cartine / Bustine", "2 cartine 2 volte al giorno per via orale"},
      {"Cartine", "1,5", "1", "Bedrocan g 1\nN. 20 Cartine / Bustine", "1,5 cartina 1 volta al giorno per via orale"},
      {"Capsule apribili", "1", "2", "Bedrocan g 1\nN. 30 Capsule apribili",
       "1 capsula 2 volte al giorno per via orale"},
      {"Capsule decarbossilate", "2", "3", "Bedrocan g 1\nN. 60 Capsule decarbossilate",
       "2 capsule 3 volte al giorno per via orale"},
      {"Sciroppo", "2", "2", "Bedrocan g 1", "2 dose 2 volte al giorno per via orale"},
      {"cartine", "2", "2", "Bedrocan g 1", "2 dose 2 volte al giorno per via orale"},  // exact match only
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.forma << " " << c.posologia);
    oil();
    ricetta.forma = c.forma;
    ricetta.posologia = c.posologia;
    ricetta.frequenza = c.frequenza;
    // The units typed (sachets, openable capsules), the capsules shown.
    ricetta.numero_unita = std::string(c.forma) == "Cartine" ? "20" : "30";
    Global_qt_cps = 60;
    auto p = vdl::testi_non_ssn(medico(), "15/03/26", "Bedrocan g 1");
    EXPECT_EQ(p.prescrizione, c.prescrizione);
    EXPECT_EQ(p.posologia, c.testo_posologia);
  }
}

TEST_F(NonSsnTest, EveryElementWhereItBelongs) {
  oil();
  auto p = vdl::testi_non_ssn(medico(), "15/03/26", "Bedrocan g 1");
  auto words = stampa(p);
  // Left-aligned texts: first word at the element's x, top at its y.
  struct Left {
    const char* first;
    double x, y;
  } lefts[] = {
      {"Dott.", 94, 39},     {"Neurologia", 94, 62}, {"Via", 94, 77},          {"Cod.", 94, 90},
      {"PAZIENTE", 56, 148}, {"Codice", 56, 174},    {"MOTIVAZIONE", 56, 194}, {"PRESCRIZIONE", 56, 268},
      {"Bedrocan", 56, 291}, {"POSOLOGIA", 56, 463}, {"1", 56, 486},           {"AVVERTENZE", 56, 573},
      {"Il", 56, 590},       {"RICETTA", 56, 606},
  };
  for (const Left& l : lefts) {
    SCOPED_TRACE(l.first);
    const PdfWord* w = word(words, l.first, l.y);
    ASSERT_NE(w, nullptr);
    EXPECT_NEAR(w->x_min, l.x, 0.5);
  }
  // The second line of the prescription follows the first inside its box.
  ASSERT_NE(word(words, "SIFAP", 307.4), nullptr);
  // Right-aligned date: its right end at 400 + 153.
  auto date = line_span(words, 43, 400, 560);
  EXPECT_NEAR(date.second, 553, 0.5);
  EXPECT_NEAR(date.first, 456, 1.0);  // "Data: 15/03/26" in Arial Bold 11 at 96 dpi is 97 points wide
  // Centred texts: the middle of the line at x + width / 2.
  struct Centre {
    double y, x0, x1, middle;
  } centres[] = {
      {673, 318, 539, 428.5},
      {712, 320, 537, 428.5},
      {729, 320, 537, 428.5},
      {792, 42, 553, 297.5},
  };
  for (const Centre& c : centres) {
    SCOPED_TRACE(c.y);
    auto span = line_span(words, c.y, c.x0, c.x1);
    ASSERT_LT(span.first, span.second);
    EXPECT_NEAR((span.first + span.second) / 2, c.middle, 1.0);
  }
  // The markup line: the code printed as typed, in one line with its label.
  const PdfWord* code = word(words, "A<b>&1", 174);
  ASSERT_NE(code, nullptr);
  EXPECT_GT(code->x_min, 150);
  // The motivation fits its line.
  auto motivation = line_span(words, 194, 40, 560);
  EXPECT_LE(motivation.second, 56 + 483);
  EXPECT_NE(word(words, "commercio", 194), nullptr);
  // The name line in Arial Bold 15 ends above the specialisation line.
  EXPECT_LT(word(words, "Dott.", 39)->y_max, 62);

  auto fonts = vdl_test::pdf_font_names(pdf_);
  std::sort(fonts.begin(), fonts.end());
  EXPECT_EQ(fonts, (std::vector<std::string>{"LiberationSans", "LiberationSans-Bold"}));
}

TEST_F(NonSsnTest, MarkupCharactersAndBadBytesPrintLiterally) {
  oil();
  struct Case {
    const char* code;
    const char* printed;
  } cases[] = {
      {"A<b>&1", "A<b>&1"},
      {"</span><b>x", "</span><b>x"},
      {"&amp;", "&amp;"},
      {"Z\xFF"
       "9",
       "Z\xEF\xBF\xBD"
       "9"},  // an invalid byte becomes the replacement character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    Codice_paziente = c.code;
    auto words = stampa(vdl::testi_non_ssn(medico(), "15/03/26", "Bedrocan g 1"));
    EXPECT_NE(word(words, c.printed, 174), nullptr);
    EXPECT_NE(word(words, "commercio", 194), nullptr);
    EXPECT_NE(word(words, "SSN", 792), nullptr);
  }
}

TEST_F(NonSsnTest, LogoIsPaintedAndItsAbsenceChangesNothingElse) {
  oil();
  auto p = vdl::testi_non_ssn(medico(), "15/03/26", "Bedrocan g 1");
  cairo_surface_t* logo = cairo_image_surface_create_from_png(VERDALIS_BINARY_DIR "/img/mt_caduceo.png");
  ASSERT_EQ(cairo_surface_status(logo), CAIRO_STATUS_SUCCESS);
  auto with = stampa(p, logo);
  cairo_surface_destroy(logo);
  vdl_test::InkImage con(vdl_test::pdf_render(pdf_, dir.path("con_logo"), 72));
  // The logo is 60 points high from (42, 39); the name starts at 94.
  EXPECT_GT(con.count(42, 39, 92, 99), 100);
  EXPECT_EQ(con.count(42, 30, 92, 38), 0);
  EXPECT_EQ(con.count(42, 101, 92, 114), 0);

  cairo_surface_t* missing = cairo_image_surface_create_from_png("../img/nessun_logo.png");
  auto without = stampa(p, missing);
  cairo_surface_destroy(missing);
  vdl_test::InkImage senza(vdl_test::pdf_render(pdf_, dir.path("senza_logo"), 72));
  ASSERT_TRUE(senza.ok());
  EXPECT_EQ(senza.count(42, 39, 92, 99), 0);
  // The logo keeps clear of the name and of the lines under it: right of
  // x 92 it adds no ink.
  EXPECT_EQ(con.count(92, 30, 400, 114), senza.count(92, 30, 400, 114));
  ASSERT_EQ(with.size(), without.size());
  for (size_t i = 0; i < with.size(); ++i) {
    EXPECT_EQ(with[i].text, without[i].text);
    EXPECT_NEAR(with[i].x_min, without[i].x_min, 0.01);
    EXPECT_NEAR(with[i].y_min, without[i].y_min, 0.01);
  }
}

}  // namespace
