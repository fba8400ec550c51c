/*
 * Builds the Converti window from its description, registering two handlers by name; the result is
 * null when the build fails.
 */
#include "register/register_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_annulla_conversione_clicked),
    VDL_CALLBACK(on_conferma_conversione_clicked),
};
const VdlWindowDef kDef = {"Converti.ui", "Converti", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_Converti() { return vdl_ui_build(kDef); }
