#include "shell/openers.h"

// The print-model chooser arrives with printing; until then its entries do
// nothing.
void apri_print_model() {}
void on_seleziona_modello_piano_terapeutico1_activate(GtkMenuItem*, gpointer) { apri_selezione_modello(); }
void on_modelli_proscrizione1_activate(GtkMenuItem*, gpointer) { apri_print_model(); }
