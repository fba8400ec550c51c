/*
 * Builds the Info window, whose two handlers must bear the names the signals in Info.ui use.
 */
#include "shell/info.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_btt_banuale_clicked),
    VDL_CALLBACK(on_btt_licenza_clicked),
};
const VdlWindowDef kDef = {"Info.ui", "Info", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_Info() { return vdl_ui_build(kDef); }
