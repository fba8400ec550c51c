// Composing on the page "Prescrizione": search and selection of the raw
// materials, the quantity entry, forms, route, posology and the preview.
#include <string>

#include "common/fixed_text.h"
#include "composer/arithmetic.h"
#include "composer/forme.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "composer/prescrizione_window.h"
#include "composer/testi_ricetta.h"
#include "shell/support.h"
#include "shell/windows.h"

namespace {

// Whether the composition's form (ricetta.forma) is `f`.
bool e_forma(vdl::Forma f) {
  const vdl::FormaPreparazione* r = vdl::forma_da_testo(ricetta.forma);
  return r && r->forma == f;
}
bool forma_per_unita() {
  const vdl::FormaPreparazione* r = vdl::forma_da_testo(ricetta.forma);
  return r && vdl::forma_per_unita(*r);
}
constexpr const char* kViaOrale = "orale";
constexpr const char* kViaInalatoria = "Inalatoria tramite specifico inalatore";

GtkWidget* w(const char* name) { return vdl::widget_prescrizione(name); }

std::string o_vuoto(const std::optional<std::string>& t) { return t.value_or(""); }

// Tab confirms an entry just as the two Enter keys do.
bool is_enter(guint keyval) { return keyval == GDK_KEY_Tab || keyval == GDK_KEY_Return || keyval == GDK_KEY_KP_Enter; }

void anteprima(const std::string& text) { vdl::scrivi_prescrizione("label_anteprima", text); }

void svuota(GtkWidget* entry) {
  if (entry && GTK_IS_ENTRY(entry)) gtk_entry_set_text(GTK_ENTRY(entry), "");
}

void fuoco(GtkWidget* widget) {
  if (widget) gtk_widget_grab_focus(widget);
}

// The background tells the user what the quantity entry waits for: 239,240,241 is the resting
// colour, 54,181,164 follows a search for an oil extract, and the sachets and openable capsules
// have their own colour while the number of units is awaited.
void colora_quantita(int r, int g, int b) { setcolor(r, g, b, w("event_quantita"), "bg_normal"); }

// The form buttons are locked once a search has found something and stay locked while substances
// are being added, so that the form cannot change halfway through a composition. The excipient,
// the number of units, "Cancella" or a reload of the list unlocks them.
void pulsanti_forma_sensibili(bool on) {
  for (GtkWidget* b : {w("check_apribili"), w("check_capsule"), w("check_olio"), w("check_cartine")})
    if (b) gtk_widget_set_sensitive(b, on ? TRUE : FALSE);
}

// GTK emits "toggled" only when the state really changes. The handlers below switch each other
// through this function, so each such call may run another handler before it returns, and a button
// already in the wanted state ends the chain.
void attiva(const char* name, bool on) {
  GtkWidget* b = w(name);
  if (b && GTK_IS_TOGGLE_BUTTON(b)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(b), on ? TRUE : FALSE);
}

// A button that cannot be found counts as off.
bool attivo(const char* name) {
  GtkWidget* b = w(name);
  return b && GTK_IS_TOGGLE_BUTTON(b) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b));
}

int capsule_qt() { return vdl::intero_da_testo(vdl::testo_campo(w("capsule_qt"))); }

// The full raw-material list again (its first row gets the cursor).
void ricarica_sostanze() {
  load_row_icon("cn.png");
  // The cursor landing on the first row runs on_treeview4_cursor_changed, which overwrites
  // ricetta.sostanze with that row's name. Callers in the middle of a composition must put their
  // own name back afterwards.
  load_sostanze2(w("treeview4"));
}

// Takes a snapshot of the state for the preview texts, with unset fields as empty strings. The
// capsule count comes from Global_qt_cps, so a handler that depends on the entry refreshes that
// first.
vdl::DatiAnteprima dati(const std::string& descrizione) {
  vdl::DatiAnteprima d;
  d.descrizione = descrizione;
  d.sostanze = o_vuoto(ricetta.sostanze);
  d.quantita = o_vuoto(ricetta.quantita);
  d.numero_unita = o_vuoto(ricetta.numero_unita);
  d.nome_eccipiente = o_vuoto(ricetta.nome_eccipiente);
  d.quantita_eccipiente = o_vuoto(ricetta.quantita_eccipiente);
  d.posologia = o_vuoto(ricetta.posologia);
  d.frequenza = o_vuoto(ricetta.frequenza);
  d.metodo = o_vuoto(ricetta.metodo);
  d.via = o_vuoto(ricetta.via);
  d.motivo = Motivo.str();
  d.capsule = Global_qt_cps;
  return d;
}

void fine_comune() {
  // A completed step ends the search and sets Salva_prescrizione again; the totals come last
  // because they read the state the step has just written.
  Cerca_in_ricetta = 0;
  Salva_prescrizione = 1;
  vdl::calcola_totale_finestra();
}

// The excipient closes the composition.
void caso_eccipiente(GtkWidget* entry, const std::string& testo, const vdl::Parole& p,
                     const std::string& forma_parola) {
  ricetta.quantita_eccipiente = testo;
  Global_qt_ecp = testo;
  const std::string quantita_eccipiente = testo;
  Global_ff = o_vuoto(ricetta.forma);
  aggiorna_sostanze_ricetta();
  const vdl::DatiAnteprima d = dati(sostanze_con_quantita_ricetta());
  if (e_forma(vdl::Forma::kCapsule)) {
    anteprima(vdl::anteprima_eccipiente_capsule(d, forma_parola, p.volte));
  } else {
    anteprima(vdl::anteprima_eccipiente_olio(d, p.gocce, p.volte));
    Posologia_Gocce = vdl::posologia_gocce(d, p.gocce);
  }
  svuota(entry);
  vdl::fuoco_cerca_sostanze();
  pulsanti_forma_sensibili(true);
  Eccipiente = 0;
  if (vdl::conta_sostanze() > 0) ricarica_sostanze();
  aggiorna_sostanze_ricetta();
  ricetta.quantita_eccipiente = quantita_eccipiente;
  Global_ecp = o_vuoto(ricetta.nome_eccipiente);
  colora_quantita(239, 240, 241);
  Eccipiente_aggiunto = 1;
  fine_comune();
}

// Sachets and openable capsules: first the grams in each unit, then the
// number of units.
void caso_unita(GtkWidget* entry, const std::string& testo, const vdl::Parole& p) {
  const bool apribili = e_forma(vdl::Forma::kApribili);
  const std::string parola = apribili ? p.capsule : p.cartine;
  if (!N_CARTINE) {
    // A new first step replaces the previous entry: the units are to come.
    vdl::svuota_composizione();
    ricetta.numero_unita.reset();
    Global_qt_crt.clear();
    Global_qt_apribili.clear();
    ricetta.quantita = testo;
    quantita_buffers.buffer = testo;
    anteprima(vdl::anteprima_grammi_unita(apribili, o_vuoto(ricetta.sostanze), parola, testo));
    vdl::scrivi_prescrizione("label_quantita",
                             apribili ? "Inserisci il numero di capsule" : "Inserisci il numero di cartine");
    if (apribili)
      colora_quantita(13, 242, 36);
    else
      colora_quantita(111, 219, 239);
    svuota(entry);
    if (NUM_SOSTANZE == LIMIT_SOSTANZE) {
      NUM_SOSTANZE = 0;
      N_CARTINE = N_APRIBILI = 0;
    } else {
      N_CARTINE = N_APRIBILI = 1;
    }
    // The number of units is still to come: nothing is ready to print.
    Cerca_in_ricetta = 0;
    Salva_prescrizione = 0;
    vdl::calcola_totale_finestra();
    return;
  }

  ricetta.numero_unita = testo;
  quantita_buffers.buffer_n_cartine = testo;
  Global_qt_crt = testo;
  Global_qt_apribili = testo;
  pulsanti_forma_sensibili(true);
  text_to(Prescrizione, "capsule_qt", testo.c_str());
  const vdl::DatiAnteprima d = dati(std::string());
  std::string testo_anteprima;
  if (apribili) {
    vdl::scrivi_prescrizione("label_quantita", "Inserisci il numero di capsule apribili");
    testo_anteprima = vdl::anteprima_unita(true, d, p.capsule, p.volte);
    Posologia_Apribili = vdl::posologia_unita(true, d);
  } else {
    vdl::scrivi_prescrizione("label_quantita", "Inserisci il numero di cartine");
    testo_anteprima = vdl::anteprima_unita(false, d, p.cartine, p.volte);
    Posologia_Cartine = vdl::posologia_unita(false, d);
    Global_qt_crt = testo;
  }
  anteprima(testo_anteprima);
  colora_quantita(239, 240, 241);
  if (GtkWidget* l = w("label_quantita"))
    if (GTK_IS_LABEL(l)) gtk_label_set_markup(GTK_LABEL(l), "<b>Quantit\xC3\xA0\xC2\xA0 in g o ml</b>");
  svuota(entry);
  vdl::fuoco_cerca_sostanze();
  N_CARTINE = N_APRIBILI = 0;
  NUM_SOSTANZE = 2;
  // The reload selects its first row; the substance of this prescription is
  // the one it was made with.
  const std::string nome = o_vuoto(ricetta.sostanze);
  if (vdl::conta_sostanze() > 0) ricarica_sostanze();
  ricetta.sostanze = nome;
  Sostanza_selezionata_ricetta = nome;
  Global_tipo = nome;
  ricetta.quantita = quantita_buffers.buffer;
  ricetta.numero_unita = quantita_buffers.buffer_n_cartine;
  // The completed entry is the composition's substance, whatever the list
  // selects afterwards.
  Ricetta_sostanze_nome[0] = nome;
  Ricetta_sostanze_quantita[0] = quantita_buffers.buffer.value_or("");
  Ricetta_sostanze_count = 1;
  aggiorna_sostanze_ricetta();
  ricetta.sostanze = nome;
  ricetta.quantita = quantita_buffers.buffer;
  if (NUM_SOSTANZE == LIMIT_SOSTANZE) {
    NUM_SOSTANZE = 0;
    N_CARTINE = N_APRIBILI = 0;
  }
  fine_comune();
}

// A substance of an oil extract or of decarboxylated capsules.
void caso_sostanza(GtkWidget* entry, const std::string& testo) {
  vdl::FixedText<60> nome;
  nome = o_vuoto(ricetta.sostanze);
  if (nome.empty() || testo.empty() || Ricetta_sostanze_count >= kMaxSostanzeRicetta) {
    // Refused: the quantity typed is not the prescription's.
    anteprima(vdl::anteprima_massimo_sostanze(LIMIT_SOSTANZE));
    svuota(entry);
    vdl::fuoco_cerca_sostanze();
    return;
  }
  Ricetta_sostanze_nome[Ricetta_sostanze_count] = nome.str();
  Ricetta_sostanze_quantita[Ricetta_sostanze_count] = testo;
  ++Ricetta_sostanze_count;
  NUM_SOSTANZE = Ricetta_sostanze_count;
  ricetta.quantita = testo;
  quantita_buffers.buffer_q_cannabis = testo;
  quantita_buffers.buffer_tipo_cannabis = nome.str();
  aggiorna_sostanze_ricetta();
  if (e_forma(vdl::Forma::kCapsule))
    anteprima(vdl::anteprima_sostanza(true, sostanze_con_quantita_ricetta(), Global_qt_cps));
  else
    anteprima(vdl::anteprima_sostanza(false, Ricetta_sostanze_descrizione.str(), Global_qt_cps));
  svuota(entry);
  vdl::fuoco_cerca_sostanze();
  if (vdl::conta_sostanze() > 0) ricarica_sostanze();
  aggiorna_sostanze_ricetta();
  if (ricetta.nome_eccipiente) Global_ecp = *ricetta.nome_eccipiente;
  colora_quantita(239, 240, 241);
  fine_comune();
}

// The form buttons: exactly one form at a time.
void forma_scelta(const char* forma) {
  // ricetta.forma and Global_ff must change together, since the handlers test one or the other and
  // the combo for the methods requires both to agree.
  ricetta.forma = std::string(forma);
  Global_ff = forma;
}

// A form button turned off. Turned off by the user while no other form is on,
// it stays on: a prescription always names one form.
bool forma_spenta(GtkToggleButton* button) {
  // By the time "toggled" arrives the button is already off, so no active button means the user
  // switched off the only one. Setting it active again runs its handler's "on" branch, which
  // restores the flags; the false result tells the outer call not to touch them. When another form
  // has just been switched on, that one is found active and this one may go off.
  if (!attivo("check_cartine") && !attivo("check_olio") && !attivo("check_capsule") && !attivo("check_apribili")) {
    gtk_toggle_button_set_active(button, TRUE);
    return false;
  }
  vdl::fuoco_cerca_sostanze();
  return true;
}

// The number of units can be edited for sachets and both kinds of capsules, but not for the oil
// extract.
void capsule_qt_sensibile(bool on) {
  if (GtkWidget* e = w("capsule_qt")) gtk_widget_set_sensitive(e, on ? TRUE : FALSE);
}

// A form button turned on: its form, the other three buttons off, the oral
// route for a form that cannot be inhaled. The flags go through the form
// table's one writer, last, so they name the chosen form alone. A button
// turned off leaves the flags to the button turned on.
void forma_cambiata(GtkToggleButton* button, vdl::Forma forma) {
  if (!gtk_toggle_button_get_active(button)) {
    forma_spenta(button);
    return;
  }
  const vdl::FormaPreparazione& scelta = vdl::forma_di(forma);
  forma_scelta(scelta.testo);
  int n = 0;
  const vdl::FormaPreparazione* forme = vdl::forme_preparazione(&n);
  for (int i = 0; i < n; ++i)
    if (forme[i].forma != forma) attiva(forme[i].pulsante, false);
  if (!scelta.inalabile) {
    attiva("check_inalatoria", false);
    attiva("check_orale", true);
  }
  capsule_qt_sensibile(forma != vdl::Forma::kOlio);
  vdl::imposta_forma(forma);
}

// However "Selezione" goes (a choice, Escape, the window manager), the form
// and the route stay a pair that can be prepared: without a form that can
// be inhaled the route goes back to oral.
void selezione_chiusa(GtkWidget*, gpointer) {
  if (!Prescrizione || !attivo("check_inalatoria")) return;
  if (!vdl::forma_di(vdl::forma_dai_flag()).inalabile) attiva("check_orale", true);
}

gboolean selezione_tasto(GtkWidget* window, GdkEventKey* event, gpointer) {
  if (!event || event->keyval != GDK_KEY_Escape) return FALSE;
  gtk_widget_destroy(window);
  return TRUE;
}

void apri_selezione() {
  if (Selezione) gtk_widget_destroy(Selezione);
  Selezione = create_Selezione();
  if (!Selezione) return;
  vdl_clear_on_destroy(Selezione, &Selezione);
  g_signal_connect(Selezione, "destroy", G_CALLBACK(selezione_chiusa), nullptr);
  g_signal_connect(Selezione, "key-press-event", G_CALLBACK(selezione_tasto), nullptr);
  gtk_window_set_modal(GTK_WINDOW(Selezione), TRUE);
  if (Prescrizione) gtk_window_set_transient_for(GTK_WINDOW(Selezione), GTK_WINDOW(Prescrizione));
  if (GtkWidget* combo = lookup_widget(Selezione, "combo_selezione"))
    if (GTK_IS_COMBO_BOX(combo)) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  gtk_widget_show(Selezione);
}

// What the posology and frequency combos share.
void combo_dose_cambiata(bool da_frequenza) {
  if (!Prescrizione) return;
  Global_qt_cps = capsule_qt();
  ricetta.metodo = vdl::testo_campo(w("combo_metodi"));
  ricetta.posologia = vdl::testo_campo(w("combo_posologia"));
  ricetta.frequenza = vdl::testo_campo(w("combo_freq"));
  if (ARCHIVIO_IS_OPEN && BUFFER_ECCIPIENTE) ricetta.nome_eccipiente = *BUFFER_ECCIPIENTE;
  const vdl::Parole p = vdl::parole_combo(ricetta.posologia, ricetta.frequenza);
  const std::string forma = Global_ff.str();
  const vdl::FormaPreparazione* riga = vdl::forma_da_testo(forma);
  if (riga && !o_vuoto(ricetta.sostanze).empty()) {
    bool pronto = false;
    if (riga->forma == vdl::Forma::kCartine)
      pronto = ricetta.numero_unita.has_value();
    else if (riga->forma == vdl::Forma::kApribili)
      pronto = ricetta.quantita.has_value();
    else
      pronto = ricetta.nome_eccipiente.has_value() && ricetta.quantita.has_value();
    if (pronto)
      if (auto testo = vdl::anteprima_combo(forma, dati(sostanze_con_quantita_ricetta()), p, da_frequenza))
        anteprima(*testo);
  }
  vdl::calcola_totale_finestra();
}

}  // namespace

namespace vdl {
void composizione_nuova() {
  Eccipiente_aggiunto = 0;
  capsule_ricalcola();
}

void composizione_ricomincia(bool paziente_da_scegliere) {
  if (!Prescrizione) return;
  if (conta_sostanze() > 0) ricarica_sostanze();
  fuoco_cerca_sostanze();
  reset_composizione_cancella();
  // Nothing of the previous composition survives: substances, excipient and
  // its quantity, units, copies and sentences (the doctor, the dates, the
  // plan fields, the form, the route and the patient stay, as the window
  // shows them).
  svuota_composizione_intera(paziente_da_scegliere);
  ricetta.quantita = std::string();
  composizione_nuova();
  text_to(Prescrizione, "capsule_qt", "30");
  for (const char* c : {"combo_posologia", "combo_freq", "combo_metodi"})
    if (GtkWidget* combo = w(c))
      if (GTK_IS_COMBO_BOX(combo)) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), 0);
  Salva_prescrizione = 0;
  anteprima("Anteprima");
  scrivi_prescrizione("totale_cannabis", "0.00");
  pulsanti_forma_sensibili(true);
  colora_quantita(239, 240, 241);
  // The next number is a quantity again, also after the first step of
  // sachets: the caption no longer asks for the number of units.
  if (GtkWidget* l = w("label_quantita"))
    if (GTK_IS_LABEL(l)) gtk_label_set_markup(GTK_LABEL(l), "<b>Quantit\xC3\xA0</b>");
}
void composizione_segna_riaperta() {
  if (ARCHIVIO_IS_OPEN && !o_vuoto(ricetta.nome_eccipiente).empty() && !o_vuoto(ricetta.quantita_eccipiente).empty())
    Eccipiente_aggiunto = 1;
}
}  // namespace vdl

gboolean on_cerca_sostanze_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (!event || !GTK_IS_ENTRY(widget) || !Prescrizione) return FALSE;
  Cerca_in_ricetta = 1;
  Global_qt_cps = capsule_qt();
  const std::string query = gtk_entry_get_text(GTK_ENTRY(widget));
  if (query.empty()) return FALSE;
  load_row_icon("cn.png");
  if (!is_enter(event->keyval)) return FALSE;
  if (vdl::cerca_sostanze_ricetta(w("treeview4"), query.c_str())) {
    if (e_forma(vdl::Forma::kOlio)) colora_quantita(54, 181, 164);
    svuota(widget);
    fuoco(w("quantita_sostanze"));
    pulsanti_forma_sensibili(false);
  }
  return FALSE;
}

void on_treeview4_cursor_changed(GtkTreeView* view, gpointer) {
  GtkWidget* v = GTK_WIDGET(view);
  const std::optional<vdl::RigaSostanza> riga = vdl::riga_sostanza(v, vdl_list_selected_row(v));
  if (!riga) return;
  Eccipiente = 0;
  // A raw material stored as an excipient is the excipient wherever it is
  // chosen (full list or search result); a substance never is.
  if (riga->eccipiente) {
    Eccipiente = 1;
    Eccipiente_selezionato_ricetta = riga->nome;
    ricetta.nome_eccipiente = Eccipiente_selezionato_ricetta.str();
  } else {
    Sostanza_selezionata_ricetta = riga->nome;
    ricetta.sostanze = Sostanza_selezionata_ricetta.str();
  }
}

void on_treeview4_row_activated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer) {
  if (!Prescrizione) return;
  Cerca_in_ricetta = 1;
  Global_qt_cps = capsule_qt();
  if (e_forma(vdl::Forma::kOlio)) colora_quantita(54, 181, 164);
  // The name of the row activated, substance or excipient.
  const std::string query = Eccipiente ? Eccipiente_selezionato_ricetta.str() : o_vuoto(ricetta.sostanze);
  if (query.empty()) return;
  load_row_icon("cn.png");
  if (vdl::cerca_sostanze_ricetta(w("treeview4"), query.c_str())) {
    svuota(w("cerca_sostanze"));
    fuoco(w("quantita_sostanze"));
    pulsanti_forma_sensibili(false);
  }
}

gboolean on_quantita_sostanze_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (!event || !GTK_IS_ENTRY(widget) || !Prescrizione) return FALSE;
  const std::string testo = gtk_entry_get_text(GTK_ENTRY(widget));
  vdl::composizione_segna_riaperta();
  if (!Eccipiente_aggiunto) {
    ricetta.quantita_eccipiente = testo;
    Global_qt_ecp = testo;
  }
  ricetta.metodo = vdl::testo_campo(w("combo_metodi"));
  ricetta.frequenza = vdl::testo_campo(w("combo_freq"));
  ricetta.posologia = vdl::testo_campo(w("combo_posologia"));
  Global_ff = o_vuoto(ricetta.forma);
  Global_metodo = o_vuoto(ricetta.metodo);
  Global_via = o_vuoto(ricetta.via);
  const vdl::Parole p = vdl::parole_quantita(ricetta.posologia, ricetta.frequenza);
  const std::string forma_parola = vdl::parola_forma(ricetta.forma, ricetta.posologia);

  if (!is_enter(event->keyval)) {
    vdl::calcola_totale_finestra();
    return FALSE;
  }
  if (testo.empty()) {
    Cerca_in_ricetta = 0;
    Salva_prescrizione = 1;
    vdl::calcola_totale_finestra();
    return FALSE;
  }
  if (!vdl::quantita_valida(testo.c_str())) {
    messaggio("Devi inserire solo un valore numerico");
    svuota(widget);
    fuoco(widget);
    return TRUE;
  }
  pulsanti_forma_sensibili(false);
  if (Eccipiente)
    caso_eccipiente(widget, testo, p, forma_parola);
  else if (forma_per_unita())
    caso_unita(widget, testo, p);
  else
    caso_sostanza(widget, testo);
  return FALSE;
}

void on_check_cartine_toggled(GtkToggleButton* button, gpointer) { forma_cambiata(button, vdl::Forma::kCartine); }
void on_check_olio_toggled(GtkToggleButton* button, gpointer) { forma_cambiata(button, vdl::Forma::kOlio); }
void on_check_capsule_toggled(GtkToggleButton* button, gpointer) { forma_cambiata(button, vdl::Forma::kCapsule); }
void on_check_apribili_toggled(GtkToggleButton* button, gpointer) { forma_cambiata(button, vdl::Forma::kApribili); }

void on_check_orale_toggled(GtkToggleButton* button, gpointer) {
  if (gtk_toggle_button_get_active(button)) {
    ricetta.via = std::string(kViaOrale);
    // The two route buttons mirror each other. The call runs the other handler, which asks for
    // this button to be on; it already is, so no further signal follows and exactly one route
    // stays active.
    attiva("check_inalatoria", false);
    Via_Orale = 1;
  } else {
    ricetta.via = std::string(kViaInalatoria);
    attiva("check_inalatoria", true);
    Via_Orale = 0;
  }
  vdl::fuoco_cerca_sostanze();
}

void on_check_inalatoria_toggled(GtkToggleButton* button, gpointer) {
  if (gtk_toggle_button_get_active(button)) {
    ricetta.via = std::string(kViaInalatoria);
    attiva("check_orale", false);
    Via_Inalatoria = 1;
    // Oil and decarboxylated capsules cannot be inhaled: choose another form.
    if (!vdl::forma_di(vdl::forma_dai_flag()).inalabile) apri_selezione();
  } else {
    ricetta.via = std::string(kViaOrale);
    attiva("check_orale", true);
    Via_Inalatoria = 0;
  }
  vdl::fuoco_cerca_sostanze();
}

void on_btt_selezione_clicked(GtkButton* button, gpointer) {
  GtkWidget* own = gtk_widget_get_toplevel(GTK_WIDGET(button));
  if (!own || !gtk_widget_is_toplevel(own)) return;
  const std::string scelta = vdl::testo_campo(lookup_widget(own, "combo_selezione")).value_or("");
  if (Prescrizione) {
    // The choice goes on first (it turns the other forms off), so that a
    // form is on at every moment.
    int n = 0;
    const vdl::FormaPreparazione* forme = vdl::forme_preparazione(&n);
    for (int i = 0; i < n; ++i)
      if (forme[i].voce_selezione && scelta == forme[i].voce_selezione) attiva(forme[i].pulsante, true);
  }
  gtk_widget_destroy(own);
}

void on_combo_posologia_changed(GtkComboBox*, gpointer) { combo_dose_cambiata(false); }
void on_combo_freq_changed(GtkComboBox*, gpointer) { combo_dose_cambiata(true); }

void on_combo_metodi_changed(GtkComboBox*, gpointer) {
  if (!Prescrizione) return;
  if (ARCHIVIO_IS_OPEN && BUFFER_ECCIPIENTE) ricetta.nome_eccipiente = *BUFFER_ECCIPIENTE;
  if (!ricetta.posologia) ricetta.posologia = vdl::testo_campo(w("combo_posologia"));
  if (!ricetta.frequenza) ricetta.frequenza = vdl::testo_campo(w("combo_freq"));
  ricetta.metodo = vdl::testo_campo(w("combo_metodi"));
  if (vdl::forma_da_testo(Global_ff.str()) == &vdl::forma_di(vdl::Forma::kOlio) && ricetta.quantita &&
      ricetta.nome_eccipiente && !o_vuoto(ricetta.sostanze).empty() && e_forma(vdl::Forma::kOlio)) {
    const vdl::Parole p = vdl::parole_combo(ricetta.posologia, ricetta.frequenza);
    anteprima(vdl::anteprima_combo_olio(dati(sostanze_con_quantita_ricetta()), p));
  }
  vdl::calcola_totale_finestra();
  vdl::fuoco_cerca_sostanze();
}

void on_capsule_qt_changed(GtkEditable*, gpointer) {
  if (!Prescrizione) return;
  Global_qt_cps = capsule_qt();
  const vdl::Parole p = vdl::parole_combo(ricetta.posologia, ricetta.frequenza);
  if (ricetta.quantita && e_forma(vdl::Forma::kCapsule))
    anteprima(vdl::anteprima_capsule_qt(dati(sostanze_con_quantita_ricetta()), p));
  vdl::calcola_totale_finestra();
}

void on_pulisci_ricetta_clicked(GtkToolButton*, gpointer) {
  if (!Prescrizione) return;
  vdl::composizione_ricomincia(false);
}

void on_reload_sostanze2_pressed(GtkToolButton*, gpointer) {
  if (!Prescrizione) return;
  colora_quantita(239, 240, 241);
  // Going back to the full list drops the current search result. Substances already added stay in
  // their arrays, which are not touched here.
  ricarica_sostanze();
  vdl::fuoco_cerca_sostanze();
  svuota(w("cerca_sostanze"));
  Cerca_in_ricetta = 0;
  Salva_prescrizione = 1;
  pulsanti_forma_sensibili(true);
}
