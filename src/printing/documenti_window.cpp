#include "printing/documenti_window.h"

#include "composer/prescription_state.h"
#include "printing/consenso_window.h"
#include "shell/bell.h"
#include "shell/support.h"

bool prescrizione_pronta() {
  if (Salva_prescrizione) return true;
  vdl_bell();
  messaggio("Inserisci prima una prescrizione");
  return false;
}

namespace {
const char* o_null(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }
}  // namespace

void on_button_consenso_clicked(GtkToolButton*, gpointer) {
  if (!prescrizione_pronta()) return;
  apri_win_consenso(o_null(Nome_paziente), o_null(Citta_paziente), o_null(Indirizzo_paziente),
                    o_null(Telefono_paziente));
}
