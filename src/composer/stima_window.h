// The estimate of the dose in mg of THC and CBD in the prescription window:
// its four settings beside "Totale cannabis" and the figures under them.
#pragma once

namespace vdl {

// Reads the settings from the window's entries into Impostazioni_stima and
// writes the figures (and what the settings or the composition lack) into
// `label_stima_mg`. Run with every total of the window.
void aggiorna_stima_finestra();

// Writes Impostazioni_stima into the four entries (a new window, a reopened
// register entry).
void scrivi_impostazioni_stima();

}  // namespace vdl
