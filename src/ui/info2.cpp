#include "converter/converter_window.h"
#include "ui/builder.h"

namespace {
// The window has no handlers of its own: its close box closes it.
const VdlWindowDef kDef = {"info2.ui", "info2", nullptr, 0};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_info2() { return vdl_ui_build(kDef); }
