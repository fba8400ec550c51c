#include "composer/stima_window.h"

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "composer/prescrizione_window.h"
#include "composer/stima_ricetta.h"
#include "shell/support.h"

namespace vdl {

namespace {
bool g_scrivendo = false;  // the entries are being filled from the state

std::string testo_entry(const char* name) {
  GtkWidget* w = widget_prescrizione(name);
  return w && GTK_IS_ENTRY(w) ? gtk_entry_get_text(GTK_ENTRY(w)) : "";
}
}  // namespace

void aggiorna_stima_finestra() {
  GtkWidget* label = widget_prescrizione("label_stima_mg");
  if (!label || !GTK_IS_LABEL(label)) return;
  std::vector<std::string> errori;
  if (!g_scrivendo)
    Impostazioni_stima = impostazioni_da_testi(testo_entry("stima_resa"), testo_entry("stima_tit_thc"),
                                               testo_entry("stima_tit_cbd"), testo_entry("stima_gocce_ml"), &errori);
  std::string testo = testo_stima_finestra(stima_ricetta());
  if (testo.empty()) testo = "mg THC / CBD: scegli sostanze, eccipiente e posologia";
  // What the settings lack comes first, with the warnings.
  std::string prima;
  for (const std::string& e : errori) prima += "Attenzione: " + e + "\n";
  testo = prima + testo;
  gtk_label_set_text(GTK_LABEL(label), testo.c_str());
}

void scrivi_impostazioni_stima() {
  TestiImpostazioni t = testi_impostazioni(Impostazioni_stima);
  g_scrivendo = true;
  scrivi_prescrizione("stima_resa", t.resa);
  scrivi_prescrizione("stima_tit_thc", t.titolazione_thc);
  scrivi_prescrizione("stima_tit_cbd", t.titolazione_cbd);
  scrivi_prescrizione("stima_gocce_ml", t.gocce_ml);
  g_scrivendo = false;
  aggiorna_stima_finestra();
}

}  // namespace vdl

void on_stima_impostazioni_changed(GtkEditable*, gpointer) {
  // The drops per ml also change the mg of cannabis per drop: the totals and
  // the figures are worked out again.
  vdl::calcola_totale_finestra();
}
