// Whole-file replacement: its temporary files and what a crash leaves of them.
#include "storage/atomic_file.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <set>
#include <string>

#include "storage/record_file.h"
#include "storage/storage_test_util.h"

namespace {

using storage_test::StorageTest;

std::set<std::string> names_in(const char* dir) {
  std::set<std::string> out;
  GDir* d = g_dir_open(dir, 0, nullptr);
  while (const char* n = d ? g_dir_read_name(d) : nullptr) out.insert(n);
  if (d) g_dir_close(d);
  return out;
}

TEST_F(StorageTest, StartUpRemovesOnlyTheTemporaryFilesOfACrash) {
  const char* leftovers[] = {"pazienti.bin.tmp-a8Fk2Q", "protezione_dati.cfg.tmp-000000", "sostanze.tmp",
                             "pazienti.tmp"};
  const char* kept[] = {"pazienti.bin",
                        "sostanze.bin",
                        "pazienti.bin.backup",    // a user's copy: not a name of ours
                        "pazienti.bin.tmp-a8Fk",  // too short for mkstemp's six characters
                        "pazienti.bin.tmp-a8Fk2Q~",
                        "registro.tmpx",
                        "note.txt"};
  for (const char* n : leftovers) dir.write(n, "mezzo file");
  for (const char* n : kept) dir.write(n, "dati");
  ASSERT_EQ(g_mkdir("cartella.tmp", 0700), 0);  // only files are removed

  EXPECT_EQ(vdl::remove_stale_temporaries("."), 4);
  std::set<std::string> expected(std::begin(kept), std::end(kept));
  expected.insert("cartella.tmp");
  EXPECT_EQ(names_in("."), expected);
  EXPECT_EQ(vdl::remove_stale_temporaries("."), 0);
}

TEST_F(StorageTest, TemporaryCopyCarriesTheMarkTheStartUpLooksFor) {
  // Seen from inside the fill callback: the temporary file beside the target.
  std::set<std::string> during;
  ASSERT_TRUE(vdl::atomic_write("pazienti.bin", false, 0644, [&](FILE*) {
    during = names_in(".");
    return true;
  }));
  ASSERT_EQ(during.size(), 1u);
  const std::string tmp = *during.begin();
  EXPECT_EQ(tmp.rfind("pazienti.bin.tmp-", 0), 0u) << tmp;
  EXPECT_EQ(tmp.size(), std::string("pazienti.bin.tmp-").size() + 6) << tmp;
}

}  // namespace

namespace {

mode_t mode_of(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0 ? (st.st_mode & 07777) : 0;
}

TEST_F(StorageTest, ReadOnlyTargetIsRefusedAndKeptAsItIs) {
  struct Case {
    mode_t mode;
    bool replaced;
  };
  const Case cases[] = {{0444, false}, {0400, false}, {0044, false}, {0644, true}, {0600, true}, {0200, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode));
    dir.write("sostanze.bin", "vecchio");
    ASSERT_EQ(::chmod("sostanze.bin", c.mode), 0);
    EXPECT_EQ(vdl::atomic_replace("sostanze.bin", "nuovo"), c.replaced);
    ::chmod("sostanze.bin", 0600);
    EXPECT_EQ(dir.read("sostanze.bin"), c.replaced ? "nuovo" : "vecchio");
    ::chmod("sostanze.bin", c.mode);
    EXPECT_EQ(mode_of("sostanze.bin"), c.mode);  // the bits stay as they were
    EXPECT_EQ(names_in("."), std::set<std::string>{"sostanze.bin"});
    ::chmod("sostanze.bin", 0600);
  }
  // A file not there yet is simply made.
  EXPECT_TRUE(vdl::atomic_replace_plain("nuovo.cfg", "x", 0644));
  EXPECT_EQ(dir.read("nuovo.cfg"), "x");
}

}  // namespace
