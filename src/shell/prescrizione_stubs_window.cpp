// The user manual, opened by the prescription window's help button, until
// the manual is built: it does nothing.
#include "shell/openers.h"

void apri_manuale_verdalis() {}
