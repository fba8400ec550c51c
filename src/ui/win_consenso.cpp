/*
 * Builds the win_consenso window; named widgets inside it can later be found through the
 * toplevel's object data.
 */
#include "printing/consenso_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_uscita_consenso_clicked),
    VDL_CALLBACK(on_stampa_consenso_clicked),
};
const VdlWindowDef kDef = {"win_consenso.ui", "win_consenso", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_win_consenso() { return vdl_ui_build(kDef); }
