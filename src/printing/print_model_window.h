// The blank forms window "Sampa modelli di prescrizione": the chosen blank
// form (a PDF under ../png/pdf) is handed to the document opener.
#pragma once

#include <gtk/gtk.h>

GtkWidget* create_print_model();
void on_Conferma_stampa_clicked(GtkButton* button, gpointer data);
void on_annulla_stampa_clicked(GtkButton* button, gpointer data);

// The blank form of a drop-down text, or NULL when the text names none. The
// text is only compared with the three items, never turned into a path.
const char* modulo_in_bianco(const char* testo);
