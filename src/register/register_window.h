// The register's windows: the upgrade window `Converti`, the browser
// `archivio` with its two deletion dialogs, and the save confirmation
// `conferma_salva_pres` of the prescription window.
#pragma once

#include <gtk/gtk.h>

#include <string>

GtkWidget* create_Converti();
GtkWidget* create_archivio();
GtkWidget* create_elimina_reg();
GtkWidget* create_elimina_registro();
GtkWidget* create_conferma_salva_pres();

// Upgrade window.
void on_annulla_conversione_clicked(GtkButton* button, gpointer data);
void on_conferma_conversione_clicked(GtkButton* button, gpointer data);

// Browser.
gboolean on_archivio_delete_event(GtkWidget* widget, GdkEvent* event, gpointer data);
void on_uscita_arc_clicked(GtkButton* button, gpointer data);
void on_reload_arc_clicked(GtkButton* button, gpointer data);
gboolean on_ricerca_arc_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_treeview6_cursor_changed(GtkTreeView* view, gpointer data);
void on_treeview6_row_activated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column, gpointer data);
void on_cancella_arc_clicked(GtkButton* button, gpointer data);
void on_elimina_arc_clicked(GtkButton* button, gpointer data);
void on_elimina_elemento_clicked(GtkButton* button, gpointer data);
void on_annulla_elemento_clicked(GtkButton* button, gpointer data);
void on_elimina_conferma_clicked(GtkButton* button, gpointer data);
void on_elimina_annulla_clicked(GtkButton* button, gpointer data);
// Opens the browser (or raises it) listing only the entries whose patient
// field is `paziente`.
void apri_registro_su_paziente(const std::string& paziente);
// Marks the browser closed and destroys it (a save makes its list stale).
void chiudi_registro_prescrizioni();

// Fills `view`'s list with field 0 of every record of `path`, in file order,
// and puts the cursor on the first row.
void load_list_reg(GtkWidget* view, const char* path);
// Lists the records whose field 0 contains `query`; true when one matched.
bool load_arc_search(GtkWidget* view, const char* path, const char* query);
// Empties the thirteen detail entries (when the browser exists) and forgets
// the selected record.
void pulisci_dettaglio_registro();

// The browser's state.
extern int Ricerca_arc;            // 1 while the list shows a search result
extern long Registro_selezionato;  // file index of the entry shown, or -1
extern char FIND_PAZIENTE[60];
extern char G_memo_posologia[61];
extern char G_memo_frequenza[61];

// The save confirmation dialog ("Salva" itself, on_salva_prescrizione_clicked,
// is declared with the prescription window's handlers).
void on_annulla_salva_clicked(GtkButton* button, gpointer data);
void on_conferma_salva_clicked(GtkButton* button, gpointer data);
