/*
 * Follows a PDF page from creation to its finished file: create reserves a name in the png folder,
 * the helpers draw texts and the form picture on its context, and finish gives back the path, or
 * nothing when a write failed. The outcome is judged on the file itself, by its words, fonts,
 * images and rendered pixels, and on what is left in the folder. Paths starting with ../png and
 * those built from env.root() mean the same folder. Two tests outside the fixture check the scale
 * and the text clean-up without a page.
 */
#include "printing/pdf_page.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "shell/startup_fonts.h"
#include "storage/io_seam.h"
#include "support/pdf_tools.h"
#include "support/temp_dir.h"

namespace {

using vdl_test::pdf_find;
using vdl_test::pdf_font_names;

// A PNG of the given size, white with a black square in its top-left corner.
void write_png(const std::string& path, int w, int h) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // A quarter of each side, so the scale of either axis can be read from where the black ends on
  // the rendered page.
  cairo_rectangle(cr, 0, 0, w / 4.0, h / 4.0);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, path.c_str());
  cairo_surface_destroy(s);
}

// Folders are left out because png holds a subfolder named pdf, which would otherwise keep the
// list from being empty. A folder that cannot be opened gives an empty list.
std::vector<std::string> files_in(const std::string& dir) {
  std::vector<std::string> out;
  GDir* d = g_dir_open(dir.c_str(), 0, nullptr);
  if (!d) return out;
  // The name belongs to the GDir, so it is copied into the vector before the folder is closed.
  while (const char* n = g_dir_read_name(d))
    if (!g_file_test((dir + "/" + n).c_str(), G_FILE_TEST_IS_DIR)) out.emplace_back(n);
  g_dir_close(d);
  return out;
}

class PdfPageTest : public ::testing::Test {
 protected:
  // The pages ask for "Arial Bold": the program's own rules, as at start-up.
  void SetUp() override { vdl::font_config_startup(); }
  // Disarms an injected fault even when an ASSERT left the test early, so that it cannot strike in
  // the next one.
  void TearDown() override { vdl::io::io_reset(); }
  vdl_test::TempWorkdir env;
};

TEST(FormScale, WholePartTimesTheFactorsAndSmallPicturesFitThePage) {
  struct Case {
    int w, h;
    double sx, sy;
  } cases[] = {
      {1583, 2172, 2.66, 2.58},              // the drawings of assets/png
      {595, 842, 1.33, 1.29},                // one pixel per point
      {100, 100, 100 / 595.0, 100 / 842.0},  // smaller than the page: fitted
      {1190, 500, 2.66, 500 / 842.0},        // only one axis too small
      {594, 2600, 594 / 595.0, 3 * 1.29},
  };
  for (const auto& c : cases) {
    vdl::FormScale s = vdl::form_scale(c.w, c.h);
    EXPECT_NEAR(s.x, c.sx, 1e-9) << c.w << "x" << c.h;
    EXPECT_NEAR(s.y, c.sy, 1e-9) << c.w << "x" << c.h;
  }
}

TEST(PlainText, InvalidBytesAreReplacedAndCutsKeepWholeCharacters) {
  EXPECT_EQ(vdl::plain_text("Rossi"), "Rossi");
  std::string bad = "Ross\xe9";  // Latin-1 e acute from an old file
  std::string made = vdl::plain_text(bad);
  EXPECT_TRUE(g_utf8_validate(made.c_str(), -1, nullptr));
  EXPECT_EQ(made, "Ross\xef\xbf\xbd");
  // "caffè" is 6 bytes: a cut at 5 must drop the whole "è".
  EXPECT_EQ(vdl::plain_text("caff\xc3\xa8", 5), "caff");
  EXPECT_EQ(vdl::plain_text("caff\xc3\xa8", 6), "caff\xc3\xa8");
  // Markup characters stay literal text.
  EXPECT_EQ(vdl::plain_text("<b>&amp;</b>"), "<b>&amp;</b>");
}

TEST_F(PdfPageTest, ReservesTheTemporaryNameAndWritesAnA4Page) {
  auto page = vdl::PdfPage::create();
  ASSERT_TRUE(page);
  // The path stays relative to the working folder, with six varying characters between the fixed
  // name and the extension.
  EXPECT_TRUE(std::regex_match(page->path(), std::regex("\\.\\./png/tmpfile[A-Za-z0-9]{6}\\.pdf"))) << page->path();
  vdl::select_form_face(page->cr());
  vdl::show_text_at(page->cr(), 100, 200, "Prova");
  auto path = page->finish();
  ASSERT_TRUE(path);
  double w = 0, h = 0;
  ASSERT_TRUE(vdl_test::pdf_page_size(*path, &w, &h));
  EXPECT_EQ(w, 595);
  EXPECT_EQ(h, 842);
  auto words = pdf_find(*path, "Prova");
  ASSERT_EQ(words.size(), 1u);
  EXPECT_NEAR(words[0].x_min, 100, 0.3);
  EXPECT_EQ(pdf_font_names(*path), std::vector<std::string>{"LiberationSans-Bold"});
}

TEST_F(PdfPageTest, TwoPagesGetTwoFiles) {
  auto a = vdl::PdfPage::create();
  auto b = vdl::PdfPage::create();
  // Both pages are open at the same time, so the second name has to avoid one that is reserved but
  // not yet finished.
  ASSERT_TRUE(a && b);
  EXPECT_NE(a->path(), b->path());
  EXPECT_TRUE(a->finish());
  EXPECT_TRUE(b->finish());
  EXPECT_EQ(files_in(env.root() + "/png").size(), 2u);
}

TEST_F(PdfPageTest, NoPngFolderGivesNoPage) {
  // The subfolder goes first, because only an empty folder can be removed.
  g_rmdir((env.root() + "/png/pdf").c_str());
  ASSERT_EQ(g_rmdir((env.root() + "/png").c_str()), 0);
  EXPECT_FALSE(vdl::PdfPage::create());
}

// Every failing write or close of the file: no path, and the half-written
// file is gone.
TEST_F(PdfPageTest, AFailingWriteOrCloseLeavesNoFileAndNoPath) {
  int faults = 0;
  // Each round fails a later call. Once n is beyond the calls a page makes, nothing fires and the
  // page must come out whole.
  for (long n = 1; n <= 12; ++n) {
    auto page = vdl::PdfPage::create();
    ASSERT_TRUE(page);
    // Armed after create, so the count starts with the drawing and finishing of the page and not
    // with the reservation of its name.
    vdl::io::io_fail_nth(n, 28 /* ENOSPC */);
    vdl::select_form_face(page->cr());
    vdl::show_text_at(page->cr(), 60, 150, "Testo");
    auto path = page->finish();
    // Must be asked before the reset on the next line, which ends the injection.
    bool fired = vdl::io::io_fault_fired();
    vdl::io::io_reset();
    if (fired) {
      ++faults;
      EXPECT_FALSE(path) << "fault at " << n;
      EXPECT_TRUE(files_in(env.root() + "/png").empty()) << "fault at " << n;
    } else {
      ASSERT_TRUE(path);
      // Removed so that the next round's check for an empty folder sees only its own leftovers.
      g_unlink(path->c_str());
    }
  }
  EXPECT_GE(faults, 3);  // the writes, the flush and the close
}

TEST_F(PdfPageTest, AnInvalidTextDoesNotSpoilTheRestOfThePage) {
  auto page = vdl::PdfPage::create();
  ASSERT_TRUE(page);
  vdl::select_form_face(page->cr());
  vdl::show_text_at(page->cr(), 60, 100, "Ross\xe9");
  vdl::show_text_at(page->cr(), 60, 200, "Dopo");
  // The layout call takes its width in Pango units, hence 420 points times PANGO_SCALE. It has to
  // cope with invalid bytes just as show_text_at does.
  vdl::show_layout_at(page->cr(), 60, 300, "Bianch\xe9 corpo", "Arial Bold 10", 420 * PANGO_SCALE);
  EXPECT_EQ(cairo_status(page->cr()), CAIRO_STATUS_SUCCESS);
  auto path = page->finish();
  ASSERT_TRUE(path);
  EXPECT_EQ(pdf_find(*path, "Dopo").size(), 1u);
  EXPECT_EQ(pdf_find(*path, "corpo").size(), 1u);
  EXPECT_EQ(pdf_find(*path, "Ross\xef\xbf\xbd").size(), 1u);
}

TEST_F(PdfPageTest, TheFormIsPaintedOnceAndTheTextStaysText) {
  write_png(env.root() + "/png/modulo.png", 1583, 2172);
  auto page = vdl::PdfPage::create();
  ASSERT_TRUE(page);
  ASSERT_TRUE(vdl::paint_form_picture(page->cr(), "../png/modulo.png"));
  vdl::select_form_face(page->cr());
  vdl::show_text_at(page->cr(), 300, 500, "Sopra");
  auto path = page->finish();
  ASSERT_TRUE(path);
  // The picture is embedded as it is, not the page rasterised around it.
  EXPECT_EQ(vdl_test::pdf_image_sizes(*path), std::vector<std::string>{"1583x2172"});
  EXPECT_EQ(pdf_find(*path, "Sopra").size(), 1u);
  // The picture covers the page: its black quarter reaches to 1583/4 px at
  // 2.66 px per point, about 148.8 points.
  std::string png = vdl_test::pdf_render(*path, env.root() + "/render", 72);
  ASSERT_FALSE(png.empty());
  cairo_surface_t* r = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(r), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(r), 595);
  // Four bytes a pixel, with rows stride bytes apart. One channel is enough, as the picture has
  // only black and white.
  auto pixel = [&](int x, int y) {
    const unsigned char* d = cairo_image_surface_get_data(r);
    return d[y * cairo_image_surface_get_stride(r) + x * 4 + 1];  // green
  };
  EXPECT_LT(pixel(140, 200), 64);
  EXPECT_GT(pixel(156, 200), 192);
  // The same check downwards: 2172 / 4 = 543 pixels at 2.58 per point end at about 210.5 points,
  // between the two rows tested.
  EXPECT_LT(pixel(100, 203), 64);
  EXPECT_GT(pixel(100, 218), 192);
  cairo_surface_destroy(r);
}

TEST_F(PdfPageTest, ASmallPictureIsFittedToThePage) {
  write_png(env.root() + "/png/piccola.png", 100, 100);
  auto page = vdl::PdfPage::create();
  ASSERT_TRUE(page);
  EXPECT_TRUE(vdl::paint_form_picture(page->cr(), "../png/piccola.png"));
  auto path = page->finish();
  ASSERT_TRUE(path);
  std::string png = vdl_test::pdf_render(*path, env.root() + "/render", 72);
  cairo_surface_t* r = cairo_image_surface_create_from_png(png.c_str());
  ASSERT_EQ(cairo_surface_status(r), CAIRO_STATUS_SUCCESS);
  const unsigned char* d = cairo_image_surface_get_data(r);
  int stride = cairo_image_surface_get_stride(r);
  // The black quarter covers about 149 x 210 points of the page.
  EXPECT_LT(d[100 * stride + 100 * 4 + 1], 64);
  EXPECT_GT(d[300 * stride + 300 * 4 + 1], 192);
  cairo_surface_destroy(r);
}

TEST_F(PdfPageTest, AMissingPictureIsReportedAndThePageMadeWithoutIt) {
  auto page = vdl::PdfPage::create();
  ASSERT_TRUE(page);
  // The message goes to standard output, so it is caught there; the capture has to end before its
  // text can be compared.
  testing::internal::CaptureStdout();
  bool painted = vdl::paint_form_picture(page->cr(), "../png/manca.png");
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(painted);
  EXPECT_EQ(out, "***** load error *****\n");
  // A failed picture must leave the context usable for the texts that follow.
  vdl::select_form_face(page->cr());
  vdl::show_text_at(page->cr(), 60, 150, "Resta");
  auto path = page->finish();
  ASSERT_TRUE(path);
  EXPECT_EQ(pdf_find(*path, "Resta").size(), 1u);
  EXPECT_TRUE(vdl_test::pdf_image_sizes(*path).empty());
}

TEST_F(PdfPageTest, APageNeverFinishedLeavesNoFile) {
  {
    // The inner block ends the page's life without finish, so its clean-up has to remove the
    // reserved file.
    auto page = vdl::PdfPage::create();
    ASSERT_TRUE(page);
  }
  EXPECT_TRUE(files_in(env.root() + "/png").empty());
}

}  // namespace
