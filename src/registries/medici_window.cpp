#include "shell/openers.h"

// The doctors registry and the default-doctor chooser arrive with their own
// work; until then opening them does nothing.
void apri_anagrafica_medici() {}
void on_seleziona_medico_predefinito1_activate(GtkMenuItem*, gpointer) {}
