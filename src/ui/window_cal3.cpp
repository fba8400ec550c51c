/*
 * Builds the window_cal3 window around one handler, and adds its definition to the registry at
 * program start.
 */
#include "composer/date_window.h"
#include "ui/builder.h"

namespace {
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_calendar3_day_selected_double_click),
};
const VdlWindowDef kDef = {"window_cal3.ui", "window_cal3", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_window_cal3() { return vdl_ui_build(kDef); }
