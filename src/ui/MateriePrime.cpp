#include "registries/materie_prime_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_MateriePrime_delete_event),
    VDL_CALLBACK(on_uscita_sostanze_clicked),
    VDL_CALLBACK(on_ricarica_sostanze_clicked),
    VDL_CALLBACK(on_Elimina_sostanze_clicked),
    VDL_CALLBACK(on_modifica_sostanze_clicked),
    VDL_CALLBACK(on_Salva_sostanze_clicked),
    VDL_CALLBACK(on_salva_titolo_clicked),
    VDL_CALLBACK(on_Entry_sostanze_changed),
    VDL_CALLBACK(on_tipo_eccipiente_toggled),
    VDL_CALLBACK(on_treeview5_cursor_changed),
    VDL_CALLBACK(on_entry_modifica_sostanze_changed),
    VDL_CALLBACK(on_var_tipo_eccipiente_toggled),
};
const VdlWindowDef kDef = {"MateriePrime.ui", "MateriePrime", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_MateriePrime() { return vdl_ui_build(kDef); }
