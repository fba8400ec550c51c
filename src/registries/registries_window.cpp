/*
 * Ties dialogs to the window below them, and carries a deletion request from its confirmation
 * dialog to the button pressed there, as data attached to the dialog itself.
 */
#include "registries/registries_window.h"

#include "shell/support.h"

bool vdl_is_enter(const GdkEventKey* event) {
  return event && (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter);
}

void vdl_dialog_of(GtkWidget* dialog, GtkWidget* parent) {
  if (!dialog) return;
  if (parent) gtk_window_set_transient_for(GTK_WINDOW(dialog), GTK_WINDOW(parent));
  gtk_window_set_destroy_with_parent(GTK_WINDOW(dialog), TRUE);
  gtk_window_set_modal(GTK_WINDOW(dialog), TRUE);
}

void vdl_messaggio_sopra(GtkWidget* dialog, const char* text) {
  messaggio(text);
  // With a null `dialog` the message has still been issued, only without the tie.
  if (!mex || !dialog) return;
  gtk_window_set_transient_for(GTK_WINDOW(mex), GTK_WINDOW(dialog));
  gtk_window_set_modal(GTK_WINDOW(mex), TRUE);
}

namespace vdl {

namespace {
constexpr const char* kCancellazione = "vdl-cancellazione";
}  // namespace

void cancellazione_su(GtkWidget* dialog, const Cancellazione& asked) {
  // GObject frees this copy when the dialog is finalized or a second call replaces it, so a
  // pointer from cancellazione_chiesta must not be used after either.
  g_object_set_data_full(G_OBJECT(dialog), kCancellazione, new Cancellazione(asked),
                         [](gpointer p) { delete static_cast<Cancellazione*>(p); });
}

const Cancellazione* cancellazione_chiesta(GtkButton* button, GtkWidget** dialog) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
  // Set even when the result is nullptr.
  if (dialog) *dialog = top;
  return static_cast<const Cancellazione*>(g_object_get_data(G_OBJECT(top), kCancellazione));
}

}  // namespace vdl
