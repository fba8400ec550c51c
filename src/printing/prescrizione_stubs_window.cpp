// Print buttons of the prescription window and its consent button, until
// they are built: each does nothing. Remove a stub here when its handler is
// built.
#include "composer/prescrizione_handlers.h"

void on_stampa_ricetta_clicked(GtkToolButton*, gpointer) {}
void on_stampa_prescrizione_clicked(GtkToolButton*, gpointer) {}
void on_stampa_piano_t_clicked(GtkToolButton*, gpointer) {}
void on_btt_non_ssn_clicked(GtkToolButton*, gpointer) {}
void on_stampa_prg_pl_clicked(GtkToolButton*, gpointer) {}
void on_button_pp_pg2_clicked(GtkToolButton*, gpointer) {}
