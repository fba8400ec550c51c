#include "converter/converter_rules.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "common/number_format.h"
#include "composer/arithmetic.h"

namespace vdl {

const char* const kTestoValoreTroppoGrande = "Valore troppo grande";
const char* const kTestoRisultatoNonValido = "Risultato non valido";

// Compares contents, not pointers, because the text may be a copy read back from an entry.
bool convertitore_testo_avviso(const char* text) {
  return text && (std::strcmp(text, kTestoValoreTroppoGrande) == 0 || std::strcmp(text, kTestoRisultatoNonValido) == 0);
}

std::string convertitore_testo_risultato(float v, const char* fmt) {
  if (std::isnan(v)) return kTestoRisultatoNonValido;
  if (std::isinf(v)) return kTestoValoreTroppoGrande;
  std::string text = format_printf_c(fmt, v);
  if (text.empty()) return kTestoRisultatoNonValido;
  // With "%5.3f" the point and decimals take 4 characters, so a positive number may have up to 25
  // digits before the point; one more gives the warning.
  if (text.size() > kConvertitoreMaxTesto) return kTestoValoreTroppoGrande;
  return text;
}

const char* convertitore_messaggio(EsitoConvertitore esito) {
  switch (esito) {
    case EsitoConvertitore::Ok:
      return "";
    case EsitoConvertitore::TestoMancanteEntry1:
      return "testo mancante entry1";
    case EsitoConvertitore::TestoMancanteEntry2:
      return "testo mancante entry2";
    case EsitoConvertitore::DensitaNonValida:
      return "densità non valida";
    case EsitoConvertitore::TestoMancante:
      return "testo mancante";
    case EsitoConvertitore::GocceNonValide:
      return "gocce per grammo non valide";
  }
  return "";
}

const char* convertitore_motivo(EsitoConvertitore esito) {
  switch (esito) {
    case EsitoConvertitore::Ok:
      return "";
    case EsitoConvertitore::TestoMancanteEntry1:
      return "Manca la densità: nessun risultato.";
    case EsitoConvertitore::TestoMancanteEntry2:
      return "Manca il valore da convertire: nessun risultato.";
    case EsitoConvertitore::DensitaNonValida:
      return "Densità non valida (zero): nessun risultato.";
    case EsitoConvertitore::TestoMancante:
      return "Mancano i mg di THC in 1 ml o le gocce per ml:\nmg di THC in 1 goccia non calcolati.";
    case EsitoConvertitore::GocceNonValide:
      return "Gocce per ml non valide (zero):\nmg di THC in 1 goccia non calcolati.";
  }
  return "";
}

namespace {
bool vuoto(const char* text) { return !text || !*text; }
}  // namespace

RisultatoConvertitore converti_concentrazione(const char* densita, const char* valore, int da_grammo_a_ml) {
  RisultatoConvertitore r;
  if (vuoto(densita)) {
    r.esito = EsitoConvertitore::TestoMancanteEntry1;
    return r;
  }
  if (vuoto(valore)) {
    r.esito = EsitoConvertitore::TestoMancanteEntry2;
    return r;
  }
  // With density 0.92 and value 10, direction 1 gives "9.200". Direction 0 divides by k = 920 and
  // multiplies by 1000, giving "10.870". Only that division needs a density other than zero, so
  // direction 1 accepts 0.
  double d = numero_da_testo(densita);
  float v = static_cast<float>(numero_da_testo(valore));
  if (da_grammo_a_ml == 1) {
    r.valore = static_cast<float>(d * static_cast<double>(v));
  } else {
    float k = static_cast<float>(d * 1000.0);
    if (k == 0.0f) {
      r.esito = EsitoConvertitore::DensitaNonValida;
      return r;
    }
    r.valore = v / k * 1000.0f;
  }
  r.testo = convertitore_testo_risultato(r.valore, "%5.3f");
  return r;
}

RisultatoConvertitore thc_per_goccia(const char* mg_in_un_grammo, const char* gocce_per_grammo) {
  RisultatoConvertitore r;
  if (vuoto(mg_in_un_grammo) || vuoto(gocce_per_grammo)) {
    r.esito = EsitoConvertitore::TestoMancante;
    return r;
  }
  float g = static_cast<float>(numero_da_testo(gocce_per_grammo));
  if (g == 0.0f) {
    r.esito = EsitoConvertitore::GocceNonValide;
    return r;
  }
  // Checked before the text is read as a number, so a warning is passed on instead of being turned
  // into a figure. The NaN keeps `valore` from looking like a dose, while the outcome stays Ok.
  // Zero drops are reported first, even when the mg text is a warning.
  if (convertitore_testo_avviso(mg_in_un_grammo)) {
    r.valore = std::numeric_limits<float>::quiet_NaN();
    r.testo = mg_in_un_grammo;
    return r;
  }
  float m = static_cast<float>(numero_da_testo(mg_in_un_grammo));
  r.valore = m / g;
  r.testo = convertitore_testo_risultato(r.valore, "%3.2f");
  return r;
}

}  // namespace vdl
