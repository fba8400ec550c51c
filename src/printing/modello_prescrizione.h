// The galenic prescription as an A4 PDF over the picture of its form
// ("../png/prescrizione.png"): the texts are worked out from the
// prescription state, the default-doctor cache and three texts of the
// prescription window, then drawn by the shared page pieces.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "common/paths.h"
#include "printing/pagine_documenti.h"

namespace vdl {

// The texts of the prescription window the page prints.
struct TestiFinestraPrescrizione {
  std::string data;         // entry_data_sys2, the date of issue
  std::string scadenza;     // entry_scadenza (printed when the plan date is not a date)
  std::string scadenza_pt;  // scadenza_pt
  std::string data_piano;   // entry_data_sys, the plan date
  int mesi = 1;             // the plan length (Durata_Piano_T)
};

// The prescription's own validity: the date of issue plus 30 days,
// dd/mm/yyyy (the form: "valida 30 giorni escluso quello di emissione"); the
// empty text when the issue text is not a date.
std::string validita_ricetta(const std::string& data_emissione);

// Where the page's additions stand (baselines): the patient code on the
// labelled line "Codice paziente:" at (130, 700); the prescription's
// validity in the box "valida fino al" at (75, 765); the plan expiry on the
// labelled line "Scadenza piano terapeutico:" at (320, 765); the dose in
// milligrams of THC and CBD a day at baseline 495, x 325-540, under the dose
// line (at most 2 lines).
constexpr double kCodicePazienteX = 130, kCodicePazienteY = 700;
constexpr double kDoseMgX = 325, kDoseMgY = 495;
constexpr double kScadenzaPianoX = 320, kScadenzaPianoY = 765;

// The preparation as the page's body writes it (substances with grams,
// excipient, form), from the prescription state; at most 899 bytes.
std::string testo_preparazione();
// The same of composition `c` alone.
struct Composizione;
std::string testo_preparazione(const Composizione& c);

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
                                                       const std::string& picture = VDL_DIR_PNG "/prescrizione.png");

// The whole print of composition `c`: reserves the file, draws the page.
// The path of the PDF, or none on failure.
std::optional<std::string> modello_prescrizione(const Composizione& c);
// The same for the composition in the prescription state now (the
// default-doctor cache refreshed first).
std::optional<std::string> modello_prescrizione(const TestiFinestraPrescrizione& finestra);

}  // namespace vdl
