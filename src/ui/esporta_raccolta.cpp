#include "register/esporta_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_esporta_raccolta_key_press_event),
    VDL_CALLBACK(on_raccolta_annulla_clicked),
    VDL_CALLBACK(on_raccolta_esporta_clicked),
};
const VdlWindowDef kDef = {"esporta_raccolta.ui", "esporta_raccolta", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_esporta_raccolta() { return vdl_ui_build(kDef); }
