#include "shell/openers.h"

// The register browser and its format upgrade arrive with the register; until
// then their entries do nothing.
void apri_registro_prescrizioni() {}
void on_archivio_prescrizioni1_activate(GtkMenuItem*, gpointer) { apri_registro_prescrizioni(); }
void on_aggiorna_formato_registro1_activate(GtkMenuItem*, gpointer) {}
