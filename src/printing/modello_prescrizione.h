// The galenic prescription as an A4 PDF over the picture of its form
// ("../png/prescrizione.png"): the texts are worked out from the
// prescription state, the default-doctor cache and three texts of the
// prescription window, then drawn by the shared page pieces.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "printing/pagine_documenti.h"

namespace vdl {

// The texts of the prescription window the page prints.
struct TestiFinestraPrescrizione {
  std::string data;         // entry_data_sys2
  std::string scadenza;     // entry_scadenza
  std::string scadenza_pt;  // scadenza_pt
};

// What the page draws: the wrapped body at (60, 150), 420 points wide, in
// "Arial Bold 10", and the single lines at their baselines.
struct PaginaPrescrizione {
  std::string corpo;
  std::vector<TestoPagina> righe;
};

struct Composizione;

// The page of composition `c`, from `c` alone.
PaginaPrescrizione pagina_prescrizione(const Composizione& c);
// The page of the composition in the prescription state now, with the
// window's texts and the doctor given.
PaginaPrescrizione pagina_prescrizione(const TestiFinestraPrescrizione& finestra, const MedicoStampa& medico);

// Draws `pagina` over the picture at `picture` on a new
// "../png/tmpfileXXXXXX.pdf". The path, or none when the file could not be
// made or written (then no file is left).
std::optional<std::string> disegna_pagina_prescrizione(const PaginaPrescrizione& pagina,
                                                       const std::string& picture = "../png/prescrizione.png");

// The whole print of composition `c`: reserves the file, draws the page.
// The path of the PDF, or none on failure.
std::optional<std::string> modello_prescrizione(const Composizione& c);
// The same for the composition in the prescription state now (the
// default-doctor cache refreshed first).
std::optional<std::string> modello_prescrizione(const TestiFinestraPrescrizione& finestra);

}  // namespace vdl
