// The window Selezione_modello, where the therapeutic-plan model is chosen.
#pragma once

#include <gtk/gtk.h>

GtkWidget* create_Selezione_modello();
// Opens the window, or presents the one already open.
void apri_selezione_modello();
void on_uscita_modello_clicked(GtkButton* button, gpointer data);
void on_selezione_modello_destroyed(GtkWidget* window, gpointer data);
