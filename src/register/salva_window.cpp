// Saving a prescription: "Salva" of the prescription window composes the
// posology sentence and asks for confirmation; "Conferma" builds the register
// record from the prescription state and writes it at its place in the
// register (registro_file.cpp), then readies the window for the next one.
#include <string>

#include "composer/composizione.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "composer/prescrizione_window.h"
#include "printing/documenti_window.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "register/registro_voce.h"
#include "shell/support.h"
#include "shell/windows.h"

namespace {

void chiudi_conferma() {
  if (conferma_salva_pres) gtk_widget_destroy(conferma_salva_pres);
  conferma_salva_pres = nullptr;
}

}  // namespace

namespace {
// The composition "Salva" took, written by "Conferma".
std::optional<vdl::Composizione> g_da_salvare;
}  // namespace

void on_salva_prescrizione_clicked(GtkToolButton*, gpointer) {
  // One dialog at a time, over the prescription window and gone with it.
  if (conferma_salva_pres) {
    gtk_window_present(GTK_WINDOW(conferma_salva_pres));
    return;
  }
  std::optional<vdl::Composizione> c = composizione_da_stampare();
  if (!c) return;
  Inizio_conferma = c->data;
  Durata_conferma = c->scadenza_pt;
  const std::optional<std::string> p = c->posologia, f = c->frequenza, forma = c->forma_testo();
  Posologia_conferma = vdl::registro_posologia(p, f, forma);
  g_da_salvare = std::move(c);
  conferma_salva_pres = create_conferma_salva_pres();
  if (!conferma_salva_pres) return;
  vdl_clear_on_destroy(conferma_salva_pres, &conferma_salva_pres);
  if (Prescrizione) gtk_window_set_transient_for(GTK_WINDOW(conferma_salva_pres), GTK_WINDOW(Prescrizione));
  gtk_window_set_modal(GTK_WINDOW(conferma_salva_pres), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(conferma_salva_pres), TRUE);
  gtk_widget_show(conferma_salva_pres);
}

void on_annulla_salva_clicked(GtkButton*, gpointer) { chiudi_conferma(); }

void on_conferma_salva_clicked(GtkButton*, gpointer) {
  if (!g_da_salvare) {
    chiudi_conferma();
    return;
  }
  DATA_PRIMA_PRESCRIZIONE = g_da_salvare->data_inizio;
  const vdl::Record record = vdl::registro_record(*g_da_salvare, Posologia_conferma.str());
  const vdl::EsitoRegistro esito = vdl::registro_salva(vdl::kRegistroPath, record);
  if (esito == vdl::EsitoRegistro::kErroreScrittura || esito == vdl::EsitoRegistro::kNonLeggibile) {
    // Nothing was written: the dialog stays and the composition is as it was.
    messaggio(vdl::registro_messaggio(esito));
    return;
  }
  g_da_salvare.reset();
  chiudi_registro_prescrizioni();
  chiudi_conferma();
  // The next prescription starts empty; its patient is asked for again.
  vdl::composizione_ricomincia(true);
  ricetta.quantita.reset();
  if (const char* text = vdl::registro_messaggio(esito)) messaggio(text);
}
