// The information window `Info` ("About"), the licence viewer `Licenza` and
// the opening of the user manual.
#pragma once

#include <gtk/gtk.h>

GtkWidget* create_Info();
GtkWidget* create_Licenza();

void on_btt_banuale_clicked(GtkToolButton* button, gpointer data);
void on_btt_licenza_clicked(GtkToolButton* button, gpointer data);
void on_chiudi_licenza_clicked(GtkToolButton* button, gpointer data);
void on_licenza_destroyed(GtkWidget* window, gpointer data);

// Fills the licence view: the lines of `testo` with their tags, or the
// message for a missing licence when `testo` is null. Also used on its own
// (benchmark) on any text view.
void vdl_riempi_licenza(GtkTextView* view, const char* testo);
