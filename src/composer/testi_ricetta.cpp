#include "composer/testi_ricetta.h"

#include <climits>

#include "common/fixed_text.h"
#include "common/number_format.h"
#include "composer/arithmetic.h"

namespace vdl {

std::optional<std::string> motivo_da_indicazioni(int cronico, int spasticita, int neuropatico) {
  std::optional<std::string> out;
  if (cronico) out = "\n Riduzione del dolore cronico refrattario\nalle terapie farmacologiche convenzionali";
  if (spasticita) out = "\n Riduzione del dolore associato a spasticità refrattaria\n ad altri trattameti NRS > 5";
  if (neuropatico) out = "\n Riduzione del dolore neuropatico NRS > 5";
  return out;
}

std::optional<std::string> durata_in_parola(int mesi) {
  static const char* const parole[] = {"Uno", "Due", "Tre", "Quattro", "Cinque", "Sei"};
  if (mesi < 1 || mesi > 6) return std::nullopt;
  return std::string(parole[mesi - 1]);
}

std::optional<std::string> durata_in_giorni(const std::string& parola) {
  static const char* const parole[] = {"UNO", "DUE", "TRE", "QUATTRO", "CINQUE", "SEI"};
  static const char* const giorni[] = {"30", "60", "90", "120", "150", "180"};
  for (int i = 0; i < 6; ++i)
    if (parola == parole[i]) return std::string(giorni[i]);
  return std::nullopt;
}

int intero_da_testo(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') ++text;
  long long v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    v = v * 10 + (*text - '0');
    if (v > INT_MAX) return INT_MAX;
  }
  return static_cast<int>(v);
}

int intero_da_testo(const std::optional<std::string>& text) { return text ? intero_da_testo(text->c_str()) : 0; }

std::string quantita_per_pilota(const std::string& quantita) {
  std::string out = quantita;
  for (char& c : out) {
    if (c == '\'') c = ' ';
    if (c == '.') c = ',';
  }
  return out;
}

bool forma_a_unita(const std::string& forma) {
  return forma == "Cartine" || forma == "Capsule decarbossilate" || forma == "Capsule apribili";
}

DosePilota dose_pilota(const std::string& posologia, const std::optional<std::string>& quantita,
                       const std::optional<std::string>& frequenza, const std::string& forma, float mg) {
  const float p = static_cast<float>(numero_da_testo(posologia.c_str()));
  const float t = quantita ? static_cast<float>(somma_quantita_testo(quantita->c_str())) : 0.0f;
  const float f = frequenza ? static_cast<float>(numero_da_testo(frequenza->c_str())) : 0.0f;
  const bool a_unita = forma_a_unita(forma);
  const float per_dose = a_unita ? p * t : p;
  const float al_giorno = per_dose * f;
  const std::string unita = p > 1 ? "gocce" : "goccia";
  const std::string volte = f > 1 ? "volte" : "volta";
  const std::string freq = frequenza.value_or("");

  std::string dose, modo;
  if (a_unita) {
    dose = "g " + format_fixed(al_giorno, 2);
    modo = "Somministra g " + format_fixed(p * t, 2) + " " + freq + " " + volte + " al giorno";
  } else {
    dose = format_fixed(al_giorno, 2) + " " + unita;
    modo = "Somministra " + posologia + " " + unita + " " + freq + " " + volte + " al giorno";
  }
  FixedText<60> dose_die;
  dose_die = dose + " = " + format_fixed(mg, 2) + " mg";
  DosePilota out;
  out.dose_die = dose_die.str();
  if (forma != "Estratto oleoso") {
    const float giorno = p * t * static_cast<float>(intero_da_testo(freq.c_str()));
    out.dose_die = "g " + format_fixed(giorno, 2);
  }
  out.somm_num = freq;
  out.modalita = modo;
  return out;
}

}  // namespace vdl
