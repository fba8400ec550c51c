#include "printing/modello_pt.h"

// The plan-model chooser arrives with the plan printing; until then a change
// of its drop-down does nothing.
void modello_pt_combo_changed(GtkComboBox*) {}
