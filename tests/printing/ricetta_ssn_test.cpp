#include "printing/ricetta_ssn.h"

#include <cairo-pdf.h>
#include <glib.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "composer/arithmetic.h"
#include "composer/prescription_state.h"
#include "registries/medici_file.h"
#include "shell/startup_fonts.h"
#include "support/pdf_tools.h"
#include "support/temp_dir.h"

using vdl_test::PdfWord;

namespace {

constexpr double kMm = 72 / 25.4;  // points in a millimetre

// Same layout as the position files: two ten-byte fields padded with zeros.
std::string campi(const std::string& a, const std::string& b) {
  std::string out(20, '\0');
  out.replace(0, a.size(), a);
  out.replace(10, b.size(), b);
  return out;
}

class RicettaSsnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::font_config_startup();
    vdl::prescription_state_reset();
  }
  // Bedrocan 1 g in 10 ml of olive oil, 5 drops twice a day.
  static void olio() {
    ricetta.forma = "Estratto oleoso";
    Ricetta_sostanze_count = 1;
    Ricetta_sostanze_nome[0] = "Bedrocan";
    Ricetta_sostanze_quantita[0] = "1";
    // The excipient closed the composition.
    ricetta.nome_eccipiente = "Olio di oliva";
    ricetta.quantita_eccipiente = "10";
    Eccipiente_aggiunto = 1;
    ricetta.metodo = "Romano";
    ricetta.posologia = "5";
    ricetta.frequenza = "2";
    ricetta.via = "orale";
    Motivo = "Dolore cronico";
  }
  // The page built (its standard output caught in *out).
  vdl::PaginaSsn pagina(const std::string& data = "05/03/26", std::string* out = nullptr) {
    testing::internal::CaptureStdout();
    vdl::PaginaSsn p = vdl::pagina_ssn(data);
    std::string o = testing::internal::GetCapturedStdout();
    if (out) *out = o;
    return p;
  }
  // Draws the page on an A4 PDF in millimetres as the print context does
  // (25.4 dpi layout, no hinted metrics) and reads it back.
  std::vector<PdfWord> disegna(const vdl::PaginaSsn& p, double width_mm = 210, double height_mm = 0,
                               vdl::Ritagli* ritagli = nullptr) {
    std::string pdf = env.path("ssn.pdf");
    cairo_surface_t* s = cairo_pdf_surface_create(pdf.c_str(), 210 * kMm, 297 * kMm);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, kMm, kMm);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    PangoContext* ctx = pango_layout_get_context(layout);
    cairo_font_options_t* fo = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
    pango_cairo_context_set_font_options(ctx, fo);
    cairo_font_options_destroy(fo);
    pango_cairo_context_set_resolution(ctx, 25.4);
    pango_layout_context_changed(layout);
    vdl::disegna_pagina_ssn(cr, layout, p, width_mm, height_mm, ritagli);
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    fonts_ = vdl_test::pdf_font_names(pdf);
    return vdl_test::pdf_words(pdf);
  }
  static const PdfWord* word(const std::vector<PdfWord>& ws, const std::string& text) {
    for (const auto& w : ws)
      if (w.text == text) return &w;
    return nullptr;
  }
  vdl_test::TempWorkdir env;
  std::vector<std::string> fonts_;
};

TEST_F(RicettaSsnTest, SubstanceTextOfTheTwoSlotsOrOfTheSelection) {
  Ricetta_sostanze_count = 2;
  Ricetta_sostanze_nome[0] = "A";
  Ricetta_sostanze_quantita[0] = "0,5";
  Ricetta_sostanze_nome[1] = "B";
  Ricetta_sostanze_quantita[1] = "1";
  sostanze_con_quantita_ricetta_ssn();
  EXPECT_EQ(Ricetta_sostanze_stampa_ssn, "A g 0,5\ne B g 1");
  // A count beyond the two slots never reads past them.
  Ricetta_sostanze_count = 7;
  sostanze_con_quantita_ricetta_ssn();
  EXPECT_EQ(Ricetta_sostanze_stampa_ssn, "A g 0,5\ne B g 1");

  // With no slot in use the selected substance and quantity are printed instead, even though the
  // slots still hold A and B.
  Ricetta_sostanze_count = 0;
  ricetta.sostanze = "Bediol";
  ricetta.quantita = "2";
  sostanze_con_quantita_ricetta_ssn();
  EXPECT_EQ(Ricetta_sostanze_stampa_ssn, "Bediol g 2");
  // Unset values count as empty text; the fixed " g " between them stays.
  ricetta.sostanze.reset();
  ricetta.quantita.reset();
  sostanze_con_quantita_ricetta_ssn();
  EXPECT_EQ(Ricetta_sostanze_stampa_ssn, " g ");
}

TEST_F(RicettaSsnTest, LongItemsAreCutAt139AndTheWholeAt359) {
  Ricetta_sostanze_count = 2;
  Ricetta_sostanze_nome[0] = std::string(59, 'a');
  Ricetta_sostanze_quantita[0] = std::string(59, '1');
  Ricetta_sostanze_nome[1] = std::string(59, 'b');
  Ricetta_sostanze_quantita[1] = std::string(59, '2');
  sostanze_con_quantita_ricetta_ssn();
  // 59 + 3 + 59 = 121 bytes an item: no cut; 121 + 3 + 121 = 245.
  EXPECT_EQ(Ricetta_sostanze_stampa_ssn.size(), 245u);
  Ricetta_sostanze_count = 0;
  // The single selection is not held to the limit for one item: 400 letters and " g 1" make 404
  // bytes, cut only at 359.
  ricetta.sostanze = std::string(400, 's');
  ricetta.quantita = "1";
  sostanze_con_quantita_ricetta_ssn();
  EXPECT_EQ(Ricetta_sostanze_stampa_ssn.size(), 359u);
}

// The two digits of a pair stand three blanks apart and the pairs five, to fall into the printed
// boxes. A recognised date is first brought to dd/mm/yy; other input is taken by place, characters
// 0, 1, 3, 4, 6 and 7, so "31/02/26" still prints its digits. Missing characters leave only the
// spacing, 19 blanks for an empty entry.
TEST(TestoDataSsn, DayMonthAndTheLastTwoYearDigitsInTheBoxes) {
  struct Case {
    const char* entry;
    const char* out;
  } cases[] = {
      {"18/12/26", "1   8     1   2     2   6"},
      {"05/03/26", "0   5     0   3     2   6"},
      {"05/03/2026", "0   5     0   3     2   6"},  // the typed four-digit form
      {"5/3/2026", "0   5     0   3     2   6"},
      {"050326", "0   5     0   3     2   6"},
      // Not a date: the characters at their places, missing ones as nothing.
      {"ab/cd/ef", "a   b     c   d     e   f"},
      {"31/02/26", "3   1     0   2     2   6"},
      {"12/0", "1   2     0           "},
      {"", "                   "},
  };
  for (const auto& c : cases) EXPECT_EQ(vdl::testo_data_ssn(c.entry), c.out) << c.entry;
}

TEST_F(RicettaSsnTest, ThePrescriptionTextByForm) {
  struct Case {
    const char* forma;
    const char* text;
  } cases[] = {
      {"Estratto oleoso",
       "Prepara Bedrocan g 1\nin Olio di oliva ml 10 metodica Romano\nsomministra 5 gocce 2 volte al giorno\n"
       "per via orale validità 30 giorni\nDolore cronico"},
      {"Cartine",
       "Prepara Bedrocan g 1\nn. 20 cartine somministra 5 cartine 2 volte al giorno\nper via orale validità 30 "
       "giorni\nDolore cronico"},
      {"Capsule apribili",
       "Prepara Bedrocan g 1\nn. 12 capsule apribili somministra 5 capsule 2 volte al giorno\nper via orale "
       "validità 30 giorni\nDolore cronico"},
      {"Capsule decarbossilate",
       "Prepara Bedrocan g 1\nn. 30 capsule decarbossilate\nin Olio 5 somministra 5 capsule 2 volte al di per via "
       "orale Validità 30 giorni\nDolore cronico"},
      {"Tisana", ""},
  };
  for (const auto& c : cases) {
    vdl::prescription_state_reset();
    olio();
    ricetta.forma = c.forma;
    // The units typed for the two unit forms (each form's own), the
    // capsules shown for the decarboxylated ones.
    ricetta.numero_unita = std::string(c.forma) == "Cartine" ? "20" : "12";
    Global_qt_cps = 30;
    if (std::string(c.forma) == "Capsule decarbossilate") {
      ricetta.nome_eccipiente = "Olio";
      ricetta.quantita_eccipiente = "5";
    }
    EXPECT_EQ(pagina().prescrizione, c.text) << c.forma;
  }
}

// The words turn plural when the whole number at the start of the entry is above 1: "1,5" counts
// as 1 and "2x" as 2, while an empty entry stays singular. The entry itself is printed as typed,
// which is why " 3" leaves two blanks.
TEST_F(RicettaSsnTest, PluralWordsFollowTheIntegerValues) {
  struct Case {
    const char *posologia, *frequenza, *fragment;
  } cases[] = {
      {"1", "2", "somministra 1 goccia 2 volte al giorno"},
      {"3", "1", "somministra 3 gocce 1 volta al giorno"},
      {"1,5", "1.9", "somministra 1,5 goccia 1.9 volta al giorno"},
      {"2x", " 3", "somministra 2x gocce  3 volte al giorno"},
      {"", "", "somministra  goccia  volta al giorno"},
  };
  for (const auto& c : cases) {
    olio();
    ricetta.posologia = c.posologia;
    ricetta.frequenza = c.frequenza;
    EXPECT_NE(pagina().prescrizione.find(c.fragment), std::string::npos) << c.posologia << " " << c.frequenza;
  }
  olio();
  // An unset dose reads like an empty one.
  ricetta.posologia.reset();
  EXPECT_NE(pagina().prescrizione.find("somministra  goccia 2 volte"), std::string::npos);
}

TEST_F(RicettaSsnTest, TheIndicationStartsAtItsFirstVisibleCharacter) {
  olio();
  Motivo = "\n  \r Dolore neuropatico";
  std::string text = pagina().prescrizione;
  // Everything after the last line break. Had part of the leading blanks, breaks or carriage
  // return been kept, the comparison would fail.
  EXPECT_EQ(text.substr(text.rfind('\n') + 1), "Dolore neuropatico");
}

TEST_F(RicettaSsnTest, PositionsFromTheFilesOrTheFallbacksAndTheirLines) {
  olio();
  std::string out;
  vdl::PaginaSsn p = pagina("05/03/26", &out);
  EXPECT_EQ(p.timbro.x, 138);
  EXPECT_EQ(p.timbro.y, 75);
  EXPECT_EQ(p.testo.x, 30);
  EXPECT_EQ(p.testo.y, 30);
  EXPECT_EQ(p.pos_data.x, 92);
  EXPECT_EQ(p.pos_data.y, 87);
  EXPECT_EQ(p.pos_asp.x, 45);
  EXPECT_EQ(p.pos_asp.y, 150);

  // Only x is missing, so only x falls back, to 138.
  env.write("coordinate.bin", campi("", "70"));
  env.write("coordinate_testo.bin", campi("12", "40"));
  env.write("coordinate_data.bin", campi("x5", "-3"));
  // The first field of this file is y, so the page gets x = 110 and y = 36.
  env.write("coordinate_asp.bin", campi("36", "110"));
  Residenza_asp = "ASL Roma 1";
  p = pagina("05/03/26", &out);
  EXPECT_EQ(p.timbro.x, 138);
  EXPECT_EQ(p.timbro.y, 70);
  EXPECT_EQ(p.testo.x, 12);
  EXPECT_EQ(p.pos_data.x, 0);  // a field that starts with a non-digit prints at 0
  EXPECT_EQ(p.pos_data.y, -3);
  EXPECT_EQ(p.pos_asp.x, 110);
  EXPECT_EQ(p.pos_asp.y, 36);
  // The log shows the fields as stored and in file order, before fallback or conversion: the
  // stamp's x is blank here although the page uses 138, and "x5" appears as text although it
  // prints at 0.
  EXPECT_EQ(out,
            "Timbro: Asse X =  Asse Y = 70\n"
            "Testo: Asse X = 12 Asse Y = 40\n"
            "Timbro: Asse X = x5 Asse Y = -3\n"
            "ASP: Asse X = 36 Asse Y = 110\n"
            "Forma farmaceutica = Estratto oleoso\n"
            "ASP DI RESIDENZA = ASL Roma 1\n");
}

TEST_F(RicettaSsnTest, TheDoctorBlockPrintsEvenWithoutADoctor) {
  // With no names set, the fixed words, brackets and indentation remain, four lines in all.
  EXPECT_EQ(pagina().medico, "     Dott.  \n     \n         ()\n     COD. Tl.");
  Nome_start = "Anna";
  Cognome_start = "Verdi";
  Indi_start = "Via Roma 1";
  Codr_start = "00100";
  City_start = "Roma";
  Prov_start = "RM";
  Enpam_start = "12345";
  Tel_start = "06123";
  EXPECT_EQ(pagina().medico, "     Dott. Anna Verdi\n     Via Roma 1\n     00100   Roma (RM)\n     COD.12345 Tl.06123");
}

// The blocks land at their positions, measured from the patient code at (5, 0).
TEST_F(RicettaSsnTest, EveryBlockAtItsPlaceInMillimetres) {
  olio();
  Codice_paziente = "RSSMRA80A01H501U";
  Residenza_asp = "ASLRM1";
  Nome_start = "Anna";
  vdl::PaginaSsn p = pagina("05/03/2026");
  auto ws = disegna(p);
  // Blocks are placed by their top edge, so y is compared with the top of the box without adding
  // an ascent. The x slack is 0.3 points turned into millimetres.
  auto at = [&](const char* text, double x_mm, double y_mm) {
    const PdfWord* w = word(ws, text);
    ASSERT_NE(w, nullptr) << text;
    EXPECT_NEAR(w->x_min / kMm, x_mm, 0.3 / kMm) << text;
    EXPECT_NEAR(w->y_min / kMm, y_mm, 0.5) << text;
  };
  at("RSSMRA80A01H501U", 5, 0);
  at("ASLRM1", 45, 150);
  at("Prepara", 30, 30);
  at("0", 92, 87);
  // The doctor block at (138, 75), its lines led by five blanks.
  const PdfWord* dott = word(ws, "Dott.");
  ASSERT_NE(dott, nullptr);
  // The five leading blanks push the first word to the right of the block's own x, so a range is
  // tested rather than a point.
  EXPECT_GT(dott->x_min / kMm, 138 + 4);
  EXPECT_LT(dott->x_min / kMm, 138 + 7);
  EXPECT_NEAR(dott->y_min / kMm, 75, 0.5);
  // The date digits: 0 5  0 3  2 6, the year's last two digits.
  std::string digits;
  // The limit on x keeps out the doctor block, which starts at 138 and can have a line at this
  // same height.
  for (const auto& w : ws)
    if (std::abs(w.y_min / kMm - 87) < 0.5 && w.x_min / kMm < 138) digits += w.text;
  EXPECT_EQ(digits, "050326");
  // The regular face is expected throughout, and the check after the loop makes sure it did not
  // pass on an empty list.
  for (const auto& f : fonts_) EXPECT_EQ(f, "LiberationSans") << f;
  EXPECT_FALSE(fonts_.empty());
}

TEST_F(RicettaSsnTest, WidthsFollowTheFontMetricsNotWholeMillimetres) {
  // A repeated narrow letter adds up the rounding of each advance, so the error would be easy to
  // see.
  Codice_paziente = "iiii";
  auto ws = disegna(pagina());
  const PdfWord* w = word(ws, "iiii");
  ASSERT_NE(w, nullptr);
  // Liberation Sans "i": 0.222 em; four at 10 pt = 8.88 pt (rounded advances gave 10.71).
  EXPECT_NEAR(w->x_max - w->x_min, 8.88, 0.3);
}

TEST_F(RicettaSsnTest, ALongIndicationWrapsOnTheSheet) {
  olio();
  std::string lungo;
  // Twelve times 32 characters, 384 in one line: far more than fits beside the text's x of 30.
  for (int i = 0; i < 12; ++i) lungo += "paziente con dolore neuropatico ";
  Motivo = lungo;
  vdl::PaginaSsn p = pagina();
  auto ws = disegna(p, 210);
  double right = 0;
  for (const auto& w : ws) right = std::max(right, w.x_max / kMm);
  // The lines may reach the right edge of the sheet but not pass it; going beyond 150 shows that
  // they wrap at the sheet's width and not much earlier.
  EXPECT_LE(right, 210.3);
  EXPECT_GT(right, 150);
  // The width left right of the text, never below 40 mm.
  EXPECT_DOUBLE_EQ(vdl::larghezza_testo_ssn(210, 30), 180);
  // 210 - 190 leaves 20, which is raised to 40; a negative position adds to the width, 210 + 20 =
  // 230.
  EXPECT_DOUBLE_EQ(vdl::larghezza_testo_ssn(210, 190), 40);
  EXPECT_DOUBLE_EQ(vdl::larghezza_testo_ssn(210, -20), 230);
}

// A text longer than the sheet ends with "…" at the bottom of the printable
// area, and a character no installed font has prints as "?": both are told.
TEST_F(RicettaSsnTest, TheTextEndsOnTheSheetAndUnknownCharactersAreQuestionMarks) {
  olio();
  std::string lungo = "\xF0\x9F\xAB\xA0 ";  // U+1FAE0, in no installed font
  for (int i = 0; i < 200; ++i) lungo += "paziente con dolore neuropatico ";
  Motivo = lungo;
  vdl::Ritagli r;
  auto ws = disegna(pagina(), 210, 50, &r);  // the text from 30 mm: 20 mm of it
  double bottom = 0;
  bool puntini = false, domanda = false;
  for (const auto& w : ws) {
    if (w.text.find("paziente") != std::string::npos || w.text.find("dolore") != std::string::npos)
      bottom = std::max(bottom, w.y_max / kMm);
    puntini = puntini || w.text.find("\u2026") != std::string::npos;
    domanda = domanda || w.text == "?";
    EXPECT_EQ(w.text.find("\xEF\xBF\xBD"), std::string::npos) << "U+FFFD";
  }
  EXPECT_LE(bottom, 50.3);
  EXPECT_TRUE(puntini);
  EXPECT_TRUE(domanda);
  EXPECT_EQ(r.tagliati.size(), 1u);
  EXPECT_EQ(r.sostituiti.size(), 1u);
}

TEST_F(RicettaSsnTest, FittingLinesAreNotRewrapped) {
  olio();
  auto ws = disegna(pagina());
  // Five lines, as written: one top per line of the text.
  std::vector<long> tops;
  // Only a word that begins at x = 30 opens a line of the text, so counting these words counts the
  // lines.
  for (const auto& w : ws)
    if (w.x_min / kMm >= 29.7 && std::abs(w.x_min / kMm - 30) < 0.3) tops.push_back(std::lround(w.y_min / kMm));
  EXPECT_EQ(tops.size(), 5u);
  const PdfWord* w = word(ws, "Romano");
  ASSERT_NE(w, nullptr);
  // "Romano" ends the second line; being far to the right, it was not moved to the start of a new
  // one.
  EXPECT_GT(w->x_min / kMm, 60);
}

TEST_F(RicettaSsnTest, InvalidBytesDoNotBlankTheRest) {
  olio();
  // A lone lead byte at the end of the patient code and another in the doctor's surname: each text
  // is repaired by itself, the code ending in the replacement character.
  Codice_paziente = "ROSS\xc8";
  Cognome_start = std::string("Verd\xec");
  auto ws = disegna(pagina());
  EXPECT_NE(word(ws, "Prepara"), nullptr);
  EXPECT_NE(word(ws, "ROSS\xef\xbf\xbd"), nullptr);
}

}  // namespace
