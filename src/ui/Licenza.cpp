#include "shell/info.h"
#include "ui/builder.h"

namespace {
// "destroy" is connected by the opener (on_licenza_destroyed), not here.
const VdlCallback kCallbacks[] = {
    VDL_CALLBACK(on_chiudi_licenza_clicked),
};
const VdlWindowDef kDef = {"Licenza.ui", "Licenza", kCallbacks, G_N_ELEMENTS(kCallbacks)};
const VdlWindowRegistrar kReg(&kDef);
}  // namespace

GtkWidget* create_Licenza() { return vdl_ui_build(kDef); }
