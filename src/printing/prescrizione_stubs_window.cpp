// The two print buttons of the prescription window not built yet: each does
// nothing. Remove a stub here when its handler is built.
#include "composer/prescrizione_handlers.h"

void on_stampa_ricetta_clicked(GtkToolButton*, gpointer) {}
void on_stampa_prescrizione_clicked(GtkToolButton*, gpointer) {}
