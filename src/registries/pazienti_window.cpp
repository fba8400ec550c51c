#include "shell/openers.h"

// The patients registry window arrives with its own work; until then opening
// it does nothing.
void apri_pazienti() {}
