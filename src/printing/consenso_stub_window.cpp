#include "printing/consenso.h"

// The consent document arrives with the other documents; until then the
// button does nothing.
void on_consenso_informato_clicked(GtkButton*, gpointer) {}
