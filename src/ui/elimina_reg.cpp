/*
 * Builds the elimina_reg window, a separate definition from elimina_registro, with which it shares
 * a header but no handler.
 */
#include "register/register_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_annulla_elemento_clicked),
    VDL_CALLBACK(on_elimina_elemento_clicked),
};
const VdlWindowDef kDef = {"elimina_reg.ui", "elimina_reg", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_elimina_reg() { return vdl_ui_build(kDef); }
