/*
 * Builds the seleziona_medico window; unlike Licenza, its table also lists a destroyed handler, so
 * the description can connect that signal itself.
 */
#include "registries/medici_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_comboboxentry1_changed),
    VDL_CALLBACK(on_esc_medici_clicked),
    VDL_CALLBACK(on_seleziona_medico_destroyed),
};
const VdlWindowDef kDef = {"seleziona_medico.ui", "seleziona_medico", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_seleziona_medico() { return vdl_ui_build(kDef); }
