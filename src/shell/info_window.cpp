#include "shell/openers.h"

// The information window arrives with the information pages; until then the
// "About" icon does nothing.
void apri_info() {}
