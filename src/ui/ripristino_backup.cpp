#include "backup/backup.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_ripristino_backup_delete_event), VDL_CALLBACK(on_ripristino_utente_activate),
    VDL_CALLBACK(on_ripristino_conferma_activate),   VDL_CALLBACK(on_ripristino_annulla_clicked),
    VDL_CALLBACK(on_ripristino_conferma_clicked),
};
const VdlWindowDef kDef = {"ripristino_backup.ui", "ripristino_backup", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_ripristino_backup() { return vdl_ui_build(kDef); }
