// Numbers written for the user (entries, previews, PDFs, files) always use a
// point as decimal separator, whatever the locale the program runs under.
// These helpers format in the C locale without touching the process locale.
#pragma once

#include <string>

namespace vdl {

// printf("%.<decimals>f", v) with a point: format_fixed(1.5, 2) == "1.50".
// A negative `decimals` counts as 0.
std::string format_fixed(double v, int decimals);

// printf("%<width>.<decimals>f", v) with a point: format_fixed_width(0.5, 5, 3)
// == "0.500" (the width is a minimum, as in printf).
std::string format_fixed_width(double v, int width, int decimals);

// printf(fmt, v) in the C locale. `fmt` must hold exactly one floating-point
// conversion (%f %F %e %E %g %G %a %A, optional l, with flags, width and
// precision as digits) and may hold other text and "%%". Any other format
// (no conversion, two conversions, '*', %s, %d...) gives "" so a bad format
// can never read a missing argument.
// Examples: format_printf_c("%5.3f", 138) == "138.000",
//           format_printf_c("%3.2f", 4.928571) == "4.93",
//           format_printf_c("%f\n", 1) == "1.000000\n".
std::string format_printf_c(const char* fmt, double v);

}  // namespace vdl
