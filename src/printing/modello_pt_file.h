// The therapeutic-plan model: which of the two plan forms is printed, kept
// in "mod_pt.bin" (one 60-byte text field holding the form's picture name,
// through the scrambled file layer).
#pragma once

#include <cstddef>

#include "common/fixed_text.h"

// Picture names of the two plan forms (in ../png), in caption order.
constexpr int kModelliPt = 2;
extern const char* const Modelli_pt[kModelliPt];          // "piano-terapeutico.png", "pt_morvento.png"
extern const char* const Modelli_pt_caption[kModelliPt];  // "Piano Terapeutico Standard", "... Morvento"

// Picture name of the current model; only ever one of Modelli_pt.
extern vdl::FixedText<60> modello;
// Set once `modello` has been read from mod_pt.bin or chosen.
extern bool Modello_pt_letto;
// Set while the selection window puts the current model into its drop-down.
extern bool Caricamento_modello_pt;

constexpr const char* kModelloPtFile = "mod_pt.bin";

namespace vdl {

// Model of a stored or typed text: only the first 59 bytes count, blanks
// around it are dropped, letter case is ignored; the caption or the picture
// name of model 1 gives 1, everything else (model 0's names, any other text,
// an empty or missing text) gives 0.
int modello_pt_da_testo(const char* text, size_t length);
// Index of `modello` in Modelli_pt (1 only for exactly "pt_morvento.png").
int modello_pt_corrente();
// Puts model `index` (0 or 1; anything else is 0) into `modello`, sets
// Modello_pt_letto and stores it in mod_pt.bin (name and NUL padding to 60
// bytes, replaced atomically). False when the file could not be written; the
// choice still holds for this run.
bool scegli_modello_pt(int index);
// Back to the start state (tests).
void modello_pt_reset();

}  // namespace vdl

// Reads mod_pt.bin into `modello` once per run (nothing after the first
// time, nor after a choice).
void carica_modello_pt();
