#include "register/registro_riapri.h"

#include <glib.h>

#include <cstdlib>

#include "common/fixed_text.h"
#include "composer/arithmetic.h"
#include "registries/pazienti_file.h"
#include "shell/shell_rules.h"

namespace vdl {
namespace {

constexpr const char* kSepOlio = " ml ";
constexpr const char* kSepUnita = " - Unita posologiche ";
constexpr const char* kFinale = " al giorno";
constexpr const char* kCod = " Cod. ";

// look is an end position in the text, not a length; max limits the digits kept.
std::string cifre(const std::string& text, size_t from, size_t look, size_t max) {
  std::string out;
  for (size_t i = from; i < text.size() && i < look && out.size() < max; ++i)
    if (text[i] >= '0' && text[i] <= '9') out += text[i];
  return out;
}

// The entry names its patient as typed when it was saved; the patient may
// since have been re-saved in other letters ("NICOLò" -> "NICOLÒ"): case and
// accents are folded on both sides.
std::string piega(const std::string& s) { return testo_piegato(s); }

bool termina_con(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

EccipienteRegistro registro_leggi_eccipiente(const std::string& campo, const std::string& forma) {
  EccipienteRegistro e;
  const std::string sep = forma == "Estratto oleoso" ? kSepOlio : kSepUnita;
  // Searching from the right keeps a separator that is part of the name: for the oil, "Olio 5 ml
  // extra ml 50" gives name "Olio 5 ml extra" and number "50".
  size_t at = campo.rfind(sep);
  if (at != std::string::npos) {
    e.nome = campo.substr(0, at);
    e.numero = campo.substr(at + sep.size());
    return e;
  }
  e.numero = cifre(campo, 0, 199, 9);
  // The name without its last 8 characters (counted as characters, so a
  // text is never cut inside one).
  const char* s = campo.c_str();
  glong chars = g_utf8_validate(s, -1, nullptr) ? g_utf8_strlen(s, -1) : static_cast<glong>(campo.size());
  // Eight characters or fewer leave the name empty. "Lattosio 30 buste" has 17, so the first 9 are
  // kept, blank included, and the number is "30".
  if (chars >= 9) {
    if (g_utf8_validate(s, -1, nullptr))
      e.nome.assign(s, static_cast<size_t>(g_utf8_offset_to_pointer(s, chars - 8) - s));
    else
      e.nome = campo.substr(0, campo.size() - 8);
  }
  return e;
}

PosologiaRegistro registro_leggi_posologia(const std::string& campo) {
  PosologiaRegistro out;
  if (termina_con(campo, kFinale)) {
    std::string s = campo.substr(0, campo.size() - std::string(kFinale).size());
    std::vector<std::string> parole;
    size_t start = 0;
    // The extra turn at s.size() stores the last word, and two blanks in a row store an empty one:
    // that is how "1 cartina  volte" gives an empty F and not "cartina".
    for (size_t i = 0; i <= s.size(); ++i) {
      if (i == s.size() || s[i] == ' ') {
        parole.push_back(s.substr(start, i - start));
        start = i + 1;
      }
    }
    if (parole.size() >= 3 && (parole.back() == "volte" || parole.back() == "volta")) {
      out.p = parole.front();
      out.f = parole[parole.size() - 2];
      return out;
    }
  }
  size_t i = 0;
  while (i < campo.size() && i < 9 && campo[i] >= '0' && campo[i] <= '9') ++i;
  out.p = campo.substr(0, i);
  // "2x3" gives P "2" and F "3"; a lone digit serves as both.
  out.f = cifre(campo, campo.size() == 1 ? 0 : 2, campo.size(), 9);
  return out;
}

double registro_grammi_per_unita(const std::string& forma, const std::string& totale, const std::string& unita,
                                 const std::string& p, const std::string& f) {
  const double t = somma_quantita_testo(totale.c_str());
  double n = unita.empty() ? 1.0 : numero_da_testo(unita.c_str());
  if (n == 0) return 0;
  if (forma == "Capsule decarbossilate") return t / n;
  if (forma != "Cartine" && forma != "Capsule apribili") return 0;
  // With a total of 9, 30 units, P 1 and F 2, a sachet holds 9 / (30 x 2) = 0.15 g.
  long m = std::atol(p.c_str()) * std::atol(f.c_str());
  if (m == 0 || m == 1) m = 1;
  return t / (n * static_cast<double>(m));
}

long registro_paziente_di(const std::string& campo0, const std::vector<Record>& pazienti) {
  const std::string cercato = piega(campo0);
  for (size_t i = 0; i < pazienti.size(); ++i) {
    std::string testo =
        paziente_campo(pazienti[i], kPazienteNome) + kCod + paziente_campo(pazienti[i], kPazienteCodice);
    testo.resize(utf8_cut_length(testo.data(), testo.size(), kFieldWidth - 1));
    if (piega(testo) == cercato) return static_cast<long>(i);
  }
  // Reached when the full text matches nobody, for instance after a change of name; here the code
  // must match exactly, case included.
  size_t at = campo0.rfind(kCod);
  if (at == std::string::npos) return -1;
  const std::string codice = campo0.substr(at + std::string(kCod).size());
  // An empty code would match the first patient record without one.
  if (codice.empty()) return -1;
  for (size_t i = 0; i < pazienti.size(); ++i)
    if (paziente_campo(pazienti[i], kPazienteCodice) == codice) return static_cast<long>(i);
  return -1;
}

void registro_nome_codice(const std::string& campo0, std::string& nome, std::string& codice) {
  size_t at = campo0.rfind(kCod);
  if (at == std::string::npos) {
    nome = campo0;
    codice.clear();
    return;
  }
  nome = campo0.substr(0, at);
  codice = campo0.substr(at + std::string(kCod).size());
}

}  // namespace vdl
