// What window tests read and do on lists and message boxes: the texts of
// the rows of a (pixbuf, text) list, moving and reading its cursor, the
// messages shown.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "support/ui_env.h"

namespace vdl_test {

// Texts of the string column `column` of a model, row by row.
inline std::vector<std::string> texts_of(GtkTreeModel* model, int column) {
  std::vector<std::string> out;
  if (!model) return out;
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
    gchar* text = nullptr;
    gtk_tree_model_get(model, &it, column, &text, -1);
    out.emplace_back(text ? text : "");
    g_free(text);
  }
  return out;
}
// Texts of the rows of a (pixbuf, text) model.
inline std::vector<std::string> rows_of(GtkTreeModel* model) { return texts_of(model, 1); }
inline std::vector<std::string> rows_of(GtkListStore* store) {
  return rows_of(store ? GTK_TREE_MODEL(store) : nullptr);
}
// The rows the tree view `view` shows.
inline std::vector<std::string> rows_of(GtkWidget* view) {
  return rows_of(view ? gtk_tree_view_get_model(GTK_TREE_VIEW(view)) : nullptr);
}

// Puts the cursor of the tree view on `row` and lets the handlers run.
inline void select_row(GtkWidget* view, int row) {
  GtkTreePath* path = gtk_tree_path_new_from_indices(row, -1);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
  gtk_tree_path_free(path);
  pump();
}

// The row of the cursor, -1 for none.
inline int cursor_row(GtkWidget* view) {
  GtkTreePath* path = nullptr;
  gtk_tree_view_get_cursor(GTK_TREE_VIEW(view), &path, nullptr);
  int row = path ? gtk_tree_path_get_indices(path)[0] : -1;
  if (path) gtk_tree_path_free(path);
  return row;
}

// The texts of the message boxes open, oldest first.
inline std::vector<std::string> messages() {
  std::vector<std::string> out;
  for (GtkWidget* box : windows_titled("Messaggio")) out.push_back(text_of(W(box, "mex_label")));
  return out;
}

inline void close_messages() {
  for (GtkWidget* box : windows_titled("Messaggio")) click(W(box, "chiudi_mex"));
}

}  // namespace vdl_test
