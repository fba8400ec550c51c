// The comparison for the start-up benchmark: a GTK 3 program that shows one
// empty window titled "Finestra nuda" and runs until it is ended.
#include <gtk/gtk.h>

int main(int argc, char** argv) {
  gtk_init(&argc, &argv);
  GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(w), "Finestra nuda");
  gtk_window_set_default_size(GTK_WINDOW(w), 400, 300);
  g_signal_connect(w, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  gtk_widget_show_all(w);
  gtk_main();
  return 0;
}
