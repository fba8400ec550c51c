/*
 * Checks the date rules of the composer: reading typed dates, writing a day in four forms,
 * accepting dates of the current year, and working out a plan's expiry and its length in months.
 * Rules that depend on today take it as an argument, so the tables can use fixed days; one test
 * sets the program's clock instead. The show overloads turn a result into text, which lets a table
 * hold a value and a refusal in the same column.
 */
#include "composer/date_rules.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "common/clock.h"

namespace {

using vdl::Giorno;

// Prints with dots and without padding, so 5 March 2026 is "5.3.2026" and cannot be mistaken for
// one of the program's own forms.
std::string show(const std::optional<Giorno>& d) {
  if (!d) return "none";
  return std::to_string(d->day) + "." + std::to_string(d->month) + "." + std::to_string(d->year);
}

// The quotes keep an accepted text, even an empty one, apart from the word for a refusal.
std::string show(const std::optional<std::string>& s) { return s ? "\"" + *s + "\"" : "refused"; }

TEST(LeggiData, ReadsBothFormsAndNothingElse) {
  // Six leading digits are day, month and year, and what follows them is ignored: "3112261" is
  // 31.12.2026. With slashes nothing may follow; day and month take one or two digits, the year
  // two or four, so "15/03/202" fails. The day must also exist: 29 February reads in 2028 but not
  // in 2026.
  struct Case {
    const char* text;
    const char* expected;  // "d.m.yyyy" or "none"
  } cases[] = {
      // six leading digits, the rest ignored
      {"050326", "5.3.2026"},
      {"311226abc", "31.12.2026"},
      {"3112261", "31.12.2026"},
      {"  150326  ", "15.3.2026"},
      {"290228", "29.2.2028"},
      {"290226", "none"},
      {"310426", "none"},
      {"001226", "none"},
      {"3112", "none"},
      {"0:0326", "none"},
      {"1/1/26", "1.1.2026"},
      // day/month/year: every form the program writes reads back
      {"05/03/26", "5.3.2026"},
      {"05/03/2026", "5.3.2026"},
      {"5/3/26", "5.3.2026"},
      {"5/03/26", "5.3.2026"},
      {" 31/12/2027\t", "31.12.2027"},
      {"29/02/2028", "29.2.2028"},
      {"29/2/26", "none"},
      {"31/04/26", "none"},
      {"0/1/26", "none"},
      {"1/0/26", "none"},
      {"1/13/26", "none"},
      {"15/03/202", "none"},
      {"15/03/20266", "none"},
      {"15/03/2", "none"},
      {"123/1/26", "none"},
      {"1/123/26", "none"},
      {"1//26", "none"},
      {"/1/26", "none"},
      {"1/1/", "none"},
      {"1/1/26/", "none"},
      {"1/1/26x", "none"},
      {"1-1-26", "none"},
      {"1 /1/26", "none"},
      {"a1/01/26", "none"},
      {"+1/01/26", "none"},
      {"", "none"},
      {"   ", "none"},
  };
  // Blanks are allowed around a date but not inside it. "0:0326" tests the digit check at its
  // edge, as the colon comes right after 9 in ASCII.
  for (const Case& c : cases) EXPECT_EQ(show(vdl::leggi_data(c.text)), c.expected) << "text \"" << c.text << "\"";
  EXPECT_EQ(show(vdl::leggi_data(nullptr)), "none");
}

TEST(DateForms, TheFourProducers) {
  // A one-digit day and month show the padding: both are padded for today and for an accepted
  // date, neither for an expiry, and the month alone for the popup.
  const Giorno d{5, 3, 2026};
  EXPECT_EQ(vdl::testo_data_oggi(d), "05/03/26");
  EXPECT_EQ(vdl::testo_data_accettata(d), "05/03/2026");
  EXPECT_EQ(vdl::testo_scadenza(d), "5/3/26");
  EXPECT_EQ(vdl::testo_data_popup(d), "5/03/26");

  // With two-digit parts the padding no longer shows, and the three forms with a short year give
  // the same text.
  const Giorno e{31, 12, 2030};
  EXPECT_EQ(vdl::testo_data_oggi(e), "31/12/30");
  EXPECT_EQ(vdl::testo_data_accettata(e), "31/12/2030");
  EXPECT_EQ(vdl::testo_scadenza(e), "31/12/30");
  EXPECT_EQ(vdl::testo_data_popup(e), "31/12/30");

  // A year ending in 0x keeps its two digits where the form has them.
  const Giorno f{1, 2, 2107};
  EXPECT_EQ(vdl::testo_data_oggi(f), "01/02/07");
  EXPECT_EQ(vdl::testo_data_accettata(f), "01/02/2107");
  EXPECT_EQ(vdl::testo_scadenza(f), "1/2/7");
  EXPECT_EQ(vdl::testo_data_popup(f), "1/02/07");
}

TEST(DateForms, TodayComesFromTheProgramsClock) {
  // One minute before midnight on a leap day: a reading in another time zone could land on a
  // different date.
  GDateTime* when = g_date_time_new_local(2028, 2, 29, 23, 59, 0);
  vdl::clock_set_fixed(when);
  // The test gives up its reference before the date is read, so it relies on the clock holding one
  // of its own.
  g_date_time_unref(when);
  EXPECT_EQ(show(vdl::data_di_oggi()), "29.2.2028");
  vdl::clock_set_fixed(nullptr);
}

TEST(ControllaData, TypedDatesOfThisYearOnly) {
  // Two values for today, so that the same text can pass or fail by year alone: "290228" is a real
  // day but is accepted only when today lies in 2028.
  const Giorno in2026{15, 3, 2026}, in2028{1, 6, 2028};
  struct Case {
    const char* text;
    Giorno oggi;
    const char* expected;  // the entry's text afterwards, or "refused"
  } cases[] = {
      {"290226", in2026, "refused"},
      {"290228", in2026, "refused"},
      {"290228", in2028, "\"29/02/2028\""},
      {"29/02/2028", in2028, "\"29/02/2028\""},
      {"29/02/2028", in2026, "refused"},
      {"311226", in2026, "\"31/12/2026\""},
      {"311226abc", in2026, "\"31/12/2026\""},
      {" 311226 ", in2026, "\"31/12/2026\""},
      {"3112", in2026, "refused"},
      {"1/1/26", in2026, "\"01/01/2026\""},
      {"0:0326", in2026, "refused"},
      {"31/04/26", in2026, "refused"},
      {"15/03/202", in2026, "refused"},
      {"010125", in2026, "refused"},
      {"", in2026, "refused"},
      // the program's own two forms stay as they are
      {"15/03/26", in2026, "\"15/03/26\""},
      {"05/03/2026", in2026, "\"05/03/2026\""},
      // the popup and expiry forms are read and normalised
      {"5/03/26", in2026, "\"05/03/2026\""},
      {"5/3/26", in2026, "\"05/03/2026\""},
      {"5/3/2026", in2026, "\"05/03/2026\""},
      // an own form of another year is still another year
      {"15/03/25", in2026, "refused"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(show(vdl::controlla_data(c.text, c.oggi)), c.expected) << "text \"" << c.text << "\" in " << c.oggi.year;
  EXPECT_EQ(show(vdl::controlla_data(nullptr, in2026)), "refused");
}

TEST(ScadenzaPiano, OneCalendarMonthLater) {
  // The day number is kept and lowered when the next month is shorter: 31/1/26 gives 28/2/26, and
  // 29/2 in 2028. A month's last day is not carried to the next one's, so 28/2/26 gives 28/3/26.
  // From December the year moves on: 31/12/26 gives 31/1/27.
  struct Case {
    Giorno oggi;
    const char* expected;
  } cases[] = {
      {{31, 1, 2026}, "28/2/26"},   {{28, 2, 2026}, "28/3/26"},   {{31, 3, 2026}, "30/4/26"},
      {{30, 4, 2026}, "30/5/26"},   {{31, 5, 2026}, "30/6/26"},   {{30, 6, 2026}, "30/7/26"},
      {{31, 7, 2026}, "31/8/26"},   {{31, 8, 2026}, "30/9/26"},   {{30, 9, 2026}, "30/10/26"},
      {{31, 10, 2026}, "30/11/26"}, {{30, 11, 2026}, "30/12/26"}, {{31, 12, 2026}, "31/1/27"},
      {{31, 1, 2028}, "29/2/28"},   {{29, 2, 2028}, "29/3/28"},   {{31, 3, 2028}, "30/4/28"},
      {{30, 4, 2028}, "30/5/28"},   {{31, 5, 2028}, "30/6/28"},   {{30, 6, 2028}, "30/7/28"},
      {{31, 7, 2028}, "31/8/28"},   {{31, 8, 2028}, "30/9/28"},   {{30, 9, 2028}, "30/10/28"},
      {{31, 10, 2028}, "30/11/28"}, {{30, 11, 2028}, "30/12/28"}, {{31, 12, 2028}, "31/1/29"},
      {{15, 3, 2026}, "15/4/26"},   {{5, 1, 2026}, "5/2/26"},     {{15, 12, 2026}, "15/1/27"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vdl::scadenza_piano(c.oggi), c.expected)
        << "from " << c.oggi.day << "/" << c.oggi.month << "/" << c.oggi.year;
}

std::string show(const vdl::DurataPiano& d) {
  // There is no default label, so a compiler can warn when an outcome is added and not handled
  // here. The "?" below is reached only by a value outside the three.
  switch (d.esito) {
    case vdl::DurataPiano::Esito::kMesi:
      return std::to_string(d.mesi);
    case vdl::DurataPiano::Esito::kFuoriIntervallo:
      return "out of range";
    case vdl::DurataPiano::Esito::kDataPianoIlleggibile:
      return "unreadable";
  }
  return "?";
}

TEST(DurataPiano, MonthsBetweenThePlanAndTheChosenExpiry) {
  // Months are the difference between calendar months, whatever the days, but at least 1. From
  // 15/11/2026 to 1/1/2027 is 2, though only 47 days pass; within one month it is 1. The plan date
  // and the day six months after it both still count: from 10/01/26, 10 July gives 6 and 11 July
  // is out of range.
  struct Case {
    const char* piano;
    Giorno scelta;
    const char* expected;
  } cases[] = {
      {"10/01/26", {15, 3, 2026}, "2"},
      {"10/01/26", {15, 1, 2026}, "1"},
      {"10/01/26", {10, 1, 2026}, "1"},
      {"10/01/26", {10, 7, 2026}, "6"},
      // four-digit plan dates read as well as two-digit ones
      {"05/03/2026", {15, 4, 2026}, "1"},
      {"05/03/2026", {5, 9, 2026}, "6"},
      {"050326", {15, 5, 2026}, "2"},
      {"5/3/26", {15, 6, 2026}, "3"},
      // across the new year
      {"15/11/26", {15, 2, 2027}, "3"},
      {"15/11/2026", {1, 1, 2027}, "2"},
      // six months after 31 August is the last day of February
      {"31/08/26", {28, 2, 2027}, "6"},
      {"31/08/26", {1, 3, 2027}, "out of range"},
      // before the plan date, or past six months after it
      {"10/01/26", {9, 1, 2026}, "out of range"},
      {"10/01/26", {11, 7, 2026}, "out of range"},
      {"10/01/26", {15, 2, 2027}, "out of range"},
      {"05/03/26", {15, 2, 2028}, "out of range"},
      {"15/03/26", {15, 3, 2025}, "out of range"},
      // a plan text that names no date
      {"", {15, 3, 2026}, "unreadable"},
      {"31/02/26", {15, 3, 2026}, "unreadable"},
      {"oggi", {15, 3, 2026}, "unreadable"},
  };
  // Rows with another year guard against comparing month numbers alone: 10/01/26 to 15/2/2027
  // would look like one month but is out of range.
  for (const Case& c : cases)
    EXPECT_EQ(show(vdl::durata_piano(c.piano, c.scelta)), c.expected)
        << "plan \"" << c.piano << "\", chosen " << c.scelta.day << "/" << c.scelta.month << "/" << c.scelta.year;
  EXPECT_EQ(show(vdl::durata_piano(nullptr, {15, 3, 2026})), "unreadable");
}

}  // namespace
