/*
 * Builds the cancella window; each call makes a new builder and so a fresh, independent window for
 * the caller.
 */
#include "registries/medici_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_annulla_clicked),
    VDL_CALLBACK(on_conferma_clicked),
};
const VdlWindowDef kDef = {"cancella.ui", "cancella", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_cancella() { return vdl_ui_build(kDef); }
