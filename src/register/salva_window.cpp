// Saving a prescription: "Salva" of the prescription window composes the
// posology sentence and asks for confirmation; "Conferma" builds the register
// record from the prescription state and writes it at its place in the
// register (registro_file.cpp), then readies the window for the next one.
#include <string>

#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "composer/prescrizione_window.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "shell/support.h"
#include "shell/windows.h"

namespace {

// Text of an entry of the prescription window ("" when there is none).
std::string testo(const char* name) { return text_from(Prescrizione, name); }

void chiudi_conferma() {
  if (conferma_salva_pres) gtk_widget_destroy(conferma_salva_pres);
  conferma_salva_pres = nullptr;
}

}  // namespace

void on_salva_prescrizione_clicked(GtkToolButton*, gpointer) {
  Inizio_conferma = testo("entry_data_sys2");
  Durata_conferma = testo("scadenza_pt");
  bool nessuno = false;
  Posologia_conferma = vdl::registro_posologia(ricetta.posologia, ricetta.frequenza, ricetta.forma, &nessuno);
  if (nessuno) ricetta.metodo = "Nessuno";
  if (vdl::registro_eccipiente_nessuno(ricetta.forma, Global_ecp.str())) Global_ecp = "Nessuno";
  if (Salva_prescrizione != 1) return;
  // One dialog at a time, over the prescription window and gone with it.
  if (conferma_salva_pres) {
    gtk_window_present(GTK_WINDOW(conferma_salva_pres));
    return;
  }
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
  DATA_PRIMA_PRESCRIZIONE = testo("pp_data_init");
  const vdl::Record record = vdl::registro_record_conferma(testo("totale_cannabis"), testo("capsule_qt"));
  const vdl::EsitoRegistro esito = vdl::registro_salva(vdl::kRegistroPath, record);
  if (esito == vdl::EsitoRegistro::kErroreScrittura || esito == vdl::EsitoRegistro::kNonLeggibile) {
    // Nothing was written: the dialog stays and the composition is as it was.
    messaggio(vdl::registro_messaggio(esito));
    return;
  }
  // The quantity goes only once the record is written, so that a cancelled
  // or failed save leaves the prescription printable as it was.
  ricetta.quantita.reset();
  vdl::scrivi_prescrizione("capsule_qt", "30");
  vdl::scegli_primo_prescrizione("combo_posologia");
  vdl::scegli_primo_prescrizione("combo_freq");
  vdl::scegli_primo_prescrizione("combo_metodi");
  Cerca_in_ricetta = 0;
  Salva_prescrizione = 0;
  chiudi_registro_prescrizioni();
  chiudi_conferma();
  vdl::scrivi_prescrizione("label_anteprima", "Anteprima");
  if (const char* text = vdl::registro_messaggio(esito)) messaggio(text);
}
