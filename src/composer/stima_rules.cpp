#include "composer/stima_rules.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "common/number_format.h"

namespace vdl {

namespace {

constexpr const char* kTrattino = "\u2013";  // the en dash of a range
constexpr const char* kNonIndicato = "titolo non indicato";

bool lettera(char c) { return g_ascii_isalpha(c); }

void salta_spazi(const std::string& s, size_t& q) {
  while (q < s.size() && (s[q] == ' ' || s[q] == '\t')) ++q;
}

// `seq` (UTF-8 or ASCII) at q: moves past it.
bool prendi(const std::string& s, size_t& q, const char* seq) {
  size_t n = std::strlen(seq);
  if (s.compare(q, n, seq) != 0) return false;
  q += n;
  return true;
}

// A decimal number with a point or a comma: digits, then at most one
// separator and digits. At least one digit before the separator.
std::optional<double> numero(const std::string& s, size_t& q) {
  size_t i = q;
  std::string testo;
  while (i < s.size() && g_ascii_isdigit(s[i])) testo += s[i++];
  if (testo.empty()) return std::nullopt;
  if (i + 1 < s.size() && (s[i] == '.' || s[i] == ',') && g_ascii_isdigit(s[i + 1])) {
    testo += '.';
    ++i;
    while (i < s.size() && g_ascii_isdigit(s[i])) testo += s[i++];
  }
  q = i;
  return g_ascii_strtod(testo.c_str(), nullptr);
}

struct Cifra {
  Intervallo valore;
  size_t inizio = 0, fine = 0;
};

// A figure at p: ["<" | "≤" | "~" | "≈"] number [("-" | "–" | "÷") number] ["%"].
// `serve_percento`: the "%" is required. The values must lie in 0..100.
std::optional<Cifra> cifra(const std::string& s, size_t p, bool serve_percento) {
  size_t q = p;
  Intervallo v;
  if (prendi(s, q, "<") || prendi(s, q, "\u2264")) {
    v.meno_di = true;
    salta_spazi(s, q);
  } else if (prendi(s, q, "~") || prendi(s, q, "\u2248")) {
    salta_spazi(s, q);
  }
  std::optional<double> a = numero(s, q);
  if (!a) return std::nullopt;
  v.min = v.max = *a;
  size_t dopo = q;
  salta_spazi(s, dopo);
  size_t r = dopo;
  if (!v.meno_di && (prendi(s, r, "-") || prendi(s, r, kTrattino) || prendi(s, r, "\u00f7"))) {
    salta_spazi(s, r);
    if (std::optional<double> b = numero(s, r)) {
      v.max = *b;
      q = r;
      dopo = q;
      salta_spazi(s, dopo);
    }
  }
  if (dopo < s.size() && s[dopo] == '%') {
    q = dopo + 1;
  } else if (serve_percento) {
    return std::nullopt;
  }
  if (v.meno_di) v.min = 0;
  if (!(v.min >= 0 && v.max <= 100 && v.min <= v.max)) return std::nullopt;
  return Cifra{v, p, q};
}

// Every figure with its "%" in the name, at every place one can start.
std::vector<Cifra> cifre_del_nome(const std::string& s) {
  std::vector<Cifra> out;
  for (size_t p = 0; p < s.size(); ++p) {
    char c = s[p];
    bool inizio_numero =
        g_ascii_isdigit(c) &&
        (p == 0 || (!g_ascii_isdigit(s[p - 1]) && s[p - 1] != '.' && s[p - 1] != ',' && !lettera(s[p - 1])));
    if (!inizio_numero && c != '<' && c != '~') continue;
    if (std::optional<Cifra> f = cifra(s, p, true)) {
      out.push_back(*f);
      p = f->fine - 1;
    }
  }
  return out;
}

// The figure for `parola` ("THC" or "CBD"): the one right after the word
// (only blanks, ":" or "=" between), else the one right before it (only
// blanks between). `usate` holds the figures already taken.
std::optional<Intervallo> cerca(const std::string& s, const char* parola, const std::vector<Cifra>& cifre,
                                std::vector<bool>& usate) {
  std::string alto(s);
  for (char& c : alto) c = g_ascii_toupper(c);
  size_t n = std::strlen(parola);
  for (size_t p = alto.find(parola); p != std::string::npos; p = alto.find(parola, p + 1)) {
    if (p > 0 && lettera(s[p - 1])) continue;
    if (p + n < s.size() && lettera(s[p + n])) continue;
    size_t q = p + n;
    while (q < s.size() && (s[q] == ' ' || s[q] == ':' || s[q] == '=')) ++q;
    for (size_t i = 0; i < cifre.size(); ++i)
      if (!usate[i] && cifre[i].inizio == q) {
        usate[i] = true;
        return cifre[i].valore;
      }
    size_t b = p;
    while (b > 0 && s[b - 1] == ' ') --b;
    for (size_t i = 0; i < cifre.size(); ++i)
      if (!usate[i] && cifre[i].fine == b && b > 0) {
        usate[i] = true;
        return cifre[i].valore;
      }
  }
  return std::nullopt;
}

// A number with at most `decimali` decimals, trailing zeros dropped ("22",
// "6.3").
std::string corto(double v, int decimali) {
  std::string t = format_fixed(v, decimali);
  if (t.find('.') != std::string::npos) {
    while (!t.empty() && t.back() == '0') t.pop_back();
    if (!t.empty() && t.back() == '.') t.pop_back();
  }
  return t;
}

std::string mg_numero(double v) { return format_fixed(v, v < 1 ? 3 : 2); }

Intervallo per(const Intervallo& a, double k) { return {a.min * k, a.max * k, a.meno_di}; }

Intervallo piu(const Intervallo& a, const Intervallo& b) {
  return {a.min + b.min, a.max + b.max, a.meno_di && b.meno_di};
}

std::optional<double> leggi_numero_intero(const std::string& testo, bool* valido) {
  std::string t(testo);
  size_t a = 0, b = t.size();
  while (a < b && g_ascii_isspace(t[a])) ++a;
  while (b > a && g_ascii_isspace(t[b - 1])) --b;
  t = t.substr(a, b - a);
  if (!t.empty() && t.back() == '%') {
    t.pop_back();
    while (!t.empty() && g_ascii_isspace(t.back())) t.pop_back();
  }
  *valido = true;
  if (t.empty()) return std::nullopt;
  size_t q = 0;
  std::optional<double> v = numero(t, q);
  if (!v || q != t.size()) {
    *valido = false;
    return std::nullopt;
  }
  return v;
}

std::string coppia(const std::optional<Intervallo>& thc, const std::optional<Intervallo>& cbd) {
  if (thc && cbd) return testo_mg(*thc) + " mg THC + " + testo_mg(*cbd) + " mg CBD";
  if (thc) return testo_mg(*thc) + " mg THC (CBD: " + kNonIndicato + ")";
  if (cbd) return testo_mg(*cbd) + " mg CBD (THC: " + kNonIndicato + ")";
  return kNonIndicato;
}

std::string titoli_uniti(const std::vector<Titolo>& titoli) {
  std::string out;
  for (const Titolo& t : titoli) {
    if (!out.empty()) out += " + ";
    out += testo_titolo(t);
  }
  return out;
}

// "stima: resa 75 %, 28 gocce/ml", "titolazione: THC 20 mg/ml, CBD 1 mg/ml,
// 28 gocce/ml", or both kinds when only one cannabinoid is titrated.
std::string base_olio(const Stima& s) {
  const ImpostazioniStima& imp = s.impostazioni;
  std::string gocce = corto(imp.gocce_ml, 1) + " gocce/ml";
  std::string resa = "resa " + corto(imp.resa, 1) + " %";
  bool stima_thc = s.thc_giorno && !s.titolazione_thc, stima_cbd = s.cbd_giorno && !s.titolazione_cbd;
  std::string tit;
  if (s.titolazione_thc) tit += "THC " + corto(*imp.titolazione_thc, 2) + " mg/ml";
  if (s.titolazione_cbd)
    tit += std::string(tit.empty() ? "" : ", ") + "CBD " + corto(*imp.titolazione_cbd, 2) + " mg/ml";
  if (tit.empty()) return "stima: " + resa + ", " + gocce;
  if (!stima_thc && !stima_cbd) return "titolazione: " + tit + ", " + gocce;
  return "titolazione " + tit + "; stima " + std::string(stima_thc ? "THC" : "CBD") + ": " + resa + ", " + gocce;
}

}  // namespace

Titolo titolo_dal_nome(const std::string& nome) {
  std::vector<Cifra> cifre = cifre_del_nome(nome);
  std::vector<bool> usate(cifre.size(), false);
  Titolo t;
  t.thc = cerca(nome, "THC", cifre, usate);
  t.cbd = cerca(nome, "CBD", cifre, usate);
  return t;
}

std::optional<Intervallo> percentuale_da_testo(const std::string& testo, bool* valido) {
  bool ok_locale = true;
  bool& ok = valido ? *valido : ok_locale;
  size_t a = 0, b = testo.size();
  while (a < b && g_ascii_isspace(testo[a])) ++a;
  while (b > a && g_ascii_isspace(testo[b - 1])) --b;
  ok = true;
  if (a == b) return std::nullopt;
  std::string t = testo.substr(a, b - a);
  std::optional<Cifra> f = cifra(t, 0, false);
  if (!f || f->fine != t.size()) {
    ok = false;
    return std::nullopt;
  }
  return f->valore;
}

std::string testo_percentuale(const Intervallo& p) {
  if (p.meno_di) return "< " + corto(p.max, 2) + " %";
  if (p.min == p.max) return corto(p.min, 2) + " %";
  return corto(p.min, 2) + kTrattino + corto(p.max, 2) + " %";
}

std::string testo_titolo(const Titolo& t) {
  if (t.vuoto()) return kNonIndicato;
  std::string out;
  if (t.thc) out = "THC " + testo_percentuale(*t.thc);
  if (t.cbd) out += std::string(out.empty() ? "" : ", ") + "CBD " + testo_percentuale(*t.cbd);
  return out;
}

std::string testo_mg(const Intervallo& mg) {
  if (mg.meno_di) return "< " + mg_numero(mg.max);
  if (mg_numero(mg.min) == mg_numero(mg.max)) return mg_numero(mg.min);
  return mg_numero(mg.min) + kTrattino + mg_numero(mg.max);
}

ImpostazioniStima impostazioni_da_testi(const std::string& resa, const std::string& titolazione_thc,
                                        const std::string& titolazione_cbd, const std::string& gocce_ml,
                                        std::vector<std::string>* errori) {
  ImpostazioniStima imp;
  auto errore = [&](const std::string& e) {
    if (errori) errori->push_back(e);
  };
  bool ok = true;
  std::optional<double> r = leggi_numero_intero(resa, &ok);
  if (!ok || (r && !(*r >= 1 && *r <= 100)))
    errore("Resa non valida (da 1 a 100 %): uso " + corto(kResaPredefinita, 1) + " %");
  else if (r)
    imp.resa = *r;
  std::optional<double> g = leggi_numero_intero(gocce_ml, &ok);
  if (!ok || (g && !(*g >= 1 && *g <= 200)))
    errore("Gocce per ml non valide (da 1 a 200): uso " + corto(kGocceMlPredefinite, 1));
  else if (g)
    imp.gocce_ml = *g;
  std::optional<double> th = leggi_numero_intero(titolazione_thc, &ok);
  if (!ok || (th && !(*th > 0 && *th <= 1000)))
    errore("Titolazione THC non valida (mg/ml): non usata");
  else
    imp.titolazione_thc = th;
  std::optional<double> cb = leggi_numero_intero(titolazione_cbd, &ok);
  if (!ok || (cb && !(*cb > 0 && *cb <= 1000)))
    errore("Titolazione CBD non valida (mg/ml): non usata");
  else
    imp.titolazione_cbd = cb;
  return imp;
}

TestiImpostazioni testi_impostazioni(const ImpostazioniStima& imp) {
  TestiImpostazioni t;
  t.resa = corto(imp.resa, 2);
  t.gocce_ml = corto(imp.gocce_ml, 2);
  if (imp.titolazione_thc) t.titolazione_thc = corto(*imp.titolazione_thc, 3);
  if (imp.titolazione_cbd) t.titolazione_cbd = corto(*imp.titolazione_cbd, 3);
  return t;
}

FormaStima forma_stima(const std::string& forma) {
  if (forma == "Estratto oleoso") return FormaStima::kOlio;
  if (forma == "Cartine" || forma == "Capsule apribili") return FormaStima::kUnita;
  if (forma == "Capsule decarbossilate") return FormaStima::kCapsuleDecarbossilate;
  return FormaStima::kNessuna;
}

Stima stima_cannabinoidi(const DatiStima& dati, const ImpostazioniStima& imp) {
  Stima s;
  s.forma = dati.forma;
  s.impostazioni = imp;
  if (dati.forma == FormaStima::kNessuna || dati.sostanze.empty()) return s;
  for (const SostanzaStima& so : dati.sostanze) {
    s.titoli.push_back(so.titolo);
    if (so.titolo.vuoto()) s.senza_titolo.push_back(so.nome);
  }
  bool olio = dati.forma == FormaStima::kOlio;
  if (olio && !(dati.ml > 0)) return s;

  // The flos content of one cannabinoid, mg: sum of grams x 1000 x titre/100;
  // nullopt unless every substance states it.
  auto nel_fiore = [&](bool thc) -> std::optional<Intervallo> {
    Intervallo somma{0, 0, true};
    for (const SostanzaStima& so : dati.sostanze) {
      const std::optional<Intervallo>& t = thc ? so.titolo.thc : so.titolo.cbd;
      if (!t) return std::nullopt;
      somma = piu(somma, per(*t, so.grammi * 1000 / 100));
    }
    return somma;
  };
  auto unita = [&](bool thc) -> std::optional<Intervallo> {
    const std::optional<double>& tit = thc ? imp.titolazione_thc : imp.titolazione_cbd;
    if (olio && tit) {
      (thc ? s.titolazione_thc : s.titolazione_cbd) = true;
      double v = *tit / imp.gocce_ml;
      return Intervallo{v, v, false};
    }
    std::optional<Intervallo> f = nel_fiore(thc);
    if (!f) return std::nullopt;
    if (olio) return per(*f, imp.resa / 100 / dati.ml / imp.gocce_ml);
    return f;
  };
  s.thc_unita = unita(true);
  s.cbd_unita = unita(false);
  if (olio && s.titolazione_thc && s.titolazione_cbd) s.senza_titolo.clear();

  if (dati.posologia > 0) {
    if (s.thc_unita) s.thc_dose = per(*s.thc_unita, dati.posologia);
    if (s.cbd_unita) s.cbd_dose = per(*s.cbd_unita, dati.posologia);
    if (dati.frequenza > 0) {
      if (s.thc_dose) s.thc_giorno = per(*s.thc_dose, dati.frequenza);
      if (s.cbd_dose) s.cbd_giorno = per(*s.cbd_dose, dati.frequenza);
      s.completa = true;
    }
  }

  if (!s.senza_titolo.empty()) {
    std::string nomi;
    for (const std::string& n : s.senza_titolo) nomi += (nomi.empty() ? "" : ", ") + n;
    s.avvisi.push_back("Materia prima senza titolo (" + nomi + "): " + kNonIndicato);
  }
  if (s.thc_giorno && s.thc_giorno->max > kSogliaThcGiorno)
    s.avvisi.push_back("THC oltre " + corto(kSogliaThcGiorno, 1) + " mg al giorno (" + testo_mg(*s.thc_giorno) +
                       " mg): il massimo del consenso sul dolore cronico (Bhaskar et al. 2021)");
  if (dati.prima_prescrizione && s.thc_giorno && s.thc_giorno->max > kSogliaPrimaPrescrizione)
    s.avvisi.push_back("Prima prescrizione con THC oltre " + corto(kSogliaPrimaPrescrizione, 1) +
                       " mg al giorno: la dose di partenza che Verdalis usa come soglia");
  return s;
}

std::string testo_stima_finestra(const Stima& s) {
  if (s.forma == FormaStima::kNessuna || s.titoli.empty()) return "";
  bool olio = s.forma == FormaStima::kOlio;
  std::string out;
  if (olio && s.thc_unita == std::nullopt && s.cbd_unita == std::nullopt && s.senza_titolo.empty())
    return "Stima in mg: indica i ml di olio";
  // The warnings first, where the window shows them without scrolling.
  for (const std::string& a : s.avvisi) out += "Attenzione: " + a + "\n";
  out += std::string(olio ? "Per goccia: " : "Per unità: ") + coppia(s.thc_unita, s.cbd_unita);
  if (s.thc_dose || s.cbd_dose) out += "\nPer dose: " + coppia(s.thc_dose, s.cbd_dose);
  if (s.thc_giorno || s.cbd_giorno) out += "\nAl giorno: " + coppia(s.thc_giorno, s.cbd_giorno);
  if (olio)
    out += "\n(" + base_olio(s) + ")";
  else if (s.forma == FormaStima::kCapsuleDecarbossilate)
    out += "\n(contenuto teorico, perdite non stimate; " + titoli_uniti(s.titoli) + ")";
  else
    out += "\n(contenuto nel fiore; " + titoli_uniti(s.titoli) + ")";
  return out;
}

std::string riga_stima_stampa(const Stima& s) {
  if (!s.thc_giorno && !s.cbd_giorno) return "";
  std::string out = "\u2248 ";
  if (s.thc_giorno && s.cbd_giorno)
    out += testo_mg(*s.thc_giorno) + " mg THC + " + testo_mg(*s.cbd_giorno) + " mg CBD al giorno";
  else if (s.thc_giorno)
    out += testo_mg(*s.thc_giorno) + " mg THC al giorno, CBD non indicato";
  else
    out += testo_mg(*s.cbd_giorno) + " mg CBD al giorno, THC non indicato";
  if (s.forma == FormaStima::kOlio) return out + " (" + base_olio(s) + ")";
  if (s.forma == FormaStima::kCapsuleDecarbossilate) out += ", contenuto teorico";
  return out + " (titolo dichiarato: " + titoli_uniti(s.titoli) + ")";
}

}  // namespace vdl
