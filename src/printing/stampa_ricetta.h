// The two print buttons of the prescription window's page "Prescrizione":
// the SSN form through the print dialog and the galenic prescription PDF,
// and the print operation's handlers.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

// on_stampa_ricetta_clicked and on_stampa_prescrizione_clicked are declared
// with the window's other handlers.
#include "composer/prescrizione_handlers.h"

// "draw-page" and "end-print" of the SSN print; `record` is the print's own
// record (it belongs to the handler that runs the operation).
void draw_page(GtkPrintOperation* operation, GtkPrintContext* context, gint page, gpointer record);
void end_print(GtkPrintOperation* operation, GtkPrintContext* context, gpointer record);

// The galenic prescription PDF of the current prescription, the texts of the
// prescription window included. The path, or none on failure.
std::optional<std::string> modello_prescrizione();

// Runs the SSN print with `action`, on the kept settings and paper (A4 when
// none was kept), the page laid out from the paper's corner; the settings are
// kept again after a print that went ahead. With
// GTK_PRINT_OPERATION_ACTION_EXPORT the page goes to the PDF
// `export_filename` (the tests' way in) and nothing is kept.
// Said once, before the first SSN print laid out from the paper's corner.
constexpr const char* kAvvisoPosizione =
    "Controllare la posizione di stampa con una prova:\nla ricetta SSN ora si stampa dall'angolo del foglio,\n"
    "nello stesso punto su ogni stampante.";

// The page is the composition the window shows at the call.
GtkPrintOperationResult stampa_ricetta_ssn(GtkPrintOperationAction action, const char* export_filename);
// The same for composition `c`, taken by the caller: the page is drawn from
// it alone, whenever the (asynchronous) dialog gets to drawing.
namespace vdl {
struct Composizione;
}
GtkPrintOperationResult stampa_ricetta_ssn(const vdl::Composizione& c, GtkPrintOperationAction action,
                                           const char* export_filename);
