// The main window: nine icons, the menu bar, the release, the clock and the
// protection padlock.
#pragma once

#include <gtk/gtk.h>

extern GtkWidget* iconview;
extern GtkListStore* icon_list;
extern const char* const testo_icone[9];
extern char release[10];
extern GtkWidget* event_menu;
extern GtkWidget* eventbox3;
extern GtkWidget* eventime;
extern GtkWidget* label_release;

GtkWidget* create_deskbase();
void apri_deskbase_principale();
void make_icon_view(GtkWidget* window, const char* name);
void load_menu_icons();
gboolean setTime(GtkWidget* window);
// Shows the padlock picture ("../img/protected.png" or "../img/unprotected.png").
void vdl_set_padlock(bool protected_on);

void on_iconview1_item_activated(GtkIconView* view, GtkTreePath* path, gpointer data);
void on_nuova_prescrizione_menu_activate(GtkMenuItem* item, gpointer data);
void on_pazienti_activate(GtkMenuItem* item, gpointer data);
void on_anagrafica_medici1_activate(GtkMenuItem* item, gpointer data);
void on_esci2_activate(GtkMenuItem* item, gpointer data);
gboolean on_deskbase_delete_event(GtkWidget* widget, GdkEvent* event, gpointer data);
