#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <clocale>
#include <cstdio>
#include <cstring>

#include "shell/support.h"

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--gtest_list_tests", 18) == 0) listing = true;
  testing::InitGoogleTest(&argc, argv);
  if (!listing) {
    std::setlocale(LC_ALL, "");
    if (!gtk_init_check(&argc, &argv)) {
      std::fprintf(stderr, "window tests need a display (run them under xvfb-run)\n");
      return 1;
    }
    // A critical from the toolkit is a programming error: fail loudly.
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
    add_pixmap_directory("../img");
  }
  return RUN_ALL_TESTS();
}
