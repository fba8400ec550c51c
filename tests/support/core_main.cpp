#include <glib.h>
#include <gtest/gtest.h>

#include <clocale>

// Logic tests run under the locale of the environment, so the test command's
// second pass under it_IT.UTF-8 catches any number formatted by the locale.
int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
#ifdef VERDALIS_TEST_FONTS
  // The tests' own fonts, also when the program is run by hand.
  g_setenv("FONTCONFIG_FILE", VERDALIS_TEST_FONTS, FALSE);
#endif
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
