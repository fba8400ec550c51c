/*
 * Builds the cancella_pazienti window, whose handler names carry a 2 that keeps them apart from
 * those of cancella.
 */
#include "registries/pazienti_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_annulla2_clicked),
    VDL_CALLBACK(on_conferma2_clicked),
};
const VdlWindowDef kDef = {"cancella_pazienti.ui", "cancella_pazienti", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_cancella_pazienti() { return vdl_ui_build(kDef); }
