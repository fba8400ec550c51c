/*
 * Builds the Italian texts of a prescription and checks or converts the numbers typed into it. The
 * previews share one path: a handler's choice of singular or plural arrives as words, componi puts
 * them and the prescription data into a template, and taglia_caratteri limits the longer results
 * by characters, not bytes. dose_pilota works apart from that path and computes with the numbers
 * read from the texts. The functions keep no state between calls, so the result depends on the
 * arguments alone.
 */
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
  // The range check also protects the index below: month 1 reads element 0 and month 6 reads
  // element 5.
  if (mesi < 1 || mesi > 6) return std::nullopt;
  return std::string(parole[mesi - 1]);
}

// The two arrays are parallel, so an entry added to one needs its partner at the same position in
// the other. The comparison is exact: "TRE" gives "90", while "Tre" from durata_in_parola gives
// nothing until it is put in capitals.
std::optional<std::string> durata_in_giorni(const std::string& parola) {
  static const char* const parole[] = {"UNO", "DUE", "TRE", "QUATTRO", "CINQUE", "SEI"};
  static const char* const giorni[] = {"30", "60", "90", "120", "150", "180"};
  for (int i = 0; i < 6; ++i)
    if (parola == parole[i]) return std::string(giorni[i]);
  return std::nullopt;
}

// Reading stops at the first character that is not a digit, so "12,5" gives 12, and a sign gives 0
// because no digit has been read yet.
int intero_da_testo(const char* text) {
  if (!text) return 0;
  while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\r' || *text == '\v' || *text == '\f') ++text;
  long long v = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    v = v * 10 + (*text - '0');
    // Testing after each digit keeps v small enough for the next multiplication, so a digit string
    // of any length cannot overflow: "2147483648" returns 2147483647.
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

// For unit forms a dose is the number of units times the grams in each: posology "2", quantity
// "0,5" and frequency "3" give 1 g per dose and 3 g a day. For other forms the posology itself
// counts, so 5 drops twice a day make 10. An unset quantity or frequency counts as 0.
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
    // Unit forms state the computed grams, while the other branch repeats the posology as typed
    // and only computes the daily total.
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
  // Only the oil extract keeps the line composed above, with its milligrams. Any other form gets
  // grams per day here, where the frequency is read by intero_da_testo and so counts as a whole
  // number.
  if (forma != "Estratto oleoso") {
    const float giorno = p * t * static_cast<float>(intero_da_testo(freq.c_str()));
    out.dose_die = "g " + format_fixed(giorno, 2);
  }
  out.somm_num = freq;
  out.modalita = modo;
  return out;
}

}  // namespace vdl

namespace vdl {

namespace {
// Compares the number, so "1", "1,0", "0" and an unset text all lead to the singular.
// parole_quantita relies on this test.
bool maggiore_di_uno(const std::optional<std::string>& t) { return t && numero_da_testo(t->c_str()) > 1; }
// Compares the characters, so parole_combo gives the plural for "1,0", "0" and an unset text,
// unlike parole_quantita. Exchanging the two tests would change the wording of the previews.
bool esattamente_uno(const std::optional<std::string>& t) { return t && *t == "1"; }

// The braces fill Parole by position. Reordering the fields of the struct would still compile but
// would put the words in the wrong places.
Parole parole(bool plurale_dose, bool plurale_volte) {
  return Parole{plurale_dose ? "gocce" : "goccia", plurale_dose ? "capsule" : "capsula",
                plurale_dose ? "cartine" : "cartina", plurale_volte ? "volte" : "volta"};
}
}  // namespace

Parole parole_quantita(const std::optional<std::string>& posologia, const std::optional<std::string>& frequenza) {
  return parole(maggiore_di_uno(posologia), maggiore_di_uno(frequenza));
}

Parole parole_combo(const std::optional<std::string>& posologia, const std::optional<std::string>& frequenza) {
  return parole(!esattamente_uno(posologia), !esattamente_uno(frequenza));
}

// An unset form gives an empty word.
std::string parola_forma(const std::optional<std::string>& forma, const std::optional<std::string>& posologia) {
  const std::string f = forma.value_or("");
  if (f == "Capsule decarbossilate" || f == "Capsule apribili")
    return esattamente_uno(posologia) ? "capsula" : "capsule";
  return f;
}

// Only the span between the first and last non-blank characters is checked, so a blank inside it
// is refused. " 1,5 " and "5." pass, while ",", "1 2" and "1,2,3" do not.
bool quantita_valida(const char* text) {
  if (!text) return false;
  std::string t = text;
  const char* blanks = " \t\n\r\v\f";
  size_t a = t.find_first_not_of(blanks);
  if (a == std::string::npos) return false;
  size_t b = t.find_last_not_of(blanks);
  int cifre = 0, separatori = 0;
  for (size_t i = a; i <= b; ++i) {
    const char c = t[i];
    if (c >= '0' && c <= '9')
      ++cifre;
    else if (c == '.' || c == ',')
      ++separatori;
    else
      return false;
  }
  return cifre > 0 && separatori <= 1;
}

// Arguments go straight to the output and are not scanned again. Placeholders beyond the last
// argument become empty and surplus arguments are ignored, so a template and its list must be kept
// in step by hand.
std::string componi(const char* modello, std::initializer_list<std::string> argomenti) {
  std::string out;
  auto arg = argomenti.begin();
  for (const char* p = modello; *p; ++p) {
    // At a "%" that ends the template, p[1] is the terminating NUL, so the sign is copied as text
    // and nothing past the end is read.
    if (p[0] == '%' && (p[1] == 's' || p[1] == 'd')) {
      if (arg != argomenti.end()) out += *arg++;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

std::string taglia_caratteri(const std::string& text, size_t n) {
  size_t chars = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // A character starts at every byte that is not a UTF-8 continuation byte.
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
      // The cut waits for the start of character n + 1, so the continuation bytes of character n
      // are kept. "può" has 3 characters in 4 bytes: n = 3 returns it whole and n = 2 returns
      // "pu".
      if (chars == n) return text.substr(0, i);
      ++chars;
    }
  }
  return text;
}

// The ten arguments follow the order of the placeholders. The reason for treatment comes last, so
// an overlong text loses that part first.
std::string anteprima_eccipiente_capsule(const DatiAnteprima& d, const std::string& forma, const std::string& volte) {
  return taglia_caratteri(componi(" Prepara %s n. %d capsule decarbossilate\n in %s %s somministra %s %s %s %s al di "
                                  "per via %s  Validità 30 giorni\n %s",
                                  {d.descrizione, std::to_string(d.capsule), d.nome_eccipiente, d.quantita_eccipiente,
                                   d.posologia, forma, d.frequenza, volte, d.via, d.motivo}),
                          699);
}

std::string anteprima_eccipiente_olio(const DatiAnteprima& d, const std::string& gocce, const std::string& volte) {
  return taglia_caratteri(componi(" Prepara %s in %s ml %s\nmetodica %s somministra %s  %s %s %s al di per via %s\n "
                                  "Validita 30 giorni %s",
                                  {d.descrizione, d.nome_eccipiente, d.quantita_eccipiente, d.metodo, d.posologia,
                                   gocce, d.frequenza, volte, d.via, d.motivo}),
                          699);
}

std::string posologia_gocce(const DatiAnteprima& d, const std::string& gocce) {
  return componi("Somministra %s %s %s al di per via %s", {d.posologia, gocce, d.frequenza, d.via});
}

// `parola` stands before "apribili" in one template and alone in the other, so the caller must
// pass the word that fits the flag.
std::string anteprima_grammi_unita(bool apribili, const std::string& sostanze, const std::string& parola,
                                   const std::string& grammi) {
  return componi(apribili ? "Prepara %s %s apribili da g %s" : "Prepara %s %s da g %s", {sostanze, parola, grammi});
}

// `parola` is used twice, for what is prepared and for what is given at each dose, so both places
// show the same number form.
std::string anteprima_unita(bool apribili, const DatiAnteprima& d, const std::string& parola,
                            const std::string& volte) {
  return componi(
      apribili ? "Prepara %s %s apribili da g %s numero %s\n somministra %s %s %s %s al giorno per via "
                 "%s\n validità 30 giorni %s"
               : "Prepara %s %s da g %s numero %s\n somministra %s %s %s %s al giorno per via %s\n "
                 "validità 30 giorni %s",
      {d.sostanze, parola, d.quantita, d.numero_unita, d.posologia, parola, d.frequenza, volte, d.via, d.motivo});
}

std::string posologia_unita(bool apribili, const DatiAnteprima& d) {
  return componi(
      apribili ? "Somministra %s capsule apribili %s al di per via %s" : "Somministra %s cartine %s al di per via %s",
      {d.posologia, d.frequenza, d.via});
}

// The capsule count appears only for decarboxylated capsules; otherwise `capsule` is ignored.
std::string anteprima_sostanza(bool capsule_decarbossilate, const std::string& descrizione, int capsule) {
  if (capsule_decarbossilate)
    return componi("Prepara %s n. %d Capsule decarbossilate", {descrizione, std::to_string(capsule)});
  return componi("Prepara %s", {descrizione});
}

std::string anteprima_massimo_sostanze(int massimo) {
  return componi("Massimo %d sostanze non eccipienti per ricetta", {std::to_string(massimo)});
}

// Close to anteprima_eccipiente_olio, but with other line breaks, blanks, spelling and limit, so
// sharing one template would alter the text shown.
std::string anteprima_combo_olio(const DatiAnteprima& d, const Parole& p) {
  return taglia_caratteri(componi(" Prepara %s in %s ml %s\n metodica %s somministra %s %s %s %s al di per via %s\n "
                                  "Validità 30 giorni %s",
                                  {d.descrizione, d.nome_eccipiente, d.quantita_eccipiente, d.metodo, d.posologia,
                                   p.gocce, d.frequenza, p.volte, d.via, d.motivo}),
                          499);
}

namespace {
// Both templates take the same argument list, so a placeholder added to or moved in one must be
// changed in the other as well. The result is uncut, because the two callers apply different
// limits.
std::string combo_capsule(const DatiAnteprima& d, const Parole& p, bool da_frequenza) {
  return componi(da_frequenza ? " Prepara %s n. %d capsule decarbossilate\n in %s %s somministra %s %s %s %s al di per "
                                "via %s Validità 30 giorni\n%s"
                              : " Prepara %s n. %d capsule decarbossilate\n in %s %s somministra %s %s %s %s al di per "
                                "via %s Validità 30 giorni\n %s",
                 {d.descrizione, std::to_string(d.capsule), d.nome_eccipiente, d.quantita_eccipiente, d.posologia,
                  p.capsule, d.frequenza, p.volte, d.via, d.motivo});
}
}  // namespace

std::optional<std::string> anteprima_combo(const std::string& forma, const DatiAnteprima& d, const Parole& p,
                                           bool da_frequenza) {
  std::string out;
  if (forma == "Cartine")
    out = componi(
        "Prepara %s cartine da g %s numero %s\n somministra %s %s %s %s al giorno per via %s\n Validità 30 "
        "giorni %s",
        {d.sostanze, d.quantita, d.numero_unita, d.posologia, p.cartine, d.frequenza, p.volte, d.via, d.motivo});
  else if (forma == "Capsule apribili")
    out = componi(
        "Prepara %s capsule apribili da g %s numero %s\n somministra %s %s %s %s al giorno per via %s\n "
        "Validità 30 giorni %s",
        {d.sostanze, d.quantita, d.numero_unita, d.posologia, p.capsule, d.frequenza, p.volte, d.via, d.motivo});
  else if (forma == "Estratto oleoso")
    return anteprima_combo_olio(d, p);
  else if (forma == "Capsule decarbossilate")
    out = combo_capsule(d, p, da_frequenza);
  else
    return std::nullopt;
  // The oil form has already returned with its own cut; the other three known forms are limited
  // here.
  return taglia_caratteri(out, 499);
}

// Uses the template without a blank on the last line, as the frequency handler does, but allows
// 899 characters instead of 499.
std::string anteprima_capsule_qt(const DatiAnteprima& d, const Parole& p) {
  return taglia_caratteri(combo_capsule(d, p, true), 899);
}

}  // namespace vdl
