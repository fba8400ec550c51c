// The raw-materials window `MateriePrime`, its deletion window
// `cancella_sostanze`, and the raw-material search of the composer's list.
#pragma once

#include <gtk/gtk.h>

// The store of `treeview5` (icon, name), made by make_view_all.
extern GtkListStore* lista_sostanze;

GtkWidget* create_MateriePrime();
GtkWidget* create_cancella_sostanze();

// Fills `store` with the raw materials of "sostanze.bin" whose name is valid
// and puts the cursor on the first row. Does nothing without view or store.
void load_sostanze(GtkWidget* view, GtkListStore* store);
// The composer's search: lists in `lista2` the raw materials of `file` whose
// name contains `query`, fills ELM_FOUND and INDEX_FOUND, puts the cursor of
// `view` on the first row. 1 when something matched, else 0; an empty query
// does nothing. The rows are kept with the view (vdl_list_fill) with the
// records read, so vdl_list_row_record and vdl_list_record map a row to its
// record.
int load_list2_search(GtkWidget* view, const char* file, const char* query);

gboolean on_MateriePrime_delete_event(GtkWidget* widget, GdkEvent* event, gpointer data);
void on_uscita_sostanze_clicked(GtkToolButton* button, gpointer data);
void on_ricarica_sostanze_clicked(GtkToolButton* button, gpointer data);
void on_Elimina_sostanze_clicked(GtkToolButton* button, gpointer data);
void on_modifica_sostanze_clicked(GtkToolButton* button, gpointer data);
void on_Salva_sostanze_clicked(GtkToolButton* button, gpointer data);
void on_Entry_sostanze_changed(GtkEditable* editable, gpointer data);
void on_tipo_eccipiente_toggled(GtkToggleButton* button, gpointer data);
void on_treeview5_cursor_changed(GtkTreeView* view, gpointer data);
void on_entry_modifica_sostanze_changed(GtkEditable* editable, gpointer data);
void on_var_tipo_eccipiente_toggled(GtkToggleButton* button, gpointer data);
// Stores the batch titre typed for the selected raw material (titoli.bin).
void on_salva_titolo_clicked(GtkButton* button, gpointer data);
void on_btt_annulla_sostanze_clicked(GtkButton* button, gpointer data);
void on_btt_del_sostanze_clicked(GtkButton* button, gpointer data);
