#include "shell/openers.h"

void on_sicurezza_activate(GtkMenuItem*, gpointer) {}
