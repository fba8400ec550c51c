#include "shell/deskbase.h"
#include "shell/openers.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_deskbase_delete_event),
    VDL_CALLBACK(on_iconview1_item_activated),
    VDL_CALLBACK(on_nuova_prescrizione_menu_activate),
    VDL_CALLBACK(on_archivio_prescrizioni1_activate),
    VDL_CALLBACK(on_pazienti_activate),
    VDL_CALLBACK(on_anagrafica_medici1_activate),
    VDL_CALLBACK(on_sostanze_activate),
    VDL_CALLBACK(on_esci2_activate),
    VDL_CALLBACK(on_sicurezza_activate),
    VDL_CALLBACK(on_posizione_timbro_activate),
    VDL_CALLBACK(on_seleziona_modello_piano_terapeutico1_activate),
    VDL_CALLBACK(on_seleziona_medico_predefinito1_activate),
    VDL_CALLBACK(on_aggiorna_formato_registro1_activate),
    VDL_CALLBACK(on_modelli_proscrizione1_activate),
};
const VdlWindowDef kDef = {"deskbase.ui", "deskbase", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_deskbase() { return vdl_ui_build(kDef); }
