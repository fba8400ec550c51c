// What the window benchmarks share: the toolkit's pending events, elapsed
// time, a fresh working tree and the main that opens the display first.
#pragma once

#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "build_config.h"
#include "shell/support.h"

namespace vdl_bench {

inline void pump() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

inline double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A fresh working tree (work/ and the built pictures as ../img), the current
// folder while it lives; the destructor removes `files` and the tree.
struct WorkTree {
  explicit WorkTree(std::initializer_list<const char*> files) : files_(files) {
    gchar* root = g_dir_make_tmp("verdalis-bench-XXXXXX", nullptr);
    dir = root ? root : ".";
    g_free(root);
    g_mkdir((dir + "/work").c_str(), 0700);
    if (symlink(VERDALIS_BINARY_DIR "/img", (dir + "/img").c_str()) != 0) g_mkdir((dir + "/img").c_str(), 0700);
    ok = chdir((dir + "/work").c_str()) == 0;
  }
  ~WorkTree() {
    for (const char* f : files_) g_unlink(f);
    if (chdir("/") != 0) std::perror("/");
    g_unlink((dir + "/img").c_str());
    g_rmdir((dir + "/work").c_str());
    g_rmdir(dir.c_str());
  }
  WorkTree(const WorkTree&) = delete;
  WorkTree& operator=(const WorkTree&) = delete;

  std::string dir;
  bool ok = false;

 private:
  std::vector<const char*> files_;
};

// The main of a window benchmark: the display, the pictures, then the runs.
inline int run_ui_benchmarks(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "this benchmark needs a display (run it under xvfb-run)\n");
    return 1;
  }
  add_pixmap_directory("../img");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace vdl_bench
