// The model branch of the shared drop-down handler on_comboboxentry1_changed:
// every sender that is not the doctor-selection drop-down is the plan-model
// drop-down of the window Selezione_modello.
#pragma once

#include <gtk/gtk.h>

void modello_pt_combo_changed(GtkComboBox* combo);
