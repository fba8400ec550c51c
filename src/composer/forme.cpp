#include "composer/forme.h"

#include "composer/prescription_state.h"

namespace vdl {
namespace {

const FormaPreparazione kForme[] = {
    {Forma::kOlio, "Estratto oleoso", "check_olio", nullptr, &Sel_Olio, "gocce", "goccia", "gocce", "goccia", true,
     TotaleForma::kSomma, false},
    {Forma::kCartine, "Cartine", "check_cartine", "Cartine", &Sel_Cartine, "cartine", "cartina", "cartine", "cartina",
     false, TotaleForma::kPerUnita, true},
    {Forma::kCapsule, "Capsule decarbossilate", "check_capsule", nullptr, &Sel_Capsule, "capsule", "capsula", "capsule",
     "capsula", true, TotaleForma::kPerCapsula, false},
    {Forma::kApribili, "Capsule apribili", "check_apribili", "Capsule apribili", &Sel_Apribili, "capsule", "capsula",
     "Capsule apribili", "capsula apribile", false, TotaleForma::kPerUnita, true},
};

}  // namespace

const FormaPreparazione* forme_preparazione(int* n) {
  if (n) *n = static_cast<int>(sizeof kForme / sizeof kForme[0]);
  return kForme;
}

const FormaPreparazione& forma_di(Forma forma) {
  for (const FormaPreparazione& f : kForme)
    if (f.forma == forma) return f;
  return kForme[0];
}

const FormaPreparazione* forma_da_testo(const std::string& testo) {
  for (const FormaPreparazione& f : kForme)
    if (testo == f.testo) return &f;
  return nullptr;
}

const FormaPreparazione* forma_da_testo(const std::optional<std::string>& testo) {
  return testo ? forma_da_testo(*testo) : nullptr;
}

void imposta_forma(Forma forma) {
  for (const FormaPreparazione& f : kForme) *f.flag = f.forma == forma ? 1 : 0;
}

Forma forma_dai_flag() {
  const FormaPreparazione* scelta = nullptr;
  int accese = 0;
  for (const FormaPreparazione& f : kForme)
    if (*f.flag) {
      scelta = &f;
      ++accese;
    }
  return accese == 1 ? scelta->forma : Forma::kOlio;
}

}  // namespace vdl
