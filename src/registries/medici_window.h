// The doctors registry window `anagrafica`, its deletion window `cancella`,
// and the default-doctor chooser `seleziona_medico`. The file work is in
// medici_file.cpp.
#pragma once

#include <gtk/gtk.h>

#include <string>

// The store of `treeview1` (icon, "%s %s"), made by make_view_all.
extern GtkListStore* lista_medici;

GtkWidget* create_anagrafica();
GtkWidget* create_cancella();
GtkWidget* create_seleziona_medico();

// Fills `store` with the doctors of `path` whose first name is printable
// ASCII and puts the cursor on the first row. Does nothing without view or
// store.
void load_list12(GtkWidget* view, const char* path, GtkListStore* store);

gboolean on_anagrafica_delete_event(GtkWidget* widget, GdkEvent* event, gpointer data);
void on_notebook1_switch_page(GtkNotebook* notebook, GtkWidget* page, guint page_num, gpointer data);
void on_nome_changed(GtkEditable* editable, gpointer data);
void on_Cognome_changed(GtkEditable* editable, gpointer data);
void on_indirizzo_changed(GtkEditable* editable, gpointer data);
void on_citta_changed(GtkEditable* editable, gpointer data);
void on_frm_prov_changed(GtkEditable* editable, gpointer data);
void on_frm_cap_changed(GtkEditable* editable, gpointer data);
void on_frm_tel_changed(GtkEditable* editable, gpointer data);
void on_c_farma_changed(GtkEditable* editable, gpointer data);
void on_email_med_changed(GtkEditable* editable, gpointer data);
void on_centro_p_changed(GtkEditable* editable, gpointer data);
void on_azienda_san_changed(GtkEditable* editable, gpointer data);
void on_Specializzazione_changed(GtkEditable* editable, gpointer data);
gboolean on_nome_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_Cognome_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_indirizzo_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_citta_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_frm_prov_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_frm_cap_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_frm_tel_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_c_farma_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_email_med_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_centro_p_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_azienda_san_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_Specializzazione_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_chiudi1_clicked(GtkToolButton* button, gpointer data);
void on_chiudi2_clicked(GtkToolButton* button, gpointer data);
void on_salva1_clicked(GtkToolButton* button, gpointer data);
void on_treeview1_cursor_changed(GtkTreeView* view, gpointer data);
void on_v_nome_changed(GtkEditable* editable, gpointer data);
// Connected to the "changed" signal of `v_cognome`, whatever its name says.
void on_v_cognome_key_press_event(GtkEditable* editable, gpointer data);
void on_v_indirizzo_changed(GtkEditable* editable, gpointer data);
void on_v_citta_changed(GtkEditable* editable, gpointer data);
void on_v_prov_changed(GtkEditable* editable, gpointer data);
void on_v_cap_changed(GtkEditable* editable, gpointer data);
void on_v_tel_changed(GtkEditable* editable, gpointer data);
void on_v_enpam_changed(GtkEditable* editable, gpointer data);
void on_v_email_med_changed(GtkEditable* editable, gpointer data);
void on_v_centro_changed(GtkEditable* editable, gpointer data);
void on_v_azienda_san_changed(GtkEditable* editable, gpointer data);
void on_v_specializzazione_changed(GtkEditable* editable, gpointer data);
void on_salva2_clicked(GtkToolButton* button, gpointer data);
void on_reload_clicked(GtkToolButton* button, gpointer data);
void on_elimina_clicked(GtkToolButton* button, gpointer data);
void on_predefinita_activate(GtkButton* button, gpointer data);
void on_conferma_clicked(GtkButton* button, gpointer data);
void on_annulla_clicked(GtkButton* button, gpointer data);

// "Selezione Medico".
void on_comboboxentry1_changed(GtkComboBox* combo, gpointer data);
void on_esc_medici_clicked(GtkButton* button, gpointer data);
void on_seleziona_medico_destroyed(GtkWidget* widget, gpointer data);

// The edit buffers of the management page ("X": untouched), for tests.
const std::string& medico_buffer_modifica(size_t campo);
// The record index shown in the management entries, -1 for none.
long medico_selezionato();
