// The screenshot program of the manual stops the build on a window that did
// not appear, did not map or captured as a single colour. It runs on a
// display of its own, as in the build: on the display the other tests share,
// their windows could show through a blank one.
#include <gtest/gtest.h>

#include <glib.h>

#include <string>

#include "build_config.h"
#include "support/pdf_tools.h"
#include "support/temp_dir.h"

using namespace vdl_test;

namespace {

int cattura(const char* prova, const std::string& out) {
  int status = -1;
  run_output({"xvfb-run", "-a", "-s", "-screen 0 1600x1200x24", CATTURA_FINESTRE, "--prova", prova, out,
              VERDALIS_BINARY_DIR "/img", VERDALIS_SOURCE_DIR "/assets/Licenza/LICENZA"},
             &status);
  return status;
}

TEST(CatturaFinestre, GoodWindowIsSavedAndEveryFailureStops) {
  struct Caso {
    const char* prova;
    bool riesce;
  };
  const Caso casi[] = {
      {"buona", true},
      {"uniforme", false},      // nothing drawn but the background
      {"non-mostrata", false},  // shown, then taken off the screen before it drew
      {"assente", false},       // built but never shown
  };
  for (const Caso& c : casi) {
    TempWorkdir dir;
    std::string out = dir.root() + "/fig";
    int status = cattura(c.prova, out);
    EXPECT_EQ(status == 0, c.riesce) << c.prova << ": status " << status;
    EXPECT_EQ(g_file_test((out + "/figure.tsv").c_str(), G_FILE_TEST_EXISTS), c.riesce) << c.prova;
    if (c.riesce) {
      EXPECT_EQ(read_file(out + "/figure.tsv"), "prova.png\tUna finestra qualunque.\n");
      std::string png = read_file(out + "/prova.png");
      EXPECT_EQ(png.compare(1, 3, "PNG"), 0) << "a PNG was written";
    }
  }
}

// The README's pictures: the oil extract typed in the window is the one the
// printed page shows, with the default doctor of the made-up records.
TEST(CatturaFinestre, DocumentModePrintsTheComposedPrescription) {
  if (!g_getenv("DISPLAY")) GTEST_SKIP() << "needs a display";
  TempWorkdir dir;
  std::string out = dir.root() + "/fig";
  int status = -1;
  run_output(
      {CATTURA_FINESTRE, "--documento", out, VERDALIS_BINARY_DIR "/img", VERDALIS_SOURCE_DIR "/assets/Licenza/LICENZA"},
      &status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(read_file(out + "/prescrizione.png").compare(1, 3, "PNG"), 0);
  std::string pdf = out + "/documento.pdf";
  std::string testo = pdf_all_text(pdf);
  EXPECT_NE(testo.find("Cannabis FM2 (THC 6% - CBD 8%) g 5 in Olio di oliva ml 50"), std::string::npos) << testo;
  EXPECT_NE(testo.find("Dott. Giulia Ferraris"), std::string::npos) << testo;
  EXPECT_EQ(pdf_page_count(pdf), 1);
}

}  // namespace
