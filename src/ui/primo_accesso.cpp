/*
 * Builds the primo_accesso window; the table decides only which functions can be bound, while
 * primo_accesso.ui decides which widget and signal use each.
 */
#include "access/access.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_utente_key_press_event),
    VDL_CALLBACK(on_button_cf_annulla_clicked),
    VDL_CALLBACK(on_salva_passwd_clicked),
};
const VdlWindowDef kDef = {"primo_accesso.ui", "primo_accesso", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_primo_accesso() { return vdl_ui_build(kDef); }
