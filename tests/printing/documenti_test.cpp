#include "printing/documenti.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "build_config.h"
#include "composer/prescription_state.h"
#include "printing/document_opener.h"
#include "printing/modello_pt_file.h"
#include "registries/medici_file.h"
#include "shell/startup_fonts.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/pdf_tools.h"
#include "support/png_ink.h"
#include "support/temp_dir.h"

using vdl_test::PdfWord;

namespace {

// Subtracted from a text's baseline to get the top of its word box: baseline 220 gives 210.95.
constexpr double kAscent10 = 9.05;

// Lists names without their folder and leaves subfolders out. A folder that cannot be opened gives
// an empty list, and sorting makes the result independent of directory order.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> out;
  if (GDir* d = g_dir_open(dir.c_str(), 0, nullptr)) {
    while (const char* n = g_dir_read_name(d))
      if (!g_file_test((dir + "/" + n).c_str(), G_FILE_TEST_IS_DIR)) out.emplace_back(n);
    g_dir_close(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

void copy_file(const std::string& from, const std::string& to) { vdl_test::write_file(to, vdl_test::read_file(from)); }

class DocumentiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::font_config_startup();  // "Arial" as the program serves it
    // The tests assign globals such as Regione and SPECIAL directly, so without these resets a
    // value set by one test would show up in the next one's page.
    vdl::prescription_state_reset();
    vdl::medici_reset_state();
    vdl::modello_pt_reset();
    vdl::crypto_reset();
    // These five copies are the 5u that later tests expect in the png folder; a further picture
    // here changes those counts.
    for (const char* n : {"piano-terapeutico.png", "pt_morvento.png", "progetto-pilota-pg1.png",
                          "progetto-pilota-pg2.png", "Consensoinformato.png"})
      copy_file(std::string(VERDALIS_BINARY_DIR "/png/") + n, env.root() + "/png/" + n);
    // ../img of its own (not the link to the built pictures): a test takes
    // the logo away.
    g_unlink((env.root() + "/img").c_str());
    // Unlinking took away just the link, so a real folder can now be made under the same name.
    g_mkdir((env.root() + "/img").c_str(), 0755);
    copy_file(VERDALIS_BINARY_DIR "/img/mt_caduceo.png", env.root() + "/img/mt_caduceo.png");
    record_ = env.root() + "/opened.txt";
    opener_ = env.root() + "/fake-open";
    // The script appends, so two openings leave two lines in the record; it notes the first
    // argument alone.
    vdl_test::write_file(opener_, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + record_ + "\"\n");
    g_chmod(opener_.c_str(), 0755);
    vdl::document_opener_set_program(opener_.c_str());
  }
  void TearDown() override {
    // Children are waited for while the temporary folder holding their script and record still
    // exists, since env is destroyed after TearDown.
    wait_reaped();
    vdl::document_opener_set_program(nullptr);
    // Write faults are armed for the whole process, so they are cleared here whatever the test
    // did.
    vdl::io::io_reset();
  }
  // Gives up silently after five seconds. A child that is still running then shows up as a
  // mismatch in the record that the test reads next.
  void wait_reaped() {
    gint64 end = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
    while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < end) {
      g_main_context_iteration(nullptr, FALSE);
      g_usleep(2000);
    }
  }
  std::vector<std::string> png_files() const { return files_in(env.root() + "/png"); }
  // Puts a doctor straight into the cache, without going through the default doctor's file. The
  // record is positional: name, surname, address, city, province, postal code, telephone, code,
  // e-mail, centre, health authority and specialisation.
  static void doctor(const char* nome, const char* cognome) {
    vdl::cache_medico_da_record(vdl::medico_record({nome, cognome, "Via Roma 1", "Palermo", "PA", "90100", "091555",
                                                    "E77", "dr@posta.it", "Centro Sud", "ASP Palermo", "Neurologia"}));
  }
  // Stores the default doctor but leaves the cache alone; the page functions differ in whether
  // they then pick it up. It returns void because ASSERT_TRUE needs that, and a failed assertion
  // leaves this helper, not the calling test.
  static void write_default(const char* nome, const char* cognome) {
    ASSERT_TRUE(
        medico_scrivi_default(vdl::medico_record({nome, cognome, "Via Etna 2", "Catania", "CT", "95100", "095111",
                                                  "E88", "b@posta.it", "Centro Est", "ASP Catania", "Oncologia"})));
  }
  // Returns the first exact match as a pointer into the vector, so it may be dereferenced only
  // while that vector lives. Calls that pass a temporary just compare the result with nullptr.
  static const PdfWord* find(const std::vector<PdfWord>& words, const std::string& text) {
    for (const PdfWord& w : words)
      if (w.text == text) return &w;
    return nullptr;
  }
  static int count(const std::vector<PdfWord>& words, const std::string& text) {
    int n = 0;
    // Whole words are compared, so an "x" inside a longer word does not add to the marks.
    for (const PdfWord& w : words) n += w.text == text;
    return n;
  }

  vdl_test::TempWorkdir env;
  std::string record_, opener_;
};

TEST_F(DocumentiTest, PlanIsAnA4PageOverTheChosenModel) {
  doctor("Anna", "Verdi");
  Regione = "Sicilia";
  piano.codice = "PZ01";
  Eta_paziente = "54";
  auto standard = vdl::pdf_piano_terapeutico();
  ASSERT_TRUE(standard);
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(standard->rfind("../png/tmpfile", 0), 0u) << *standard;
  EXPECT_EQ(standard->substr(standard->size() - 4), ".pdf");
  double w = 0, h = 0;
  ASSERT_TRUE(vdl_test::pdf_page_size(*standard, &w, &h));
  EXPECT_EQ(w, 595);
  EXPECT_EQ(h, 842);
  EXPECT_EQ(vdl_test::pdf_image_sizes(*standard), std::vector<std::string>{"1583x2172"});
  EXPECT_EQ(vdl_test::pdf_font_names(*standard), std::vector<std::string>{"LiberationSans-Bold"});
  auto words = vdl_test::pdf_words(*standard);
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Sicilia", 155, 128));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Dott.", 262, 220));
  const PdfWord* verdi = find(words, "Verdi");
  ASSERT_NE(verdi, nullptr);
  // The name shares baseline 220 with "Dott.", so its box should start at 210.95, give or take
  // 0.3.
  EXPECT_NEAR(verdi->y_min, 220 - kAscent10, 0.3);
  // The surname comes after the title and first name in the same row. Its exact x depends on glyph
  // widths, so the test just asks for more than 292.
  EXPECT_GT(verdi->x_min, 262 + 30);
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "PZ01", 310, 303));
  // The initial flags: six eligibility marks and chronic pain.
  EXPECT_EQ(count(words, "x"), 7);

  // The choice stays in force for later plans. Model 1 moves the region's baseline from 128 to
  // 155, while the code stays at (310, 303).
  vdl::scegli_modello_pt(1);
  auto morvento = vdl::pdf_piano_terapeutico();
  ASSERT_TRUE(morvento);
  auto words1 = vdl_test::pdf_words(*morvento);
  EXPECT_TRUE(vdl_test::pdf_word_at(words1, "Sicilia", 155, 155));
  EXPECT_TRUE(vdl_test::pdf_word_at(words1, "PZ01", 310, 303));
  // The picture painted is the model's: the Morvento emblem sits at (62, 52),
  // where the standard form is blank.
  vdl_test::InkImage a(vdl_test::pdf_render(*standard, env.root() + "/std", 72));
  vdl_test::InkImage b(vdl_test::pdf_render(*morvento, env.root() + "/mrv", 72));
  // At 72 dpi one pixel is one page point, so this area is the 36-point square around (62, 52).
  EXPECT_EQ(a.count(44, 34, 80, 70), 0);
  EXPECT_GT(b.count(44, 34, 80, 70), 50);
  EXPECT_EQ(png_files().size(), 5u + 2u);  // the five pictures and the two plans
}

TEST_F(DocumentiTest, PlanReadsTheModelFileAndTheDefaultDoctor) {
  // No model is chosen by a call here; the region at y = 155 rather than 128 shows that the name
  // in the file was taken.
  env.write("mod_pt.bin", "Piano Terapeutico Morvento");
  write_default("Bruno", "Neri");
  Regione = "Lazio";
  auto pdf = vdl::pdf_piano_terapeutico();
  ASSERT_TRUE(pdf);
  auto words = vdl_test::pdf_words(*pdf);
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Lazio", 155, 155));
  // The cache is empty at this point, so a name on the page can come only from the stored default
  // doctor.
  EXPECT_NE(find(words, "Neri"), nullptr);
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Centro", 200, 177));
}

TEST_F(DocumentiTest, PlanWithoutItsPictureIsStillMadeAndSaysSo) {
  g_unlink((env.root() + "/png/piano-terapeutico.png").c_str());
  // The load error goes to standard output, not standard error, and is printed while the PDF is
  // being made.
  testing::internal::CaptureStdout();
  auto pdf = vdl::pdf_piano_terapeutico();
  std::string out = testing::internal::GetCapturedStdout();
  ASSERT_TRUE(pdf);
  EXPECT_NE(out.find("***** load error *****"), std::string::npos);
  EXPECT_TRUE(vdl_test::pdf_image_sizes(*pdf).empty());
  EXPECT_EQ(count(vdl_test::pdf_words(*pdf), "x"), 7);
}

TEST_F(DocumentiTest, NoPngFolderGivesNoDocument) {
  vdl_test::run_output({"rm", "-rf", env.root() + "/png"});
  EXPECT_FALSE(vdl::pdf_piano_terapeutico());
  EXPECT_FALSE(vdl::pdf_pilota_pg1(vdl::CampiPilota1{}));
  EXPECT_FALSE(vdl::pdf_pilota_pg2(vdl::CampiPilota2{}));
  EXPECT_FALSE(vdl::pdf_non_ssn("15/03/26", "S"));
  EXPECT_FALSE(vdl::pdf_consenso({}));
}

TEST_F(DocumentiTest, AWriteFaultGivesNoPathAndLeavesNoFile) {
  vdl::io::io_fail_nth(3, 28 /* ENOSPC */, true);
  EXPECT_FALSE(vdl::pdf_consenso({"Bianchi", "", "", "", "", "", "", "", ""}));
  vdl::io::io_fail_nth(0);
  EXPECT_EQ(png_files().size(), 5u);
}

TEST_F(DocumentiTest, PilotPageOneDefaultsAndRefreshedDoctor) {
  doctor("Anna", "Verdi");
  write_default("Bruno", "Neri");  // page 1 refreshes the cache
  Regione = "Puglia";
  Codice_paziente = "PZ9";
  auto pdf = vdl::pdf_pilota_pg1({"01/03/26", "10", "2", "", "30/09/26"});
  ASSERT_TRUE(pdf);
  auto words = vdl_test::pdf_words(*pdf);
  EXPECT_EQ(count(words, "x"), 7);
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "30", 395, 397));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Bruno", 88, 212));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Neri", 335, 212));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Oncologia", 210, 272));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Puglia", 88, 159));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "PZ9", 150, 326));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "01/03/26", 190, 397));
  EXPECT_EQ(vdl_test::pdf_font_names(*pdf), std::vector<std::string>{"LiberationSans-Bold"});

  SPECIAL = 0;
  MMG = 1;
  words = vdl_test::pdf_words(*vdl::pdf_pilota_pg1(vdl::CampiPilota1{}));
  EXPECT_EQ(find(words, "Oncologia"), nullptr);
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "x", 290, 254));
  EXPECT_FALSE(vdl_test::pdf_word_at(words, "x", 61, 254));
}

TEST_F(DocumentiTest, PilotPageTwoUsesTheCacheAsItIs) {
  write_default("Bruno", "Neri");
  // No doctor in the cache yet: the stamp is asked for, but no block.
  ASSERT_EQ(PP2_TIMBRO, 1);
  auto words = vdl_test::pdf_words(*vdl::pdf_pilota_pg2({"", "Palermo", "15/03/26"}));
  EXPECT_EQ(find(words, "Dott."), nullptr);
  EXPECT_EQ(find(words, "Neri"), nullptr);
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Palermo", 332, 693));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "15/03/26", 465, 693));

  doctor("Anna", "Verdi");
  TEXT_ALTRO = "Emicrania";
  TEXT_OSSERVAZIONI = "Buona";
  words = vdl_test::pdf_words(*vdl::pdf_pilota_pg2(vdl::CampiPilota2{}));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Dott.", 60, 655));
  EXPECT_NE(find(words, "Verdi"), nullptr);
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Via", 60, 665));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "90100", 60, 675));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "COD.E77", 60, 685));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "x", 68, 192));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Emicrania", 188, 192));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Buona", 65, 560));
  // An emptied "altro" is no answer: no mark.
  TEXT_ALTRO = "";
  words = vdl_test::pdf_words(*vdl::pdf_pilota_pg2(vdl::CampiPilota2{}));
  EXPECT_FALSE(vdl_test::pdf_word_at(words, "x", 68, 192));
}

TEST_F(DocumentiTest, NonSsnPageWithAndWithoutItsLogo) {
  doctor("Anna", "Verdi");
  ricetta.forma = "Estratto oleoso";
  ricetta.posologia = "1";
  ricetta.frequenza = "3";
  ricetta.via = "orale";
  auto pdf = vdl::pdf_non_ssn("15/03/26", "Bedrocan g 1");
  ASSERT_TRUE(pdf);
  // The logo (and its transparency mask).
  auto images = vdl_test::pdf_image_sizes(*pdf);
  // Needed before the loop, which would pass without checking anything on an empty list.
  ASSERT_FALSE(images.empty());
  for (const std::string& i : images) EXPECT_EQ(i, "52x64");
  std::string all = vdl_test::pdf_all_text(*pdf);
  // The sentence is put together from the ricetta fields: dose 1, frequency 3 and route "orale".
  // The unit "goccia" is in none of them and is supplied by the page.
  EXPECT_NE(all.find("1 goccia 3 volte al giorno per via orale"), std::string::npos) << all;
  EXPECT_NE(all.find("Data: 15/03/26"), std::string::npos);
  // The picture is looked up again for the next document, so deleting it between two calls takes
  // effect at once.
  g_unlink((env.root() + "/img/mt_caduceo.png").c_str());
  auto without = vdl::pdf_non_ssn("15/03/26", "Bedrocan g 1");
  ASSERT_TRUE(without);
  EXPECT_TRUE(vdl_test::pdf_image_sizes(*without).empty());
  // Losing the logo must not change or drop any of the text.
  EXPECT_EQ(vdl_test::pdf_all_text(*without), all);
}

TEST_F(DocumentiTest, RenamedDocumentReplacesTheOldOneAndIsOpened) {
  for (int i = 0; i < 2; ++i) {
    auto pdf = vdl::pdf_consenso({"Bianchi" + std::to_string(i), "", "", "", "", "", "", "", ""});
    ASSERT_TRUE(pdf);
    auto opened = vdl::stampa_e_apri_pdf(*pdf, vdl::kPdfConsenso);
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, "../png/consenso.pdf");
    wait_reaped();
  }
  // The opener gets the whole path.
  const std::string intero = env.root() + "/png/consenso.pdf";
  EXPECT_EQ(vdl_test::read_file(record_), intero + "\n" + intero + "\n");
  std::vector<std::string> files = png_files();
  EXPECT_EQ(std::count(files.begin(), files.end(), "consenso.pdf"), 1);
  for (const std::string& f : files) EXPECT_EQ(f.rfind("tmpfile", 0), std::string::npos) << f;
  EXPECT_NE(find(vdl_test::pdf_words("../png/consenso.pdf"), "Bianchi1"), nullptr);
}

TEST_F(DocumentiTest, FailedRenameOpensTheTemporaryFile) {
  auto pdf = vdl::pdf_consenso({});
  ASSERT_TRUE(pdf);
  auto opened = vdl::stampa_e_apri_pdf(*pdf, "../nessuna/cartella/consenso.pdf");
  ASSERT_TRUE(opened);
  EXPECT_EQ(*opened, *pdf);
  wait_reaped();
  EXPECT_EQ(vdl_test::read_file(record_), vdl::percorso_assoluto(*pdf) + "\n");
  // Without a new name the file is opened where it is.
  opened = vdl::stampa_e_apri_pdf(*pdf, nullptr);
  ASSERT_TRUE(opened);
  EXPECT_EQ(*opened, *pdf);
}

TEST_F(DocumentiTest, OpenerThatCannotStartIsReported) {
  vdl::document_opener_set_program("/nonexistent/opener");
  auto pdf = vdl::pdf_consenso({});
  ASSERT_TRUE(pdf);
  testing::internal::CaptureStderr();
  // The PDF was made; the empty result tells the caller that no opener started, and the reason
  // goes to standard error.
  EXPECT_FALSE(vdl::stampa_e_apri_pdf(*pdf, vdl::kPdfConsenso));
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind("fork: ", 0), 0u);
}

TEST_F(DocumentiTest, ConsentPageOverItsForm) {
  auto pdf = vdl::pdf_consenso({"Bianchi", "Enna", "Catania", "ViaEtna", "095111", "347222", "Anna", "15/03/26", ""});
  ASSERT_TRUE(pdf);
  auto words = vdl_test::pdf_words(*pdf);
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "Bianchi", 85, 142));
  EXPECT_TRUE(vdl_test::pdf_word_at(words, "15/03/26", 43, 545));
  EXPECT_EQ(vdl_test::pdf_image_sizes(*pdf), std::vector<std::string>{"1583x2172"});
  EXPECT_EQ(vdl_test::pdf_font_names(*pdf), std::vector<std::string>{"LiberationSans-Bold"});
}

TEST_F(DocumentiTest, AFormPictureSmallerThanThePageIsFittedNotFatal) {
  // 100 x 100 pixels: the whole part of 100 / 595 is 0.
  cairo_surface_t* small = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 100);
  cairo_t* cr = cairo_create(small);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  // Overwrites this test's copy of the page two form with the black square.
  ASSERT_EQ(cairo_surface_write_to_png(small, (env.root() + "/png/progetto-pilota-pg2.png").c_str()),
            CAIRO_STATUS_SUCCESS);
  cairo_surface_destroy(small);
  auto pdf = vdl::pdf_pilota_pg2({"02/02/26", "Palermo", "15/03/26"});
  ASSERT_TRUE(pdf);
  EXPECT_TRUE(vdl_test::pdf_word_at(vdl_test::pdf_words(*pdf), "Palermo", 332, 693));
  // The picture covers the page: its black reaches the far corner.
  vdl_test::InkImage img(vdl_test::pdf_render(*pdf, env.root() + "/piccola", 72));
  // Pixel (590, 836) lies 5 and 6 points short of the page edges. To reach it the 100-pixel
  // picture must be stretched 5.95 times across and 8.42 times down; drawn unscaled, it would end
  // at 100.
  EXPECT_TRUE(img.inked(590, 836));
}

}  // namespace
