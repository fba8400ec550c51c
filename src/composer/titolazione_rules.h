// The titration plan of an oil extract: the dose raised step by step from a
// start dose to a ceiling, as a table of days the patient can follow, and
// the oil the whole plan needs beside the oil prescribed.
//
// The schedule is a pure function of its parameters and of the milligrams
// of THC and CBD in one drop of this oil (which may be a single figure, a
// range, an upper bound, or not known).
//
// Presets follow the published consensus on dosing for chronic pain
// (Bhaskar et al., J Cannabis Res 2021;3:22); see docs/architecture.md
// ("Titration plan").
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "composer/date_rules.h"

namespace vdl {

// Milligrams of one cannabinoid: one value (min == max), a range
// (min < max), or only an upper bound ("< max", min 0).
struct MgIntervallo {
  double min = 0, max = 0;
  bool meno_di = false;
};

enum class Cannabinoide { kThc, kCbd };
const char* nome_cannabinoide(Cannabinoide c);  // "THC", "CBD"

// The milligrams in one drop of this oil; nullopt: not known (no titre).
struct FigureGoccia {
  std::optional<MgIntervallo> thc, cbd;
  bool stima = true;  // an estimate (not a measured titration): the page says "stima"
  std::string fonte;  // how the figures were had, printed beside them
};

// The cannabinoid with the larger figure per drop (a range counts by its
// middle, "< y" by y / 2); one not known is never the larger; nullopt when
// neither is known.
std::optional<Cannabinoide> cannabinoide_prevalente(const FigureGoccia& f);

// A preset: steps in mg a day of one cannabinoid.
struct Protocollo {
  const char* nome;  // as the dialog lists it
  Cannabinoide cannabinoide;
  double mg_inizio;   // mg a day at the start
  double mg_passo;    // mg a day added at each step
  int giorni_passo;   // days between two steps (the one chosen within the source's range)
  double mg_tetto;    // mg a day, at most
  int dosi_giorno;    // doses a day
  const char* fonte;  // what the source says, printed on the page
};
// The presets, in the dialog's order.
const std::vector<Protocollo>& protocolli_titolazione();

enum class UnitaPasso {
  kGocce,  // drops per dose
  kMg      // mg a day of the oil's prevailing cannabinoid
};

struct ParametriTitolazione {
  UnitaPasso unita_passi = UnitaPasso::kGocce;  // of `inizio` and `passo`
  double inizio = 1;                            // start dose
  double passo = 1;                             // added at each step (0: no steps)
  int giorni_passo = 7;                         // days between two steps
  UnitaPasso unita_tetto = UnitaPasso::kGocce;
  double tetto = 10;  // ceiling
  int dosi_giorno = 2;
  Giorno dal{1, 1, 2027}, al{31, 1, 2027};              // first and last day of the plan (both included)
  double gocce_ml = 28;                                 // drops in one millilitre (the dropper)
  double ml_prescritti = 0;                             // oil prescribed; 0: not known
  std::optional<Cannabinoide> cannabinoide_protocollo;  // a preset's cannabinoid (must prevail in the oil)
};

// One row of the table: the same drops from `dal` to `al`.
struct RigaTitolazione {
  Giorno dal, al;
  int giorno_dal = 1, giorno_al = 1;                   // day numbers of the plan, from 1
  int gocce = 1;                                       // drops per dose
  int dosi = 1;                                        // doses a day
  std::optional<MgIntervallo> thc_giorno, cbd_giorno;  // mg a day; nullopt: not known
  bool tetto = false;                                  // the ceiling dose
};

struct PianoTitolazione {
  std::vector<std::string> errori;  // not empty: no plan (the parameters say why)
  std::vector<RigaTitolazione> righe;
  std::optional<Cannabinoide> prevalente;
  int gocce_tetto = 0;                          // the ceiling in drops per dose
  bool tetto_raggiunto = false;                 // the ceiling is reached before the plan ends
  int giorni = 0;                               // days of the plan
  long gocce_totali = 0;                        // drops the whole plan takes
  double ml_necessari = 0;                      // millilitres the whole plan takes
  bool basta = true;                            // the oil prescribed lasts the whole plan (true when not known)
  std::optional<Giorno> ultimo_giorno_coperto;  // the last whole day the oil prescribed covers, when it does not last
  std::vector<std::string> avvisi;              // warnings (never blocking)
  bool valido() const { return errori.empty(); }
};

constexpr int kMassimoGiorniTitolazione = 366;
constexpr double kTettoThcConsenso = 40;  // mg THC a day

// Drops per dose that give at most `mg_giorno` a day in `dosi` doses when
// one drop holds at most `mg_goccia_max`: rounded down, at least 1.
int gocce_per_mg(double mg_giorno, int dosi, double mg_goccia_max);

// The plan. Step k (k = 0, 1, ...) starts on day 1 + k x giorni_passo:
//   drops: inizio + k x passo drops per dose;
//   mg:    inizio + k x passo mg a day of the prevailing cannabinoid, made
//          whole drops per dose by gocce_per_mg on the upper figure per drop
//          (so no step gives more than its mg);
// never above the ceiling (drops per dose, or mg a day made drops the same
// way). Steps with the same drops make one row; the ceiling's row lasts to
// the plan's last day; rows end at the plan's last day.
PianoTitolazione calcola_titolazione(const ParametriTitolazione& p, const FigureGoccia& f);

// Milligrams as the page writes them: three decimals below 1 mg, two from
// 1 mg on; "0.536–0.857", "< 0.027".
std::string testo_mg_intervallo(const MgIntervallo& mg);
// The number a field of the dialog holds: blanks around it, a comma or a
// point, nothing else ("2,5", " 7 "); nothing for an empty or other text.
std::optional<double> numero_campo(const std::string& testo);

// Millilitres "%.1f".
std::string testo_ml(double ml);

}  // namespace vdl
