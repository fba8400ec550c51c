#include <gtest/gtest.h>

#include <clocale>

#include "shell/startup_fonts.h"

// Logic tests run under the locale of the environment, so the test command's
// second pass under it_IT.UTF-8 catches any number formatted by the locale.
int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // The printed pages ask for "Arial": the program's own rules, as at start-up.
  vdl::font_config_startup();
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
