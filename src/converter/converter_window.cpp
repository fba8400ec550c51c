#include "shell/openers.h"

void apri_convertitore() {}
