#include "backup/backup.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_backup_dati_delete_event),
    VDL_CALLBACK(on_backup_chiudi_clicked),
    VDL_CALLBACK(on_backup_avvia_clicked),
};
const VdlWindowDef kDef = {"backup_dati.ui", "backup_dati", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_backup_dati() { return vdl_ui_build(kDef); }
