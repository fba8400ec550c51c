// The SSN prescription: text only, written onto the pre-printed paper form
// through the print dialog, in millimetres from the top-left corner of the
// printable area. The texts are worked out here from the prescription state,
// the default-doctor cache and the position files; the page is drawn over
// cairo with a Pango layout made by the caller (the print context's in the
// program, one at 25.4 dpi in the tests: one layout unit = one millimetre).
#pragma once

#include <cairo.h>
#include <pango/pangocairo.h>

#include <string>

#include "printing/pdf_page.h"
#include "printing/print_positions.h"

// Fills Ricetta_sostanze_stampa_ssn: the items "%s g %s" of the (at most two)
// substances added, each cut to 139 bytes, joined by "\ne "; with none added,
// the one item of ricetta.sostanze and ricetta.quantita. At most 359 bytes.
void sostanze_con_quantita_ricetta_ssn();

namespace vdl {

// The date in the form's boxes: day, month and the last two year digits,
// each pair spread with three blanks, the groups joined by five
// ("18/12/26" and "18/12/2026" give "1   8     1   2     2   6"). A text
// that is not a date gives characters 1-2, 4-5 and 7-8 as they are
// (missing ones print as nothing).
std::string testo_data_ssn(const std::string& entry);

// "goccia"/"gocce" and the like by the integer value of ricetta.posologia,
// "volta"/"volte" by that of ricetta.frequenza.
int valore_intero(const std::string& text);

struct PaginaSsn {
  std::string codice_paziente;  // at (5, 0)
  std::string asp;              // Residenza_asp, at most 199 bytes
  std::string prescrizione;     // by ricetta.forma, at most 799 bytes
  std::string medico;           // the doctor block, at most 349 bytes
  std::string data;             // testo_data_ssn of entry_data_sys2
  PuntoMm timbro, testo, pos_data, pos_asp;
};

struct Composizione;

// The page of composition `c`: reads the four position files (their lines
// on standard output) and builds every text from `c` alone.
PaginaSsn pagina_ssn(const Composizione& c);
// The page of the composition in the prescription state now (the
// default-doctor cache refreshed first). `data_entry`: the text of
// entry_data_sys2.
PaginaSsn pagina_ssn(const std::string& data_entry);

// The wrap width of the prescription text: what is left of the printable
// width right of the text's X, never less than 40 mm.
double larghezza_testo_ssn(double larghezza_pagina_mm, double x_testo_mm);

// Draws the page: every text with its top-left corner at its point, "arial
// 10" through `layout` (whose context gets unrounded glyph positions).
// `larghezza_pagina_mm`: the printable width; `altezza_pagina_mm` the
// printable height (0: no limit), below which the prescription text is cut
// with "…". A character no installed font has prints as "?". What had to
// give way goes into `ritagli` (may be NULL).
void disegna_pagina_ssn(cairo_t* cr, PangoLayout* layout, const PaginaSsn& pagina, double larghezza_pagina_mm,
                        double altezza_pagina_mm = 0, Ritagli* ritagli = nullptr);

}  // namespace vdl
