// Widget support shared by every window: finding widgets by name, pictures,
// colours, filling entries, the message box and the list layouts.
#pragma once

#include <gtk/gtk.h>

#include <string>

// Finds the widget called `name` in the window that `widget` belongs to,
// climbing menus through their attach widget. NULL (and a warning) if absent.
GtkWidget* lookup_widget(GtkWidget* widget, const gchar* name);

// Prepends a directory to the picture search list.
void add_pixmap_directory(const gchar* directory);
// Image widget of the first directory that has the file; an empty image and a
// warning when none has it.
GtkWidget* create_pixmap(GtkWidget* widget, const gchar* filename);
// Path of the picture in the first directory that has it, or "".
std::string vdl_find_pixmap_file(const char* filename);

// Changes one colour of the widget: slots "bg_normal", "fg_normal",
// "bg_prelight", "bg_active", "fg_active", "bg_selected", "fg_selected".
// Other slot names change nothing. Earlier changes of other slots stay.
void setcolor(int r, int g, int b, GtkWidget* widget, const char* slot);

// Sets the text of the entry called `entry_name` ("" for NULL).
void text_to(GtkWidget* widget, const gchar* entry_name, const gchar* text);

// Message box: a new non-modal "Messaggio" window with a beep.
void messaggio(const gchar* text);
GtkWidget* create_mex();
void on_chiudi_mex_clicked(GtkButton* button, gpointer user_data);

// Loads the row icon "../img/mini/<icon>" ("asl.png" when empty) into
// `pixbuf`, releasing the previous one; on failure reports on the error
// stream and leaves `pixbuf` empty.
void load_row_icon(const char* icon);

// List layouts: an icon column and a text column over a (pixbuf, text) store.
GtkListStore* make_view_all(GtkWidget* view, const gchar* icon, const gchar* title);
void make_view2(GtkWidget* view, const gchar* icon, const gchar* title);
void make_arc_view(GtkWidget* view, const gchar* icon, const gchar* title);

// List-view globals shared by every window.
extern gchar pixmap_file[200];
extern GdkPixbuf* pixbuf;
extern GtkCellRenderer* renderer;
extern GtkTreeViewColumn* column;
extern GtkListStore* lista2;
extern GtkListStore* arc_list;
extern GtkWidget* mex;

// Lets the pending toolkit events run (used after building windows in tests
// and before long operations).
void vdl_flush_events();
