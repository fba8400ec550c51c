#include "storage/data_folder.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "support/temp_dir.h"

namespace {

using vdl_test::TempWorkdir;

mode_t mode_of(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override { ::umask(022); }
  void TearDown() override {
    vdl::data_folder_release();
    ::umask(022);
  }
  TempWorkdir env;
};

// An older data folder made under umask 022 is its owner's only after the
// start, and what a crash left behind is gone.
TEST_F(DataFolderTest, TheStartTightensTheFolderAndRemovesLeftoverTemporaries) {
  ASSERT_EQ(::chmod(env.work().c_str(), 0755), 0);
  env.write("pazienti.bin", std::string(600, 'a'));
  env.write("registro.bin", std::string(1020, 'b'));
  ASSERT_EQ(::chmod(env.path("pazienti.bin").c_str(), 0644), 0);
  ASSERT_EQ(::chmod(env.path("registro.bin").c_str(), 0640), 0);
  env.write("pazienti.bin.tmp-a8Fk2Q", "half");
  env.write("registro.tmp", "half");
  ASSERT_EQ(::symlink((env.root() + "/elsewhere").c_str(), env.path("pazienti.tmp").c_str()), 0);
  vdl_test::write_file(env.root() + "/elsewhere", "kept");

  vdl::DataFolderStartup start = vdl::data_folder_startup(env.work().c_str());
  EXPECT_TRUE(start.ok);
  EXPECT_EQ(start.message, "");
  EXPECT_EQ(start.removed, 3);
  EXPECT_EQ(mode_of(env.work()), 0700u);
  EXPECT_EQ(mode_of(env.path("pazienti.bin")), 0600u);
  EXPECT_EQ(mode_of(env.path("registro.bin")), 0600u);
  EXPECT_EQ(env.read("pazienti.bin"), std::string(600, 'a'));
  EXPECT_FALSE(env.exists("pazienti.bin.tmp-a8Fk2Q"));
  EXPECT_FALSE(env.exists("registro.tmp"));
  EXPECT_EQ(mode_of(env.path("pazienti.tmp")), 0u);
  EXPECT_EQ(vdl_test::read_file(env.root() + "/elsewhere"), "kept");
  // The lock is a file beside the data folder, not inside it.
  EXPECT_TRUE(g_file_test((env.root() + "/verdalis.lock").c_str(), G_FILE_TEST_IS_REGULAR));
  EXPECT_FALSE(env.exists("verdalis.lock"));
}

// A second program on the same folder refuses and touches nothing; one on
// another folder starts.
TEST_F(DataFolderTest, ASecondProgramOnTheSameFolderRefusesAndTouchesNothing) {
  ASSERT_TRUE(vdl::data_folder_startup(env.work().c_str()).ok);
  // Made after the first start: the second one must leave them as they are.
  env.write("pazienti.bin", std::string(600, 'a'));
  ASSERT_EQ(::chmod(env.path("pazienti.bin").c_str(), 0644), 0);
  env.write("pazienti.bin.tmp-Zz9Yy8", "in progress");
  const std::string other = env.root() + "/altro/dati";
  ASSERT_EQ(g_mkdir_with_parents(other.c_str(), 0700), 0);

  auto in_child = [](const std::string& dir) {
    pid_t pid = ::fork();
    if (pid == 0) {
      // A program of its own: it has not taken the lock (closing the
      // descriptor inherited leaves the parent's lock in place).
      vdl::data_folder_release();
      vdl::DataFolderStartup second = vdl::data_folder_startup(dir.c_str());
      _exit(second.ok ? 0 : (second.message == vdl::kMsgCartellaInUso ? 3 : 4));
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  };
  EXPECT_EQ(in_child(env.work()), 3);
  EXPECT_EQ(mode_of(env.path("pazienti.bin")), 0644u);
  EXPECT_EQ(env.read("pazienti.bin.tmp-Zz9Yy8"), "in progress");
  EXPECT_EQ(in_child(other), 0);
  // Once the first one ends, the folder is free again.
  vdl::data_folder_release();
  EXPECT_EQ(in_child(env.work()), 0);
}

// A directory or a link where a data file should be is named at the start.
TEST_F(DataFolderTest, TheStartNamesDataFilesThatAreNotRegularFiles) {
  ASSERT_EQ(g_mkdir(env.path("pazienti.bin").c_str(), 0700), 0);
  ASSERT_EQ(::symlink("/etc/passwd", env.path("registro.bin").c_str()), 0);
  vdl::DataFolderStartup start = vdl::data_folder_startup(env.work().c_str());
  EXPECT_TRUE(start.ok);
  EXPECT_NE(start.message.find("pazienti.bin non è un file regolare"), std::string::npos) << start.message;
  EXPECT_NE(start.message.find("registro.bin non è un file regolare"), std::string::npos) << start.message;
  EXPECT_TRUE(g_file_test(env.path("pazienti.bin").c_str(), G_FILE_TEST_IS_DIR));
}

}  // namespace
