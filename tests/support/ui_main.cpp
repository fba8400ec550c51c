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
  // The tests' own fonts, also when the program is run by hand: windows lay
  // out alike whatever fonts the machine has.
#ifdef VERDALIS_TEST_FONTS
  g_setenv("FONTCONFIG_FILE", VERDALIS_TEST_FONTS, FALSE);
#endif
  if (!listing) {
    std::setlocale(LC_ALL, "");
    // A busy X server now and then refuses a connection: try again before
    // giving up, rather than fail a test that never ran.
    bool ready = false;
    for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
      ready = gtk_init_check(&argc, &argv);
      if (!ready) {
        std::fprintf(stderr, "display refused the connection, trying again\n");
        g_usleep(250 * 1000);
      }
    }
    if (!ready) {
      std::fprintf(stderr,
                   "window tests need a display (ctest gives each one: tests/support/own-display.sh); DISPLAY=%s\n",
                   g_getenv("DISPLAY") ? g_getenv("DISPLAY") : "(unset)");
      return 1;
    }
    // A critical from the toolkit is a programming error: fail loudly.
    g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR));
    add_pixmap_directory("../img");
  }
  return RUN_ALL_TESTS();
}
