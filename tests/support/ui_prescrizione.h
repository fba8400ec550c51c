// Steps the window tests take in the prescription window, as the doctor
// does them: a row chosen in a list, a combo's text typed, a quantity typed
// and confirmed with Return.
#pragma once

#include <gtk/gtk.h>

#include "support/ui_env.h"

namespace vdl_test {

// Puts the cursor of `view` on another row first, then on `row`, so that the
// list's handler runs even when the cursor was already there.
inline void choose_row(GtkWidget* view, int row) {
  GtkTreePath* path = gtk_tree_path_new_from_indices(row == 0 ? 1 : 0, -1);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
  gtk_tree_path_free(path);
  path = gtk_tree_path_new_from_indices(row, -1);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
  gtk_tree_path_free(path);
  pump();
}

// Types `text` into the entry of the combo `name` of `win`.
inline void type_in_combo(GtkWidget* win, const char* name, const char* text) {
  gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(W(win, name)))), text);
  pump();
}

// Types `text` into the quantity entry and presses Return.
inline void type_quantity(GtkWidget* win, const char* text) {
  GtkWidget* q = W(win, "quantita_sostanze");
  set_text(q, text);
  press_key(q, GDK_KEY_Return);
}

}  // namespace vdl_test
