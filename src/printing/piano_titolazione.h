// The titration plan of an oil extract as the patient takes it home: one or
// more A4 pages drawn whole (no form picture) through the text-in-its-box
// helper: the patient code (never the name), the preparation, the scheme
// and the milligrams per drop it rests on, the table of days (dates, drops
// per dose, doses a day, mg THC and CBD a day), the oil the plan needs
// beside the oil prescribed, the warnings, and the doctor's stamp.
#pragma once

#include <cairo.h>

#include <optional>
#include <string>
#include <vector>

#include "composer/titolazione_rules.h"
#include "printing/pagine_documenti.h"
#include "printing/pdf_page.h"

namespace vdl {

struct PaginaTitolazione {
  std::string codice_paziente;
  std::string preparazione;  // the galenic body (substances, oil, method)
  std::string data;          // the day the plan is printed, dd/mm/yyyy
  MedicoStampa medico;
  const Protocollo* protocollo = nullptr;  // the preset the steps came from; NULL: the doctor's own
  ParametriTitolazione parametri;
  FigureGoccia figure;
  PianoTitolazione piano;
};

// "da 4 gocce per dose, +1 goccia ogni 7 giorni, fino a 10 gocce per dose;
// 2 dosi al giorno" (the units as given).
std::string testo_schema(const ParametriTitolazione& p, std::optional<Cannabinoide> prevalente);
// "THC 0.589 mg, CBD < 0.027 mg per goccia (stima: ...)"; "titolo non
// indicato" for a cannabinoid not known.
std::string testo_figure_goccia(const FigureGoccia& f);
// The sentence on the oil's fixed ratio and, with a preset, on the
// consensus's CBD-first scheme and the source.
std::string nota_prevalente(const PaginaTitolazione& p);

// Rows of the table a page holds: the first page, and every other.
constexpr int kRighePrimaPagina = 28;
constexpr int kRigheAltrePagine = 40;

// Draws the pages on `cr` (cairo_show_page between two pages, not after the
// last). The number of pages drawn.
int disegna_piano_titolazione(cairo_t* cr, const PaginaTitolazione& p, Ritagli* ritagli);

// The document, or nothing when the file could not be made (or the plan is
// not valid).
std::optional<std::string> pdf_piano_titolazione(const PaginaTitolazione& p);

}  // namespace vdl
