// The titre readers on arbitrary text: a raw material's name (read from
// "sostanze.bin") and a batch titre (read from "titoli.bin" or typed). They
// never crash, every figure lies in 0..100 with its lower end first, and a
// percentage written back as the program writes it reads back to the same
// figure (to the two decimals it is written with).
//   input: a name or a typed titre.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "composer/stima_rules.h"
#include "fuzz_files.h"

namespace {

using fuzz_files::check;

void check_figure(const std::optional<vdl::Intervallo>& v) {
  if (!v) return;
  check(v->min >= 0 && v->max <= 100 && v->min <= v->max);
  if (v->meno_di) check(v->min == 0);
  bool valido = false;
  std::optional<vdl::Intervallo> back = vdl::percentuale_da_testo(vdl::testo_percentuale(*v), &valido);
  check(valido && back.has_value());
  check(back->meno_di == v->meno_di);
  check(std::fabs(back->max - v->max) <= 0.005 + 1e-9);
  if (!v->meno_di) check(std::fabs(back->min - v->min) <= 0.005 + 1e-9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vdl::Titolo t = vdl::titolo_dal_nome(text);
  check_figure(t.thc);
  check_figure(t.cbd);
  bool valido = false;
  std::optional<vdl::Intervallo> p = vdl::percentuale_da_testo(text, &valido);
  if (p) check(valido);
  check_figure(p);
  (void)vdl::testo_titolo(t);
  return 0;
}
