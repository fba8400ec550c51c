#include <gtk/gtk.h>

#include <clocale>

#include "access/access.h"
#include "shell/deskbase.h"
#include "shell/startup.h"
#include "shell/startup_fonts.h"
#include "shell/support.h"

int verdalis_main(int argc, char** argv) {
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

  avvia_verdalis();
  gtk_main();
  return 0;
}
