#include "composer/date_rules.h"

#include <string_view>

#include "common/clock.h"

namespace vdl {

const char* const kMessaggioScadenzaFuoriIntervallo =
    "La scadenza del piano terapeutico deve essere compresa tra la data del piano e i sei mesi successivi.";

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The result is a view into the caller's characters, so it must not outlive them.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// The number of a run of 1..max_digits digits, or -1.
int number_of(std::string_view s, size_t min_digits, size_t max_digits) {
  // The length limit also keeps the sum below from overflowing: callers ask for at most six
  // digits.
  if (s.size() < min_digits || s.size() > max_digits) return -1;
  int n = 0;
  for (char c : s) {
    if (!is_digit(c)) return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::optional<Giorno> valid(int day, int month, int year) {
  // The ranges are checked before the casts because GDateDay is only eight bits wide: 257 would
  // otherwise wrap to 1.
  if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1 || year > 9999) return std::nullopt;
  if (!g_date_valid_dmy(static_cast<GDateDay>(day), static_cast<GDateMonth>(month), static_cast<GDateYear>(year)))
    return std::nullopt;
  return Giorno{day, month, year};
}

// Needs a day that exists; GLib refuses to set an invalid one and the GDate would stay cleared.
GDate to_gdate(const Giorno& d) {
  GDate g;
  g_date_clear(&g, 1);
  g_date_set_dmy(&g, static_cast<GDateDay>(d.day), static_cast<GDateMonth>(d.month), static_cast<GDateYear>(d.year));
  return g;
}

Giorno from_gdate(const GDate& g) {
  return Giorno{g_date_get_day(&g), static_cast<int>(g_date_get_month(&g)), g_date_get_year(&g)};
}

// Keeps the last two digits only; four relies on this by splitting 2026 into 20 and 26.
std::string two(int n) {
  std::string s;
  s += static_cast<char>('0' + (n / 10) % 10);
  s += static_cast<char>('0' + n % 10);
  return s;
}

std::string plain(int n) { return std::to_string(n); }

std::string four(int n) { return two(n / 100) + two(n % 100); }

}  // namespace

std::optional<Giorno> leggi_data(const char* text) {
  if (!text) return std::nullopt;
  std::string_view s = trimmed(text);
  // Six leading digits settle the layout: if they name no real day, the slash layout is not tried.
  // "050326xyz" gives 5/3/2026.
  if (s.size() >= 6 && number_of(s.substr(0, 6), 6, 6) >= 0) {
    int d = number_of(s.substr(0, 2), 2, 2);
    int m = number_of(s.substr(2, 2), 2, 2);
    int y = number_of(s.substr(4, 2), 2, 2);
    return valid(d, m, 2000 + y);
  }
  size_t a = s.find('/');
  if (a == std::string_view::npos) return std::nullopt;
  size_t b = s.find('/', a + 1);
  if (b == std::string_view::npos || s.find('/', b + 1) != std::string_view::npos) return std::nullopt;
  int d = number_of(s.substr(0, a), 1, 2);
  int m = number_of(s.substr(a + 1, b - a - 1), 1, 2);
  std::string_view ys = s.substr(b + 1);
  int y = -1;
  if (ys.size() == 2)
    y = 2000 + number_of(ys, 2, 2);
  else if (ys.size() == 4)
    y = number_of(ys, 4, 4);
  // An unreadable two-digit year arrives here as 2000 + -1 = 1999, which is why it is tested
  // against 2000 and not against zero.
  if (d < 0 || m < 0 || y < 0 || (ys.size() == 2 && y < 2000)) return std::nullopt;
  return valid(d, m, y);
}

std::optional<Giorno> data_di_oggi() {
  GDateTime* now = clock_now_local();
  if (!now) return std::nullopt;
  int y = 0, m = 0, d = 0;
  g_date_time_get_ymd(now, &y, &m, &d);
  g_date_time_unref(now);
  return valid(d, m, y);
}

std::string testo_data_oggi(const Giorno& d) { return two(d.day) + "/" + two(d.month) + "/" + two(d.year % 100); }

std::string testo_data_accettata(const Giorno& d) { return two(d.day) + "/" + two(d.month) + "/" + four(d.year); }

std::string testo_scadenza(const Giorno& d) { return plain(d.day) + "/" + plain(d.month) + "/" + plain(d.year % 100); }

std::string testo_data_popup(const Giorno& d) { return plain(d.day) + "/" + two(d.month) + "/" + two(d.year % 100); }

std::optional<std::string> controlla_data(const char* text, const Giorno& oggi) {
  std::optional<Giorno> d = leggi_data(text);
  // With today in 2026, "5/3/25" is refused and "5/3/26" becomes "05/03/2026".
  if (!d || d->year != oggi.year) return std::nullopt;
  // The program's own texts pass as they are, so tabbing through an entry it
  // filled changes nothing.
  if (testo_data_oggi(*d) == text || testo_data_accettata(*d) == text) return std::string(text);
  return testo_data_accettata(*d);
}

namespace {

const char* const kMesi[12] = {"gennaio", "febbraio", "marzo",     "aprile",  "maggio",   "giugno",
                               "luglio",  "agosto",   "settembre", "ottobre", "novembre", "dicembre"};

// Day, month and year of a text in one of leggi_data's forms, whether or not
// the day exists; nothing when the text has neither form.
std::optional<Giorno> leggi_parti(const char* text) {
  if (!text) return std::nullopt;
  std::string_view s = trimmed(text);
  if (s.size() >= 6 && number_of(s.substr(0, 6), 6, 6) >= 0)
    return Giorno{number_of(s.substr(0, 2), 2, 2), number_of(s.substr(2, 2), 2, 2),
                  2000 + number_of(s.substr(4, 2), 2, 2)};
  size_t a = s.find('/');
  if (a == std::string_view::npos) return std::nullopt;
  size_t b = s.find('/', a + 1);
  if (b == std::string_view::npos || s.find('/', b + 1) != std::string_view::npos) return std::nullopt;
  int d = number_of(s.substr(0, a), 1, 2);
  int m = number_of(s.substr(a + 1, b - a - 1), 1, 2);
  std::string_view ys = s.substr(b + 1);
  int y = ys.size() == 2 ? 2000 + number_of(ys, 2, 2) : ys.size() == 4 ? number_of(ys, 4, 4) : -1;
  if (d < 0 || m < 0 || y < 0 || (ys.size() == 2 && y < 2000)) return std::nullopt;
  return Giorno{d, m, y};
}

}  // namespace

VerificaData verifica_data(const char* text, const Giorno& oggi, bool anno_corrente) {
  VerificaData out;
  const std::string typed = text ? text : "";
  if (trimmed(typed).empty()) {
    out.testo = typed;
    return out;
  }
  std::optional<Giorno> parti = leggi_parti(text);
  if (!parti) {
    out.motivo =
        "\"" + typed + "\" non \xc3\xa8 una data: scrivila come ggmmaa (per esempio 050326) oppure gg/mm/aaaa.";
    return out;
  }
  if (parti->month < 1 || parti->month > 12) {
    out.motivo = "\"" + typed + "\" non \xc3\xa8 una data: il mese deve essere tra 1 e 12.";
    return out;
  }
  if (!leggi_data(text)) {
    const int giorni = g_date_get_days_in_month(static_cast<GDateMonth>(parti->month),
                                                static_cast<GDateYear>(parti->year > 0 ? parti->year : 1));
    out.motivo = "Il giorno " + typed + " non esiste: " + kMesi[parti->month - 1] + " " + std::to_string(parti->year) +
                 " ha " + std::to_string(giorni) + " giorni.";
    return out;
  }
  if (!anno_corrente) {
    out.testo = typed;
    return out;
  }
  out.testo = controlla_data(text, oggi);
  if (!out.testo)
    out.motivo = "La data " + typed + " non \xc3\xa8 dell'anno in corso: qui si accettano solo date del " +
                 std::to_string(oggi.year) + ".";
  return out;
}

std::string messaggio_data_rifiutata(const std::string& motivo, const std::string& precedente) {
  if (precedente.empty()) return motivo + "\nIl campo torna vuoto.";
  return motivo + "\nResta la data precedente: " + precedente + ".";
}

// Not reversible at month ends: 31/1/2026 plus one month is 28/2/2026, and minus one month from
// there is 28/1/2026.
Giorno aggiungi_mesi(const Giorno& d, int months) {
  GDate g = to_gdate(d);
  if (months >= 0)
    g_date_add_months(&g, static_cast<guint>(months));
  else
    g_date_subtract_months(&g, static_cast<guint>(-months));
  return from_gdate(g);
}

Giorno aggiungi_giorni(const Giorno& d, int days) {
  GDate g = to_gdate(d);
  if (days >= 0)
    g_date_add_days(&g, static_cast<guint>(days));
  else
    g_date_subtract_days(&g, static_cast<guint>(-days));
  return from_gdate(g);
}

int durata_valida(int mesi) { return mesi < 1 ? 1 : (mesi > 6 ? 6 : mesi); }

std::optional<Giorno> scadenza_da_durata(const char* piano, int mesi) {
  std::optional<Giorno> p = leggi_data(piano);
  if (!p) return std::nullopt;
  return aggiungi_mesi(*p, durata_valida(mesi));
}

std::string scadenza_piano(const Giorno& oggi) { return testo_scadenza(aggiungi_mesi(oggi, 1)); }

DurataPiano durata_piano(const char* piano, const Giorno& scelta) {
  std::optional<Giorno> p = leggi_data(piano);
  if (!p) return {DurataPiano::Esito::kDataPianoIlleggibile, 0};
  GDate inizio = to_gdate(*p);
  GDate fine = inizio;
  g_date_add_months(&fine, 6);
  GDate scelto = to_gdate(scelta);
  // Both ends are allowed: the plan date itself and the day exactly six months later.
  if (g_date_compare(&scelto, &inizio) < 0 || g_date_compare(&scelto, &fine) > 0)
    return {DurataPiano::Esito::kFuoriIntervallo, 0};
  // Only month numbers count, not days: 15/11/2025 to 10/2/2026 gives 12 + (2 - 11) = 3. An expiry
  // within the plan's own month gives 0, raised to 1.
  int mesi = 12 * (scelta.year - p->year) + (scelta.month - p->month);
  return {DurataPiano::Esito::kMesi, mesi < 1 ? 1 : mesi};
}

}  // namespace vdl
