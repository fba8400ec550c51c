// The prescription outside the national health service: one A4 page drawn
// whole (no form picture) with Pango text layouts at PangoCairo's default
// resolution of 96 dpi, the resolution its spacing is made for.
#pragma once

#include <cairo.h>
#include <pango/pango.h>

#include <optional>
#include <string>

#include "printing/pagine_documenti.h"

namespace vdl {
struct Ritagli;
}

// Plain text (never markup) in `font`, wrapped at word boundaries (falling
// back to characters) at `width` points, top-left corner at (x, y), in the
// current source colour; at most `height` points high (0: no limit), made
// smaller and then cut as every page text (pdf_page.h).
void non_ssn_text(cairo_t* cr, const char* text, const char* font, PangoAlignment alignment, double x, double y,
                  double width, double height = 0, vdl::Ritagli* ritagli = nullptr);
// A line of Pango markup in "Arial 10" from (56, y), wrapped at 483 points,
// at most one line (cut with "…").
void non_ssn_markup(cairo_t* cr, const char* markup, double y, vdl::Ritagli* ritagli = nullptr);
// A shaded box (42, y) 511 x height with its title and its text (which stays
// inside the box).
void non_ssn_section(cairo_t* cr, const char* title, const char* text, double y, double height,
                     vdl::Ritagli* ritagli = nullptr);

namespace vdl {

struct PaginaNonSsn {
  std::string nome;  // "Dott. %s %s"
  std::string specializzazione;
  std::string indirizzo;  // "%s - %s %s (%s)"
  std::string codice;     // "Cod. ENPAM %s  |  Tel. %s"
  std::string data;       // "Data: %s"
  std::string codice_paziente;
  std::string prescrizione;  // substances and form
  std::string posologia;     // "%s %s %s %s al giorno per via %s"
};

struct Composizione;

// The page's texts from composition `c` alone (its substances as the SSN
// form prints them).
PaginaNonSsn testi_non_ssn(const Composizione& c);
// The page's texts from the default doctor, the text of entry_data_sys2 and
// the substance text S of the SSN print, with the composition in the
// prescription state now.
PaginaNonSsn testi_non_ssn(const MedicoStampa& medico, const std::string& data, const std::string& sostanze);

// The posology sentence "%s %s %s %s al giorno per via %s" (posology, unit
// word, frequency, volta/volte, route) from the prescription state, at most
// 299 bytes.
std::string frase_posologia();
// The same sentence of composition `c` (the unit word from its form).
std::string frase_posologia(const Composizione& c);

// Draws the page; `logo` (may be NULL or in error) is painted 60 points high
// at (42, 39). What had to give way goes into `ritagli` (may be NULL).
void disegna_non_ssn(cairo_t* cr, const PaginaNonSsn& p, cairo_surface_t* logo, Ritagli* ritagli = nullptr);

}  // namespace vdl
