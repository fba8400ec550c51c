// The therapeutic-plan model chooser's part of the drop-down handler that it
// shares with the default-doctor chooser.
#pragma once

#include <gtk/gtk.h>

// A change of a drop-down that is not the doctors' one of "Selezione Medico".
void modello_pt_combo_changed(GtkComboBox* combo);
