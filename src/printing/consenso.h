// The informed-consent document, started from the patients registry.
#pragma once

#include <gtk/gtk.h>

// Button `consenso_informato` of the patients window: the consent for the
// patient shown (reads `pv_nome`, `pv_citta`, `pv_indirizzo`, `pv_tel`).
void on_consenso_informato_clicked(GtkButton* button, gpointer data);
