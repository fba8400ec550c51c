// A scratch folder for the benchmarks that work on files: made under the
// system's temporary folder and the working directory while it lives; the
// destructor removes the files it was told of, then the folder.
#pragma once

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

namespace vdl_bench {

class ScratchDir {
 public:
  // `files`: the names the benchmark may leave in the folder.
  explicit ScratchDir(std::initializer_list<const char*> files) : files_(files.begin(), files.end()) {
    gchar* dir = g_dir_make_tmp("verdalis-bench-XXXXXX", nullptr);
    // Without its own folder a benchmark would write where it was started.
    if (!dir) std::abort();
    dir_ = dir;
    g_free(dir);
    if (chdir(dir_.c_str()) != 0) std::abort();
  }
  ~ScratchDir() {
    for (const std::string& f : files_) g_unlink((dir_ + "/" + f).c_str());
    g_rmdir(dir_.c_str());
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::vector<std::string> files_;
};

}  // namespace vdl_bench
