// Texts the prescription window derives from the prescription state: the
// indication line, the plan length as a word and in days, the dose lines of
// the first pilot-programme page, and the integer value of a number text.
// Everything is composed by concatenation; user text never reaches a printf
// format.
#pragma once

#include <cstddef>
#include <initializer_list>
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

namespace vdl {

// The words of the previews. The quantity handler chooses the plural when
// the number read from the posology (frequency) is above 1; the combo
// handlers choose the singular only for the text exactly "1".
struct Parole {
  std::string gocce;    // "gocce" / "goccia"
  std::string capsule;  // "capsule" / "capsula"
  std::string cartine;  // "cartine" / "cartina"
  std::string volte;    // "volte" / "volta"
};
Parole parole_quantita(const std::optional<std::string>& posologia, const std::optional<std::string>& frequenza);
Parole parole_combo(const std::optional<std::string>& posologia, const std::optional<std::string>& frequenza);
// The form word of the decarboxylated-capsule preview: for the two capsule
// forms "capsula" when the posology text is exactly "1", else "capsule"; for
// any other form the form text itself.
std::string parola_forma(const std::optional<std::string>& forma, const std::optional<std::string>& posologia);

// A quantity typed into `quantita_sostanze`, blanks around it ignored: ASCII
// digits with at most one decimal separator (point or comma) and at least one
// digit.
bool quantita_valida(const char* text);

// Fills a template: each "%s" or "%d", in order, takes the next argument as it
// is (numbers already written as text). The arguments are never read as a
// format, so a "%" typed by the user stays a "%".
std::string componi(const char* modello, std::initializer_list<std::string> argomenti);
// At most `n` characters of `text`, cut at a character boundary.
std::string taglia_caratteri(const std::string& text, size_t n);

// The texts of a prescription that the previews put together. Unset texts
// read as empty.
struct DatiAnteprima {
  std::string descrizione;      // D: the substances with their quantities
  std::string sostanze;         // ricetta.sostanze
  std::string quantita;         // ricetta.quantita
  std::string numero_unita;     // ricetta.numero_unita
  std::string nome_eccipiente;  // ricetta.nome_eccipiente
  std::string quantita_eccipiente;
  std::string posologia, frequenza, metodo, via;
  std::string motivo;
  int capsule = 1;  // Global_qt_cps
};

// The excipient closes the composition (cut at 699 characters).
std::string anteprima_eccipiente_capsule(const DatiAnteprima& d, const std::string& parola_forma,
                                         const std::string& volte);
std::string anteprima_eccipiente_olio(const DatiAnteprima& d, const std::string& gocce, const std::string& volte);
std::string posologia_gocce(const DatiAnteprima& d, const std::string& gocce);
// Sachets and openable capsules, first the grams per unit, then the units.
std::string anteprima_grammi_unita(bool apribili, const std::string& sostanze, const std::string& parola,
                                   const std::string& grammi);
std::string anteprima_unita(bool apribili, const DatiAnteprima& d, const std::string& parola, const std::string& volte);
std::string posologia_unita(bool apribili, const DatiAnteprima& d);
// A substance added; a refused one.
std::string anteprima_sostanza(bool capsule_decarbossilate, const std::string& descrizione, int capsule);
std::string anteprima_massimo_sostanze(int massimo);

// What the combos rebuild, for the form `Global_ff` (cut at 499 characters;
// nothing for an unknown form). `da_frequenza` picks the capsule template of
// the frequency handler, whose last line has no blank.
std::optional<std::string> anteprima_combo(const std::string& forma, const DatiAnteprima& d, const Parole& p,
                                           bool da_frequenza);
// The oil-extract template of the combos.
std::string anteprima_combo_olio(const DatiAnteprima& d, const Parole& p);
// The capsule-count handler's decarboxylated-capsule preview (899 characters).
std::string anteprima_capsule_qt(const DatiAnteprima& d, const Parole& p);

}  // namespace vdl
