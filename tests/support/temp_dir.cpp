/*
 * Builds a throwaway directory tree around a test and reads or writes whole files as raw bytes.
 * The constructor remembers the current directory, creates the tree and enters its work directory,
 * so relative names such as "../img" resolve inside the tree. The destructor steps back out first
 * and then deletes the tree from the leaves up.
 */
#include "support/temp_dir.h"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "build_config.h"

namespace vdl_test {
namespace {

void remove_tree(const std::string& path) {
  GDir* dir = g_dir_open(path.c_str(), 0, nullptr);
  if (dir) {
    while (const char* name = g_dir_read_name(dir)) {
      std::string child = path + "/" + name;
      // A symbolic link is unlinked, never entered: img normally points at the built pictures, and
      // following it would delete them.
      if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK))
        remove_tree(child);
      else
        g_unlink(child.c_str());
    }
    g_dir_close(dir);
  }
  // Succeeds only on an empty directory, so it comes after the loop.
  g_rmdir(path.c_str());
}

}  // namespace

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream ss;
  // An empty file inserts no characters and sets the fail bit of ss, but str() still gives "".
  ss << in.rdbuf();
  return ss.str();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

TempWorkdir::TempWorkdir() {
  gchar* cwd = g_get_current_dir();
  old_cwd_ = cwd;
  g_free(cwd);
  GError* err = nullptr;
  gchar* dir = g_dir_make_tmp("verdalis-test-XXXXXX", &err);
  if (!dir) throw std::runtime_error(err ? err->message : "cannot make a temporary directory");
  root_ = dir;
  g_free(dir);
  g_mkdir(work().c_str(), 0700);
  g_mkdir((root_ + "/png").c_str(), 0700);
  g_mkdir((root_ + "/png/pdf").c_str(), 0700);
  // The pictures are only read: a link to the built set is enough.
  if (symlink(VERDALIS_BINARY_DIR "/img", (root_ + "/img").c_str()) != 0) g_mkdir((root_ + "/img").c_str(), 0700);
  if (chdir(work().c_str()) != 0) throw std::runtime_error("cannot enter the working directory");
}

TempWorkdir::~TempWorkdir() {
  if (chdir(old_cwd_.c_str()) != 0) {
    // Nothing sensible to do; the tree is removed all the same.
  }
  remove_tree(root_);
}

std::string TempWorkdir::read(const std::string& name) const { return read_file(path(name)); }
bool TempWorkdir::exists(const std::string& name) const { return g_file_test(path(name).c_str(), G_FILE_TEST_EXISTS); }
void TempWorkdir::write(const std::string& name, const std::string& bytes) const { write_file(path(name), bytes); }

}  // namespace vdl_test
