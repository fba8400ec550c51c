#include "composer/arithmetic.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/fixed_text.h"
#include "common/number_format.h"
#include "composer/forme.h"
#include "composer/prescription_state.h"

namespace {

constexpr size_t kCifreLette = 59;  // a number text is read from its first 59 bytes
constexpr double kMgAlGrammo = 1000;
constexpr double kGiorniCapsule = 30;

// Length of the decimal number at the start of `s` (0 when there is none).
size_t lunghezza_numero(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t intere = 0;
  while (i < s.size() && g_ascii_isdigit(s[i])) {
    ++i;
    ++intere;
  }
  size_t decimali = 0;
  if (i < s.size() && s[i] == '.') {
    size_t j = i + 1;
    while (j < s.size() && g_ascii_isdigit(s[j])) {
      ++j;
      ++decimali;
    }
    // A point needs a digit on at least one side: "5." and ".5" both give 2, a lone "." gives 0.
    if (intere + decimali > 0) i = j;
  }
  if (intere + decimali == 0) return 0;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    size_t k = j;
    while (k < s.size() && g_ascii_isdigit(s[k])) ++k;
    // An exponent counts only with digits of its own: "2e3" gives 3, while "2e" and "2e-" give 1.
    if (k > j) i = k;
  }
  return i;
}

// Keeps loops over the substance arrays below kMaxSostanzeRicetta, and a negative count runs them
// zero times.
int conteggio_sostanze() { return std::clamp(Ricetta_sostanze_count, 0, kMaxSostanzeRicetta); }

// The result refers into `text` when it is set, so it must not outlive it.
const std::string& o_vuoto(const std::optional<std::string>& text) {
  static const std::string vuoto;
  return text ? *text : vuoto;
}

}  // namespace

double numero_da_testo(const char* text) {
  if (!text) return 0;
  // The cut comes before the trim, so leading blanks use up part of the 59 bytes.
  std::string s(text, vdl::utf8_cut_length(text, std::strlen(text), kCifreLette));
  size_t begin = 0, end = s.size();
  while (begin < end && g_ascii_isspace(s[begin])) ++begin;
  while (end > begin && g_ascii_isspace(s[end - 1])) --end;
  s = s.substr(begin, end - begin);
  // There is no thousands separator: "1.234,5" becomes "1.234.5" and reads as 1.234.
  std::replace(s.begin(), s.end(), ',', '.');
  size_t n = lunghezza_numero(s);
  if (n == 0) return 0;
  // Only the measured prefix is converted; g_ascii_strtod on the whole text would read "0x10" as
  // 16, here it sees "0".
  return g_ascii_strtod(s.substr(0, n).c_str(), nullptr);
}

double numero_da_testo(const std::optional<std::string>& text) { return text ? numero_da_testo(text->c_str()) : 0; }

double somma_quantita_testo(const char* text) {
  if (!text || !*text) return 0;
  double totale = 0;
  const char* piece = text;
  for (;;) {
    const char* plus = std::strchr(piece, '+');
    std::string part = plus ? std::string(piece, static_cast<size_t>(plus - piece)) : std::string(piece);
    totale += numero_da_testo(part.c_str());
    if (!plus) break;
    piece = plus + 1;
  }
  return totale;
}

double totale_quantita_sostanze_ricetta() {
  int n = conteggio_sostanze();
  if (n > 0) {
    double totale = 0;
    for (int i = 0; i < n; ++i) totale += numero_da_testo(Ricetta_sostanze_quantita[i].c_str());
    return totale;
  }
  if (ricetta.quantita && !ricetta.quantita->empty()) return somma_quantita_testo(ricetta.quantita->c_str());
  return 0;
}

float calcola_mg_goccia() {
  if (!ricetta.quantita || !ricetta.quantita_eccipiente || !ricetta.posologia || !ricetta.frequenza) return 0;
  // The grams stay a double; the millilitres and the drops of a day are held
  // as floats, so the expression is worked out in double from those rounded
  // values and only its result is rounded to a float.
  double grammi = totale_quantita_sostanze_ricetta();
  float ml = static_cast<float>(numero_da_testo(ricetta.quantita_eccipiente));
  if (!(ml > 0)) return 0;
  double posologia = numero_da_testo(ricetta.posologia);
  double frequenza = numero_da_testo(ricetta.frequenza);
  float gocce_al_giorno = static_cast<float>(posologia * frequenza);
  float mg = static_cast<float>(((grammi / ml) / Impostazioni_stima.gocce_ml * kMgAlGrammo) * gocce_al_giorno);
  return std::isfinite(mg) ? mg : 0.0f;
}

void calcola_totale(TotaleFields& fields) {
  ricetta.posologia = fields.posologia();
  ricetta.frequenza = fields.frequenza();
  ricetta.metodo = fields.metodo();
  ricetta.scadenza = fields.scadenza();
  ricetta.data = fields.data();

  double posologia = numero_da_testo(ricetta.posologia);
  double grammi = totale_quantita_sostanze_ricetta();
  double frequenza = numero_da_testo(ricetta.frequenza);

  // The cannabis in the preparation, by the form's rule: the grams; grams
  // per unit x units; grams per capsule x the capsules shown.
  const vdl::FormaPreparazione* forma = vdl::forma_da_testo(Global_ff.str());
  double totale = grammi;
  if (forma && forma->totale == vdl::TotaleForma::kPerUnita) totale = grammi * numero_da_testo(Global_qt_crt.c_str());
  if (forma && forma->totale == vdl::TotaleForma::kPerCapsula) {
    // Capsules for 30 days, unless the doctor has written another number.
    const double per_30_giorni = (posologia * frequenza) * kGiorniCapsule;
    fields.set_capsule_qt(vdl::format_fixed(per_30_giorni, 2));
    const std::optional<std::string> mostrate = fields.capsule_qt();
    const double capsule = mostrate ? std::floor(numero_da_testo(*mostrate)) : std::floor(per_30_giorni);
    totale = grammi * capsule;
  }
  fields.set_totale_cannabis(vdl::format_fixed(totale, 2));
}

std::string sostanze_con_quantita_ricetta() {
  if (Ricetta_sostanze_count > 0) return Ricetta_sostanze_descrizione.str();
  Ricetta_sostanze_stampa = o_vuoto(ricetta.sostanze) + " g " + o_vuoto(ricetta.quantita);
  return Ricetta_sostanze_stampa.str();
}

void aggiorna_sostanze_ricetta() {
  Ricetta_sostanze_descrizione.clear();
  Ricetta_sostanze_nomi.clear();
  Ricetta_sostanze_quantita_txt.clear();
  int n = conteggio_sostanze();
  for (int i = 0; i < n; ++i) {
    if (i > 0) {
      Ricetta_sostanze_descrizione.append(" + ");
      Ricetta_sostanze_nomi.append(" + ");
      Ricetta_sostanze_quantita_txt.append(" + ");
    }
    vdl::FixedText<140> voce(Ricetta_sostanze_nome[i].str() + " g " + Ricetta_sostanze_quantita[i].str());
    Ricetta_sostanze_descrizione.append(voce);
    Ricetta_sostanze_nomi.append(Ricetta_sostanze_nome[i]);
    Ricetta_sostanze_quantita_txt.append(Ricetta_sostanze_quantita[i]);
  }
  // For A with 5 and B with 3 the texts are "A g 5 + B g 3", "A + B" and "5 + 3". With no
  // substances, ricetta.sostanze and ricetta.quantita end up set but empty, not unset.
  ricetta.sostanze = Ricetta_sostanze_nomi.str();
  ricetta.quantita = Ricetta_sostanze_quantita_txt.str();
  Global_tipo = Ricetta_sostanze_nomi;
}

void reset_composizione_alla_chiusura() {
  Cerca_in_ricetta = 0;
  Salva_prescrizione = 1;
  ricetta.sostanze.reset();
  ricetta.quantita.reset();
  ricetta.numero_unita.reset();
  ricetta.quantita_eccipiente.reset();
  ricetta.posologia.reset();
  ricetta.frequenza.reset();
  ricetta.metodo.reset();
  ricetta.scadenza.reset();
  ricetta.data.reset();
  vdl::svuota_composizione();
  vdl::svuota_testi_pilota2();
  Regione.reset();
  Impostazioni_stima = vdl::ImpostazioniStima{};
}

void reset_composizione_cancella() {
  Cerca_in_ricetta = 0;
  NUM_SOSTANZE = 0;
  N_CARTINE = 0;
  N_APRIBILI = 0;
  Salva_prescrizione = 0;
  vdl::svuota_composizione();
  // Stays set, so a later has_value test on the quantity still passes and callers must look at the
  // text too.
  ricetta.quantita = std::string();
  if (ricetta.sostanze) ricetta.sostanze = std::string();
}
