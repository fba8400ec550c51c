// A register entry as "Salva" writes it from one composition, and what a
// reopen reads back from it.
//
// The record keeps today's 1020 bytes and thirteen fields (registro_file.h).
// Field 3 stays one NUL-terminated text: the substance names joined by
// " + ", as every version wrote them. A new entry then carries, before the
// NUL, the byte 0x1F and a versioned list of 0x1F-separated items:
//
//   <names> 0x1F "v1" 0x1F <n> { 0x1F <name length> 0x1F <grams> }*n
//           0x1F <units> 0x1F <excipient name> 0x1F <excipient quantity>
//
// <n> is the number of substances (1 or 2); <name length> is the byte length
// of each name inside <names> (a name may hold " + " itself); <grams> the
// grams as typed (per unit for sachets and openable capsules, per capsule for
// decarboxylated capsules); <units> the sachets or openable capsules typed,
// or the capsules shown for decarboxylated capsules, empty for the oil;
// the excipient's name and quantity are empty for forms without one. No
// stored text holds 0x1F (it is written as a blank). An entry without 0x1F
// was saved before this list existed and reads as it always did. The form
// rule of the register looks only past the field's first NUL, so the list
// never makes a new register look old. Later versions add items after these
// under another tag ("v2", ...); a reader that does not know a tag reads the
// entry as an old one.
//
// Version 2 follows the version-1 items with the settings of the estimate of
// the dose in mg of THC and CBD:
//
//   ... 0x1F "v2" 0x1F <yield %> 0x1F <THC mg/ml> 0x1F <CBD mg/ml> 0x1F <drops/ml>
//
// (as the window's entries write them: "75", "", "", "28" by default). When
// the whole does not fit the field, the version-2 items are left out first.
// An entry without them (version 1 and older) reopens with the default
// settings, which are the ones it was printed with.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "composer/composizione.h"
#include "storage/record_file.h"

namespace vdl {

constexpr char kMarcaRegistro = '\x1F';

// What the list of a new entry holds.
struct VoceRegistroV1 {
  std::vector<SostanzaComposta> sostanze;
  std::string unita;
  EccipienteComposto eccipiente;
};

// Field 3 of composition `c`: the names, then the list when the whole text
// fits the field's 299 bytes (without it when it does not).
std::string registro_campo_sostanze(const Composizione& c);
// The names of field 3: its text before the marker (all of it without one).
std::string registro_nomi(const std::string& campo3);
// The list of field 3; nothing for an entry saved before it (no marker) or
// a list that does not read as version 1.
std::optional<VoceRegistroV1> registro_leggi_v1(const std::string& campo3);

// The settings of the estimate stored with an entry (version 2); nothing
// for an entry without them.
std::optional<ImpostazioniStima> registro_leggi_v2(const std::string& campo3);

// The register record of composition `c`, with the posology sentence of
// "Salva" (fields in the order of registro_file.h; the total is
// totale_cannabis(c); the dates are the composition's).
Record registro_record(const Composizione& c, const std::string& posologia);

}  // namespace vdl
