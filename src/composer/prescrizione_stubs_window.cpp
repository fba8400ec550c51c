// Handlers of the prescription window's region and plan and
// pilot-programme fields, until they are built: each does nothing. Remove a stub here when its handler is built.
#include "composer/prescrizione_handlers.h"

// Gives the window's "changed" and "toggled" signals callbacks with empty bodies, so the widgets
// react on screen while no state is touched. The parameters are the emitting widget and the user
// data, unnamed because nothing reads them. Values of these fields that matter elsewhere are read
// or written directly by prescrizione_window.cpp: the chosen region, for example, is taken from
// combo_regione when the first pilot page is entered, not when the choice changes.
void on_combo_regione_changed(GtkComboBox*, gpointer) {}
void on_prima_prescrizione_toggled(GtkToggleButton*, gpointer) {}
void on_prosecuzione_toggled(GtkToggleButton*, gpointer) {}
void on_pp_mmg_toggled(GtkToggleButton*, gpointer) {}
void on_pp_special_toggled(GtkToggleButton*, gpointer) {}
void on_pp_fm2_toggled(GtkToggleButton*, gpointer) {}
void on_pp_fm19_toggled(GtkToggleButton*, gpointer) {}
// With nothing done here, ticking one of pp_spasticita and pp_cronico does not untick the other;
// pagina_pilota1 therefore sets both buttons itself, one on and one off.
void on_pp_spasticita_toggled(GtkToggleButton*, gpointer) {}
void on_pp_cronico_toggled(GtkToggleButton*, gpointer) {}
void on_pp_anti_cinet_toggled(GtkToggleButton*, gpointer) {}
void on_pp_stimol_toggled(GtkToggleButton*, gpointer) {}
void on_pp_ipoten_toggled(GtkToggleButton*, gpointer) {}
void on_pp_gilles_toggled(GtkToggleButton*, gpointer) {}
void on_pp_altro_toggled(GtkToggleButton*, gpointer) {}
void on_pp_prima_toggled(GtkToggleButton*, gpointer) {}
void on_pp_prosecuzione_toggled(GtkToggleButton*, gpointer) {}
void on_pp_sospensione_toggled(GtkToggleButton*, gpointer) {}
void on_pp_migliorata_toggled(GtkToggleButton*, gpointer) {}
void on_pp_stabile_toggled(GtkToggleButton*, gpointer) {}
void on_pp_peggiorata_toggled(GtkToggleButton*, gpointer) {}
void on_pp_indesiderati_effetti_toggled(GtkToggleButton*, gpointer) {}
void on_pp_sosp_stabile_toggled(GtkToggleButton*, gpointer) {}
void on_pp_check_sosp_toggled(GtkToggleButton*, gpointer) {}
void on_pp_check_integra_toggled(GtkToggleButton*, gpointer) {}
void on_check_no_ind_toggled(GtkToggleButton*, gpointer) {}
void on_check_ef_ind_toggled(GtkToggleButton*, gpointer) {}
void on_check_inc_pos_toggled(GtkToggleButton*, gpointer) {}
void on_check_minore6_toggled(GtkToggleButton*, gpointer) {}
void on_check_612_toggled(GtkToggleButton*, gpointer) {}
void on_check_maggiore12_toggled(GtkToggleButton*, gpointer) {}
void on_check_migliorata2_toggled(GtkToggleButton*, gpointer) {}
void on_check_non_mdf_toggled(GtkToggleButton*, gpointer) {}
void on_check_peggiorata2_toggled(GtkToggleButton*, gpointer) {}
void on_check_si_effetti_toggled(GtkToggleButton*, gpointer) {}
void on_check_timbro_ssn_toggled(GtkToggleButton*, gpointer) {}
// GtkEditable is the interface an entry implements, so a body would get the widget through it.
// "changed" also follows text set by the program, not just typing.
void on_entry_altro_changed(GtkEditable*, gpointer) {}
void on_entry_prodotto_changed(GtkEditable*, gpointer) {}
void on_entry_posologia_changed(GtkEditable*, gpointer) {}
void on_entry_osservazioni_changed(GtkEditable*, gpointer) {}
void on_entry_luogo_changed(GtkEditable*, gpointer) {}
void on_entry_data_ultima_changed(GtkEditable*, gpointer) {}
// Opening the window writes today's date into entry_data_prescrizione, so a handler for that
// field's changes must expect to run before the window is shown.
void on_entry_data_prescrizione_changed(GtkEditable*, gpointer) {}
