// "Salva" of the prescription window, until saving into the register is
// built: it does nothing. Remove the stub when the handler is built.
#include "composer/prescrizione_handlers.h"

void on_salva_prescrizione_clicked(GtkToolButton*, gpointer) {}
