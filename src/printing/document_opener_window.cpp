// Opener failures shown to the user: one message box with the document's
// full path and the reason and, when the opener itself could run, a button
// that hands the document's folder to it (a file manager may open where no
// viewer for the document does).
#include <gtk/gtk.h>

#include <string>

#include "common/raii.h"
#include "printing/document_opener.h"
#include "shell/support.h"

namespace {

void on_apri_cartella_clicked(GtkButton* button, gpointer data) {
  const char* cartella = static_cast<const char*>(data);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
  std::string c = cartella ? cartella : "";
  if (top && gtk_widget_is_toplevel(top)) gtk_widget_destroy(top);
  if (!c.empty()) vdl::document_open(c);
}

void mostra_fallimento(const vdl::FallimentoOpener& f) {
  std::string testo = "Impossibile aprire il documento\n" + f.percorso + "\nMotivo: " + f.motivo;
  messaggio(testo.c_str());
  GtkWidget* box = mex;
  if (!box) return;
  // A path has no blanks to wrap at.
  if (GtkWidget* label = lookup_widget(box, "mex_label")) {
    gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
    gtk_label_set_max_width_chars(GTK_LABEL(label), 60);
    gtk_label_set_selectable(GTK_LABEL(label), TRUE);
  }
  if (!f.avviato) return;
  GtkWidget* riga = lookup_widget(box, "hbox_chiudi_mex");
  GtkWidget* spazio = lookup_widget(box, "spazio_mex3");
  if (!riga || !spazio) return;
  vdl::GCharPtr cartella(g_path_get_dirname(f.percorso.c_str()));
  GtkWidget* apri = gtk_button_new_with_mnemonic("_Apri cartella");
  gtk_widget_set_name(apri, "apri_cartella_mex");
  g_object_set_data(G_OBJECT(box), "apri_cartella_mex", apri);
  g_signal_connect_data(
      apri, "clicked", G_CALLBACK(on_apri_cartella_clicked), cartella.release(),
      [](gpointer d, GClosure*) { g_free(d); }, GConnectFlags(0));
  int w = 0;
  gtk_widget_get_size_request(spazio, &w, nullptr);
  gtk_widget_set_size_request(spazio, w > 140 ? w - 140 : 0, -1);
  gtk_box_pack_start(GTK_BOX(riga), apri, FALSE, FALSE, 0);
  gtk_box_reorder_child(GTK_BOX(riga), apri, 1);
  gtk_widget_set_size_request(apri, 130, 46);
  gtk_widget_show(apri);
}

struct RegistraGestore {
  RegistraGestore() { vdl::document_opener_set_failure_handler(&mostra_fallimento); }
};
const RegistraGestore kRegistra;

}  // namespace
