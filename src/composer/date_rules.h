// Dates of the prescription window: reading the texts of its date entries,
// the four forms the program writes, the check of a typed date, the expiry
// of the therapeutic plan and its duration in months.
//
// Every calendar fact (month lengths, leap years, adding months) comes from
// GLib's GDate; every text is built from integers, never through the locale.
#pragma once

#include <glib.h>

#include <optional>
#include <string>

namespace vdl {

// A day of the calendar; always valid when it comes from this file.
struct Giorno {
  int day;    // 1..31
  int month;  // 1..12
  int year;   // full year, e.g. 2026
};

inline bool operator==(const Giorno& a, const Giorno& b) {
  return a.day == b.day && a.month == b.month && a.year == b.year;
}

// The date a text names, or nothing. Leading and trailing blanks are ignored.
// Two forms are read:
//   - six leading digits ddmmyy (whatever follows them is ignored), year 20yy;
//   - day/month/year: day and month of one or two digits, year of two digits
//     (20yy) or four, and nothing else.
// Every digit must be a digit, and the day must exist (GDate decides).
std::optional<Giorno> leggi_data(const char* text);

// Today's local date (from the program's clock), or nothing when the local
// time cannot be obtained.
std::optional<Giorno> data_di_oggi();

// The four forms the program writes (5 March 2026 in brackets):
// today buttons and the window's opening, "%d/%m/%y" of strftime [05/03/26];
std::string testo_data_oggi(const Giorno& d);
// a typed date once accepted, "%02d/%02d/%04d" [05/03/2026];
std::string testo_data_accettata(const Giorno& d);
// the plan expiry, "%d/%d/%d" with a two-digit year [5/3/26];
std::string testo_scadenza(const Giorno& d);
// a day chosen in a calendar popup, "%d/%02d/%02d" [5/03/26].
std::string testo_data_popup(const Giorno& d);

// The check of a date typed into one of the three checked entries, `oggi`
// being today. Accepted are:
//   - a text already in one of the program's own two forms (the today form,
//     the accepted form) naming a valid day of this year: it stays as it is;
//   - any other text leggi_data reads as a day of this year: it becomes the
//     accepted form.
// The result is the text the entry must hold, or nothing when refused.
std::optional<std::string> controlla_data(const char* text, const Giorno& oggi);

// The check of a date entry as it is left (Return, Tab, a click elsewhere).
// `anno_corrente`: only days of `oggi`'s year pass (the plan date, the
// prescription date, the start of therapy); otherwise any existing day. An
// empty text passes as it is. An accepted text is what the entry must hold
// (controlla_data's form for the current-year entries, the text as typed for
// the others); a refused one comes with the reason, in the user's words.
struct VerificaData {
  std::optional<std::string> testo;
  std::string motivo;
};
VerificaData verifica_data(const char* text, const Giorno& oggi, bool anno_corrente);

// The message shown when a date is refused: the reason, and the date the
// entry goes back to (none when it goes back to empty).
std::string messaggio_data_rifiutata(const std::string& motivo, const std::string& precedente);

// `d` plus `months` calendar months; the day is kept where it exists in the
// new month, otherwise the month's last day is taken.
Giorno aggiungi_mesi(const Giorno& d, int months);

// `d` plus `days` calendar days.
Giorno aggiungi_giorni(const Giorno& d, int days);

// The plan's length and its expiry are one fact: the length (1..6 months)
// holds, and the expiry is the plan date plus that many calendar months
// (aggiungi_mesi: the day clamped to the month's last). Nothing when the
// plan text names no date. 10/01/26 with 2 months gives 10/03/26.
std::optional<Giorno> scadenza_da_durata(const char* piano, int mesi);

// The length a plan printed now carries: `mesi` kept within 1..6.
int durata_valida(int mesi);

// Expiry of a plan written today: one calendar month later, in the expiry
// form (31/1/26 gives "28/2/26").
std::string scadenza_piano(const Giorno& oggi);

// Duration of the plan when `scelta` is chosen as its expiry and the plan
// date is the text `piano`.
struct DurataPiano {
  enum class Esito {
    kMesi,                  // `mesi` holds the duration, 1..6
    kFuoriIntervallo,       // expiry before the plan date or past six months after it
    kDataPianoIlleggibile,  // the plan text names no date: duration unchanged
  };
  Esito esito;
  int mesi;  // meaningful with kMesi only
};
DurataPiano durata_piano(const char* piano, const Giorno& scelta);

// The message shown when the chosen expiry is outside the plan's six months.
extern const char* const kMessaggioScadenzaFuoriIntervallo;

}  // namespace vdl
