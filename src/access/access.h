// Access protection, the windows: the start-up decision, the access window
// `primo_accesso` (first access, start-up login, confirming a protection
// switch) and the protection settings window `Protezione`.
#pragma once

#include <gtk/gtk.h>

#include "access/access_file.h"

// The start-up decision; called once by the program's start.
void avvia_verdalis();
// Builds, prepares and shows the access window (login mode when a valid
// account exists, first-access mode otherwise).
void apri_primo_accesso();
// Puts `text` ("" when null) into the message line of the access window.
void imposta_messaggio_accesso(GtkWidget* window, const char* text);

void on_salva_passwd_clicked(GtkToolButton* button, gpointer data);
gboolean on_utente_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_button_cf_annulla_clicked(GtkToolButton* button, gpointer data);
void on_primo_accesso_destroyed(GtkWidget* window, gpointer data);

// The protection switch asked for by the settings window, run by the access
// window once the password is confirmed and its key installed. False when
// it failed: the error is on the access window, which stays open.
bool esegui_cambio_protezione(GtkWidget* access_window);

GtkWidget* create_primo_accesso();
GtkWidget* create_Protezione();
void on_cifratura_changed(GtkComboBox* combo, gpointer data);
void on_prot_annulla_clicked(GtkToolButton* button, gpointer data);
void on_conferma_scelta_clicked(GtkToolButton* button, gpointer data);
