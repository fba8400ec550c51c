// The titre of the batch in use of a raw material whose name states none:
// "titoli.bin", 180-byte records of three text fields (the raw material's
// name, THC and CBD in percent as typed: "22", "5-8", "< 1"), one record per
// name. A file of its own, so "sostanze.bin" keeps its layout and every older
// form of it reads as before; a raw material with no record has no batch
// titre.
#pragma once

#include <optional>
#include <string>

#include "composer/stima_rules.h"

namespace vdl {

constexpr const char* kFileTitoli = "titoli.bin";

struct TitoloLotto {
  std::string thc, cbd;  // as typed, trimmed; empty: not given
};

// The batch titre stored for `nome` (exact name); nullopt when none.
std::optional<TitoloLotto> titolo_lotto(const std::string& nome, const char* path = kFileTitoli);

// Stores the titre of `nome` (both texts empty: removes it), in one atomic
// rewrite. A text that is not a percentage is refused before anything is
// written (false, `errore` says which). False too when the file cannot be
// read whole or written; the file is then as it was.
bool salva_titolo_lotto(const std::string& nome, const TitoloLotto& titolo, std::string* errore = nullptr,
                        const char* path = kFileTitoli);

// Moves the stored titre of `vecchio` to `nuovo` (a renamed raw material).
bool rinomina_titolo_lotto(const std::string& vecchio, const std::string& nuovo, const char* path = kFileTitoli);

// The titre of a raw material: what its name states, otherwise the batch
// titre stored for it.
Titolo titolo_materia_prima(const std::string& nome, const char* path = kFileTitoli);
// Where the titre came from, for the raw-materials window.
enum class FonteTitolo { kNome, kLotto, kNessuna };
FonteTitolo fonte_titolo(const std::string& nome, const char* path = kFileTitoli);

// The titre a batch record gives.
Titolo titolo_da_lotto(const TitoloLotto& lotto);

}  // namespace vdl
