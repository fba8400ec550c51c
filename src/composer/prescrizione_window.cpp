#include "shell/openers.h"

// The prescription window arrives with the composer's window; until then the
// icon and the menu entry do nothing.
void prescrizione() {}
