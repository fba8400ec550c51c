/*
 * Counts each request to beep, even when no default display exists.
 */
#include "shell/bell.h"

#include <gtk/gtk.h>

namespace {
long g_bells = 0;
}

void vdl_bell() {
  ++g_bells;
  if (GdkDisplay* display = gdk_display_get_default()) gdk_display_beep(display);
}

long vdl_bell_count() { return g_bells; }
