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
  ASSERT_TRUE(vdl::atomic_write("pazienti.bin", nullptr, false, 0644, [&](FILE*) {
    during = names_in(".");
    return true;
  }));
  ASSERT_EQ(during.size(), 1u);
  const std::string tmp = *during.begin();
  EXPECT_EQ(tmp.rfind("pazienti.bin.tmp-", 0), 0u) << tmp;
  EXPECT_EQ(tmp.size(), std::string("pazienti.bin.tmp-").size() + 6) << tmp;
}

}  // namespace
