// The region of the health service: the list of the twenty regions (the
// items of combo_regione) and "regione.bin", which keeps the region last
// chosen or typed across runs of the program.
//
// "regione.bin" holds one 60-byte text field at offset 0 (at most 59 bytes of
// text without blanks around it, NUL padding), read and written through the
// scrambled file layer.
#pragma once

#include <string>

constexpr int kNumeroRegioni = 20;
// The regions in the order of combo_regione's items.
extern const char* const Regioni_italia[kNumeroRegioni];

namespace vdl {

constexpr const char* kFileRegione = "regione.bin";

// What the file holds.
struct RegioneSalvata {
  enum class Tipo {
    kNessuna,  // missing, empty, or only blanks: the first region is shown
    kIndice,   // one of the twenty names (ASCII case ignored): `indice`
    kTesto,    // anything else, typed by hand earlier: `testo` as stored
  };
  Tipo tipo = Tipo::kNessuna;
  int indice = 0;
  std::string testo;  // may be any bytes, not necessarily UTF-8
};
RegioneSalvata leggi_regione(const char* path = kFileRegione);

// The text the file would keep for what the user typed: blanks around it
// removed, cut to 59 bytes at a character boundary. Empty: nothing to keep.
std::string regione_da_salvare(const char* text);

// Replaces the file with `text` (as regione_da_salvare gives it), atomically:
// the file holds the previous region or the new one, whatever happens. False
// when there is nothing to store or the file could not be replaced.
bool scrivi_regione(const char* text, const char* path = kFileRegione);

}  // namespace vdl
