/*
 * Checks the helpers that write a double as text with a point for the decimal mark, whatever
 * numeric locale the process runs under. Tables pair an input with the text expected from fixed
 * decimals, a minimum width or a caller's printf format. The locale test changes a setting shared
 * by the whole process, so it compares with EXPECT and goes on to the line that puts the old one
 * back.
 */
#include "common/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <string>

namespace {

struct FixedCase {
  double v;
  int decimals;
  const char* expected;
};

TEST(FormatFixed, PointWithTheGivenDecimals) {
  // -0.75 is exact in binary, so one decimal is a true tie and goes to the even digit, -0.8. 1e20
  // takes 24 characters, so room for a few digits is not enough.
  const FixedCase cases[] = {
      {1.5, 2, "1.50"},
      {138, 3, "138.000"},
      {4.928571, 2, "4.93"},
      {-0.75, 1, "-0.8"},
      {1234567.891, 2, "1234567.89"},
      {0.004, 2, "0.00"},
      {3.7, 0, "4"},
      {3.7, -2, "4"},  // negative decimals count as 0
      {1e20, 2, "100000000000000000000.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(vdl::format_fixed(c.v, c.decimals), c.expected) << c.v << " " << c.decimals;
}

TEST(FormatFixed, WidthIsAMinimumAsInPrintf) {
  EXPECT_EQ(vdl::format_fixed_width(0.5, 5, 3), "0.500");
  EXPECT_EQ(vdl::format_fixed_width(1.5, 8, 2), "    1.50");
  EXPECT_EQ(vdl::format_fixed_width(138, 5, 3), "138.000");
  EXPECT_EQ(vdl::format_fixed_width(4.928571, 3, 2), "4.93");
}

struct PrintfCase {
  const char* fmt;
  double v;
  const char* expected;
};

TEST(FormatPrintfC, OneFloatingConversionWithText) {
  const PrintfCase cases[] = {
      {"%5.3f", 138, "138.000"}, {"%3.2f", 4.928571, "4.93"},
      {"%f\n", 1, "1.000000\n"}, {"Totale: %.2f g", 18, "Totale: 18.00 g"},
      {"%%%.1f", 2.5, "%2.5"},   {"%e", 1500, "1.500000e+03"},
      {"%g", 0.25, "0.25"},      {"%+08.2lf", 3.14159, "+0003.14"},
  };
  for (const auto& c : cases) EXPECT_EQ(vdl::format_printf_c(c.fmt, c.v), c.expected) << c.fmt;
}

TEST(FormatPrintfC, AnyOtherFormatGivesEmptyText) {
  // Rejected are a wrong type, two conversions, none at all, an unfinished one, and * or %n, which
  // would read arguments that are not passed.
  const char* bad[] = {"%d", "%s", "%.2f %.2f", "", "senza conversione", "%*.2f", "%", "%.2", "%5.3f%n", "%%"};
  for (const char* fmt : bad) EXPECT_EQ(vdl::format_printf_c(fmt, 1.0), "") << fmt;
  EXPECT_EQ(vdl::format_printf_c(nullptr, 1.0), "");
}

TEST(FormatFixed, NonFiniteValuesPrintAsPrintfDoes) {
  EXPECT_EQ(vdl::format_fixed(INFINITY, 2), "inf");
  EXPECT_EQ(vdl::format_fixed(-INFINITY, 2), "-inf");
}

// Under an Italian numeric locale printf writes a comma; the helpers still
// write a point and leave the process locale as it was.
TEST(FormatFixed, PointUnderAnItalianLocale) {
  // Copied, because a later setlocale may overwrite the text behind the returned pointer.
  std::string before = std::setlocale(LC_NUMERIC, nullptr);
  if (!std::setlocale(LC_NUMERIC, "it_IT.UTF-8")) GTEST_SKIP() << "it_IT.UTF-8 is not installed";
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.2f", 1.5);
  EXPECT_STREQ(buf, "1,50") << "the locale is live";
  EXPECT_EQ(vdl::format_fixed(1.5, 2), "1.50");
  EXPECT_EQ(vdl::format_fixed_width(138, 5, 3), "138.000");
  EXPECT_EQ(vdl::format_printf_c("%3.2f", 4.928571), "4.93");
  std::snprintf(buf, sizeof buf, "%.2f", 1.5);
  EXPECT_STREQ(buf, "1,50") << "the process locale is untouched";
  std::setlocale(LC_NUMERIC, before.c_str());
}

}  // namespace
