// The upgrade window `Converti`: "Conferma" checks the register and rewrites
// an old one in the current form; every outcome goes to the message box and
// the window stays open.
#include <string>

#include "register/register_window.h"
#include "register/registro_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

void on_aggiorna_formato_registro1_activate(GtkMenuItem*, gpointer) {
  Converti = create_Converti();
  if (!Converti) return;
  vdl_clear_on_destroy(Converti, &Converti);
  gtk_widget_show(Converti);
}

void on_annulla_conversione_clicked(GtkButton* button, gpointer) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
  if (top && gtk_widget_is_toplevel(top)) gtk_widget_destroy(top);
}

void on_conferma_conversione_clicked(GtkButton*, gpointer) {
  for (const std::string& text : vdl::registro_aggiorna_formato(vdl::kRegistroPath)) messaggio(text.c_str());
}
