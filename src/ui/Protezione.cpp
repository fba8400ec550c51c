/*
 * Builds the Protezione window; its handler table and definition are static because the registry
 * keeps only a pointer to the definition.
 */
#include "access/access.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_cifratura_changed),
    VDL_CALLBACK(on_prot_annulla_clicked),
    VDL_CALLBACK(on_conferma_scelta_clicked),
};
const VdlWindowDef kDef = {"Protezione.ui", "Protezione", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_Protezione() { return vdl_ui_build(kDef); }
