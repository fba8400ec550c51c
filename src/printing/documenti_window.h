// The print buttons of the documents that go with a prescription: the plan,
// the non-SSN prescription and the two pilot-programme pages (Prescrizione
// window), and the consent (Prescrizione window and patients window).
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>

// The buttons (on_stampa_piano_t_clicked, on_btt_non_ssn_clicked,
// on_stampa_prg_pl_clicked, on_button_pp_pg2_clicked,
// on_button_consenso_clicked) are declared with every handler of the
// prescription window.
#include "composer/composizione.h"
#include "composer/prescrizione_handlers.h"
#include "printing/documenti.h"

// The composition-ready gate of every document button: true while
// Salva_prescrizione is set; otherwise a bell, the message box with
// "Inserisci prima una prescrizione" (it rings again) and false.
bool prescrizione_pronta();

// The gate of the seven documents of the prescription window and of
// "Salva": the composition the window shows, taken now, when the
// composition-ready flag is set (else "Inserisci prima una prescrizione"),
// when it is complete (else one message naming what is missing) and once the
// doctor has chosen its patient or answered yes to "Stampare per <NOME>
// (<codice>)?". Nothing otherwise.
std::optional<vdl::Composizione> composizione_da_stampare();

// A document button: past the gate, the document `crea` makes from that one
// composition goes to the viewer (with `nuovo`, renamed first, as
// vdl::stampa_e_apri_pdf does); `errore` in the message box when it cannot
// be made.
void stampa_composizione(const std::function<std::optional<std::string>(const vdl::Composizione&)>& crea,
                         const char* errore, const char* nuovo = nullptr);

// The plan date (entry_data_sys) and length (Durata_Piano_T) of the
// prescription window: with them every document prints the same expiry.
vdl::CampiPiano campi_piano();

// What a document button does: past the gate, the document `crea` makes
// goes to the viewer (with `nuovo`, copied first under that name, as
// vdl::stampa_e_apri_pdf does); `errore` in the message box when it cannot
// be made.
void stampa_documento(const std::function<std::optional<std::string>()>& crea, const char* errore,
                      const char* nuovo = nullptr);

// The builders of the program's names, each from the composition the
// Prescrizione window shows now (no gate).
std::optional<std::string> print_piano_terapeutico();
std::optional<std::string> modello_non_ssn();
std::optional<std::string> print_prg_pilota();
std::optional<std::string> modello_prg_pilota_pg2();
