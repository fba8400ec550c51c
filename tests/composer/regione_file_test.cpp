/*
 * Checks how the chosen region is kept in regione.bin, a field of 60 bytes padded with NULs.
 * Reading is tested on bytes put straight on disk and writing on the bytes left there, so a
 * mistake shared by both directions cannot cancel out. The later tests turn protection on and make
 * system calls fail, and look at the file both raw and through the storage layer. Several calls
 * use the bare file name, so they count on the fixture's work directory being the current one.
 */
#include "composer/regione_file.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>

#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "storage/storage_test_util.h"

namespace {

using storage_test::layer_read;
using storage_test::layer_write;
using vdl::RegioneSalvata;

// field() takes at most 60 bytes: with a longer text the unsigned 60 - text.size() wraps round to
// a huge count and the string constructor throws.
class RegioneFile : public storage_test::StorageTest {
 protected:
  // The region's field as it must be stored: the text, NUL padding to 60.
  static std::string field(const std::string& text) { return text + std::string(60 - text.size(), '\0'); }
  std::string stored_plain() const { return layer_read("regione.bin", 0, 200); }
  // A directory that cannot be opened gives an empty set, which fails the comparisons with
  // {"regione.bin"} instead of passing them.
  std::set<std::string> files() const {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.work().c_str())) {
      while (dirent* e = readdir(d))
        if (e->d_name[0] != '.') names.insert(e->d_name);
      closedir(d);
    }
    return names;
  }
};

std::string show(const RegioneSalvata& r) {
  switch (r.tipo) {
    case RegioneSalvata::Tipo::kNessuna:
      return "none";
    case RegioneSalvata::Tipo::kIndice:
      return "item " + std::to_string(r.indice);
    case RegioneSalvata::Tipo::kTesto:
      return "text \"" + r.testo + "\"";
  }
  return "?";
}

TEST_F(RegioneFile, ReadingTheStoredRegion) {
  struct Case {
    const char* what;
    std::string bytes;
    std::string expected;
  } cases[] = {
      {"empty file", "", "none"},
      {"all zeros", std::string(60, '\0'), "none"},
      {"blanks only", field("   \t  "), "none"},
      {"first region", field("Abruzzo"), "item 0"},
      {"case and blanks ignored", field(" lAzIo "), "item 6"},
      {"name with a blank", field("FRIULI-VENEZIA GIULIA"), "item 5"},
      {"name with an apostrophe", field("valle d'aosta"), "item 18"},
      {"last region", field("Veneto"), "item 19"},
      {"short file, no terminator", "Molise", "item 10"},
      {"short file with blanks", "  Puglia", "item 12"},
      {"typed by hand", field("  Atlantide "), "text \"Atlantide\""},
      {"a region's name inside another text", field("Lazio nord"), "text \"Lazio nord\""},
      {"not one byte of terminator", std::string(70, 'x'), "text \"" + std::string(59, 'x') + "\""},
      {"bytes after the terminator ignored", std::string("Umbria\0Lazio", 12) + std::string(48, '\0'), "item 17"},
      {"not UTF-8, kept as stored", field("Reg\xff\xfeone"), "text \"Reg\xff\xfeone\""},
  };
  // Seventy x's come back as 59, because the last byte of the field is kept for the terminator.
  // The Umbria row gives its length, 12, explicitly: built from the literal alone the string would
  // stop at the NUL and lose the Lazio behind it.
  for (const Case& c : cases) {
    dir.write("regione.bin", c.bytes);
    EXPECT_EQ(show(vdl::leggi_regione()), c.expected) << c.what;
  }
  std::remove("regione.bin");
  EXPECT_EQ(show(vdl::leggi_regione()), "none") << "missing file";
}

TEST_F(RegioneFile, WritingTrimsAndCutsAtACharacterBoundary) {
  // Thirty two-byte letters make 60 bytes, one more than fits. Byte 59 would be half of the last
  // letter, so that letter goes whole and 58 bytes remain.
  std::string e30, e29;
  for (int i = 0; i < 30; ++i) e30 += "\xc3\xa8";  // è
  for (int i = 0; i < 29; ++i) e29 += "\xc3\xa8";
  struct Case {
    const char* what;
    std::string typed;
    std::string stored;
  } cases[] = {
      {"a name", "Molise", field("Molise")},
      {"blanks around", "  Puglia  ", field("Puglia")},
      {"typed by hand", "Atlantide", field("Atlantide")},
      {"59 bytes kept", std::string(59, 'a'), field(std::string(59, 'a'))},
      {"cut at 59 bytes", std::string(75, 'b'), field(std::string(59, 'b'))},
      {"30 two-byte letters", e30, e29 + std::string(2, '\0')},
      {"blank left at the cut", std::string(58, 'c') + " d", field(std::string(58, 'c'))},
      {"leading blanks do not count", "   " + std::string(59, 'f'), field(std::string(59, 'f'))},
  };
  // Two rows fix the order of the steps. Three blanks and 59 f's keep every f only if trimming
  // comes before the cut; 58 c's, a blank and a d are cut to 59 bytes ending in the blank, which
  // must then be trimmed too.
  for (const Case& c : cases) {
    std::remove("regione.bin");
    EXPECT_TRUE(vdl::scrivi_regione(c.typed.c_str())) << c.what;
    EXPECT_EQ(dir.read("regione.bin"), c.stored) << c.what;
  }
  EXPECT_EQ(files(), std::set<std::string>{"regione.bin"});
}

TEST_F(RegioneFile, NothingToStoreLeavesTheFileAlone) {
  dir.write("regione.bin", field("Lazio"));
  // The cast gives the null pointer the type of the other elements; with a plain nullptr the list
  // would have no single element type and would not compile.
  for (const char* typed : {"", "   ", "\t\n", static_cast<const char*>(nullptr)}) {
    EXPECT_FALSE(vdl::scrivi_regione(typed));
    EXPECT_EQ(dir.read("regione.bin"), field("Lazio"));
  }
  std::remove("regione.bin");
  EXPECT_FALSE(vdl::scrivi_regione("  "));
  EXPECT_FALSE(dir.exists("regione.bin"));
}

TEST_F(RegioneFile, ScrambledWhileProtectionIsOn) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  ASSERT_TRUE(vdl::scrivi_regione("Sicilia"));
  std::string raw = dir.read("regione.bin");
  EXPECT_EQ(raw.size(), 60u);
  EXPECT_EQ(raw.find("Sicilia"), std::string::npos);
  // A piece from the middle is searched too, since changing only the ends of the name would
  // already defeat the search for the whole word.
  EXPECT_EQ(raw.find("icil"), std::string::npos);
  EXPECT_EQ(stored_plain(), field("Sicilia"));
  EXPECT_EQ(show(vdl::leggi_regione()), "item 14");

  ASSERT_TRUE(vdl::scrivi_regione("Atlantide"));
  EXPECT_EQ(dir.read("regione.bin").find("Atlantide"), std::string::npos);
  EXPECT_EQ(show(vdl::leggi_regione()), "text \"Atlantide\"");

  // A file written before protection was switched on still reads.
  vdl_crypto_set_enabled(0);
  ASSERT_TRUE(layer_write("regione.bin", field("Marche")));
  vdl_crypto_set_enabled(1);
  EXPECT_EQ(show(vdl::leggi_regione()), "item 9");
}

// Every system call of a region change failing in turn, once or from then
// on: the file holds the previous region or the new one, the result says
// which, and no temporary file is left.
TEST_F(RegioneFile, AFailingWriteKeepsThePreviousRegion) {
  for (bool protection : {false, true}) {
    vdl_crypto_set_password("segreta123");
    vdl_crypto_set_enabled(protection ? 1 : 0);
    for (bool sticky : {false, true}) {
      // Set at the first n that the write finishes without reaching. By then each earlier
      // operation has had its turn to fail, and the bound of 100 only stops a loop that would not
      // end.
      bool clean_run = false;
      for (long n = 1; n < 100 && !clean_run; ++n) {
        for (const std::string& f : files()) std::remove(f.c_str());
        ASSERT_TRUE(vdl::scrivi_regione("Toscana"));
        vdl::io::io_fail_nth(n, n % 2 ? ENOSPC : EIO, sticky);
        bool ok = vdl::scrivi_regione("Piemonte");
        // Read before the reset so that it speaks of this write. The reset must precede the
        // checks, which go through the storage layer and could meet the planned failure
        // themselves.
        bool fired = vdl::io::io_fault_fired();
        vdl::io::io_reset();
        std::string where = std::string(protection ? "protection on" : "protection off") +
                            (sticky ? ", failing from operation " : ", failing operation ") + std::to_string(n);
        if (!fired) {
          clean_run = true;
          EXPECT_TRUE(ok) << where;
        }
        // The returned value chooses the expected text, so a call that replaced the file and then
        // returned false would fail here.
        EXPECT_EQ(stored_plain(), field(ok ? "Piemonte" : "Toscana")) << where;
        EXPECT_EQ(files(), std::set<std::string>{"regione.bin"}) << where;
      }
      EXPECT_TRUE(clean_run);
    }
  }
}

}  // namespace
