/*
 * Turns a double into text with a point as the decimal separator, whatever locale the program runs
 * in. The public functions build a printf format from clamped numbers or check one given by the
 * caller. A shared helper then prints under a cached C locale and restores the previous one.
 */
#include "common/number_format.h"

#include <glib.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <vector>

#include <locale.h>

namespace vdl {

namespace {

// True when `fmt` takes exactly one double and nothing else.
bool one_double_conversion(const char* fmt) {
  if (!fmt) return false;
  int conversions = 0;
  for (const char* p = fmt; *p; ++p) {
    if (*p != '%') continue;
    ++p;
    if (*p == '%') continue;
    while (*p && std::strchr("-+ #0", *p)) ++p;
    while (g_ascii_isdigit(*p)) ++p;
    if (*p == '.') {
      ++p;
      while (g_ascii_isdigit(*p)) ++p;
    }
    if (*p == 'l') ++p;
    // A star for width or precision is also refused here, because it would read an int argument
    // that is never passed.
    if (!*p || !std::strchr("fFeEgGaA", *p)) return false;
    ++conversions;
  }
  return conversions == 1;
}

// The C locale, made once for the life of the program.
locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  return loc;
}

std::string format_in_c_locale(const char* fmt, double v) {
  locale_t loc = c_locale();
  // uselocale affects only the calling thread and returns the locale to restore after printing.
  locale_t previous = loc ? uselocale(loc) : static_cast<locale_t>(nullptr);
  std::string out;
  // The first pass only measures: 3.14159 with %.2f gives 4, so the buffer gets 5 bytes,
  // terminator included.
  int n = std::snprintf(nullptr, 0, fmt, v);
  if (n > 0) {
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::snprintf(buf.data(), buf.size(), fmt, v);
    out.assign(buf.data(), static_cast<size_t>(n));
  }
  if (previous) uselocale(previous);
  if (!loc) {
    // No C locale object (never seen in practice): put the point back by hand.
    const char* point = localeconv()->decimal_point;
    if (point && std::strcmp(point, ".") != 0) {
      size_t at = out.find(point);
      if (at != std::string::npos) out.replace(at, std::strlen(point), ".");
    }
  }
  return out;
}

}  // namespace

std::string format_fixed(double v, int decimals) {
  if (decimals < 0) decimals = 0;
  if (decimals > 99) decimals = 99;
  char fmt[16];
  std::snprintf(fmt, sizeof fmt, "%%.%df", decimals);
  return format_in_c_locale(fmt, v);
}

std::string format_fixed_width(double v, int width, int decimals) {
  if (width < 0) width = 0;
  if (width > 999) width = 999;
  if (decimals < 0) decimals = 0;
  if (decimals > 99) decimals = 99;
  char fmt[24];
  // Width 8 with 2 decimals builds %8.2f; the limits above keep the longest format, %999.99f,
  // within the buffer.
  std::snprintf(fmt, sizeof fmt, "%%%d.%df", width, decimals);
  return format_in_c_locale(fmt, v);
}

std::string format_printf_c(const char* fmt, double v) {
  if (!one_double_conversion(fmt)) return {};
  return format_in_c_locale(fmt, v);
}

}  // namespace vdl
