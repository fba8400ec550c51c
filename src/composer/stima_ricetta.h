// The estimate of the dose in mg of THC and CBD for the prescription being
// composed: its inputs read from the prescription state (form, substances
// with their titres, millilitres of oil, posology, first prescription) and
// the settings `Impostazioni_stima`.
#pragma once

#include "composer/stima_rules.h"

namespace vdl {

// The inputs as the state holds them now. The titre of each substance comes
// from its name or the batch titre stored for it (titoli.bin). An oil
// extract counts its millilitres only once the excipient has closed the
// composition.
DatiStima dati_stima_da_stato();
Stima stima_ricetta();
// The line the documents carry ("" when there is no figure).
std::string riga_stima_ricetta();

struct Composizione;
// The same from a composition snapshot (its settings `stima`): what every
// document prints.
DatiStima dati_stima(const Composizione& c);
std::string riga_stima(const Composizione& c);

}  // namespace vdl
