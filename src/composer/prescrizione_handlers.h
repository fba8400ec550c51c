// Every handler of the prescription window `Prescrizione` (src/ui/Prescrizione.ui
// names them, src/ui/Prescrizione.cpp tables them), grouped by the subsystem
// that implements it:
//   composer/prescrizione_window.cpp   the window, its lists, page changes,
//                                       closing, substances, forms, posology;
//   composer/ (dates, plan and pilot-programme fields, region);
//   printing/ (every print button and the consent window);
//   register/ (saving the prescription).
// A handler not built yet is an empty stub in that subsystem's
// prescrizione_stubs_window.cpp.
#pragma once

#include <gtk/gtk.h>

// ---------------------------------------------------------------------------
// The window, its lists, page changes and closing.
gboolean on_Prescrizione_delete_event(GtkWidget* widget, GdkEvent* event, gpointer data);
// GTK emits this before its own handler has changed the page, so gtk_notebook_get_current_page can
// still give the old one here. Use page_num, which counts from 0.
void on_notebook4_switch_page(GtkNotebook* notebook, GtkWidget* page, guint page_num, gpointer data);
// Returning TRUE stops the key from reaching the entry, FALSE lets it be typed. The entry's text
// does not yet include the key: pressing "a" after "ros" still reads "ros".
gboolean on_entry_pres_search_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
// Can also run while the list is being refilled, when no row is selected. Check the result of the
// selection query before using its iterator.
void on_treeview3_cursor_changed(GtkTreeView* view, gpointer data);
// Emitted on a double click or Enter. The path belongs to the caller, so copy it if it must
// outlive the call.
void on_treeview3_row_activated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column, gpointer data);
void on_prescr_reload_clicked(GtkToolButton* button, gpointer data);
// A GtkToolButton is not a kind of GtkButton, although both have a "clicked" signal. Connecting
// does not check the parameter types, so a wrong one here shows up only at run time.
void on_exit_piano_t_clicked(GtkToolButton* button, gpointer data);
// Destroying a window from code does not emit "delete-event", so cleanup done only in
// on_Prescrizione_delete_event would be missed on that path.
void on_exit_prescrizione_clicked(GtkToolButton* button, gpointer data);
void on_pp1_exit_clicked(GtkToolButton* button, gpointer data);
void on_pp2_exit_clicked(GtkToolButton* button, gpointer data);
void on_button_help_clicked(GtkButton* button, gpointer data);

// Clinical check buttons of the page "Piano Terapeutico".
void on_checkbutton_disturbi_toggled(GtkToggleButton* button, gpointer data);
// "toggled" is emitted when the button goes on and when it goes off, and also when code changes
// its state. The handler has to read the button's state rather than assume it was just ticked.
void on_checkbutton_terapia_psc_toggled(GtkToggleButton* button, gpointer data);
void on_checkbutton_gravidanza_toggled(GtkToggleButton* button, gpointer data);
void on_checkbutton_cons_informato_toggled(GtkToggleButton* button, gpointer data);
void on_checkbutton_anamnesi_cardio_toggled(GtkToggleButton* button, gpointer data);
void on_checkbutton_tempo_sufficiente_altri_farmaci_toggled(GtkToggleButton* button, gpointer data);
// The three indications exclude each other. Switching another button off from inside one of these
// handlers runs that button's handler before the call returns, so the flags must be right in
// either order.
void on_checkbutton_riduzione_dolore_cronico_toggled(GtkToggleButton* button, gpointer data);
void on_checkbutton_riduzione_dolore_spasticita_toggled(GtkToggleButton* button, gpointer data);
void on_checkbutton_riduzione_dolore_neuropatico_toggled(GtkToggleButton* button, gpointer data);

// ---------------------------------------------------------------------------
// Substances, preparation forms and dosage (page "Prescrizione").
gboolean on_cerca_sostanze_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_treeview4_cursor_changed(GtkTreeView* view, gpointer data);
void on_treeview4_row_activated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn* column, gpointer data);
gboolean on_quantita_sostanze_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_check_cartine_toggled(GtkToggleButton* button, gpointer data);
void on_check_olio_toggled(GtkToggleButton* button, gpointer data);
void on_check_capsule_toggled(GtkToggleButton* button, gpointer data);
void on_check_apribili_toggled(GtkToggleButton* button, gpointer data);
void on_check_orale_toggled(GtkToggleButton* button, gpointer data);
void on_check_inalatoria_toggled(GtkToggleButton* button, gpointer data);
void on_combo_posologia_changed(GtkComboBox* combo, gpointer data);
void on_combo_freq_changed(GtkComboBox* combo, gpointer data);
void on_combo_metodi_changed(GtkComboBox* combo, gpointer data);
void on_capsule_qt_changed(GtkEditable* editable, gpointer data);
void on_stima_impostazioni_changed(GtkEditable* editable, gpointer data);
void on_pulisci_ricetta_clicked(GtkToolButton* button, gpointer data);
// "Reload" of the raw materials (a tool button, so connected to "clicked").
void on_reload_sostanze2_pressed(GtkToolButton* button, gpointer data);

// ---------------------------------------------------------------------------
// Date entries and calendar buttons (composer/).
gboolean on_entry_data_sys_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
// For a typed character the key handler above runs first and this one after the text has changed.
// If the key handler returns TRUE the entry never gets the key, so this one does not run. Text set
// by code arrives only here.
void on_entry_data_sys_changed(GtkEditable* editable, gpointer data);
void on_data_sys_clicked(GtkButton* button, gpointer data);
void on_btt_calendar_clicked(GtkButton* button, gpointer data);
// Sees keys only, so a date written into the entry by code does not pass through it.
gboolean on_entry_data_sys2_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_data_sys2_clicked(GtkButton* button, gpointer data);
gboolean on_pp_data_init_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_pp_cal_init_terapia_clicked(GtkButton* button, gpointer data);
void on_pp_cal_fine_clicked(GtkButton* button, gpointer data);
void on_button_data_ultima_clicked(GtkButton* button, gpointer data);
void on_button_data_corrente_clicked(GtkButton* button, gpointer data);

// ---------------------------------------------------------------------------
// Region, plan and pilot-programme fields (composer/).
void on_combo_regione_changed(GtkComboBox* combo, gpointer data);
void on_prima_prescrizione_toggled(GtkToggleButton* button, gpointer data);
void on_prosecuzione_toggled(GtkToggleButton* button, gpointer data);
// The flags from MMG to PP2_TIMBRO are independent integers with nothing tying them together.
// Where options exclude each other, the handlers have to keep the flags consistent.
void on_pp_mmg_toggled(GtkToggleButton* button, gpointer data);
void on_pp_special_toggled(GtkToggleButton* button, gpointer data);
void on_pp_fm2_toggled(GtkToggleButton* button, gpointer data);
void on_pp_fm19_toggled(GtkToggleButton* button, gpointer data);
void on_pp_spasticita_toggled(GtkToggleButton* button, gpointer data);
void on_pp_cronico_toggled(GtkToggleButton* button, gpointer data);
void on_pp_anti_cinet_toggled(GtkToggleButton* button, gpointer data);
void on_pp_stimol_toggled(GtkToggleButton* button, gpointer data);
void on_pp_ipoten_toggled(GtkToggleButton* button, gpointer data);
void on_pp_gilles_toggled(GtkToggleButton* button, gpointer data);
void on_pp_altro_toggled(GtkToggleButton* button, gpointer data);
void on_pp_prima_toggled(GtkToggleButton* button, gpointer data);
void on_pp_prosecuzione_toggled(GtkToggleButton* button, gpointer data);
void on_pp_sospensione_toggled(GtkToggleButton* button, gpointer data);
void on_pp_migliorata_toggled(GtkToggleButton* button, gpointer data);
void on_pp_stabile_toggled(GtkToggleButton* button, gpointer data);
void on_pp_peggiorata_toggled(GtkToggleButton* button, gpointer data);
void on_pp_indesiderati_effetti_toggled(GtkToggleButton* button, gpointer data);
void on_pp_sosp_stabile_toggled(GtkToggleButton* button, gpointer data);
void on_pp_check_sosp_toggled(GtkToggleButton* button, gpointer data);
void on_pp_check_integra_toggled(GtkToggleButton* button, gpointer data);
void on_check_no_ind_toggled(GtkToggleButton* button, gpointer data);
void on_check_ef_ind_toggled(GtkToggleButton* button, gpointer data);
void on_check_inc_pos_toggled(GtkToggleButton* button, gpointer data);
void on_check_minore6_toggled(GtkToggleButton* button, gpointer data);
void on_check_612_toggled(GtkToggleButton* button, gpointer data);
void on_check_maggiore12_toggled(GtkToggleButton* button, gpointer data);
void on_check_migliorata2_toggled(GtkToggleButton* button, gpointer data);
void on_check_non_mdf_toggled(GtkToggleButton* button, gpointer data);
void on_check_peggiorata2_toggled(GtkToggleButton* button, gpointer data);
void on_check_si_effetti_toggled(GtkToggleButton* button, gpointer data);
void on_check_timbro_ssn_toggled(GtkToggleButton* button, gpointer data);
// gtk_entry_get_text returns memory owned by the entry, which is why the TEXT_ variables store a
// copy. An emptied entry gives an empty string, not NULL, so the variable is then set but empty,
// unlike after svuota_testi_pilota2.
void on_entry_altro_changed(GtkEditable* editable, gpointer data);
void on_entry_prodotto_changed(GtkEditable* editable, gpointer data);
void on_entry_posologia_changed(GtkEditable* editable, gpointer data);
void on_entry_osservazioni_changed(GtkEditable* editable, gpointer data);
void on_entry_luogo_changed(GtkEditable* editable, gpointer data);
void on_entry_data_ultima_changed(GtkEditable* editable, gpointer data);
// Runs for text set by code as well as typed text, so a date chosen in a calendar and written to
// the entry is noticed too.
void on_entry_data_prescrizione_changed(GtkEditable* editable, gpointer data);

// ---------------------------------------------------------------------------
// Printing (printing/).
void on_stampa_ricetta_clicked(GtkToolButton* button, gpointer data);
void on_stampa_prescrizione_clicked(GtkToolButton* button, gpointer data);
void on_stampa_piano_t_clicked(GtkToolButton* button, gpointer data);
void on_btt_non_ssn_clicked(GtkToolButton* button, gpointer data);
// The titration plan of an oil extract (printing/titolazione_window.cpp).
void on_btt_titolazione_clicked(GtkToolButton* button, gpointer data);
void on_stampa_prg_pl_clicked(GtkToolButton* button, gpointer data);
void on_button_pp_pg2_clicked(GtkToolButton* button, gpointer data);
void on_button_consenso_clicked(GtkToolButton* button, gpointer data);

// ---------------------------------------------------------------------------
// Saving the prescription into the register (register/).
void on_salva_prescrizione_clicked(GtkToolButton* button, gpointer data);

// The window's builder.
GtkWidget* create_Prescrizione();

// The small window "Selezione" that asks for a form the inhaled route allows;
// its button acts on its own window and the prescription window's forms.
GtkWidget* create_Selezione();
// The button's parents lead only to its own window, so the prescription window has to be reached
// another way. Changing a form button there runs its "toggled" handler, which has to finish before
// this window is destroyed only if it still reads from it.
void on_btt_selezione_clicked(GtkButton* button, gpointer data);
