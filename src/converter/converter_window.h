// The converter window `base` ("Convertitore") and its information window
// `info2` ("Autore"). Several converter windows may be open at once; each keeps
// its own conversion direction as object data "Da_grammo_a_ml" on the window
// (1: mg/g -> mg/ml, 0: mg/ml -> mg/g; a new window starts at 0).
#pragma once

#include <gtk/gtk.h>

GtkWidget* create_base();
GtkWidget* create_info2();

// Direction of the converter window that `widget` belongs to.
int converter_direzione(GtkWidget* widget);

gboolean on_base_delete_event(GtkWidget* widget, GdkEvent* event, gpointer data);
void on_button_thc_clicked(GtkToolButton* button, gpointer data);
void on_button_clean_clicked(GtkToolButton* button, gpointer data);
void on_button_info_clicked(GtkToolButton* button, gpointer data);
void on_button_gocce_clicked(GtkToolButton* button, gpointer data);
void on_button_exit_clicked(GtkToolButton* button, gpointer data);
gboolean on_entry1_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_entry2_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_entry3_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_entry4_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_entry5_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
gboolean on_entry6_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer data);
void on_radio_g_to_ml_toggled(GtkToggleButton* button, gpointer data);
void on_radio_ml_to_g_toggled(GtkToggleButton* button, gpointer data);
