/*
 * Builds the base window from base.ui and one table of handlers that vdl_ui_build registers by
 * name.
 */
#include "converter/converter_window.h"
#include "ui/builder.h"

namespace {
// A signal finds its function by matching this text: a handler left out of the table is not
// registered with the builder, whatever the header declares.
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_base_delete_event),      VDL_CALLBACK(on_button_thc_clicked),
    VDL_CALLBACK(on_button_clean_clicked),   VDL_CALLBACK(on_button_info_clicked),
    VDL_CALLBACK(on_button_gocce_clicked),   VDL_CALLBACK(on_button_exit_clicked),
    VDL_CALLBACK(on_entry1_key_press_event), VDL_CALLBACK(on_entry2_key_press_event),
    VDL_CALLBACK(on_entry3_key_press_event), VDL_CALLBACK(on_entry4_key_press_event),
    VDL_CALLBACK(on_entry5_key_press_event), VDL_CALLBACK(on_entry6_key_press_event),
    VDL_CALLBACK(on_radio_g_to_ml_toggled),  VDL_CALLBACK(on_radio_ml_to_g_toggled),
};
const VdlWindowDef kDef = {"base.ui", "base", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_base() { return vdl_ui_build(kDef); }
