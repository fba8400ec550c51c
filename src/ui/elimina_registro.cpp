/*
 * Builds the elimina_registro window; the resource name and the toplevel id must both match, or
 * the build logs and returns null.
 */
#include "register/register_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_elimina_annulla_clicked),
    VDL_CALLBACK(on_elimina_conferma_clicked),
};
const VdlWindowDef kDef = {"elimina_registro.ui", "elimina_registro", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_elimina_registro() { return vdl_ui_build(kDef); }
