#include <gio/gio.h>
#include <gtk/gtk.h>

#include <sys/stat.h>

#include <clocale>
#include <cstdio>
#include <string>

#include "access/access.h"
#include "build_config.h"
#include "common/paths.h"
#include "common/raii.h"
#include "shell/cartella_dati.h"
#include "shell/deskbase.h"
#include "shell/riga_comando.h"
#include "shell/startup.h"
#include "shell/startup_fonts.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/data_folder.h"
#include "ui/builder.h"

namespace {

// A second start on the default data folder asks the running program to
// show itself: its main window, or its access window before login.
void on_attivazione(GApplication*, gpointer) {
  GtkWidget* finestra = deskbase ? deskbase : Primo_accesso;
  if (finestra) gtk_window_present(GTK_WINDOW(finestra));
}

// The one program of the default data folder on the session bus. Returns
// true when another program already holds it: it has been asked to show
// itself and this one ends. Without a session bus every start runs on its
// own (the data-folder lock then decides). The object lives as long as the
// process.
bool consegna_al_primo() {
  GApplication* app = g_application_new(VERDALIS_APP_ID, G_APPLICATION_DEFAULT_FLAGS);
  GError* raw = nullptr;
  if (!g_application_register(app, nullptr, &raw)) {
    vdl::GErrorPtr e(raw);
    g_printerr("Verdalis: registrazione sul bus di sessione non riuscita: %s\n", e ? e->message : "");
    g_object_unref(app);
    return false;
  }
  if (g_application_get_is_remote(app)) {
    g_application_activate(app);
    if (GDBusConnection* bus = g_application_get_dbus_connection(app))
      g_dbus_connection_flush_sync(bus, nullptr, nullptr);
    g_object_unref(app);
    return true;
  }
  g_signal_connect(app, "activate", G_CALLBACK(on_attivazione), nullptr);
  return false;
}

// The data folder cannot be used: said on standard error and, when a
// display is at hand, in a window.
int rifiuta_avvio(const std::string& testo, int* argc, char*** argv) {
  g_printerr("%s\n", testo.c_str());
  if (gtk_init_check(argc, argv)) {
    GtkWidget* d =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_NONE, "%s", testo.c_str());
    gtk_dialog_add_button(GTK_DIALOG(d), "_Chiudi", GTK_RESPONSE_CLOSE);
    gtk_window_set_title(GTK_WINDOW(d), "Verdalis");
    gtk_dialog_run(GTK_DIALOG(d));
    gtk_widget_destroy(d);
  }
  return 3;
}

}  // namespace

int verdalis_main(int argc, char** argv) {
  // Whatever the program makes (data files, documents, the folders for
  // them) is its user's only.
  ::umask(077);
  std::setlocale(LC_ALL, "");

  // The command line, before anything else: --help and --version need no
  // display and touch nothing.
  vdl::EsitoRigaComando riga = vdl::leggi_riga_comando(argc, argv);
  if (riga.esci) {
    std::fputs(riga.uscita.c_str(), stdout);
    std::fputs(riga.errore.c_str(), stderr);
    return riga.stato;
  }

  // 1. Where the data folder and the installed files are.
  vdl::GCharPtr cwd(g_get_current_dir());
  const char* propria = g_getenv("VERDALIS_DATA_HOME");
  std::string cartella = vdl::paths::cartella_dati(propria, g_getenv("XDG_DATA_HOME"), g_get_home_dir(), cwd.get());
  std::string condivisa = vdl::paths::cartella_condivisa(vdl::paths::eseguibile());

  // 2. On the default data folder a second start hands over to the first.
  if (vdl::paths::cartella_predefinita(cartella, propria, g_get_home_dir()) && consegna_al_primo()) return 0;

  // 3 to 7 (shell/cartella_dati.h): the folder made private, locked,
  // tidied, filled with what is missing; then the program works from dati/.
  std::string messaggio_cartella;
  vdl::EsitoCartella cartella_pronta = vdl::prepara_cartella_dati(cartella, condivisa, &messaggio_cartella);
  if (cartella_pronta == vdl::EsitoCartella::Inutilizzabile) return rifiuta_avvio(messaggio_cartella, &argc, &argv);

  // "Arial" on the printed pages is Liberation Sans, however the binary was
  // started: the program's own rules join the font configuration in force.
  vdl::font_config_startup();
  gtk_init(&argc, &argv);
  vdl_ui_icona_programma();

  GtkSettings* settings = gtk_settings_get_default();
  g_object_set(settings, "gtk-toolbar-style", GTK_TOOLBAR_ICONS, "gtk-button-images", TRUE, "gtk-menu-images", TRUE,
               nullptr);

  // Pictures live beside the working directory, which also holds the data.
  // (A start refused by the lock never entered the data folder: its message
  // box finds the pictures there all the same.)
  if (cartella_pronta == vdl::EsitoCartella::Pronta)
    add_pixmap_directory(VDL_DIR_IMG);
  else
    add_pixmap_directory((cartella + "/" + vdl::paths::kImg).c_str());

  // Another program holds the data folder: this one says so, in the
  // program's own message box, and ends when it is closed, having touched
  // nothing.
  if (cartella_pronta == vdl::EsitoCartella::InUso) {
    std::fprintf(stderr, "verdalis: %s\n", messaggio_cartella.c_str());
    messaggio(messaggio_cartella.c_str());
    if (mex) {
      g_signal_connect(mex, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
      gtk_main();
    }
    return 1;
  }

  avvia_verdalis();
  if (!messaggio_cartella.empty()) messaggio(messaggio_cartella.c_str());
  gtk_main();
  return 0;
}
