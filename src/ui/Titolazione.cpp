#include "printing/titolazione_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_Titolazione_destroyed),  VDL_CALLBACK(on_combo_tit_protocollo_changed),
    VDL_CALLBACK(on_titolazione_changed),    VDL_CALLBACK(on_btt_tit_chiudi_clicked),
    VDL_CALLBACK(on_btt_tit_stampa_clicked),
};
const VdlWindowDef kDef = {"Titolazione.ui", "Titolazione", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_Titolazione() { return vdl_ui_build(kDef); }
