#include "composer/titolazione_rules.h"

#include <glib.h>

#include <cmath>

#include "common/number_format.h"

namespace vdl {
namespace {

// A figure a hair below a whole number (0.1 x 3 / 0.1) still counts as it.
constexpr double kTolleranza = 1e-9;

bool giorno_valido(const Giorno& d) {
  return g_date_valid_dmy(static_cast<GDateDay>(d.day), static_cast<GDateMonth>(d.month),
                          static_cast<GDateYear>(d.year));
}

int giorni_tra(const Giorno& a, const Giorno& b) {
  GDate ga, gb;
  g_date_clear(&ga, 1);
  g_date_clear(&gb, 1);
  g_date_set_dmy(&ga, static_cast<GDateDay>(a.day), static_cast<GDateMonth>(a.month), static_cast<GDateYear>(a.year));
  g_date_set_dmy(&gb, static_cast<GDateDay>(b.day), static_cast<GDateMonth>(b.month), static_cast<GDateYear>(b.year));
  return g_date_days_between(&ga, &gb);
}

double valore_di_confronto(const MgIntervallo& m) { return m.meno_di ? m.max / 2 : (m.min + m.max) / 2; }

std::optional<MgIntervallo> per_goccia(const std::optional<MgIntervallo>& m, double gocce_giorno) {
  if (!m) return std::nullopt;
  MgIntervallo r = *m;
  r.min *= gocce_giorno;
  r.max *= gocce_giorno;
  return r;
}

const std::optional<MgIntervallo>& figura(const FigureGoccia& f, Cannabinoide c) {
  return c == Cannabinoide::kThc ? f.thc : f.cbd;
}

std::string testo_mg_uno(double v) { return format_fixed(v, v < 1 ? 3 : 2); }

}  // namespace

const char* nome_cannabinoide(Cannabinoide c) { return c == Cannabinoide::kThc ? "THC" : "CBD"; }

std::optional<Cannabinoide> cannabinoide_prevalente(const FigureGoccia& f) {
  if (!f.thc && !f.cbd) return std::nullopt;
  if (!f.cbd) return Cannabinoide::kThc;
  if (!f.thc) return Cannabinoide::kCbd;
  return valore_di_confronto(*f.cbd) > valore_di_confronto(*f.thc) ? Cannabinoide::kCbd : Cannabinoide::kThc;
}

const std::vector<Protocollo>& protocolli_titolazione() {
  // Bhaskar et al., J Cannabis Res 2021;3:22. Where the source gives a range
  // of days between steps, the slower end is taken (the doctor may shorten
  // it in the dialog).
  static const std::vector<Protocollo> p = {
      {"THC, protocollo di routine", Cannabinoide::kThc, 2.5, 2.5, 7, 40, 1,
       "THC da 2,5 mg al giorno, +2,5 mg ogni 2-7 giorni, al massimo 40 mg al giorno"},
      {"THC, protocollo prudente", Cannabinoide::kThc, 1, 1, 7, 40, 1,
       "THC da 1 mg al giorno, +1 mg ogni 7 giorni, al massimo 40 mg al giorno"},
      {"CBD, protocollo di routine", Cannabinoide::kCbd, 10, 10, 3, 40, 2,
       "CBD da 5 mg due volte al giorno, +10 mg ogni 2-3 giorni, fino a 40 mg al giorno"},
  };
  return p;
}

int gocce_per_mg(double mg_giorno, int dosi, double mg_goccia_max) {
  if (!(mg_goccia_max > 0) || dosi < 1 || !(mg_giorno > 0)) return 1;
  double g = std::floor(mg_giorno / dosi / mg_goccia_max + kTolleranza);
  if (!(g >= 1)) return 1;
  if (g > 100000) return 100000;
  return static_cast<int>(g);
}

std::string testo_mg_intervallo(const MgIntervallo& mg) {
  if (mg.meno_di) return "< " + testo_mg_uno(mg.max);
  if (mg.max > mg.min) return testo_mg_uno(mg.min) + "\u2013" + testo_mg_uno(mg.max);
  return testo_mg_uno(mg.min);
}

std::optional<double> numero_campo(const std::string& testo) {
  std::string t = testo;
  while (!t.empty() && g_ascii_isspace(t.back())) t.pop_back();
  size_t i = 0;
  while (i < t.size() && g_ascii_isspace(t[i])) ++i;
  t = t.substr(i);
  if (t.empty()) return std::nullopt;
  for (char& c : t) {
    if (c == ',') c = '.';
    if (!g_ascii_isdigit(c) && c != '.') return std::nullopt;  // no sign, exponent, hex or words
  }
  char* fine = nullptr;
  double v = g_ascii_strtod(t.c_str(), &fine);
  if (fine == t.c_str() || *fine != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string testo_ml(double ml) { return format_fixed(ml, 1); }

PianoTitolazione calcola_titolazione(const ParametriTitolazione& p, const FigureGoccia& f) {
  PianoTitolazione r;
  r.prevalente = cannabinoide_prevalente(f);

  auto numero = [](double v) { return std::isfinite(v); };
  bool mg_passi = p.unita_passi == UnitaPasso::kMg, mg_tetto = p.unita_tetto == UnitaPasso::kMg;
  if (!numero(p.inizio) || (mg_passi ? !(p.inizio > 0) : !(p.inizio >= 1)))
    r.errori.push_back(mg_passi ? "La dose iniziale deve essere maggiore di 0 mg"
                                : "La dose iniziale deve essere almeno 1 goccia");
  if (!numero(p.passo) || p.passo < 0) r.errori.push_back("L'aumento non può essere negativo");
  if (p.giorni_passo < 1 || p.giorni_passo > kMassimoGiorniTitolazione)
    r.errori.push_back("L'intervallo deve essere da 1 a 366 giorni");
  if (!numero(p.tetto) || (mg_tetto ? !(p.tetto > 0) : !(p.tetto >= 1)))
    r.errori.push_back(mg_tetto ? "Il tetto deve essere maggiore di 0 mg" : "Il tetto deve essere almeno 1 goccia");
  auto intera = [](double v) { return std::isfinite(v) && v == std::floor(v); };
  if ((!mg_passi && (!intera(p.inizio) || !intera(p.passo))) || (!mg_tetto && !intera(p.tetto)))
    r.errori.push_back("Le gocce sono intere: dose iniziale, aumento e tetto in gocce senza decimali");
  if (p.dosi_giorno < 1 || p.dosi_giorno > 24) r.errori.push_back("Le dosi al giorno devono essere da 1 a 24");
  if (!numero(p.gocce_ml) || p.gocce_ml < 1 || p.gocce_ml > 200)
    r.errori.push_back("Le gocce per ml devono essere da 1 a 200");
  if (!giorno_valido(p.dal) || !giorno_valido(p.al)) {
    r.errori.push_back("Date del piano non valide");
  } else {
    r.giorni = giorni_tra(p.dal, p.al) + 1;
    if (r.giorni < 1) r.errori.push_back("La fine del piano precede il suo inizio");
    if (r.giorni > kMassimoGiorniTitolazione) r.errori.push_back("Il piano può durare al massimo 366 giorni");
  }
  if ((mg_passi || mg_tetto) && !r.prevalente)
    r.errori.push_back("Milligrammi per goccia non noti (titolo non indicato): dosi in mg non calcolabili");
  if (p.cannabinoide_protocollo && r.prevalente && *p.cannabinoide_protocollo != *r.prevalente)
    r.errori.push_back(std::string("Il protocollo è per il ") + nome_cannabinoide(*p.cannabinoide_protocollo) +
                       ", ma in questo olio prevale il " + nome_cannabinoide(*r.prevalente));
  if (!r.valido()) return r;

  // The upper figure per drop of the prevailing cannabinoid: drops made from
  // mg never give more than the mg asked for.
  double mg_goccia = 0;
  if (r.prevalente) mg_goccia = figura(f, *r.prevalente)->max;
  if ((mg_passi || mg_tetto) && !(mg_goccia > 0)) {
    r.errori.push_back("Milligrammi per goccia pari a 0: dosi in mg non calcolabili");
    return r;
  }

  const int dosi = p.dosi_giorno;
  r.gocce_tetto = mg_tetto ? gocce_per_mg(p.tetto, dosi, mg_goccia) : static_cast<int>(std::floor(p.tetto));
  if (mg_tetto && mg_goccia * dosi > p.tetto + kTolleranza)
    r.avvisi.push_back("Una goccia per dose supera già il tetto di " + format_fixed(p.tetto, 1) + " mg al giorno");

  auto gocce_passo = [&](long k) -> int {
    double g;
    if (mg_passi) {
      double mg = p.inizio + static_cast<double>(k) * p.passo;
      g = gocce_per_mg(mg, dosi, mg_goccia);
      if (k == 0 && mg_goccia * dosi > p.inizio + kTolleranza)
        r.avvisi.push_back("Una goccia per dose supera già la dose iniziale di " + format_fixed(p.inizio, 1) +
                           " mg al giorno");
    } else {
      g = std::floor(p.inizio + static_cast<double>(k) * p.passo + kTolleranza);
    }
    if (g > r.gocce_tetto) g = r.gocce_tetto;
    if (g < 1) g = 1;
    return static_cast<int>(g);
  };

  for (int giorno = 0; giorno < r.giorni;) {
    long k = giorno / p.giorni_passo;
    int gocce = gocce_passo(k);
    bool tetto = gocce >= r.gocce_tetto;
    // The step lasts its days; the ceiling (or a plan without steps) to the
    // plan's end.
    int fine = (tetto || p.passo == 0) ? r.giorni : static_cast<int>((k + 1) * p.giorni_passo);
    if (fine > r.giorni) fine = r.giorni;
    if (!r.righe.empty() && r.righe.back().gocce == gocce) {
      RigaTitolazione& u = r.righe.back();
      u.giorno_al = fine;
      u.al = aggiungi_giorni(p.dal, fine - 1);
      u.tetto = u.tetto || tetto;
    } else {
      RigaTitolazione riga;
      riga.giorno_dal = giorno + 1;
      riga.giorno_al = fine;
      riga.dal = aggiungi_giorni(p.dal, giorno);
      riga.al = aggiungi_giorni(p.dal, fine - 1);
      riga.gocce = gocce;
      riga.dosi = dosi;
      riga.thc_giorno = per_goccia(f.thc, static_cast<double>(gocce) * dosi);
      riga.cbd_giorno = per_goccia(f.cbd, static_cast<double>(gocce) * dosi);
      riga.tetto = tetto;
      r.righe.push_back(riga);
    }
    if (tetto) r.tetto_raggiunto = true;
    giorno = fine;
  }

  // Oil: every day's drops, and the last whole day the oil prescribed covers.
  long cumulate = 0;
  const double gocce_prescritte = p.ml_prescritti * p.gocce_ml;
  for (const RigaTitolazione& riga : r.righe) {
    for (int g = riga.giorno_dal; g <= riga.giorno_al; ++g) {
      cumulate += static_cast<long>(riga.gocce) * riga.dosi;
      if (p.ml_prescritti > 0 && r.basta && static_cast<double>(cumulate) > gocce_prescritte + kTolleranza) {
        r.basta = false;
        if (g > 1) r.ultimo_giorno_coperto = aggiungi_giorni(p.dal, g - 2);
      }
    }
  }
  r.gocce_totali = cumulate;
  r.ml_necessari = static_cast<double>(cumulate) / p.gocce_ml;
  if (!r.basta)
    r.avvisi.push_back("L'olio prescritto (" + testo_ml(p.ml_prescritti) + " ml) non basta: il piano ne richiede " +
                       testo_ml(r.ml_necessari) + " ml" +
                       (r.ultimo_giorno_coperto ? ", copre fino al " + testo_data_accettata(*r.ultimo_giorno_coperto)
                                                : std::string(", non copre neanche il primo giorno")));
  if (!r.tetto_raggiunto && p.passo > 0) r.avvisi.push_back("Il tetto non è raggiunto entro la fine del piano");
  for (const RigaTitolazione& riga : r.righe)
    if (riga.thc_giorno && riga.thc_giorno->max > kTettoThcConsenso + kTolleranza) {
      r.avvisi.push_back("Oltre 40 mg di THC al giorno, il massimo del consenso sul dolore cronico");
      break;
    }
  return r;
}

}  // namespace vdl
