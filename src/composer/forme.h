// The four preparation forms, one row each: the one place that says what a
// form is called, which check button and "Selezione" item choose it, which
// `Sel_*` flag names it, its unit words, whether it needs an excipient, and
// how its total is made. Every other file asks this table instead of
// comparing form texts.
#pragma once

#include <optional>
#include <string>

namespace vdl {

enum class Forma { kOlio, kCartine, kCapsule, kApribili };

// How the cannabis of a preparation adds up.
enum class TotaleForma {
  kSomma,       // the grams of the substances (oil extract)
  kPerUnita,    // grams per unit x the units typed (sachets, openable capsules)
  kPerCapsula,  // grams per capsule x the capsules of `capsule_qt`
};

struct FormaPreparazione {
  Forma forma;
  const char* testo;           // "Estratto oleoso", ... (ricetta.forma, Global_ff, register field 6)
  const char* pulsante;        // its check button in the prescription window
  const char* voce_selezione;  // its item in "Selezione", nullptr when it cannot be inhaled
  int* flag;                   // its Sel_* flag
  const char* unita_molte;     // unit word of the documents' posology, more than one
  const char* unita_una;       // ... one unit
  const char* registro_molte;  // unit word of the register's posology sentence, more than one
  const char* registro_una;    // ... one unit
  bool eccipiente;             // needs an excipient with its quantity
  TotaleForma totale;
  bool inalabile;  // may go with the inhaled route
};

// The four rows, in the order above.
const FormaPreparazione* forme_preparazione(int* n);
const FormaPreparazione& forma_di(Forma forma);
// The row whose text is exactly `testo`; nullptr for any other text.
const FormaPreparazione* forma_da_testo(const std::string& testo);
const FormaPreparazione* forma_da_testo(const std::optional<std::string>& testo);
// Grams per unit and a number of units typed: sachets and openable capsules.
inline bool forma_per_unita(const FormaPreparazione& f) { return f.totale == TotaleForma::kPerUnita; }

// The only writer of the Sel_* flags: the form's flag 1, the other three 0.
void imposta_forma(Forma forma);
// The form the Sel_* flags name (the oil extract when none or several are
// set, which no path of the program leaves).
Forma forma_dai_flag();

}  // namespace vdl
