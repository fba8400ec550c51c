#include "composer/titolazione_ricetta.h"

#include "common/number_format.h"
#include "composer/composizione.h"
#include "composer/stima_ricetta.h"

namespace vdl {
namespace {

std::optional<MgIntervallo> mg(const std::optional<Intervallo>& i) {
  if (!i) return std::nullopt;
  return MgIntervallo{i->min, i->max, i->meno_di};
}

std::string corto(double v) {
  if (v == static_cast<double>(static_cast<long>(v))) return std::to_string(static_cast<long>(v));
  std::string s = format_fixed(v, 2);
  while (!s.empty() && s.back() == '0') s.pop_back();
  return s;
}

}  // namespace

FigureGoccia figure_goccia_da_stima(const Stima& s) {
  FigureGoccia f;
  if (s.forma != FormaStima::kOlio) {
    f.stima = false;
    return f;
  }
  f.thc = mg(s.thc_unita);
  f.cbd = mg(s.cbd_unita);
  bool stima_thc = f.thc && !s.titolazione_thc, stima_cbd = f.cbd && !s.titolazione_cbd;
  f.stima = stima_thc || stima_cbd;
  const ImpostazioniStima& imp = s.impostazioni;
  std::string gocce = corto(imp.gocce_ml) + " gocce/ml";
  std::string tit;
  if (s.titolazione_thc && imp.titolazione_thc) tit += "THC " + corto(*imp.titolazione_thc) + " mg/ml";
  if (s.titolazione_cbd && imp.titolazione_cbd)
    tit += std::string(tit.empty() ? "" : ", ") + "CBD " + corto(*imp.titolazione_cbd) + " mg/ml";
  if (!f.thc && !f.cbd) return f;
  if (tit.empty())
    f.fonte = "stima: resa " + corto(imp.resa) + " %, " + gocce;
  else if (!f.stima)
    f.fonte = "titolazione della farmacia: " + tit + ", " + gocce;
  else
    f.fonte = "titolazione della farmacia: " + tit + "; stima " + (stima_thc ? "THC" : "CBD") + ": resa " +
              corto(imp.resa) + " %, " + gocce;
  return f;
}

FigureGoccia figure_goccia(const Composizione& c) {
  return figure_goccia_da_stima(stima_cannabinoidi(dati_stima(c), c.stima));
}

}  // namespace vdl
