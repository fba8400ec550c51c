// The print-position window "Coordinate di stampa": four pages, one per block
// of the SSN print. Several windows may be open; every handler acts on the
// window of the button it was sent from.
#pragma once

#include <gtk/gtk.h>

GtkWidget* create_coordinate();

// Stamp page.
void on_button_up_clicked(GtkButton* button, gpointer data);
void on_button_sx_clicked(GtkButton* button, gpointer data);
void on_button_dx_clicked(GtkButton* button, gpointer data);
void on_button_dn_clicked(GtkButton* button, gpointer data);
void on_def_coord_btt_clicked(GtkToolButton* button, gpointer data);
void on_ok_coord_btt_clicked(GtkToolButton* button, gpointer data);
void on_coordinate_chiudi_clicked(GtkToolButton* button, gpointer data);
// Text page.
void on_up_txt_clicked(GtkButton* button, gpointer data);
void on_left_txt_clicked(GtkButton* button, gpointer data);
void on_txt_dx_clicked(GtkButton* button, gpointer data);
void on_dn_txt_clicked(GtkButton* button, gpointer data);
void on_def_coord_txt_clicked(GtkToolButton* button, gpointer data);
void on_btt_salva_testo_clicked(GtkToolButton* button, gpointer data);
void on_chiudi_def_txt_clicked(GtkToolButton* button, gpointer data);
// Date page.
void on_up_data_clicked(GtkButton* button, gpointer data);
void on_data_sx_clicked(GtkButton* button, gpointer data);
void on_data_dx_clicked(GtkButton* button, gpointer data);
void on_data_dn_clicked(GtkButton* button, gpointer data);
void on_def_coord_data_clicked(GtkToolButton* button, gpointer data);
void on_btt_salva_data_clicked(GtkToolButton* button, gpointer data);
void on_chiudi_def_data_clicked(GtkToolButton* button, gpointer data);
// ASP page.
void on_up_asp_clicked(GtkButton* button, gpointer data);
void on_left_asp_clicked(GtkButton* button, gpointer data);
void on_right_asp_clicked(GtkButton* button, gpointer data);
void on_dn_asp_clicked(GtkButton* button, gpointer data);
void on_asp_def_clicked(GtkToolButton* button, gpointer data);
void on_asp_memo_clicked(GtkToolButton* button, gpointer data);
void on_asp_exit_clicked(GtkToolButton* button, gpointer data);
