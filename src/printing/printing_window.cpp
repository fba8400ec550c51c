#include "shell/openers.h"

// The print-model chooser, the print positions and the plan-model choice
// arrive with printing; until then their entries do nothing.
void apri_print_model() {}
void apri_coordinate() {}
void on_posizione_timbro_activate(GtkMenuItem*, gpointer) { apri_coordinate(); }
void on_seleziona_modello_piano_terapeutico1_activate(GtkMenuItem*, gpointer) { apri_selezione_modello(); }
void on_modelli_proscrizione1_activate(GtkMenuItem*, gpointer) { apri_print_model(); }
