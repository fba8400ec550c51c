// Composing on the page "Prescrizione": search and selection of the raw
// materials, the quantity entry, forms, route, posology and the preview.
#include "composer/prescrizione_handlers.h"
#include "composer/prescrizione_window.h"

// The composing handlers arrive with the composing logic; until then they
// leave the key and the state alone.
gboolean on_cerca_sostanze_key_press_event(GtkWidget*, GdkEventKey*, gpointer) { return FALSE; }
void on_treeview4_cursor_changed(GtkTreeView*, gpointer) {}
void on_treeview4_row_activated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer) {}
gboolean on_quantita_sostanze_key_press_event(GtkWidget*, GdkEventKey*, gpointer) { return FALSE; }
void on_check_cartine_toggled(GtkToggleButton*, gpointer) {}
void on_check_olio_toggled(GtkToggleButton*, gpointer) {}
void on_check_capsule_toggled(GtkToggleButton*, gpointer) {}
void on_check_apribili_toggled(GtkToggleButton*, gpointer) {}
void on_check_orale_toggled(GtkToggleButton*, gpointer) {}
void on_check_inalatoria_toggled(GtkToggleButton*, gpointer) {}
void on_combo_posologia_changed(GtkComboBox*, gpointer) {}
void on_combo_freq_changed(GtkComboBox*, gpointer) {}
void on_combo_metodi_changed(GtkComboBox*, gpointer) {}
void on_capsule_qt_changed(GtkEditable*, gpointer) {}
void on_pulisci_ricetta_clicked(GtkToolButton*, gpointer) {}
void on_reload_sostanze2_pressed(GtkToolButton*, gpointer) {}
