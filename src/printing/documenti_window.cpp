#include "printing/documenti_window.h"

#include "composer/composizione.h"
#include "composer/date_rules.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_window.h"
#include "printing/consenso_window.h"
#include "printing/document_opener.h"
#include "printing/documenti.h"
#include "printing/pdf_page.h"
#include "printing/raccolta_pilota_file.h"
#include "printing/ricetta_ssn.h"
#include "shell/bell.h"
#include "shell/support.h"
#include "shell/windows.h"

// Rings the bell and shows the message itself, so a caller only has to return on false.
bool prescrizione_pronta() {
  if (Salva_prescrizione) return true;
  vdl_bell();
  messaggio("Inserisci prima una prescrizione");
  return false;
}

std::optional<vdl::Composizione> composizione_da_stampare() {
  if (!Salva_prescrizione) {
    vdl_bell();
    messaggio(vdl::kMsgInserisciPrescrizione);
    return std::nullopt;
  }
  vdl::Composizione c = vdl::composizione_della_finestra();
  if (std::optional<std::string> manca = vdl::composizione_mancante(c)) {
    vdl_bell();
    messaggio(manca->c_str());
    return std::nullopt;
  }
  if (!c.paziente_scelto) {
    // Asked once: after a yes the composition is for that patient.
    if (!domanda(vdl::domanda_paziente(c))) return std::nullopt;
    Paziente_scelto = 1;
    c.paziente_scelto = true;
  }
  return c;
}

void stampa_composizione(const std::function<std::optional<std::string>(const vdl::Composizione&)>& crea,
                         const char* errore, const char* nuovo) {
  const std::optional<vdl::Composizione> c = composizione_da_stampare();
  if (!c) return;
  vdl::azzera_ritagli_ultima_pagina();
  std::optional<std::string> path = crea(*c);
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

vdl::CampiPiano campi_piano() {
  vdl::CampiPiano c;
  c.data = text_from(Prescrizione, "entry_data_sys");
  c.mesi = Durata_Piano_T;
  return c;
}

void on_button_consenso_clicked(GtkToolButton*, gpointer) {
  const std::optional<vdl::Composizione> c = composizione_da_stampare();
  if (!c) return;
  // The consent of the composition's patient.
  apri_win_consenso(c->paziente.nome.c_str(), c->paziente.citta.c_str(), c->paziente.indirizzo.c_str(),
                    c->paziente.telefono.c_str());
}

std::optional<std::string> print_piano_terapeutico() {
  return vdl::pdf_piano_terapeutico(vdl::composizione_della_finestra());
}

std::optional<std::string> modello_non_ssn() { return vdl::pdf_non_ssn(vdl::composizione_della_finestra()); }

std::optional<std::string> print_prg_pilota() { return vdl::pdf_pilota_pg1(vdl::composizione_della_finestra()); }

std::optional<std::string> modello_prg_pilota_pg2() { return vdl::pdf_pilota_pg2(vdl::composizione_della_finestra()); }

namespace {
std::optional<std::string> piano_terapeutico(const vdl::Composizione& c) { return vdl::pdf_piano_terapeutico(c); }
std::optional<std::string> non_ssn(const vdl::Composizione& c) { return vdl::pdf_non_ssn(c); }
// A printed first page leaves its record in the data collection (one per
// patient and day: a reprint replaces it), from the page the composition
// printed.
std::optional<std::string> pilota1(const vdl::Composizione& c) {
  std::optional<std::string> path = vdl::pdf_pilota_pg1(c);
  if (path) {
    std::optional<vdl::Giorno> oggi = vdl::data_di_oggi();
    if (!oggi || !vdl::raccolta_registra(vdl::kRaccoltaPilotaPath, vdl::raccolta_da_pagina(c.pilota1, *oggi))) {
      std::string perche = vdl::registry_take_notice();
      std::string testo = vdl::kMsgRaccoltaNonRegistrata;
      if (!perche.empty()) testo += ": " + perche;
      messaggio(testo.c_str());
    }
  }
  return path;
}
std::optional<std::string> pilota2(const vdl::Composizione& c) { return vdl::pdf_pilota_pg2(c); }
}  // namespace

void on_stampa_piano_t_clicked(GtkToolButton*, gpointer) {
  stampa_composizione(piano_terapeutico, "Errore creazione piano terapeutico");
}

void on_btt_non_ssn_clicked(GtkToolButton*, gpointer) {
  stampa_composizione(non_ssn, "Errore creazione file di stampa", vdl::kPdfNonSsn);
}

void on_stampa_prg_pl_clicked(GtkToolButton*, gpointer) {
  stampa_composizione(pilota1, "Errore creazione file di stampa");
}

void on_button_pp_pg2_clicked(GtkToolButton*, gpointer) {
  stampa_composizione(pilota2, "Errore creazione progetto pilota (pagina 2)");
}
