// The register and the pilot data in a spreadsheet, and the plans about to
// expire: the main window's menu "Registro" (Esporta CSV, Esporta raccolta
// dati, Piani in scadenza), the period window `esporta_raccolta`, the list
// `piani_scadenza`, and the scan of the register that runs once the main
// window has been drawn and puts a line in its status bar.
#pragma once

#include <gtk/gtk.h>

#include <functional>
#include <string>

GtkWidget* create_piani_scadenza();
GtkWidget* create_esporta_raccolta();

extern GtkWidget* piani_scadenza;
extern GtkWidget* esporta_raccolta;

gboolean on_piani_scadenza_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_treeview_scadenza_row_activated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column, gpointer data);
void on_uscita_scadenza_clicked(GtkButton* button, gpointer data);
gboolean on_esporta_raccolta_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_raccolta_annulla_clicked(GtkButton* button, gpointer data);
void on_raccolta_esporta_clicked(GtkButton* button, gpointer data);

// The file an export is written to: asks the user (a save dialog with the
// given title, suggested name and note); "" when the user gave none. Tests
// put their own chooser here.
using SceltaFileEsportazione =
    std::function<std::string(GtkWindow* parent, const char* title, const char* name, const char* note)>;
extern SceltaFileEsportazione vdl_scegli_file_esportazione;

// Entries read by the start-up scan in one turn of the main loop.
constexpr long kVociPerPasso = 4000;
// True once the start-up scan has read the whole register.
bool scansione_piani_finita();
