#include "shell/openers.h"

void apri_materie_prime(bool) {}
void on_sostanze_activate(GtkMenuItem*, gpointer) { apri_materie_prime(false); }
