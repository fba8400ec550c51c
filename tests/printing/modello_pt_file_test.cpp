/*
 * Checks how the text stored in mod_pt.bin selects the picture name in the global modello, and how
 * a choice is written back. Tests either put raw bytes in the file or store an index with
 * scegli_modello_pt, then load with carica_modello_pt. A load happens once until Modello_pt_letto
 * is cleared, directly or by modello_pt_reset. That flag, the password and the injected faults are
 * shared by the whole process, so the fixture resets them.
 */
#include "printing/modello_pt_file.h"

#include <gtest/gtest.h>

#include <glib.h>

#include <string>
#include <vector>

#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/temp_dir.h"

namespace {

// Lists everything in the work folder, so a leftover temporary file shows up under whatever name.
// The order is the directory's own, which is harmless while one file is expected.
std::vector<std::string> files_in_work(const vdl_test::TempWorkdir& dir) {
  std::vector<std::string> names;
  if (GDir* d = g_dir_open(dir.work().c_str(), 0, nullptr)) {
    while (const char* n = g_dir_read_name(d)) names.emplace_back(n);
    g_dir_close(d);
  }
  return names;
}

class ModelloPtTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::crypto_reset();
    vdl::io::io_reset();
    vdl::modello_pt_reset();
  }
  void TearDown() override {
    // Keeps a password set by one test from protecting the files of the next.
    vdl::crypto_reset();
    vdl::io::io_reset();
  }
  vdl_test::TempWorkdir dir;
};

// What a stored mod_pt.bin selects (the file as written by hand or by an
// older version of the program).
TEST_F(ModelloPtTest, StoredTextSelectsModel) {
  // Zeros pad several rows to the 60-byte record, as in 19 + 41. In the last row 44 blanks and 15
  // letters make 59, so the name just fits; with 50 blanks it is cut and the standard model is
  // taken.
  struct Case {
    std::string bytes;
    const char* expected;
  } cases[] = {
      {"  PT_MORVENTO.PNG  " + std::string(41, '\0'), "pt_morvento.png"},
      {"piano terapeutico morvento" + std::string(34, '\0'), "pt_morvento.png"},
      {"\tPiano Terapeutico Morvento\n", "pt_morvento.png"},
      {"pt_morvento.png" + std::string(45, '\0'), "pt_morvento.png"},
      {"Piano Terapeutico Standard" + std::string(34, '\0'), "piano-terapeutico.png"},
      {"piano-terapeutico.png", "piano-terapeutico.png"},
      {"xyz" + std::string(57, '\0'), "piano-terapeutico.png"},
      {std::string(60, '\0'), "piano-terapeutico.png"},
      {"", "piano-terapeutico.png"},
      {"pt_morvent", "piano-terapeutico.png"},  // a 10-byte file
      {"pt_morvento.pngX", "piano-terapeutico.png"},
      // Only the first 59 bytes count: the name pushed past them by blanks
      // is not read.
      {std::string(50, ' ') + "pt_morvento.png", "piano-terapeutico.png"},
      {std::string(44, ' ') + "pt_morvento.png" + std::string(20, ' '), "pt_morvento.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    vdl::modello_pt_reset();
    modello = "pt_morvento.png";  // whatever was there must not survive a load
    vdl_test::write_file(dir.path("mod_pt.bin"), c.bytes);
    // Cleared by hand after modello is filled in; otherwise the load could be skipped and the old
    // name would stay.
    Modello_pt_letto = false;
    carica_modello_pt();
    EXPECT_EQ(modello.str(), c.expected);
    EXPECT_TRUE(Modello_pt_letto);
  }
}

TEST_F(ModelloPtTest, MissingFileGivesStandardModel) {
  modello = "pt_morvento.png";
  carica_modello_pt();
  EXPECT_EQ(modello.str(), "piano-terapeutico.png");
  // Loading falls back to the standard name without creating the file.
  EXPECT_FALSE(dir.exists("mod_pt.bin"));
}

TEST_F(ModelloPtTest, FileIsReadOncePerRun) {
  vdl_test::write_file(dir.path("mod_pt.bin"), "pt_morvento.png");
  carica_modello_pt();
  ASSERT_EQ(modello.str(), "pt_morvento.png");
  vdl_test::write_file(dir.path("mod_pt.bin"), "Piano Terapeutico Standard");
  carica_modello_pt();
  EXPECT_EQ(modello.str(), "pt_morvento.png");
}

TEST_F(ModelloPtTest, TypedTextMapsLikeStoredText) {
  // The length is passed separately, and the result is the index that scegli_modello_pt takes: 1
  // for morvento, 0 for the standard model and for anything unknown.
  EXPECT_EQ(vdl::modello_pt_da_testo("Pt_Morvento.png", 15), 1);
  EXPECT_EQ(vdl::modello_pt_da_testo("PIANO TERAPEUTICO MORVENTO", 26), 1);
  EXPECT_EQ(vdl::modello_pt_da_testo("Pt_", 3), 0);
  EXPECT_EQ(vdl::modello_pt_da_testo("Piano Terapeutico Morvent", 25), 0);
  EXPECT_EQ(vdl::modello_pt_da_testo(nullptr, 0), 0);
}

TEST_F(ModelloPtTest, ChoiceIsStoredAsNameAndPadding) {
  ASSERT_TRUE(vdl::scegli_modello_pt(1));
  // 15 letters + 45 zeros = 60 bytes; the longer standard name takes 21 + 39.
  EXPECT_EQ(dir.read("mod_pt.bin"), "pt_morvento.png" + std::string(45, '\0'));
  EXPECT_EQ(modello.str(), "pt_morvento.png");
  EXPECT_TRUE(Modello_pt_letto);
  ASSERT_TRUE(vdl::scegli_modello_pt(0));
  EXPECT_EQ(dir.read("mod_pt.bin"), "piano-terapeutico.png" + std::string(39, '\0'));
  // No index outside the table reaches the name.
  ASSERT_TRUE(vdl::scegli_modello_pt(7));
  EXPECT_EQ(modello.str(), "piano-terapeutico.png");
}

TEST_F(ModelloPtTest, ProtectedFileHoldsNoPlainNameAndReadsBack) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  ASSERT_TRUE(vdl::scegli_modello_pt(1));
  std::string raw = dir.read("mod_pt.bin");
  // Protection keeps the record at 60 bytes, the same size as in plain form.
  EXPECT_EQ(raw.size(), 60u);
  EXPECT_EQ(raw.find("morvento"), std::string::npos);
  EXPECT_EQ(raw.find("png"), std::string::npos);
  // Forgets the loaded choice, so that the name below has to come from the protected file.
  vdl::modello_pt_reset();
  carica_modello_pt();
  EXPECT_EQ(modello.str(), "pt_morvento.png");
}

TEST_F(ModelloPtTest, FailedWriteKeepsOldFileAndTheChoiceForThisRun) {
  ASSERT_TRUE(vdl::scegli_modello_pt(0));
  const std::string before = dir.read("mod_pt.bin");
  // Has no upper limit: n grows until the store finishes before reaching the nth call, which means
  // that each of its steps has failed once.
  for (long n = 1;; ++n) {
    vdl::io::io_fail_nth(n);
    bool ok = vdl::scegli_modello_pt(1);
    // Read before the fault is disarmed in the next statement, since that call sets up the fault
    // state anew.
    bool fired = vdl::io::io_fault_fired();
    vdl::io::io_fail_nth(0);
    if (!fired) {
      EXPECT_TRUE(ok);
      break;
    }
    SCOPED_TRACE(n);
    std::string now = dir.read("mod_pt.bin");
    // Either the old content or the whole new one, never a half-written file.
    EXPECT_EQ(now, ok ? "pt_morvento.png" + std::string(45, '\0') : before);
    EXPECT_EQ(files_in_work(dir), std::vector<std::string>{"mod_pt.bin"});
    // The choice holds for this run even when it could not be stored.
    EXPECT_EQ(modello.str(), "pt_morvento.png");
    // Puts the standard model back, so that the next round starts from the same content as
    // `before`.
    ASSERT_TRUE(vdl::scegli_modello_pt(0));
  }
}

}  // namespace
