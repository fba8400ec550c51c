// Arithmetic of the converter window: THC concentration between mg/g and
// mg/ml through a density in g/cm^3, and the milligrams of THC in one drop.
// Texts come straight from the entries; numbers are read with
// numero_da_testo (comma or point) and written with a point.
#pragma once

#include <cstddef>
#include <string>

namespace vdl {

// Longest text a result may take in its entry.
constexpr size_t kConvertitoreMaxTesto = 29;
// Shown instead of a number that does not fit kConvertitoreMaxTesto
// characters (or is infinite)...
extern const char* const kTestoValoreTroppoGrande;  // "Valore troppo grande"
// ...and instead of a result that is not a number at all.
extern const char* const kTestoRisultatoNonValido;  // "Risultato non valido"

// True when `text` is one of the two texts above.
bool convertitore_testo_avviso(const char* text);

// The result text of `v` printed with `fmt` ("%5.3f", "%3.2f"); one of the
// two texts above when `v` is not finite or the text would be longer than
// kConvertitoreMaxTesto.
std::string convertitore_testo_risultato(float v, const char* fmt);

enum class EsitoConvertitore {
  Ok,
  TestoMancanteEntry1,  // density entry empty
  TestoMancanteEntry2,  // value entry empty
  DensitaNonValida,     // density gives 0 in the mg/ml -> mg/g direction
  TestoMancante,        // mg in 1 g or drops per gram empty
  GocceNonValide,       // drops per gram is 0
};

// Line the window prints on standard output for an outcome (without line
// feed; empty for Ok).
const char* convertitore_messaggio(EsitoConvertitore esito);
// Why the window emptied the results an outcome leaves undetermined, for the
// message box ("" for Ok).
const char* convertitore_motivo(EsitoConvertitore esito);

struct RisultatoConvertitore {
  EsitoConvertitore esito = EsitoConvertitore::Ok;
  float valore = 0;   // the number computed (when esito is Ok)
  std::string testo;  // what goes into the result entries (when esito is Ok)
};

// "Converti": density text (entry1), value text (entry2), direction
// (1: mg/g -> mg/ml, 0: mg/ml -> mg/g). A single blank is not empty and reads
// as 0. Direction 1: d * v, v rounded to float first, product in double then
// float. Direction 0: k = d * 1000 in double taken as float; k == 0 is
// invalid; else v / k * 1000 in float. Text "%5.3f".
RisultatoConvertitore converti_concentrazione(const char* densita, const char* valore, int da_grammo_a_ml);

// Milligrams of THC in one drop: mg in one ml (entry5) / drops per ml
// (entry4, 28 as in the prescription), in float, text "%3.2f". Either text empty gives TestoMancante;
// 0 drops gives GocceNonValide. When the mg text is one of the texts above
// (a conversion that could not be shown) the result is that same text.
RisultatoConvertitore thc_per_goccia(const char* mg_in_un_grammo, const char* gocce_per_grammo);

}  // namespace vdl
