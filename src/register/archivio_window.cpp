#include "shell/openers.h"

// The register browser arrives with the register; until then its entries do
// nothing.
void apri_registro_prescrizioni() {}
void on_archivio_prescrizioni1_activate(GtkMenuItem*, gpointer) { apri_registro_prescrizioni(); }
