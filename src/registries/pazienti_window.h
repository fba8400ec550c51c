// The patients registry window `pazienti` and its deletion window
// `cancella_pazienti`; the listing and the search that the prescription
// window's patient list uses too. The file work is in pazienti_file.cpp.
#pragma once

#include <gtk/gtk.h>

#include <string>

// The store of `treeview2` (icon, name), made by make_view_all.
extern GtkListStore* lista_pazienti;

GtkWidget* create_pazienti();
GtkWidget* create_cancella_pazienti();

// Fills `store` with every patient of `path` whose name is printable ASCII,
// keeps each row's record index with the view (vdl_list_row_record) and puts
// the cursor on the first row. Does nothing when the view or store is
// missing.
void load_list_all(GtkWidget* view, const char* path, GtkListStore* store);
// Fills `store` with every patient whose name contains `query` and puts the
// cursor on the first row. False, doing nothing, for an empty query; false
// after clearing the store when nothing matches.
bool load_list_search(GtkWidget* view, const char* path, const char* query, GtkListStore* store);

gboolean on_pazienti_delete_event(GtkWidget* widget, GdkEvent* event, gpointer data);
void on_notebook3_switch_page(GtkNotebook* notebook, GtkWidget* page, guint page_num, gpointer data);
void on_nome_paziente_changed(GtkEditable* editable, gpointer data);
void on_indirizzo_paziente_changed(GtkEditable* editable, gpointer data);
void on_citta_paziente_changed(GtkEditable* editable, gpointer data);
void on_provincia_paziente_changed(GtkEditable* editable, gpointer data);
void on_cap_paziente_changed(GtkEditable* editable, gpointer data);
void on_tel_paziente_changed(GtkEditable* editable, gpointer data);
void on_codice_paziente_changed(GtkEditable* editable, gpointer data);
void on_eta_p_changed(GtkEditable* editable, gpointer data);
void on_sesso_p_changed(GtkEditable* editable, gpointer data);
void on_paz_centro_pr_changed(GtkEditable* editable, gpointer data);
gboolean on_nome_paziente_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_indirizzo_paziente_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_citta_paziente_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_provincia_paziente_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_cap_paziente_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_tel_paziente_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_codice_paziente_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_eta_p_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_sesso_p_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_paz_centro_pr_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_pz_uscita1_clicked(GtkToolButton* button, gpointer data);
void on_p_uscita2_clicked(GtkToolButton* button, gpointer data);
void on_p_salva1_clicked(GtkToolButton* button, gpointer data);
gboolean on_find_pazienti_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_treeview2_cursor_changed(GtkTreeView* view, gpointer data);
void on_pv_nome_changed(GtkEditable* editable, gpointer data);
void on_pv_indirizzo_changed(GtkEditable* editable, gpointer data);
void on_pv_citta_changed(GtkEditable* editable, gpointer data);
void on_pv_prov_changed(GtkEditable* editable, gpointer data);
void on_pv_cap_changed(GtkEditable* editable, gpointer data);
void on_pv_tel_changed(GtkEditable* editable, gpointer data);
void on_pv_cod_changed(GtkEditable* editable, gpointer data);
void on_pv_eta_changed(GtkEditable* editable, gpointer data);
void on_pv_sesso_changed(GtkEditable* editable, gpointer data);
void on_pv_asp_res_changed(GtkEditable* editable, gpointer data);
void on_p_salva2_clicked(GtkToolButton* button, gpointer data);
void on_p_reload_clicked(GtkToolButton* button, gpointer data);
void on_p_cancella_clicked(GtkToolButton* button, gpointer data);
void on_conferma2_clicked(GtkButton* button, gpointer data);
void on_annulla2_clicked(GtkButton* button, gpointer data);

// The edit buffers of the management page ("X": untouched), the record
// shown (-1: none) and the search flag, for tests.
const std::string& paziente_buffer_modifica(size_t campo);
long paziente_selezionato();
bool pazienti_in_ricerca();
