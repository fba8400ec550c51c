/*
 * Builds the print_model window, returning null after a logged critical message if its resource is
 * absent or does not parse.
 */
#include "printing/print_model_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_Conferma_stampa_clicked),
    VDL_CALLBACK(on_annulla_stampa_clicked),
};
const VdlWindowDef kDef = {"print_model.ui", "print_model", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_print_model() { return vdl_ui_build(kDef); }
