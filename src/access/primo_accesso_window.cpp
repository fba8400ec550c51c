// The start-up decision and the access window: first access, start-up login
// and the password check before a protection switch.
#include <string>

#include "access/access.h"
#include "shell/deskbase.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/atomic_file.h"
#include "storage/crypto_file.h"

namespace {

const char kMsgLogin[] = "Inserisci la password per aprire Verdalis.";
const char kMsgPrimoAccesso[] = "Primo accesso: crea utente e password.";
const char kMsgUtenteVuoto[] = "Inserisci il nome utente.";
const char kMsgPasswordCorta[] = "La password deve avere almeno 8 caratteri.";
const char kMsgPasswordDiverse[] = "Le due password non coincidono.";
const char kMsgNonSalvata[] = "Impossibile salvare la configurazione.";
const char kMsgNonLeggibile[] = "Configurazione accesso non leggibile.";
const char kMsgErrata[] = "Utente o password non corretti.";

GtkWidget* access_window_of(GtkWidget* widget) {
  GtkWidget* top = widget ? gtk_widget_get_toplevel(widget) : nullptr;
  if (top && gtk_widget_is_toplevel(top)) return top;
  return Primo_accesso;
}

// Empties the two password entries, so that the typed secret does not stay
// in the window once it has been used (the entries' buffers clear the
// memory they release).
void svuota_password(GtkWidget* window) {
  for (const char* name : {"password", "ripeti_passwd"})
    if (GtkWidget* entry = lookup_widget(window, name)) gtk_entry_set_text(GTK_ENTRY(entry), "");
}

// After a refused attempt: the entries emptied, the cursor back in the
// password for the next try.
void pulisci_password(GtkWidget* window) {
  svuota_password(window);
  if (GtkWidget* password = lookup_widget(window, "password")) gtk_widget_grab_focus(password);
}

// Access granted: the key of the typed password goes into the file layer,
// then either the pending protection switch runs or the main window opens.
void accesso_concesso(GtkWidget* window, const vdl::SecretText& password) {
  vdl_crypto_set_password(password.c_str());
  if (Richiesta_accesso == 1 || Richiesta_accesso == 2) {
    if (!esegui_cambio_protezione(window)) pulisci_password(window);
    return;
  }
  Accesso_sbloccato = 1;
  svuota_password(window);
  gtk_widget_destroy(window);
  apri_deskbase_principale();
  vdl_set_padlock(Protezione_dati_attiva == 1);
}

// "Conferma" of the access window, whichever way it is asked for.
void conferma_accesso(GtkWidget* window);

// Return (or keypad Enter) in a password entry does what "Conferma" does.
void on_password_activate(GtkEntry* entry, gpointer) {
  if (GtkWidget* window = access_window_of(GTK_WIDGET(entry))) conferma_accesso(window);
}

}  // namespace

void avvia_verdalis() {
  Protezione_dati_attiva = vdl::decidi_protezione() ? 1 : 0;
  vdl_crypto_set_enabled(Protezione_dati_attiva);
  if (Protezione_dati_attiva) {
    Richiesta_accesso = 0;
    apri_primo_accesso();
    return;
  }
  Accesso_sbloccato = 1;
  vdl_crypto_set_password(nullptr);
  apri_deskbase_principale();
  vdl_set_padlock(false);
}

void apri_primo_accesso() {
  GtkWidget* window = create_primo_accesso();
  if (!window) return;
  Primo_accesso = window;
  g_signal_connect(window, "destroy", G_CALLBACK(on_primo_accesso_destroyed), nullptr);

  setcolor(255, 255, 255, lookup_widget(window, "event_passwd"), "bg_normal");
  setcolor(255, 255, 255, lookup_widget(window, "toolbar_passwd"), "bg_normal");
  GtkWidget* password = lookup_widget(window, "password");
  GtkWidget* ripeti = lookup_widget(window, "ripeti_passwd");
  gtk_entry_set_visibility(GTK_ENTRY(password), FALSE);
  gtk_entry_set_visibility(GTK_ENTRY(ripeti), FALSE);
  g_signal_connect(password, "activate", G_CALLBACK(on_password_activate), nullptr);
  g_signal_connect(ripeti, "activate", G_CALLBACK(on_password_activate), nullptr);

  char* user = nullptr;
  if (leggi_config_accesso(&user, nullptr, nullptr)) {
    gtk_entry_set_text(GTK_ENTRY(lookup_widget(window, "utente")), user);
    g_free(user);
    gtk_widget_hide(lookup_widget(window, "label1026"));
    gtk_widget_hide(lookup_widget(window, "hbox572"));
    gtk_widget_grab_focus(password);
    imposta_messaggio_accesso(window, kMsgLogin);
  } else {
    imposta_messaggio_accesso(window, kMsgPrimoAccesso);
  }
  gtk_widget_show(window);
}

void imposta_messaggio_accesso(GtkWidget* window, const char* text) {
  GtkWidget* label = window ? lookup_widget(window, "label_password") : nullptr;
  if (label) gtk_label_set_text(GTK_LABEL(label), text ? text : "");
}

gboolean on_utente_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (!event || (event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter)) return FALSE;
  if (GtkWidget* password = lookup_widget(widget, "password")) gtk_widget_grab_focus(password);
  return TRUE;
}

void on_salva_passwd_clicked(GtkToolButton* button, gpointer) {
  if (GtkWidget* window = access_window_of(GTK_WIDGET(button))) conferma_accesso(window);
}

namespace {

void conferma_accesso(GtkWidget* window) {
  GtkWidget* entry_utente = lookup_widget(window, "utente");
  GtkWidget* entry_password = lookup_widget(window, "password");
  GtkWidget* entry_ripeti = lookup_widget(window, "ripeti_passwd");
  if (!entry_utente || !entry_password || !entry_ripeti) return;

  std::string user = vdl::normalize_user(gtk_entry_get_text(GTK_ENTRY(entry_utente)));
  vdl::SecretText password(gtk_entry_get_text(GTK_ENTRY(entry_password)));
  vdl::SecretText ripeti(gtk_entry_get_text(GTK_ENTRY(entry_ripeti)));
  password.trim();
  ripeti.trim();

  if (!leggi_config_accesso(nullptr, nullptr, nullptr)) {
    // First access: the account is created here.
    const char* refusal = nullptr;
    if (user.empty())
      refusal = kMsgUtenteVuoto;
    else if (password.size() < vdl::kMinPasswordBytes)
      refusal = kMsgPasswordCorta;
    else if (password != ripeti)
      refusal = kMsgPasswordDiverse;
    else if (!vdl::crea_account(user, password.view()))
      refusal = kMsgNonSalvata;
    if (refusal) {
      imposta_messaggio_accesso(window, refusal);
      if (refusal != kMsgUtenteVuoto) pulisci_password(window);
      return;
    }
  } else {
    bool readable = false;
    if (!vdl::verifica_account(user, password.view(), &readable)) {
      imposta_messaggio_accesso(window, readable ? kMsgErrata : kMsgNonLeggibile);
      pulisci_password(window);
      return;
    }
  }
  ripeti.wipe();
  accesso_concesso(window, password);
  // `password` and `ripeti` clear their own copies when they go.
}

}  // namespace

void on_button_cf_annulla_clicked(GtkToolButton* button, gpointer) {
  if (GtkWidget* window = access_window_of(GTK_WIDGET(button))) gtk_widget_destroy(window);
}

void on_primo_accesso_destroyed(GtkWidget* window, gpointer) {
  if (Primo_accesso == window) Primo_accesso = nullptr;
  if (Richiesta_accesso != 0) {
    // A pending protection switch is cancelled; the program goes on.
    Richiesta_accesso = 0;
    return;
  }
  // Closed before access was granted: the program ends.
  if (!Accesso_sbloccato && gtk_main_level() > 0) gtk_main_quit();
}
