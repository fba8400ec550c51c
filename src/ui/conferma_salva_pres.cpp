/*
 * Builds the conferma_salva_pres window, giving back a toplevel that GTK's own list keeps alive
 * until the caller destroys it.
 */
#include "register/register_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_annulla_salva_clicked),
    VDL_CALLBACK(on_conferma_salva_clicked),
};
const VdlWindowDef kDef = {"conferma_salva_pres.ui", "conferma_salva_pres", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_conferma_salva_pres() { return vdl_ui_build(kDef); }
