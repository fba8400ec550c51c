/*
 * Passes the menu item's activation on to the shell's opener.
 */
#include "shell/openers.h"

void on_seleziona_modello_piano_terapeutico1_activate(GtkMenuItem*, gpointer) { apri_selezione_modello(); }
