#include <gtk/gtk.h>

#include <sys/stat.h>

#include <clocale>
#include <cstdio>

#include "access/access.h"
#include "shell/deskbase.h"
#include "shell/startup.h"
#include "shell/startup_fonts.h"
#include "shell/support.h"
#include "storage/data_folder.h"

int verdalis_main(int argc, char** argv) {
  // Whatever the program makes (data files, documents, the folders for
  // them) is its user's only.
  ::umask(077);
  std::setlocale(LC_ALL, "");
  // "Arial" on the printed pages is Liberation Sans, however the binary was
  // started: the program's own rules join the font configuration in force.
  vdl::font_config_startup();
  gtk_init(&argc, &argv);

  GtkSettings* settings = gtk_settings_get_default();
  g_object_set(settings, "gtk-toolbar-style", GTK_TOOLBAR_ICONS, "gtk-button-images", TRUE, "gtk-menu-images", TRUE,
               nullptr);

  // Pictures live beside the working directory, which also holds the data.
  add_pixmap_directory("../img");

  // The data folder is the working directory. Nothing is read or written
  // in it before its lock is held; a second program on the same folder
  // says so and ends without touching anything.
  vdl::DataFolderStartup dati = vdl::data_folder_startup(".");
  if (!dati.ok) {
    std::fprintf(stderr, "verdalis: %s\n", dati.message.c_str());
    // The program's own message box; the program ends when it is closed.
    messaggio(dati.message.c_str());
    if (mex) {
      g_signal_connect(mex, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
      gtk_main();
    }
    return 1;
  }

  avvia_verdalis();
  if (!dati.message.empty()) messaggio(dati.message.c_str());
  gtk_main();
  return 0;
}
