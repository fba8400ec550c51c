// Texts the prescription window derives from the prescription state: the
// indication line, the plan length as a word and in days, the dose lines of
// the first pilot-programme page, and the integer value of a number text.
// Everything is composed by concatenation; user text never reaches a printf
// format.
#pragma once

#include <optional>
#include <string>

namespace vdl {

// The indication line `Motivo` from the three indication flags, testing
// chronic, spasticity, neuropathic in this order and keeping the last set;
// nothing when none is set (Motivo keeps its text).
std::optional<std::string> motivo_da_indicazioni(int cronico, int spasticita, int neuropatico);

// 1..6 months as the word "Uno" ... "Sei"; nothing for any other value.
std::optional<std::string> durata_in_parola(int mesi);
// "UNO" ... "SEI" as days "30" ... "180"; nothing for any other text.
std::optional<std::string> durata_in_giorni(const std::string& parola_maiuscola);

// The integer value of a text: its leading digits (after leading blanks),
// saturating at INT_MAX; 0 when it does not begin with a digit.
int intero_da_testo(const char* text);
int intero_da_testo(const std::optional<std::string>& text);

// The quantity text as the pilot page reads it: every single quote becomes a
// blank and every point a comma (same length).
std::string quantita_per_pilota(const std::string& quantita);

// The three dose entries of the first pilot-programme page.
struct DosePilota {
  std::string dose_die;  // pp_dose_die
  std::string somm_num;  // pp_somm_num
  std::string modalita;  // pp_modalita
};
// From the posology text (set), the quantity text as quantita_per_pilota made
// it (or unset), the frequency text (or unset), the form `Global_ff` and the
// milligrams in the daily drops. Single precision throughout.
DosePilota dose_pilota(const std::string& posologia, const std::optional<std::string>& quantita,
                       const std::optional<std::string>& frequenza, const std::string& forma, float mg);

// True for the forms dosed per unit: "Cartine", "Capsule decarbossilate",
// "Capsule apribili" (exact texts).
bool forma_a_unita(const std::string& forma);

}  // namespace vdl
