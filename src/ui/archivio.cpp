/*
 * Builds the archivio window, pairing its table of handlers with the signals named in archivio.ui.
 */
#include "register/register_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_archivio_delete_event),    VDL_CALLBACK(on_uscita_arc_clicked),
    VDL_CALLBACK(on_reload_arc_clicked),       VDL_CALLBACK(on_ricerca_arc_key_press_event),
    VDL_CALLBACK(on_treeview6_cursor_changed), VDL_CALLBACK(on_treeview6_row_activated),
    VDL_CALLBACK(on_cancella_arc_clicked),     VDL_CALLBACK(on_elimina_arc_clicked),
};
// The second string must be the toplevel's id in the description; otherwise the build logs a
// critical message and returns null.
const VdlWindowDef kDef = {"archivio.ui", "archivio", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_archivio() { return vdl_ui_build(kDef); }
