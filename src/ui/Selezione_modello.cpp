/*
 * Builds the Selezione_modello window; the handler name on_comboboxentry1_changed also stands in
 * the seleziona_medico table, so a change there concerns both windows.
 */
#include "printing/modello_pt_window.h"
#include "registries/medici_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_comboboxentry1_changed),
    VDL_CALLBACK(on_uscita_modello_clicked),
};
const VdlWindowDef kDef = {"Selezione_modello.ui", "Selezione_modello", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_Selezione_modello() { return vdl_ui_build(kDef); }
