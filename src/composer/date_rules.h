// Dates of the prescription window.
//
// Every calendar fact (month lengths, leap years, adding months) comes from
// GLib's GDate; every text is built from integers, never through the locale.
#pragma once

#include <string>

namespace vdl {

// A day of the calendar.
struct Giorno {
  int day;    // 1..31
  int month;  // 1..12
  int year;   // full year, e.g. 2026
};

// Expiry of a plan written today: one calendar month later, the day kept
// where it exists in that month, otherwise the month's last day; written
// "%d/%d/%d" with a two-digit year (31/1/26 gives "28/2/26").
std::string scadenza_piano(const Giorno& oggi);

}  // namespace vdl
