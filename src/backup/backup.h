// The backup and restore windows: "Impostazioni" > "Backup dei dati" and
// "Ripristina da backup", and the reminder in the main window's status line.
#pragma once

#include <gtk/gtk.h>

#include <string>

extern GtkWidget* backup_dati;
extern GtkWidget* ripristino_backup;

GtkWidget* create_backup_dati();
GtkWidget* create_ripristino_backup();

// How a folder (backup) or an archive (restore) is chosen: the toolkit's
// file chooser, opened on `iniziale`; "" when the doctor cancels. Tests put
// their own choice here.
using VdlSceltaFile = std::string (*)(GtkWindow* parent, bool cartella, const std::string& iniziale);
extern VdlSceltaFile vdl_backup_scegli;
std::string vdl_backup_scegli_con_dialogo(GtkWindow* parent, bool cartella, const std::string& iniziale);

gboolean on_backup_dati_delete_event(GtkWidget* widget, GdkEvent* event, gpointer data);
void on_backup_chiudi_clicked(GtkButton* button, gpointer data);
void on_backup_avvia_clicked(GtkButton* button, gpointer data);
gboolean on_ripristino_backup_delete_event(GtkWidget* widget, GdkEvent* event, gpointer data);
void on_ripristino_utente_activate(GtkEntry* entry, gpointer data);
void on_ripristino_conferma_activate(GtkEntry* entry, gpointer data);
void on_ripristino_annulla_clicked(GtkButton* button, gpointer data);
void on_ripristino_conferma_clicked(GtkButton* button, gpointer data);
