/*
 * Builds the mex window, whose one handler is registered by name before the signals are connected.
 */
#include "shell/support.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_chiudi_mex_clicked),
};
const VdlWindowDef kDef = {"mex.ui", "mex", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_mex() { return vdl_ui_build(kDef); }
