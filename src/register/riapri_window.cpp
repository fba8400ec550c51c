// Reopening a register entry into the prescription window (double-click or
// Enter on a row of the browser): the prescription state and the window are
// filled from the detail entries, each field read as "Salva" wrote it
// (registro_riapri.h), and the patient is the one the entry names.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/number_format.h"
#include "composer/arithmetic.h"
#include "composer/composizione.h"
#include "composer/forme.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "composer/prescrizione_window.h"
#include "composer/stima_window.h"
#include "composer/testi_ricetta.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "register/registro_riapri.h"
#include "register/registro_voce.h"
#include "registries/pazienti_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

namespace {

GtkWidget* presc(const char* name) { return vdl::widget_prescrizione(name); }

// The patient of the entry: chosen in the window's list when the patients
// file has it (the list's own choice then runs for it), otherwise the texts
// the entry holds.
void scegli_paziente(const std::string& campo0, const std::string& asp, const std::string& indirizzo) {
  std::vector<vdl::Record> pazienti = vdl::registry_read_all(vdl::pazienti_file());
  const long index = vdl::registro_paziente_di(campo0, pazienti);
  std::string codice;
  if (index >= 0) {
    const vdl::Record& r = pazienti[static_cast<size_t>(index)];
    // The list's own choice runs for the patient's row (the rows remember
    // their records); the copy below covers a list that does not show it.
    GtkWidget* view = presc("treeview3");
    const long righe = view ? static_cast<long>(vdl_list_rows(view)) : 0;
    for (long pos = 0; pos < righe; ++pos) {
      if (vdl_list_row_record(view, pos) != index) continue;
      GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(pos), -1);
      gtk_tree_view_set_cursor(GTK_TREE_VIEW(view), path, nullptr, FALSE);
      gtk_tree_path_free(path);
      break;
    }
    vdl::composizione_paziente(vdl::paziente_per_ricetta(r));
    for (const auto& [name, text] : vdl::paziente_testi_ricetta(r)) vdl::scrivi_prescrizione(name, text);
    codice = vdl::paziente_campo(r, vdl::kPazienteCodice);
  } else {
    std::string nome;
    vdl::registro_nome_codice(campo0, nome, codice);
    Nome_paziente = nome;
    Codice_paziente = codice;
    Residenza_asp = asp;
    Asp_Residenza = asp;
    Indirizzo_paziente = indirizzo;
    Citta_paziente = std::string();
    Telefono_paziente = std::string();
    Eta_paziente = std::string();
    Sesso_paziente = std::string();
    piano.eta = "";
    piano.sesso = "";
    piano.asp = asp;
    vdl::scrivi_prescrizione("entry_cod", codice);
    vdl::scrivi_prescrizione("entry_eta", "");
    vdl::scrivi_prescrizione("entry_sex", "");
    vdl::scrivi_prescrizione("entry_asp", asp);
  }
  piano.codice = codice;
  vdl::scrivi_prescrizione("label_codice_paziente", "Codice paziente: " + codice);
}

}  // namespace

namespace {

// A new entry (one with the list of registro_voce.h) comes back as it was
// composed: its substances with their grams, the units, the excipient with
// its quantity. The preview reads as the reopen of an older entry does.
void riapri_v1(const vdl::VoceRegistroV1& v, const std::string& forma, const std::string& via,
               const vdl::PosologiaRegistro& pos, const std::string& metodo) {
  const vdl::FormaPreparazione* f = vdl::forma_da_testo(forma);
  if (f) vdl::attiva_prescrizione(f->pulsante, true);
  ricetta.forma = forma;
  Global_ff = forma;
  ricetta.via = via;
  Ricetta_sostanze_count = 0;
  for (const vdl::SostanzaComposta& s : v.sostanze) {
    if (Ricetta_sostanze_count >= kMaxSostanzeRicetta) break;
    Ricetta_sostanze_nome[Ricetta_sostanze_count] = s.nome;
    Ricetta_sostanze_quantita[Ricetta_sostanze_count] = s.grammi;
    ++Ricetta_sostanze_count;
  }
  NUM_SOSTANZE = Ricetta_sostanze_count;
  aggiorna_sostanze_ricetta();
  const bool per_unita = f && vdl::forma_per_unita(*f);
  if (per_unita) {
    ricetta.numero_unita = v.unita;
    Global_qt_crt = v.unita;
    Global_qt_apribili = v.unita;
    quantita_buffers.buffer = ricetta.quantita;
    quantita_buffers.buffer_n_cartine = v.unita;
  }
  if (f && f->eccipiente && !v.eccipiente.nome.empty()) {
    ricetta.nome_eccipiente = v.eccipiente.nome;
    ricetta.quantita_eccipiente = v.eccipiente.quantita;
    Global_ecp = v.eccipiente.nome;
    Global_qt_ecp = v.eccipiente.quantita;
    Eccipiente_aggiunto = 1;
  } else {
    ricetta.nome_eccipiente.reset();
    ricetta.quantita_eccipiente.reset();
    Global_ecp.clear();
  }
  g_strlcpy(G_memo_posologia, pos.p.c_str(), sizeof G_memo_posologia);
  g_strlcpy(G_memo_frequenza, pos.f.c_str(), sizeof G_memo_frequenza);
  vdl::scrivi_prescrizione("combo_posologia", pos.p);
  vdl::scrivi_prescrizione("combo_freq", pos.f);
  if (f && f->forma == vdl::Forma::kOlio) vdl::scrivi_prescrizione("combo_metodi", metodo);
  vdl::aggiorna_campi_ricetta();
  if (per_unita || (f && f->forma == vdl::Forma::kCapsule)) {
    // The number the entry was saved with, kept by the totals.
    vdl::scrivi_prescrizione("capsule_qt", v.unita);
    vdl::capsule_mantieni();
  }
  Global_qt_cps = vdl::intero_da_testo(v.unita.c_str());
  // Sachets and openable capsules keep the route of the entry.
  if (f && f->inalabile) {
    const bool inalatoria = via.rfind("Inalatoria", 0) == 0;
    vdl::attiva_prescrizione(inalatoria ? "check_inalatoria" : "check_orale", true);
  }
  ricetta.via = via;

  const char* volte = std::atoi(pos.f.c_str()) > 1 ? "volte" : "volta";
  const bool plurale = std::atoi(pos.p.c_str()) > 1;
  const std::string nomi = Ricetta_sostanze_nomi.str();
  const std::string grammi = Ricetta_sostanze_quantita_txt.str();
  const std::string motivo = Motivo.str();
  const std::string ecc = ricetta.nome_eccipiente.value_or("");
  const std::string ecc_qt = ricetta.quantita_eccipiente.value_or("");
  std::string anteprima;
  if (!f) {
  } else if (f->forma == vdl::Forma::kCartine || f->forma == vdl::Forma::kApribili) {
    const bool cartine = f->forma == vdl::Forma::kCartine;
    anteprima = vdl::componi(
        cartine ? "Prepara %s cartine da g %s numero %s\n somministra %s %s %s %s al giorno per "
                  "via %s\n Validit\xC3\xA0 30 giorni %s"
                : "Prepara %s capsule apribili da g %s numero %s\n somministra %s %s %s %s al "
                  "giorno per via %s\n Validit\xC3\xA0 30 giorni %s",
        {nomi, grammi, v.unita, pos.p, plurale ? f->unita_molte : f->unita_una, pos.f, volte, via, motivo});
  } else if (f->forma == vdl::Forma::kCapsule) {
    anteprima = vdl::componi(
        " Prepara %s n\xC2\xB0 %s capsule decarbossilate da g %s\n in %s %s somministra %s %s %s %s al di per via %s "
        "Validit\xC3\xA0 30 giorni\n%s ",
        {nomi, std::to_string(Global_qt_cps), grammi, ecc, ecc_qt, pos.p, plurale ? "capsule" : "capsula", pos.f, volte,
         via, motivo});
  } else {
    anteprima = vdl::componi(
        " Prepara %s in %s ml %s\n metodica %s somministra %s %s %s %s al di per via %s\n Validit\xC3\xA0 30 giorni %s",
        {Ricetta_sostanze_descrizione.str(), ecc, ecc_qt, metodo, pos.p, plurale ? "gocce" : "goccia", pos.f, volte,
         via, motivo});
  }
  vdl::scrivi_prescrizione("label_anteprima", anteprima);
  Salva_prescrizione = 1;
  vdl::calcola_totale_finestra();
}

}  // namespace

void on_treeview6_row_activated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer) {
  if (!archivio || Registro_selezionato < 0) return;
  // The entry as it is stored (not the detail entries, which show only the
  // names of the substances).
  vdl::Record record;
  if (!vdl::leggi_record_registro(vdl::kRegistroPath, Registro_selezionato, record)) return;
  auto campo = [&record](size_t i) {
    return vdl::field_get(record, vdl::kRegistroOffset[i], vdl::kRegistroLarghezza[i]);
  };
  const std::string campo0 = campo(0);
  const std::string campo3 = campo(3);
  const std::string tipo = vdl::registro_nomi(campo3);
  const std::string totale = campo(4);
  const std::string forma = campo(6);
  const std::string metodo = campo(7);
  const std::string via = campo(9);
  const std::string inizio = campo(12);
  const vdl::EccipienteRegistro ecc = vdl::registro_leggi_eccipiente(campo(5), forma);
  const vdl::PosologiaRegistro pos = vdl::registro_leggi_posologia(campo(8));
  const std::optional<vdl::VoceRegistroV1> v1 = vdl::registro_leggi_v1(campo3);

  // Into an open window the entry replaces its composition.
  if (PRESCRIZIONE_OPEN && Prescrizione) {
    vdl::composizione_ricomincia(true);
    gtk_window_present(GTK_WINDOW(Prescrizione));
  } else {
    prescrizione();
  }
  if (!Prescrizione) return;
  ARCHIVIO_IS_OPEN = 1;
  // The settings of the estimate the entry was made with (defaults for an
  // entry saved without them).
  Impostazioni_stima = vdl::registro_leggi_v2(campo3).value_or(vdl::ImpostazioniStima{});
  vdl::scrivi_impostazioni_stima();

  if (v1) {
    scegli_paziente(campo0, campo(1), campo(2));
    // The doctor chose this entry, and with it its patient.
    Paziente_scelto = 1;
    DATA_PRIMA_PRESCRIZIONE = inizio;
    vdl::scrivi_prescrizione("pp_data_init", DATA_PRIMA_PRESCRIZIONE.str());
    riapri_v1(*v1, forma, via, pos, metodo);
    return;
  }

  Global_tipo = tipo;
  ricetta.sostanze = Global_tipo.str();
  Global_qt_ecp = ecc.numero;
  ricetta.quantita_eccipiente = ecc.numero;
  ricetta.numero_unita = ecc.numero;
  g_strlcpy(G_memo_posologia, pos.p.c_str(), sizeof G_memo_posologia);
  g_strlcpy(G_memo_frequenza, pos.f.c_str(), sizeof G_memo_frequenza);
  ricetta.posologia = pos.p;
  ricetta.frequenza = pos.f;
  Global_ff = forma;

  scegli_paziente(campo0, campo(1), campo(2));
  Paziente_scelto = 1;

  DATA_PRIMA_PRESCRIZIONE = inizio;
  vdl::scrivi_prescrizione("pp_data_init", DATA_PRIMA_PRESCRIZIONE.str());
  ricetta.quantita = totale;
  ricetta.via = via;
  Global_qt_crt = ecc.numero;
  Global_qt_apribili = ecc.numero;
  Global_ecp = ecc.nome;
  ricetta.nome_eccipiente = Global_ecp.str();
  Salva_prescrizione = 1;
  vdl::scrivi_prescrizione("combo_posologia", G_memo_posologia);
  vdl::scrivi_prescrizione("combo_freq", G_memo_frequenza);
  if (forma == "Estratto oleoso") {
    ricetta.metodo = metodo;
    vdl::scrivi_prescrizione("combo_metodi", metodo);
  }
  if (forma != "Estratto oleoso") vdl::scrivi_prescrizione("capsule_qt", ecc.numero);

  const char* volte = std::atoi(pos.f.c_str()) > 1 ? "volte" : "volta";
  ricetta.forma = Global_ff.str();
  const bool plurale = std::atoi(pos.p.c_str()) > 1;
  const double g = vdl::registro_grammi_per_unita(forma, totale, ecc.numero, pos.p, pos.f);
  const std::string gs = vdl::format_fixed(g, 2);
  const std::string motivo = Motivo.str();
  gchar* anteprima = nullptr;
  if (forma == "Cartine") {
    ricetta.quantita = gs;
    Sel_Cartine = 1, Sel_Olio = 0, Sel_Apribili = 0, Sel_Capsule = 0;
    anteprima = g_strdup_printf(
        "Prepara %s cartine da g %s numero %s\n somministra %s %s %s %s al giorno per via %s\n "
        "Validità 30 giorni %s",
        tipo.c_str(), gs.c_str(), ecc.numero.c_str(), pos.p.c_str(), plurale ? "cartine" : "cartina", pos.f.c_str(),
        volte, via.c_str(), motivo.c_str());
    vdl::scrivi_prescrizione("label_anteprima", anteprima);
    vdl::attiva_prescrizione("check_cartine", true);
  } else if (forma == "Capsule apribili") {
    ricetta.quantita = gs;
    Sel_Apribili = 1, Sel_Capsule = 0, Sel_Olio = 0, Sel_Cartine = 0;
    anteprima = g_strdup_printf(
        "Prepara %s capsule apribili da g %s numero %s\n somministra %s %s %s %s al giorno per via %s\n Validità 30 "
        "giorni %s",
        tipo.c_str(), gs.c_str(), ecc.numero.c_str(), pos.p.c_str(), plurale ? "capsule" : "capsula", pos.f.c_str(),
        volte, via.c_str(), motivo.c_str());
    vdl::attiva_prescrizione("check_apribili", true);
  } else if (forma == "Capsule decarbossilate") {
    ricetta.quantita = gs;
    ricetta.quantita_eccipiente = "qb";
    Sel_Capsule = 1, Sel_Olio = 0, Sel_Apribili = 0, Sel_Cartine = 0;
    Via_Orale = 1;
    Global_qt_cps = std::atoi(ecc.numero.c_str());
    anteprima = g_strdup_printf(
        " Prepara %s n° %d capsule decarbossilate da g %s\n in %s %s somministra %s %s %s %s al di per via %s Validità "
        "30 giorni\n%s ",
        tipo.c_str(), Global_qt_cps, gs.c_str(), Global_ecp.c_str(), "qb", pos.p.c_str(),
        plurale ? "capsule" : "capsula", pos.f.c_str(), volte, via.c_str(), motivo.c_str());
    vdl::attiva_prescrizione("check_capsule", true);
  } else if (forma == "Estratto oleoso") {
    Sel_Olio = 1, Sel_Apribili = 0, Sel_Capsule = 0, Sel_Cartine = 0;
    Via_Orale = 1;
    const bool gocce = std::atoi(pos.p.c_str()) >= 2;
    anteprima = g_strdup_printf(
        " Prepara %s g %s in %s\n metodica %s somministra %s %s %s %s al di per via %s\n Validità 30 giorni %s",
        tipo.c_str(), totale.c_str(), Global_ecp.c_str(), metodo.c_str(), pos.p.c_str(), gocce ? "gocce" : "goccia",
        pos.f.c_str(), volte, via.c_str(), motivo.c_str());
    vdl::attiva_prescrizione("check_olio", true);
  }
  // Sachets and openable capsules keep the route of the entry.
  if (forma == "Cartine" || forma == "Capsule apribili") {
    const bool inalatoria = via.rfind("Inalatoria", 0) == 0;
    vdl::attiva_prescrizione(inalatoria ? "check_inalatoria" : "check_orale", true);
    Via_Orale = inalatoria ? 0 : 1;
    Via_Inalatoria = inalatoria ? 1 : 0;
  }
  if (anteprima) {
    if (forma != "Cartine") vdl::scrivi_prescrizione("label_anteprima", anteprima);
    g_free(anteprima);
  }
  // The entry's substance (its names as one) with the grams read back, and
  // its excipient, are the composition the documents print.
  Ricetta_sostanze_count = 0;
  if (!tipo.empty()) {
    Ricetta_sostanze_nome[0] = tipo;
    Ricetta_sostanze_quantita[0] = forma == "Estratto oleoso" ? totale : gs;
    Ricetta_sostanze_count = 1;
    NUM_SOSTANZE = 1;
    const std::optional<std::string> sostanze = ricetta.sostanze, quantita = ricetta.quantita;
    aggiorna_sostanze_ricetta();
    ricetta.sostanze = sostanze;
    ricetta.quantita = quantita;
  }
  if (!ricetta.nome_eccipiente.value_or("").empty()) Eccipiente_aggiunto = 1;
  vdl::scrivi_prescrizione("totale_cannabis", totale);
}
