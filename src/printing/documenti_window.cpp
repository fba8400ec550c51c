#include "printing/documenti_window.h"

#include "composer/date_rules.h"
#include "composer/prescription_state.h"
#include "printing/consenso_window.h"
#include "printing/document_opener.h"
#include "printing/documenti.h"
#include "printing/pdf_page.h"
#include "printing/raccolta_pilota_file.h"
#include "printing/ricetta_ssn.h"
#include "shell/bell.h"
#include "shell/support.h"
#include "shell/windows.h"

bool prescrizione_pronta() {
  if (Salva_prescrizione) return true;
  vdl_bell();
  messaggio("Inserisci prima una prescrizione");
  return false;
}

void stampa_documento(const std::function<std::optional<std::string>()>& crea, const char* errore, const char* nuovo) {
  if (!prescrizione_pronta()) return;
  vdl::azzera_ritagli_ultima_pagina();
  std::optional<std::string> path = crea();
  if (!path) {
    messaggio(errore);
    return;
  }
  // Text that had to be cut or characters printed as "?": said once, before
  // the document is handed over.
  std::string avviso = vdl::messaggio_ritagli(vdl::ritagli_ultima_pagina());
  if (!avviso.empty()) messaggio(avviso.c_str());
  if (nuovo)
    vdl::stampa_e_apri_pdf(*path, nuovo);
  else
    vdl::document_open_or_report(*path);
}

namespace {
const char* o_null(const std::optional<std::string>& s) { return s ? s->c_str() : nullptr; }
}  // namespace

vdl::CampiPiano campi_piano() {
  vdl::CampiPiano c;
  c.data = text_from(Prescrizione, "entry_data_sys");
  c.mesi = Durata_Piano_T;
  return c;
}

void on_button_consenso_clicked(GtkToolButton*, gpointer) {
  if (!prescrizione_pronta()) return;
  apri_win_consenso(o_null(Nome_paziente), o_null(Citta_paziente), o_null(Indirizzo_paziente),
                    o_null(Telefono_paziente));
}

namespace {

// `Regione` from the entry of the region drop-down (unset without it).
void prendi_regione() {
  const char* t = Prescrizione ? testo_combo_entry(lookup_widget(Prescrizione, "combo_regione")) : nullptr;
  if (t)
    Regione = std::string(t);
  else
    Regione.reset();
}

}  // namespace

std::optional<std::string> print_piano_terapeutico() {
  prendi_regione();
  return vdl::pdf_piano_terapeutico(campi_piano());
}

std::optional<std::string> modello_non_ssn() {
  sostanze_con_quantita_ricetta_ssn();
  return vdl::pdf_non_ssn(text_from(Prescrizione, "entry_data_sys2"), Ricetta_sostanze_stampa_ssn.str());
}

std::optional<std::string> print_prg_pilota() {
  prendi_regione();
  vdl::CampiPilota1 c;
  c.data_inizio = text_from(Prescrizione, "pp_data_init");
  c.dose_die = text_from(Prescrizione, "pp_dose_die");
  c.somministrazioni = text_from(Prescrizione, "pp_somm_num");
  c.altro = text_from(Prescrizione, "entry_pp_altro");
  c.data_sospensione = text_from(Prescrizione, "pp_data_sosp");
  // The days of therapy the window shows; 30 a month of the plan when the
  // page was never filled.
  c.durata = text_from(Prescrizione, "pp_giorni_ter");
  if (c.durata.empty()) c.durata = std::to_string(30 * vdl::durata_valida(Durata_Piano_T));
  std::optional<std::string> path = vdl::pdf_pilota_pg1(c);
  // A printed page leaves its record in the data collection (one per patient
  // and day: a reprint replaces it).
  if (path) {
    std::optional<vdl::Giorno> oggi = vdl::data_di_oggi();
    if (!oggi ||
        !vdl::raccolta_registra(vdl::kRaccoltaPilotaPath, vdl::raccolta_da_pagina(vdl::pilota1_da_stato(c), *oggi))) {
      std::string perche = vdl::registry_take_notice();
      std::string testo = vdl::kMsgRaccoltaNonRegistrata;
      if (!perche.empty()) testo += ": " + perche;
      messaggio(testo.c_str());
    }
  }
  return path;
}

std::optional<std::string> modello_prg_pilota_pg2() {
  vdl::CampiPilota2 c;
  c.data_ultima = text_from(Prescrizione, "entry_data_ultima");
  c.luogo = text_from(Prescrizione, "entry_luogo");
  c.data_prescrizione = text_from(Prescrizione, "entry_data_prescrizione");
  return vdl::pdf_pilota_pg2(c);
}

void on_stampa_piano_t_clicked(GtkToolButton*, gpointer) {
  stampa_documento(print_piano_terapeutico, "Errore creazione piano terapeutico");
}

void on_btt_non_ssn_clicked(GtkToolButton*, gpointer) {
  stampa_documento(modello_non_ssn, "Errore creazione file di stampa", vdl::kPdfNonSsn);
}

void on_stampa_prg_pl_clicked(GtkToolButton*, gpointer) {
  stampa_documento(print_prg_pilota, "Errore creazione file di stampa");
}

void on_button_pp_pg2_clicked(GtkToolButton*, gpointer) {
  stampa_documento(modello_prg_pilota_pg2, "Errore creazione progetto pilota (pagina 2)");
}
