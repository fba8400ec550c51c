/*
 * Builds the cancella_sostanze window; its handlers go into the builder before the signals are
 * connected, since connecting looks them up by name.
 */
#include "registries/materie_prime_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_btt_annulla_sostanze_clicked),
    VDL_CALLBACK(on_btt_del_sostanze_clicked),
};
const VdlWindowDef kDef = {"cancella_sostanze.ui", "cancella_sostanze", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_cancella_sostanze() { return vdl_ui_build(kDef); }
