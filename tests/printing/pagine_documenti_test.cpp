#include "printing/pagine_documenti.h"

#include <cairo-pdf.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "shell/startup_fonts.h"
#include "support/pdf_tools.h"
#include "support/png_ink.h"
#include "support/temp_dir.h"

using vdl_test::PdfWord;

namespace {

// The words of `words` that read exactly `text`.
std::vector<PdfWord> equal(const std::vector<PdfWord>& words, const std::string& text) {
  std::vector<PdfWord> out;
  for (const PdfWord& w : words)
    if (w.text == text) out.push_back(w);
  return out;
}

// Cairo's text API puts the baseline at y; pdftotext reports the box from
// the font's ascent (0.905 em) to its descent (0.212 em): at size 10 a text
// drawn at (x, y) has its box from (x, y - 9.05).
constexpr double kAscent10 = 9.05;
// Points of slack on both axes. It is tight enough to tell apart marks one point apart, such as
// the page two boxes at baselines 340 and 341.
constexpr double kTol = 0.3;

// Fixture that turns a list of texts into words with positions. The words come from the finished
// file, not from the list, so a text that is built but never drawn fails the test.
class PagineTest : public ::testing::Test {
 protected:
  void SetUp() override { vdl::font_config_startup(); }  // "Arial" as the program serves it

  // Draws the texts on one A4 page and reads the PDF back.
  std::vector<PdfWord> stampa(const std::vector<vdl::TestoPagina>& testi) {
    // The name is the same for each call, so a second stampa in one test overwrites the first
    // page. pdf_ keeps the path for the tests that ask for the fonts afterwards.
    pdf_ = dir.path("pagina.pdf");
    cairo_surface_t* s = cairo_pdf_surface_create(pdf_.c_str(), 595, 842);
    cairo_t* cr = cairo_create(s);
    vdl::disegna_testi(cr, testi);
    // A cairo context keeps its first error and ignores the drawing that follows, so one check
    // after the last text covers the whole list. It has to come before the context is destroyed.
    EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
    cairo_destroy(cr);
    // Finishing writes out the end of the PDF; the status read after it also covers errors met
    // while writing, and only then is the file complete enough to read back.
    cairo_surface_finish(s);
    EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
    return vdl_test::pdf_words(pdf_);
  }

  // The one word `text` of the page sits with its box at (x, y - 9.05).
  static void at(const std::vector<PdfWord>& words, const std::string& text, double x, double y) {
    // Exactly one match is required, so a text drawn twice fails as well as one not drawn. The
    // ASSERT leaves only this helper: the calling test goes on to its next word.
    auto found = equal(words, text);
    ASSERT_EQ(found.size(), 1u) << text;
    EXPECT_NEAR(found[0].x_min, x, kTol) << text;
    EXPECT_NEAR(found[0].y_min, y - kAscent10, kTol) << text;
  }

  vdl_test::TempWorkdir dir;
  std::string pdf_;
};

// The words whose baseline is y, in reading order, joined by blanks.
std::string line_at(const std::vector<PdfWord>& words, double y) {
  std::string out;
  // Picks by height alone and keeps the order of `words`. For y = 655 it takes the boxes whose top
  // is within 0.3 of 645.95.
  for (const PdfWord& w : words)
    if (std::abs(w.y_min - (y - kAscent10)) < kTol) out += (out.empty() ? "" : " ") + w.text;
  return out;
}

// Ten texts and no flag. Each text is one word without blanks and differs from the others, so it
// comes back as a single box that can be found by its text; the test with invalid bytes counts on
// the ten.
vdl::PaginaPianoTerapeutico piano_con_testi() {
  vdl::PaginaPianoTerapeutico p;
  p.regione = "Sicilia";
  p.centro = "CentroP";
  p.azienda = "AziendaS";
  p.riga_medico = "Dott.";
  p.telefono = "0912345";
  p.email = "dr@posta.it";
  p.codice = "CODPAZ";
  p.eta = "54";
  p.sesso = "F";
  p.residenza = "ASP6";
  return p;
}

TEST_F(PagineTest, PlanTextsSitAtTheirBaselines) {
  auto words = stampa(vdl::testi_piano_terapeutico(piano_con_testi()));
  at(words, "Sicilia", 155, 128);
  at(words, "CentroP", 200, 177);
  at(words, "AziendaS", 160, 199);
  at(words, "Dott.", 262, 220);
  at(words, "0912345", 164, 242);
  at(words, "dr@posta.it", 102, 263);
  at(words, "CODPAZ", 310, 303);
  at(words, "54", 150, 323);
  at(words, "F", 100, 344);
  at(words, "ASP6", 150, 366);
  // With no flag set the page must carry no mark.
  EXPECT_TRUE(equal(words, "x").empty());
  EXPECT_EQ(vdl_test::pdf_font_names(pdf_), std::vector<std::string>{"LiberationSans-Bold"});
}

// Two flags are set so that marks are compared too, not just texts. Words are paired by index,
// which works because the region, moved from baseline 128 to 155, still stands above the next text
// at 177 and keeps its place in reading order.
TEST_F(PagineTest, SecondModelMovesOnlyTheRegion27PointsLower) {
  auto p = piano_con_testi();
  p.no_disturb = p.rid_dolore_neuropatico = true;
  auto standard = stampa(vdl::testi_piano_terapeutico(p));
  p.morvento = true;
  auto morvento = stampa(vdl::testi_piano_terapeutico(p));
  ASSERT_EQ(standard.size(), morvento.size());
  for (size_t i = 0; i < standard.size(); ++i) {
    SCOPED_TRACE(standard[i].text);
    EXPECT_EQ(standard[i].text, morvento[i].text);
    EXPECT_NEAR(morvento[i].x_min, standard[i].x_min, 0.01);
    double shift = standard[i].text == "Sicilia" ? 27 : 0;
    EXPECT_NEAR(morvento[i].y_min, standard[i].y_min + shift, 0.01);
  }
  at(morvento, "Sicilia", 155, 155);
}

// Pointers to members let one loop walk the flags. As the page is otherwise empty, the single word
// found proves both that the flag draws its mark and that it draws nothing else.
TEST_F(PagineTest, EachPlanFlagAloneGivesOneMark) {
  using Flag = bool vdl::PaginaPianoTerapeutico::*;
  struct Case {
    Flag flag;
    double y;
  } cases[] = {
      {&vdl::PaginaPianoTerapeutico::no_disturb, 490},
      {&vdl::PaginaPianoTerapeutico::no_terap, 505},
      {&vdl::PaginaPianoTerapeutico::no_gravid, 520},
      {&vdl::PaginaPianoTerapeutico::cons_inf, 535},
      {&vdl::PaginaPianoTerapeutico::anm_cardio, 550},
      {&vdl::PaginaPianoTerapeutico::trat_altri_farm, 579},
      {&vdl::PaginaPianoTerapeutico::rid_dolore_cronico, 695},
      {&vdl::PaginaPianoTerapeutico::rid_dolore_spasticita, 725},
      {&vdl::PaginaPianoTerapeutico::rid_dolore_neuropatico, 770},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.y);
    vdl::PaginaPianoTerapeutico p;
    p.*c.flag = true;
    auto words = stampa(vdl::testi_piano_terapeutico(p));
    ASSERT_EQ(words.size(), 1u);
    at(words, "x", 60, c.y);
    // The mark is one glyph of Liberation Sans Bold, 5.56 points wide.
    EXPECT_NEAR(words[0].x_max, 60 + 5.56, kTol);
  }
}

// Cairo refuses a string that is not valid UTF-8 and then draws nothing more on that context. The
// bad bytes therefore have to be dealt with before they reach it, and the other texts must keep
// their places.
TEST_F(PagineTest, TextNotValidUtf8DoesNotBlankThePage) {
  auto p = piano_con_testi();
  p.centro = "Centro\xC3";        // a byte cut from its character
  p.azienda = "Azienda\xFF\xFE";  // bytes that are no character at all
  auto words = stampa(vdl::testi_piano_terapeutico(p));
  // Still ten: the damaged names stay on the page, each as one word.
  EXPECT_EQ(words.size(), 10u);
  at(words, "CODPAZ", 310, 303);
  at(words, "ASP6", 150, 366);
  bool centro = false;
  // Only the readable beginning is compared, which leaves open how the cut byte is shown.
  for (const PdfWord& w : words) centro = centro || w.text.rfind("Centro", 0) == 0;
  EXPECT_TRUE(centro);
}

// The limit counts bytes, not characters, and a character that does not fit whole is dropped
// whole.
TEST_F(PagineTest, DoctorLineIsCutAtACharacterBoundary) {
  vdl::MedicoStampa m;
  m.nome = "Mario";
  m.cognome = "Rossi";
  EXPECT_EQ(vdl::riga_dottore(m, 39), "Dott. Mario Rossi");
  // "Dott. " + 31 letters + " " = 38 bytes; the next character takes two.
  m.nome = std::string(31, 'a');
  // This letter would take bytes 39 and 40, one past the limit, so the result ends at the blank,
  // with 38 bytes.
  m.cognome = "\xC3\xA8xyz";
  EXPECT_EQ(vdl::riga_dottore(m, 39), "Dott. " + std::string(31, 'a') + " ");
  // Now the one-byte letter fills byte 39 exactly and the two-byte one after it is dropped, so a
  // result of 39 bytes is allowed.
  m.cognome = "b\xC3\xA8";
  EXPECT_EQ(vdl::riga_dottore(m, 39), "Dott. " + std::string(31, 'a') + " b");
}

TEST_F(PagineTest, PilotPageOneDefaultFlagsGiveSevenMarks) {
  // The prescription state's initial flags.
  vdl::PaginaPilota1 p;
  p.special = p.importazione = p.via_orale = p.cronic = p.prosec = p.prosec_sint_piu = p.sostituisce = true;
  p.specializzazione = "Neurologia";
  p.tipo = "Bedrocan";
  auto words = stampa(vdl::testi_pilota_pg1(p));
  auto marks = equal(words, "x");
  ASSERT_EQ(marks.size(), 7u);
  // The order in which the marks are read back does not matter. Seven marks and seven different
  // places, each of them found, leave no room for a stray mark.
  const double expected[7][2] = {{61, 254}, {254, 371}, {83, 487}, {83, 585}, {282, 734}, {194, 753}, {194, 812}};
  for (const auto& e : expected) {
    bool found = false;
    for (const PdfWord& w : marks)
      found = found || (std::abs(w.x_min - e[0]) < kTol && std::abs(w.y_min - (e[1] - kAscent10)) < kTol);
    EXPECT_TRUE(found) << e[0] << "," << e[1];
  }
  // The test sets no 30 itself; it has to appear on a page where only flags, specialisation and
  // type were filled in.
  at(words, "30", 395, 397);
  at(words, "Neurologia", 210, 272);
  at(words, "Bedrocan", 327, 373);
}

// The seventeen flags left out of the default set, one at a time. The specialisation, the
// other-illness text and the type are filled in each round, so a text printed without its own flag
// would show.
TEST_F(PagineTest, PilotPageOneEachAlternativeMarksItsOwnBox) {
  using Flag = bool vdl::PaginaPilota1::*;
  struct Case {
    Flag flag;
    double x, y;
  } cases[] = {
      {&vdl::PaginaPilota1::mmg, 290, 254},       {&vdl::PaginaPilota1::fm2, 63, 371},
      {&vdl::PaginaPilota1::fm19, 158, 371},      {&vdl::PaginaPilota1::via_inalatoria, 204, 487},
      {&vdl::PaginaPilota1::spa, 83, 557},        {&vdl::PaginaPilota1::antiemet, 83, 610},
      {&vdl::PaginaPilota1::stimol, 83, 635},     {&vdl::PaginaPilota1::glauc, 83, 660},
      {&vdl::PaginaPilota1::gilles, 83, 676},     {&vdl::PaginaPilota1::prima, 134, 734},
      {&vdl::PaginaPilota1::stop_tr, 434, 734},   {&vdl::PaginaPilota1::prosec_sint_stab, 320, 753},
      {&vdl::PaginaPilota1::sosp_peg, 194, 774},  {&vdl::PaginaPilota1::sosp_ind, 320, 774},
      {&vdl::PaginaPilota1::sosp_stab, 457, 774}, {&vdl::PaginaPilota1::integra, 411, 812},
      {&vdl::PaginaPilota1::altro_on, 83, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    vdl::PaginaPilota1 p;
    p.*c.flag = true;
    p.specializzazione = "Neurologia";
    p.altro = "Emicrania";
    p.tipo = "Tipo";
    auto words = stampa(vdl::testi_pilota_pg1(p));
    auto marks = equal(words, "x");
    ASSERT_EQ(marks.size(), 1u);
    at(words, "x", c.x, c.y);
    // The texts that go with a mark come only with it.
    EXPECT_TRUE(equal(words, "Neurologia").empty());
    EXPECT_TRUE(equal(words, "Tipo").empty());
    // The free text appears with altro_on and with none of the other flags in the table.
    EXPECT_EQ(equal(words, "Emicrania").size(), c.flag == &vdl::PaginaPilota1::altro_on ? 1u : 0u);
  }
}

TEST_F(PagineTest, PilotPageOneTextsSitAtTheirBaselines) {
  vdl::PaginaPilota1 p;
  p.regione = "Lazio";
  p.asp = "ASPRM1";
  p.nome = "Mario";
  p.cognome = "Rossi";
  p.telefono = "06123";
  p.email = "m@r.it";
  p.codice = "PZ01";
  p.eta = "61";
  p.sesso = "M";
  p.data_inizio = "01/03/26";
  p.dose_die = "10";
  p.somministrazioni = "2";
  p.data_sospensione = "30/09/26";
  auto words = stampa(vdl::testi_pilota_pg1(p));
  at(words, "Lazio", 88, 159);
  at(words, "ASPRM1", 373, 159);
  at(words, "Mario", 88, 212);
  at(words, "Rossi", 335, 212);
  at(words, "06123", 143, 232);
  at(words, "m@r.it", 350, 232);
  at(words, "PZ01", 150, 326);
  // One point lower than its neighbours on the same row; the tolerance is small enough to hold
  // that difference.
  at(words, "61", 447, 327);
  at(words, "M", 524, 326);
  at(words, "01/03/26", 190, 397);
  at(words, "10", 130, 434);
  at(words, "2", 190, 452);
  at(words, "30/09/26", 322, 794);
  EXPECT_EQ(vdl_test::pdf_font_names(pdf_), std::vector<std::string>{"LiberationSans-Bold"});
}

vdl::MedicoStampa medico() {
  vdl::MedicoStampa m;
  m.nome = "Anna";
  m.cognome = "Verdi";
  m.indirizzo = "ViaRoma";
  m.citta = "Palermo";
  m.provincia = "PA";
  m.cap = "90100";
  m.telefono = "091555";
  m.enpam = "E77";
  return m;
}

// The same page goes through three states: stamp on with an empty doctor, stamp on with a doctor,
// and stamp off with the doctor still filled in. Only the middle one prints the block, while the
// place is printed even without it.
TEST_F(PagineTest, PilotPageTwoDoctorBlockNeedsStampAndFirstName) {
  vdl::PaginaPilota2 p;
  p.timbro = true;
  // Differs from the doctor's town so that the exact search cannot take one for the other.
  p.luogo = "Palermo2";
  auto words = stampa(vdl::testi_pilota_pg2(p));
  EXPECT_TRUE(equal(words, "Dott.").empty());
  at(words, "Palermo2", 332, 693);

  p.medico = medico();
  words = stampa(vdl::testi_pilota_pg2(p));
  // Whole lines are compared here, since the block joins several fields with fixed words and
  // punctuation.
  EXPECT_EQ(line_at(words, 655), "Dott. Anna Verdi");
  EXPECT_EQ(line_at(words, 665), "ViaRoma");
  EXPECT_EQ(line_at(words, 675), "90100 Palermo (PA)");
  EXPECT_EQ(line_at(words, 685), "COD.E77 Tl.091555");
  at(words, "Dott.", 60, 655);
  at(words, "ViaRoma", 60, 665);
  at(words, "90100", 60, 675);
  at(words, "COD.E77", 60, 685);

  p.timbro = false;
  words = stampa(vdl::testi_pilota_pg2(p));
  EXPECT_TRUE(equal(words, "Dott.").empty());
  EXPECT_TRUE(equal(words, "ViaRoma").empty());
}

TEST_F(PagineTest, PilotPageTwoMarksAndTexts) {
  using Flag = bool vdl::PaginaPilota2::*;
  struct Case {
    Flag flag;
    double x, y;
  } cases[] = {
      {&vdl::PaginaPilota2::tr_prec, 68, 101},    {&vdl::PaginaPilota2::ef_ind, 68, 132},
      {&vdl::PaginaPilota2::inc, 68, 162},        {&vdl::PaginaPilota2::min6, 198, 340},
      {&vdl::PaginaPilota2::m612, 274, 341},      {&vdl::PaginaPilota2::over12, 361, 340},
      {&vdl::PaginaPilota2::migliorata, 65, 370}, {&vdl::PaginaPilota2::non_mdf, 305, 372},
      {&vdl::PaginaPilota2::peggiorata, 65, 399}, {&vdl::PaginaPilota2::old_ef_ind, 305, 399},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    vdl::PaginaPilota2 p;
    p.*c.flag = true;
    auto words = stampa(vdl::testi_pilota_pg2(p));
    // Page two adds no text of its own: an otherwise empty page with one flag gives one word.
    ASSERT_EQ(words.size(), 1u);
    at(words, "x", c.x, c.y);
  }
  vdl::PaginaPilota2 p;
  p.altro = "Altro2";
  p.prodotto = "Bedica";
  p.posologia = "5gtt";
  p.osservazioni = "Nessuna";
  p.data_ultima = "02/02/26";
  p.data_prescrizione = "15/03/26";
  auto words = stampa(vdl::testi_pilota_pg2(p));
  // No flag was set here: on this page the other-treatment text brings its own mark, unlike page
  // one, where altro_on is needed.
  at(words, "x", 68, 192);
  at(words, "Altro2", 188, 192);
  at(words, "Bedica", 125, 252);
  at(words, "5gtt", 125, 282);
  at(words, "02/02/26", 285, 312);
  at(words, "Nessuna", 65, 560);
  at(words, "15/03/26", 465, 693);
}

TEST_F(PagineTest, ConsentTextsSitAtTheirBaselines) {
  vdl::PaginaConsenso p{"Bianchi", "Enna", "Catania", "ViaEtna", "095111", "347222", "Anna", "15/03/26", ""};
  auto words = stampa(vdl::testi_consenso(p));
  at(words, "Bianchi", 85, 142);
  at(words, "Enna", 265, 142);
  at(words, "Catania", 75, 165);
  at(words, "ViaEtna", 215, 165);
  at(words, "095111", 62, 187);
  at(words, "347222", 290, 187);
  at(words, "Anna", 260, 244);
  at(words, "15/03/26", 43, 545);
  EXPECT_EQ(vdl_test::pdf_font_names(pdf_), std::vector<std::string>{"LiberationSans-Bold"});
}

}  // namespace
