#include "register/esporta_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_piani_scadenza_key_press_event),
    VDL_CALLBACK(on_treeview_scadenza_row_activated),
    VDL_CALLBACK(on_uscita_scadenza_clicked),
};
const VdlWindowDef kDef = {"piani_scadenza.ui", "piani_scadenza", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_piani_scadenza() { return vdl_ui_build(kDef); }
