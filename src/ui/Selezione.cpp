/*
 * Builds the Selezione window with its single handler, and yields null when the description cannot
 * be loaded.
 */
#include "composer/prescrizione_handlers.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_btt_selezione_clicked),
};
const VdlWindowDef kDef = {"Selezione.ui", "Selezione", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_Selezione() { return vdl_ui_build(kDef); }
