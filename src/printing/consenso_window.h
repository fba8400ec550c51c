// The window "Consenso Informato" (`win_consenso`, the newest one open) and
// the consent page it prints.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

GtkWidget* create_win_consenso();
// Opens a new consent window for the patient given (NULL texts are empty).
void apri_win_consenso(const char* nome, const char* citta, const char* indirizzo, const char* telefono);
void on_uscita_consenso_clicked(GtkToolButton* button, gpointer data);
void on_stampa_consenso_clicked(GtkToolButton* button, gpointer data);
// The consent page of the window `window` belongs to: path of the PDF, or
// none when it could not be made.
std::optional<std::string> modello_consenso(GtkWidget* window);
