// The dose in milligrams of THC and CBD: the titre of a raw material (read
// from its name as doctors write it, or typed for the batch in use), the
// settings of the estimate (extraction yield of an oil extract or the
// pharmacy's titration, drops per millilitre) and the figures per drop or
// unit, per dose and per day, with the warnings they call for.
//
// Sources of the figures and thresholds are listed in docs/architecture.md
// ("Dose in milligrams of THC and CBD").
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vdl {

// A quantity known as one value (min == max), as a range (min < max), or only
// as an upper bound ("< max"; min is then 0).
struct Intervallo {
  double min = 0, max = 0;
  bool meno_di = false;
  bool operator==(const Intervallo& o) const { return min == o.min && max == o.max && meno_di == o.meno_di; }
};

// THC and CBD in percent of the weight of the flos; nullopt: not stated.
struct Titolo {
  std::optional<Intervallo> thc, cbd;
  bool vuoto() const { return !thc && !cbd; }
  bool operator==(const Titolo& o) const { return thc == o.thc && cbd == o.cbd; }
};

// The titre a raw material's name states: "THC 22%", "THC 5-8%", "THC < 1 %",
// "THC: 6,3 %", "22% THC", the same for CBD ("~9 %" reads as 9). A figure
// needs its "%" and must lie in 0..100; a name that mentions THC or CBD
// without one states nothing for it. A titre is never inferred from the name
// of a variety.
Titolo titolo_dal_nome(const std::string& nome);

// A percentage typed for the batch in use ("22", "6,3", "5-8", "< 1", with or
// without "%"). An empty text gives nullopt with `valido` true; a text that
// is not such a figure gives nullopt with `valido` false.
std::optional<Intervallo> percentuale_da_testo(const std::string& testo, bool* valido);

// "22 %", "5–8 %", "< 1 %".
std::string testo_percentuale(const Intervallo& p);
// "THC 22 %, CBD < 1 %" (the parts stated); "titolo non indicato" when empty.
std::string testo_titolo(const Titolo& t);
// Milligrams as written: three decimals below 1 mg, two from 1 mg on;
// "0.536–0.857", "< 0.027".
std::string testo_mg(const Intervallo& mg);

constexpr double kResaPredefinita = 75;           // % of the cannabinoids carried into the oil
constexpr double kGocceMlPredefinite = 28;        // drops of oil in one millilitre
constexpr double kSogliaThcGiorno = 40;           // mg THC a day: the consensus's ceiling
constexpr double kSogliaPrimaPrescrizione = 2.5;  // mg THC a day at the start

// The settings of the estimate, kept with the prescription.
struct ImpostazioniStima {
  double resa = kResaPredefinita;                          // percent, 1..100
  std::optional<double> titolazione_thc, titolazione_cbd;  // mg/ml of the extract
  double gocce_ml = kGocceMlPredefinite;                   // 1..200
  bool operator==(const ImpostazioniStima& o) const {
    return resa == o.resa && titolazione_thc == o.titolazione_thc && titolazione_cbd == o.titolazione_cbd &&
           gocce_ml == o.gocce_ml;
  }
};

// The settings from the texts of the window's entries. An empty yield or
// drops entry takes the default; an empty titration means none. A text that
// is not a number in range keeps the default (or no titration) and adds a
// line to `errori` that says so.
ImpostazioniStima impostazioni_da_testi(const std::string& resa, const std::string& titolazione_thc,
                                        const std::string& titolazione_cbd, const std::string& gocce_ml,
                                        std::vector<std::string>* errori);
// The four texts for the entries (the defaults "75" and "28", empty
// titrations).
struct TestiImpostazioni {
  std::string resa, titolazione_thc, titolazione_cbd, gocce_ml;
};
TestiImpostazioni testi_impostazioni(const ImpostazioniStima& imp);

enum class FormaStima { kNessuna, kOlio, kUnita, kCapsuleDecarbossilate };
// The form from its text ("Estratto oleoso", "Cartine", "Capsule apribili",
// "Capsule decarbossilate").
FormaStima forma_stima(const std::string& forma);

struct SostanzaStima {
  std::string nome;
  double grammi = 0;  // the whole preparation (oil) or one unit / capsule
  Titolo titolo;
};

struct DatiStima {
  FormaStima forma = FormaStima::kNessuna;
  std::vector<SostanzaStima> sostanze;
  double ml = 0;                        // millilitres of oil (oil extract)
  double posologia = 0, frequenza = 0;  // drops or units per dose, doses per day
  bool prima_prescrizione = false;
};

struct Stima {
  FormaStima forma = FormaStima::kNessuna;
  ImpostazioniStima impostazioni;
  bool completa = false;  // quantities, oil and posology known: figures can be worked out
  // Per drop (oil) or per unit (sachet, capsule); per dose; per day. nullopt:
  // not known (no titre, or no titration for an extract... see `titolo_*`).
  std::optional<Intervallo> thc_unita, cbd_unita, thc_dose, cbd_dose, thc_giorno, cbd_giorno;
  bool titolazione_thc = false, titolazione_cbd = false;  // from the pharmacy's titration
  std::vector<Titolo> titoli;                             // of the substances, in order
  std::vector<std::string> senza_titolo;                  // names with no titre
  std::vector<std::string> avvisi;                        // warnings (never blocking)
};

// The figures. Oil extract: mg per drop = grams x 1000 x titre/100 x yield/100
// / ml / drops per ml, or titration / drops per ml where the pharmacy gave
// one. Sachets and capsules: the cannabinoids in the flos of one unit, grams
// x 1000 x titre/100. A dose is posology x that, a day frequency x a dose.
// A cannabinoid is known only when every substance states it (or the
// extract is titrated for it).
Stima stima_cannabinoidi(const DatiStima& dati, const ImpostazioniStima& imp);

// The lines the prescription window shows under its settings.
std::string testo_stima_finestra(const Stima& s);
// The one line the documents carry: "≈ x mg THC + y mg CBD al giorno (stima:
// resa 75 %, 28 gocce/ml)" or "(titolo dichiarato: …)"; empty when there is
// no figure to print.
std::string riga_stima_stampa(const Stima& s);

}  // namespace vdl
