#include "printing/modello_prescrizione.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "build_config.h"
#include "composer/arithmetic.h"
#include "composer/prescription_state.h"
#include "registries/medici_file.h"
#include "shell/startup_fonts.h"
#include "storage/io_seam.h"
#include "support/pdf_tools.h"
#include "support/temp_dir.h"

using vdl_test::PdfWord;

namespace {

// Baseline at y: pdftotext's box starts at y - 0.905 em and ends at
// y + 0.212 em; an "x" of Liberation Sans Bold 10 is 5.56 points wide.
constexpr double kAscent = 9.05, kDescent = 2.12, kXWidth = 5.56, kTol = 0.3;

// Joined at compile time, so VERDALIS_BINARY_DIR has to be a string literal.
const std::string kForm = VERDALIS_BINARY_DIR "/png/prescrizione.png";

// Matches whole words, case included, and returns copies in the order received. Callers use the
// size of the result to prove that a word is printed once or not at all.
std::vector<PdfWord> words_equal(const std::vector<PdfWord>& words, const std::string& text) {
  std::vector<PdfWord> out;
  for (const PdfWord& w : words)
    if (w.text == text) out.push_back(w);
  return out;
}

// Lists just the names starting with "tmpfile", so form pictures and the pdf subfolder don't count
// as leftovers. A folder that can't be opened gives the same empty list as one without such files.
std::vector<std::string> png_files(const std::string& dir) {
  std::vector<std::string> out;
  GDir* d = g_dir_open(dir.c_str(), 0, nullptr);
  if (!d) return out;
  // The name belongs to the GDir and is overwritten by later reads, hence the copy into the vector
  // before the folder is closed.
  while (const char* n = g_dir_read_name(d))
    if (g_str_has_prefix(n, "tmpfile")) out.emplace_back(n);
  g_dir_close(d);
  return out;
}

// The words whose baseline is y, joined by blanks, left to right.
std::string line_at(const std::vector<PdfWord>& words, double x_from, double y) {
  std::string out;
  // A baseline of 409 selects words whose box starts at 399.95, give or take 0.3. Nothing is
  // sorted here: the text comes out in the order pdf_words gave.
  for (const PdfWord& w : words)
    if (std::abs(w.y_min - (y - kAscent)) < kTol && w.x_min >= x_from - kTol) out += (out.empty() ? "" : " ") + w.text;
  return out;
}

class ModelloPrescrizioneTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::font_config_startup();
    vdl::prescription_state_reset();
    finestra_ = {"05/03/26", "04/04/26", "Tre", "05/03/26", 1};
  }
  void TearDown() override { vdl::io::io_reset(); }

  // 1 g of Bedrocan in 10 ml of olive oil, 5 drops twice a day.
  static void olio() {
    Global_ff = "Estratto oleoso";
    ricetta.forma = "Estratto oleoso";
    Ricetta_sostanze_count = 1;
    Ricetta_sostanze_nome[0] = "Bedrocan";
    Ricetta_sostanze_quantita[0] = "1";
    aggiorna_sostanze_ricetta();
    // The excipient closed the composition.
    ricetta.nome_eccipiente = "Olio di oliva";
    ricetta.quantita_eccipiente = "10";
    Eccipiente_aggiunto = 1;
    ricetta.metodo = "Romano";
    ricetta.posologia = "5";
    ricetta.frequenza = "2";
    Sel_Olio = 1;
  }
  // 20 sachets of 0.1 g of Bediol, 2 sachets a dose.
  static void cartine() {
    Global_ff = "Cartine";
    ricetta.forma = "Cartine";
    // The entry completed with its units is the composition's substance.
    Ricetta_sostanze_count = 1;
    Ricetta_sostanze_nome[0] = "Bediol";
    Ricetta_sostanze_quantita[0] = "0.1";
    aggiorna_sostanze_ricetta();
    ricetta.numero_unita = "20";
    Global_qt_crt = "20";
    ricetta.posologia = "2";
    ricetta.frequenza = "3";
    Sel_Olio = 0;
    Sel_Cartine = 1;
  }
  static vdl::MedicoStampa medico() {
    vdl::MedicoStampa m;
    m.nome = "Anna";
    m.cognome = "Verdi";
    m.indirizzo = "Via Roma 1";
    m.cap = "00100";
    m.citta = "Roma";
    m.provincia = "RM";
    m.enpam = "12345";
    m.telefono = "06123";
    return m;
  }
  std::string stampa(const vdl::MedicoStampa& m = medico(), const std::string& form = kForm) {
    auto path = vdl::disegna_pagina_prescrizione(vdl::pagina_prescrizione(finestra_, m), form);
    EXPECT_TRUE(path);
    return path ? *path : "";
  }
  // The word `text` appears once, its box from the baseline start (x, y).
  static void at(const std::vector<PdfWord>& words, const std::string& text, double x, double y) {
    auto found = words_equal(words, text);
    ASSERT_EQ(found.size(), 1u) << text;
    EXPECT_NEAR(found[0].x_min, x, kTol) << text;
    EXPECT_NEAR(found[0].y_min, y - kAscent, kTol) << text;
  }
  // The places of every "x" of the page, as baseline starts.
  static std::set<std::pair<int, int>> marks(const std::vector<PdfWord>& words) {
    std::set<std::pair<int, int>> out;
    for (const PdfWord& w : words)
      if (w.text == "x") {
        EXPECT_NEAR(w.x_max - w.x_min, kXWidth, kTol);
        EXPECT_NEAR(w.y_max - w.y_min, kAscent + kDescent, kTol);
        out.insert({static_cast<int>(std::lround(w.x_min)), static_cast<int>(std::lround(w.y_min + kAscent))});
      }
    return out;
  }

  vdl_test::TempWorkdir env;
  vdl::TestiFinestraPrescrizione finestra_;
};

TEST_F(ModelloPrescrizioneTest, AnOilPrescriptionOnItsForm) {
  olio();
  std::string pdf = stampa();
  EXPECT_EQ(vdl_test::pdf_page_count(pdf), 1);
  double pw = 0, ph = 0;
  ASSERT_TRUE(vdl_test::pdf_page_size(pdf, &pw, &ph));
  EXPECT_EQ(pw, 595);
  EXPECT_EQ(ph, 842);
  const auto w = vdl_test::pdf_words(pdf);
  // The body, in Pango's "Arial Bold 10" at 96 dpi: its top-left corner at (60, 150).
  auto first = words_equal(w, "Bedrocan");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_NEAR(first[0].x_min, 60, kTol);
  EXPECT_NEAR(first[0].y_min, 150, 0.5);
  EXPECT_NEAR(first[0].y_max - first[0].y_min, (kAscent + kDescent) * 96 / 72, 0.5);
  std::string body;
  for (const PdfWord& x : w)
    if (std::abs(x.y_min - first[0].y_min) < 0.5) body += (body.empty() ? "" : " ") + x.text;
  EXPECT_EQ(body, "Bedrocan g 1 in Olio di oliva ml 10 metodica Romano");

  at(w, "1/10", 245, 409);
  EXPECT_EQ(line_at(w, 245, 409), "1/10 ml");
  // (1 g / 10 ml) / 28 drops x 1000 mg x 10 drops a day = 35.71 mg; per dose 17.86.
  at(w, "mg", 325, 480);
  EXPECT_EQ(line_at(w, 325, 480), "mg 17.86 / 5 gocce");
  at(w, "2", 240, 510);
  at(w, "Tre", 60, 575);
  at(w, "05/03/26", 100, 664);
  // The box "valida fino al": the prescription's validity, issue + 30 days;
  // the plan's expiry (plan date + its length) beside it.
  at(w, "04/04/2026", 75, 765);
  at(w, "05/04/2026", 320, 765);
  EXPECT_EQ(line_at(w, 345, 665), "Dott. Anna Verdi");
  EXPECT_EQ(line_at(w, 345, 675), "Via Roma 1");
  EXPECT_EQ(line_at(w, 345, 685), "00100 Roma (RM)");
  EXPECT_EQ(line_at(w, 345, 695), "COD.12345 Tl.06123");
  // Oral route, oil, continuation.
  EXPECT_EQ(marks(w), (std::set<std::pair<int, int>>{{60, 274}, {60, 409}, {60, 632}}));
  EXPECT_EQ(vdl_test::pdf_font_names(pdf), std::vector<std::string>{"LiberationSans-Bold"});
  // The picture is embedded once, as drawn; the page is not rasterised.
  EXPECT_EQ(vdl_test::pdf_image_sizes(pdf), std::vector<std::string>{"1583x2172"});
}

// The marks follow the composition's route and its one form.
TEST_F(ModelloPrescrizioneTest, MarksFollowTheRouteAndTheForm) {
  struct Case {
    int orale, inalatoria;
    const char* forma;
    int prima;
    std::set<std::pair<int, int>> expected;
  } cases[] = {
      {1, 0, "Estratto oleoso", 0, {{60, 274}, {60, 409}, {60, 632}}},
      {0, 1, "Cartine", 1, {{60, 307}, {60, 378}, {317, 378}, {60, 612}}},
      {1, 0, "Capsule decarbossilate", 0, {{60, 274}, {60, 378}, {425, 379}, {60, 632}}},
      {1, 0, "Capsule apribili", 1, {{60, 274}, {425, 379}, {60, 612}}},
      {0, 0, "", 0, {{60, 632}}},
  };
  for (const auto& c : cases) {
    vdl::prescription_state_reset();
    Via_Orale = c.orale;
    Via_Inalatoria = c.inalatoria;
    ricetta.forma = c.forma;
    Prima_prescrizione = c.prima;
    std::string pdf = stampa();
    EXPECT_EQ(marks(vdl_test::pdf_words(pdf)), c.expected) << c.orale << c.inalatoria << c.forma << c.prima;
    g_unlink(pdf.c_str());
  }
}

// Here y grows downwards, so 612 is above 632. The flag changes between two prints without a
// reset, which shows that the mark is worked out anew for each page.
TEST_F(ModelloPrescrizioneTest, AFirstPrescriptionIsMarkedTwentyPointsAboveAContinuation) {
  Prima_prescrizione = 1;
  auto prima = marks(vdl_test::pdf_words(stampa()));
  Prima_prescrizione = 0;
  auto seguito = marks(vdl_test::pdf_words(stampa()));
  EXPECT_TRUE(prima.count({60, 612}));
  EXPECT_TRUE(seguito.count({60, 632}));
}

// The dose line by form, worked out by hand.
TEST_F(ModelloPrescrizioneTest, TheDoseLine) {
  struct Case {
    const char* name;
    void (*setup)();
    double x;
    const char* line;
  } cases[] = {
      {"oil", [] { olio(); }, 325, "mg 17.86 / 5 gocce"},
      // No daily frequency: no quotient (it used to print "mg nan").
      {"oil, frequency 0",
       [] {
         olio();
         ricetta.frequenza = "0";
       },
       325, "mg - / 5 gocce"},
      {"oil, no frequency",
       [] {
         olio();
         ricetta.frequenza.reset();
       },
       325, "mg - / 5 gocce"},
      // 0.1 g a sachet, 2 a dose.
      {"sachets", [] { cartine(); }, 330, "g 0.20"},
      {"capsules",
       [] {
         cartine();
         ricetta.forma = "Capsule decarbossilate";
         Ricetta_sostanze_quantita[0] = "0,25";
         ricetta.posologia = "3";
       },
       330, "g 0.75"},
      // Openable capsules alone take the grams line, not drops.
      {"openable",
       [] {
         cartine();
         ricetta.forma = "Capsule apribili";
         Ricetta_sostanze_quantita[0] = "0.05";
         ricetta.posologia = "4";
       },
       330, "g 0.20"},
  };
  for (const auto& c : cases) {
    vdl::prescription_state_reset();
    c.setup();
    std::string pdf = stampa();
    auto words = vdl_test::pdf_words(pdf);
    EXPECT_EQ(line_at(words, c.x, 480), c.line) << c.name;
    EXPECT_EQ(line_at(words, 0, 480).find("gocce") != std::string::npos, c.x == 325) << c.name;
    g_unlink(pdf.c_str());
  }
}

// The dose of the unit forms reads quotes as blanks and points as commas;
// the page is made from a copy of the composition, which stays as it was.
TEST_F(ModelloPrescrizioneTest, UnitFormsReadQuotesAndPointsWithoutRewritingTheComposition) {
  cartine();
  Ricetta_sostanze_quantita[0] = "0.1'5";
  ricetta.posologia = "1.5";
  std::string pdf = stampa();
  EXPECT_EQ(Ricetta_sostanze_quantita[0], "0.1'5");
  EXPECT_EQ(*ricetta.posologia, "1.5");
  // The quantity line shows the text as it was; the dose reads "0,1 5" as 0.1.
  auto words = vdl_test::pdf_words(pdf);
  EXPECT_EQ(line_at(words, 245, 409), "g 0.1'5");
  EXPECT_EQ(line_at(words, 330, 480), "g 0.15");
}

TEST_F(ModelloPrescrizioneTest, TheBodyByForm) {
  struct Case {
    const char* forma;
    std::string body;
  } cases[] = {
      {"Cartine", "Bediol g 0.1 n° 20 cartine"},
      {"Capsule apribili", "Bediol g 0.1 n° 12 capsule apribili"},
      {"Capsule decarbossilate", "Bediol g 0.1 in Olio 5 n° 30 capsule decarbossilate"},
      {"Estratto oleoso", "Bediol g 0.1 in Olio ml 5 metodica SIFAP"},
      {"Tisana", ""},
  };
  for (const auto& c : cases) {
    vdl::prescription_state_reset();
    cartine();
    Global_ff = c.forma;
    ricetta.forma = c.forma;
    ricetta.numero_unita = std::string(c.forma) == "Cartine" ? "20" : "12";
    Global_qt_cps = 30;
    ricetta.nome_eccipiente = "Olio";
    ricetta.quantita_eccipiente = "5";
    Eccipiente_aggiunto = 1;
    ricetta.metodo = "SIFAP";
    EXPECT_EQ(vdl::pagina_prescrizione(finestra_, medico()).corpo, c.body) << c.forma;
  }
}

TEST_F(ModelloPrescrizioneTest, ALongBodyWrapsWithinItsFrame) {
  olio();
  ricetta.nome_eccipiente = std::string(60, 'a') + " " + std::string(250, 'b');  // one word longer than a line
  std::string pdf = stampa();
  auto words = vdl_test::pdf_words(pdf);
  int body_lines = 0;
  std::set<long> tops;
  for (const PdfWord& w : words)
    if (w.y_min > 145 && w.y_min < 260) {
      EXPECT_GE(w.x_min, 60 - kTol) << w.text;
      EXPECT_LE(w.x_max, 480 + kTol) << w.text;
      tops.insert(std::lround(w.y_min));
    }
  body_lines = static_cast<int>(tops.size());
  EXPECT_GE(body_lines, 3);
}

TEST_F(ModelloPrescrizioneTest, WithoutADefaultDoctorThereIsNoDoctorBlock) {
  olio();
  auto words = vdl_test::pdf_words(stampa(vdl::MedicoStampa{}));
  // The fixed words "COD." and "Tl." must vanish with the data, so the four baselines have to be
  // wholly empty. Starting at 340 leaves some slack to the left of the block.
  for (double y : {665, 675, 685, 695}) EXPECT_EQ(line_at(words, 340, y), "") << y;
  EXPECT_EQ(words_equal(words, "Dott.").size(), 0u);
}

TEST_F(ModelloPrescrizioneTest, DoctorLinesAreCutAt59Bytes) {
  vdl::MedicoStampa m = medico();
  m.indirizzo = std::string(58, 'v') + "\xc3\xa8" + "oltre";  // "è" straddles byte 59
  auto p = vdl::pagina_prescrizione(finestra_, m);
  // Without this flag the test would pass if no line stood at (345, 675).
  bool found = false;
  for (const auto& r : p.righe)
    if (r.x == 345 && r.y == 675) {
      found = true;
      // The accented letter takes bytes 59 and 60. Cutting after 59 would keep half of it, so the
      // whole letter goes and 58 bytes remain.
      EXPECT_EQ(r.testo, std::string(58, 'v'));
    }
  EXPECT_TRUE(found);
}

TEST_F(ModelloPrescrizioneTest, AnInvalidSurnameSpoilsNothingElse) {
  olio();
  vdl::MedicoStampa m = medico();
  m.cognome = "Verd\xec";  // Latin-1 from an old file
  std::string pdf = stampa(m);
  auto words = vdl_test::pdf_words(pdf);
  EXPECT_EQ(line_at(words, 345, 665), "Dott. Anna Verd\xef\xbf\xbd");
  EXPECT_EQ(line_at(words, 345, 695), "COD.12345 Tl.06123");
  at(words, "04/04/2026", 75, 765);
  EXPECT_EQ(vdl_test::pdf_image_sizes(pdf).size(), 1u);
}

TEST_F(ModelloPrescrizioneTest, ASmallPictureDoesNotStopThePage) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 100);
  cairo_surface_write_to_png(s, (env.root() + "/png/piccola.png").c_str());
  cairo_surface_destroy(s);
  olio();
  // The path is relative to the work folder, next to png, and names the file written above through
  // env.root().
  std::string pdf = stampa(medico(), "../png/piccola.png");
  // The size is the picture's own, so it is embedded without being resampled.
  EXPECT_EQ(vdl_test::pdf_image_sizes(pdf), std::vector<std::string>{"100x100"});
  EXPECT_EQ(line_at(vdl_test::pdf_words(pdf), 325, 480), "mg 17.86 / 5 gocce");
}

TEST_F(ModelloPrescrizioneTest, AMissingPictureIsReportedAndTheTextsStay) {
  olio();
  // The load error goes to standard output, so the capture has to be open before the print starts.
  testing::internal::CaptureStdout();
  std::string pdf = stampa(medico(), "../png/manca.png");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "***** load error *****\n");
  EXPECT_TRUE(vdl_test::pdf_image_sizes(pdf).empty());
  EXPECT_EQ(line_at(vdl_test::pdf_words(pdf), 325, 480), "mg 17.86 / 5 gocce");
}

// Each call of the print fails in turn: either the PDF is whole, or there is
// no path and no file left behind.
TEST_F(ModelloPrescrizioneTest, AWriteFaultOrNoPngFolderGivesNoPathAndNoFile) {
  olio();
  int failed = 0;
  // n selects which call through the I/O layer fails, so the loop moves the fault step by step
  // through the whole print.
  for (long n = 1; n <= 12; ++n) {
    vdl::io::io_fail_nth(n, 28 /* ENOSPC */);
    auto path = vdl::modello_prescrizione(finestra_);
    // Disarmed before the checks, so that a fault not yet used can't hit anything after the print.
    vdl::io::io_reset();
    if (path) {
      // The fault hit something else (reading default.bin), or nothing.
      EXPECT_EQ(vdl_test::pdf_page_count(*path), 1) << "fault at " << n;
      g_unlink(path->c_str());
    } else {
      ++failed;
    }
    // Holds on both branches: a successful print has just had its PDF removed, and a failed one
    // must have cleaned up after itself.
    EXPECT_TRUE(png_files(env.root() + "/png").empty()) << "fault at " << n;
  }
  // Makes sure that the faults really reached the print; if none stopped it, the loop would prove
  // little.
  EXPECT_GE(failed, 3);
  // rmdir takes only empty folders, so the subfolder goes first. The second call succeeding also
  // shows that nothing else was left in png.
  g_rmdir((env.root() + "/png/pdf").c_str());
  ASSERT_EQ(g_rmdir((env.root() + "/png").c_str()), 0);
  EXPECT_FALSE(vdl::modello_prescrizione(finestra_));
}

TEST_F(ModelloPrescrizioneTest, TheWholePrintRefreshesTheDoctorFromDefaultBin) {
  olio();
  // Stale names, which the print must replace with those in the file.
  Nome_start = "Vecchio";
  Cognome_start = "Nome";
  // default.bin: twelve 60-byte fields, first name and surname first.
  std::string rec(12 * 60, '\0');
  // The surname starts at byte 60, the second field. The zeros around the names end them, and the
  // other ten fields stay empty.
  rec.replace(0, 5, "Nuovo");
  rec.replace(60, 6, "Medico");
  env.write("default.bin", rec);
  // Called directly because stampa() passes a doctor of its own and would bypass default.bin.
  auto path = vdl::modello_prescrizione(finestra_);
  ASSERT_TRUE(path);
  EXPECT_EQ(line_at(vdl_test::pdf_words(*path), 345, 665), "Dott. Nuovo Medico");
}

}  // namespace

namespace {

// A page and its picture, rendered at the picture's own size.
class FormGeometryTest : public ModelloPrescrizioneTest {
 protected:
  static constexpr double kSx = 1583 / 595.0, kSy = 2172 / 842.0;
  struct Image {
    cairo_surface_t* s = nullptr;
    ~Image() {
      if (s) cairo_surface_destroy(s);
    }
    bool inked(int x, int y) const {
      if (x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
        return false;
      // Rows are stride bytes apart, which may exceed the width, and a pixel takes four bytes. One
      // colour channel below 200 is enough to count as ink, so very pale tints don't.
      const unsigned char* p = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + 4 * x;
      return p[0] < 200 || p[1] < 200 || p[2] < 200;
    }
  };
  // Every text of a full page (both kinds of unit form, every route), with
  // descenders and capitals, without its picture.
  std::string pagina_senza_figura(int prima) {
    cartine();
    Via_Orale = Via_Inalatoria = 1;
    Prima_prescrizione = prima;
    Ricetta_sostanze_quantita[0] = "Qgy";
    ricetta.nome_eccipiente = "Olio";
    ricetta.quantita_eccipiente = "gjpq";
    Eccipiente_aggiunto = 1;
    ricetta.frequenza = "gggg";
    finestra_ = {"gjpqy/Jg", "Qgjpqy", "Tre gjpq", "gjpqy/Jg", 1};
    // A page holds one form: the lines of the other three join it, so that
    // every mark and line of the form is drawn.
    pagina_ = vdl::pagina_prescrizione(finestra_, medico());
    for (const char* altra : {"Estratto oleoso", "Capsule decarbossilate", "Capsule apribili"}) {
      ricetta.forma = altra;
      for (const vdl::TestoPagina& t : vdl::pagina_prescrizione(finestra_, medico()).righe)
        if (t.y != 480) pagina_.righe.push_back(t);  // one dose line, the units' one
    }
    ricetta.forma = "Cartine";
    testing::internal::CaptureStdout();
    auto path = vdl::disegna_pagina_prescrizione(pagina_, "../png/manca.png");
    testing::internal::GetCapturedStdout();
    return path ? *path : "";
  }
  void render(const std::string& pdf, Image& out) {
    std::string base = env.root() + "/pagina";
    vdl_test::run_output({"pdftoppm", "-png", "-singlefile", "-scale-to-x", "1583", "-scale-to-y", "2172", pdf, base});
    out.s = cairo_image_surface_create_from_png((base + ".png").c_str());
    ASSERT_EQ(cairo_surface_status(out.s), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(out.s), 1583);
    cairo_surface_flush(out.s);
  }
  vdl::PaginaPrescrizione pagina_;
};

TEST_F(FormGeometryTest, NoPixelIsInkedByBothTheTextsAndTheForm) {
  Image form;
  form.s = cairo_image_surface_create_from_png(kForm.c_str());
  ASSERT_EQ(cairo_surface_status(form.s), CAIRO_STATUS_SUCCESS);
  ASSERT_EQ(cairo_image_surface_get_width(form.s), 1583);
  ASSERT_EQ(cairo_image_surface_get_height(form.s), 2172);
  // The first and the continuation mark are not printed together, so it takes two pages to cover
  // both boxes.
  for (int prima : {0, 1}) {
    Image page;
    render(pagina_senza_figura(prima), page);
    int both = 0, text = 0;
    for (int y = 0; y < 2172; ++y)
      for (int x = 0; x < 1583; ++x)
        if (page.inked(x, y)) {
          ++text;
          if (form.inked(x, y)) ++both;
        }
    // A blank page would also have no overlap, so enough text ink is required first.
    EXPECT_GT(text, 5000);
    EXPECT_EQ(both, 0) << "prima " << prima;
  }
}

// Each mark sits inside its box, each doctor line inside the stamp area and
// every other line on its writing line: the form has the line under the
// text's start, and the text's ink stays above it.
TEST_F(FormGeometryTest, EveryTextLandsInItsBoxOrOnItsLine) {
  Image form;
  form.s = cairo_image_surface_create_from_png(kForm.c_str());
  cairo_surface_flush(form.s);
  Image page;
  render(pagina_senza_figura(1), page);
  // Points to the nearest pixel: x 345 gives 345 x 1583 / 595 = 917.9, so column 918.
  auto px = [](double v, double s) { return static_cast<int>(std::lround(v * s)); };
  // The ink of the page inside the rectangle (points).
  auto ink_box = [&](double x0, double y0, double x1, double y1, double* ix0, double* iy0, double* ix1, double* iy1) {
    // With no ink the function returns 0 and the box keeps its inverted limits, so callers assert
    // on the count before using them. The right and bottom edges take the far side of the pixel,
    // hence the + 1.
    int n = 0;
    *ix0 = *iy0 = 1e9;
    *ix1 = *iy1 = -1e9;
    for (int y = px(y0, kSy); y <= px(y1, kSy); ++y)
      for (int x = px(x0, kSx); x <= px(x1, kSx); ++x)
        if (page.inked(x, y)) {
          ++n;
          *ix0 = std::min(*ix0, x / kSx);
          *ix1 = std::max(*ix1, (x + 1) / kSx);
          *iy0 = std::min(*iy0, y / kSy);
          *iy1 = std::max(*iy1, (y + 1) / kSy);
        }
    return n;
  };
  int checked = 0;
  for (const vdl::TestoPagina& t : pagina_.righe) {
    if (t.testo.empty()) continue;
    double ix0, iy0, ix1, iy1;
    if (t.testo == "x") {
      // The box: (x - 2.2, y - 7.6) to (x + 7.8, y + 2.4); its four sides are drawn.
      EXPECT_TRUE(form.inked(px(t.x - 2.2, kSx), px(t.y - 2.6, kSy))) << t.x << "," << t.y;
      // Each side is probed at its middle. For the mark at (60, 274) the box runs from (57.8,
      // 266.4) to (67.8, 276.4), and this probe is at (67.8, 271.4).
      EXPECT_TRUE(form.inked(px(t.x + 7.8, kSx), px(t.y - 2.6, kSy))) << t.x << "," << t.y;
      EXPECT_TRUE(form.inked(px(t.x + 2.8, kSx), px(t.y - 7.6, kSy))) << t.x << "," << t.y;
      EXPECT_TRUE(form.inked(px(t.x + 2.8, kSx), px(t.y + 2.4, kSy))) << t.x << "," << t.y;
      // The search area is larger than the box, so that ink spilling over a side is seen and fails
      // the checks below.
      ASSERT_GT(ink_box(t.x - 4, t.y - 12, t.x + 10, t.y + 5, &ix0, &iy0, &ix1, &iy1), 0);
      EXPECT_GT(ix0, t.x - 2.2);
      EXPECT_LT(ix1, t.x + 7.8);
      EXPECT_GT(iy0, t.y - 7.6);
      EXPECT_LT(iy1, t.y + 2.4);
    } else if (t.x == 345) {
      // The stamp area (338, 650) to (550, 714).
      ASSERT_GT(ink_box(t.x - 2, t.y - 10, t.x + 200, t.y + 3, &ix0, &iy0, &ix1, &iy1), 0) << t.testo;
      EXPECT_GT(ix0, 338);
      EXPECT_LT(ix1, 550);
      EXPECT_GT(iy0, 650);
      EXPECT_LT(iy1, 714);
    } else {
      // Probed again 60 points further on, so a stray dot under the first letter can't pass for a
      // writing line.
      EXPECT_TRUE(form.inked(px(t.x + 1, kSx), px(t.y + 2.5, kSy))) << t.testo;
      EXPECT_TRUE(form.inked(px(t.x + 60, kSx), px(t.y + 2.5, kSy))) << t.testo;
      EXPECT_FALSE(form.inked(px(t.x + 1, kSx), px(t.y - 4, kSy))) << t.testo;
      ASSERT_GT(ink_box(t.x - 2, t.y - 10, t.x + 150, t.y + 2.4, &ix0, &iy0, &ix1, &iy1), 0) << t.testo;
      EXPECT_GT(ix0, t.x - 1) << t.testo;
    }
    ++checked;
  }
  // Keeps the loop from passing when lines are missing or empty and so were skipped.
  EXPECT_GE(checked, 17);
  // The body starts inside its frame, (55, 145) and 430 wide.
  double ix0, iy0, ix1, iy1;
  // The body is not among pagina_.righe, so it is searched for here, in an area wider than the
  // frame on both sides.
  ASSERT_GT(ink_box(50, 140, 490, 170, &ix0, &iy0, &ix1, &iy1), 0);
  EXPECT_GT(ix0, 55);
  EXPECT_LT(ix1, 485);
  EXPECT_GT(iy0, 145);
}

}  // namespace

namespace {

// The blank form is the same drawing as the picture under the PDF: one A4
// page, its captions in Liberation Sans, nothing filled in.
TEST(ModuloInBianco, PrescrizioneIsTheBlankFormOnOneA4Page) {
  // Made by the build and only read here, so no fixture or temporary folder is needed.
  const std::string pdf = VERDALIS_BINARY_DIR "/png/pdf/Prescrizione.pdf";
  EXPECT_EQ(vdl_test::pdf_page_count(pdf), 1);
  double w = 0, h = 0;
  ASSERT_TRUE(vdl_test::pdf_page_size(pdf, &w, &h));
  // A tolerance is needed because A4 measures 595.28 x 841.89 points.
  EXPECT_NEAR(w, 595, 0.5);
  EXPECT_NEAR(h, 842, 0.5);
  auto fonts = vdl_test::pdf_font_names(pdf);
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(fonts.empty());
  for (const auto& f : fonts) EXPECT_TRUE(f == "LiberationSans" || f == "LiberationSans-Bold") << f;
  std::string text = vdl_test::pdf_all_text(pdf);
  EXPECT_NE(text.find("TIMBRO E FIRMA DEL MEDICO"), std::string::npos);
  // The printed form marks its boxes with the word "x", so none may be ticked here.
  EXPECT_EQ(vdl_test::pdf_find(pdf, "x").size(), 0u);
}

}  // namespace
