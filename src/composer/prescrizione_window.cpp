// The prescription window: opening, the patient and raw-material lists, the
// clinical check buttons of the first page, the page changes and closing.
// The composing handlers of the page "Prescrizione" are in
// composizione_window.cpp.
#include "composer/prescrizione_window.h"
#include "composer/stima_window.h"

#include <cstdio>
#include <string>
#include <vector>

#include "common/clock.h"
#include "common/fixed_text.h"
#include "common/number_format.h"
#include "common/raii.h"
#include "composer/arithmetic.h"
#include "composer/composizione.h"
#include "composer/date_rules.h"
#include "composer/date_window.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "composer/regione_file.h"
#include "composer/testi_ricetta.h"
#include "registries/materie_prime.h"
#include "registries/materie_prime_window.h"
#include "registries/medici_file.h"
#include "registries/pazienti_file.h"
#include "registries/registry_file.h"
#include "registries/sostanze_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

// Opens the prescription window, fills its patient and raw-material lists, carries values from
// page to page and tears things down at closing. prescrizione() takes a window built ahead, sets
// the starting values and loads the patients; a chosen patient row then writes its texts into the
// window. A switch of page first copies the composing fields into `ricetta`, then runs the
// function of the page entered. State lives in globals shared with other modules, and widgets are
// found through `Prescrizione`, so lookups give null once it is null. Closing resets the
// composition while that pointer still holds, then clears it before the window is destroyed.
GtkListStore* lista_pazienti2 = nullptr;

namespace {

using vdl::kFilePazienti;

// Each list keeps its rows with the records they show (shell support's list
// helper); the raw-material list also says whether its rows came from a
// search, the only place where an excipient can be chosen.
bool g_sostanze_da_ricerca = false;
// Set while the patient list is refilled because the file changed under it:
// the refill's first row then chooses nobody.
bool g_ricarica_pazienti_silenziosa = false;
// Set while the program itself fills the patient list: the first row its
// cursor lands on is the program's selection, not the doctor's choice.
bool g_scelta_del_programma = false;

// Moving the cursor emits "cursor-changed", so the list's handler runs as if the user had picked
// the row. With 5 rows, 0 to 4 are accepted; -1 and 5 return before a path is made.
void metti_cursore(GtkTreeView* tv, GtkListStore* store, long row) {
  if (!tv || !store) return;
  if (row < 0 || row >= gtk_tree_model_iter_n_children(GTK_TREE_MODEL(store), nullptr)) return;
  GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
  gtk_tree_view_set_cursor(tv, path, gtk_tree_view_get_column(tv, 1), FALSE);
  // gtk_tree_view_set_cursor does not take the path over, so it is freed here.
  gtk_tree_path_free(path);
}

// Gives null for a widget that is no tree view, which metti_cursore takes as nothing to do.
GtkTreeView* come_vista(GtkWidget* view) { return (view && GTK_IS_TREE_VIEW(view)) ? GTK_TREE_VIEW(view) : nullptr; }

void riempi_pazienti(GtkWidget* view, const std::vector<vdl::RegistryRow>& rows, std::vector<vdl::Record> records) {
  // The store is null before the first opening and after the window is destroyed; a fill asked for
  // then is dropped.
  if (!lista_pazienti2) return;
  vdl_list_fill(view, lista_pazienti2, rows, std::move(records));
}

// 5 March 2024 gives "05/03/24": the remainder by 100 keeps the last two digits of the year. `now`
// stays the caller's to release.
std::string data_di_oggi_breve(GDateTime* now) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", g_date_time_get_day_of_month(now), g_date_time_get_month(now),
                g_date_time_get_year(now) % 100);
  return buf;
}

void colora(const char* name, int r, int g, int b) { setcolor(r, g, b, vdl::widget_prescrizione(name), "bg_normal"); }

// The twenty regions, then the one "regione.bin" keeps (the first region
// when it keeps none; a text typed by hand earlier as it was typed).
void riempi_combo_regione() {
  GtkWidget* w = vdl::widget_prescrizione("combo_regione");
  if (!w || !GTK_IS_COMBO_BOX_TEXT(w)) return;
  // Up for the whole filling, because the choice or text set below raises "changed" just as a
  // user's would. The early return comes before it is raised, so it cannot stay up by that way.
  Caricamento_regione = true;
  for (const char* r : Regioni_italia) gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(w), r);
  const vdl::RegioneSalvata salvata = vdl::leggi_regione();
  switch (salvata.tipo) {
    case vdl::RegioneSalvata::Tipo::kIndice:
      gtk_combo_box_set_active(GTK_COMBO_BOX(w), salvata.indice);
      break;
    case vdl::RegioneSalvata::Tipo::kTesto: {
      GtkWidget* entry = gtk_bin_get_child(GTK_BIN(w));
      // A GtkEntry takes valid UTF-8 only, and the kept text is bytes from a file;
      // g_utf8_make_valid returns a new string with the bad bytes replaced, which GCharPtr frees.
      vdl::GCharPtr testo(g_utf8_make_valid(salvata.testo.c_str(), -1));
      if (entry && GTK_IS_ENTRY(entry)) gtk_entry_set_text(GTK_ENTRY(entry), testo.get());
      break;
    }
    case vdl::RegioneSalvata::Tipo::kNessuna:
      gtk_combo_box_set_active(GTK_COMBO_BOX(w), 0);
      break;
  }
  Caricamento_regione = false;
}

// The doctor section from the first record of "default.bin": five strings of
// the default-doctor cache and five entries; all empty without a record.
void sezione_medico() {
  // Also the filter for the last loop: a pair from medico_testi_prescrizione whose name is not in
  // this table is passed over.
  static const char* const kEntries[] = {"Entry_centro", "entry_Azienda_San", "entry_Med_Pres", "entry_tel",
                                         "entry_mail"};
  std::vector<vdl::Record> records = vdl::registry_read_all(vdl::medici_file(vdl::kFileDefault));
  if (records.empty()) {
    // Set to empty strings rather than to no value; pagina_pilota1 treats both as no doctor, since
    // it tests for a value and for text in it.
    Nome_start = Cognome_start = Tel_start = Email_start = Special_start = std::string();
    for (const char* e : kEntries) text_to(Prescrizione, e, "");
    return;
  }
  const vdl::Record& r = records.front();
  Nome_start = vdl::medico_campo(r, vdl::kMedicoNome);
  Cognome_start = vdl::medico_campo(r, vdl::kMedicoCognome);
  Tel_start = vdl::medico_campo(r, vdl::kMedicoTelefono);
  Email_start = vdl::medico_campo(r, vdl::kMedicoEmail);
  Special_start = vdl::medico_campo(r, vdl::kMedicoSpecializzazione);
  for (const auto& [name, text] : vdl::medico_testi_prescrizione(r))
    for (const char* e : kEntries)
      if (std::string(name) == e) text_to(Prescrizione, e, text.c_str());
}

// The patient icon, then the full list from "pazienti.bin".
void ricarica_pazienti() {
  // load_row_icon names no list, so the patients' icon is loaded again before this fill;
  // pagina_prescrizione loads "cn.png" in the same way before its own.
  load_row_icon("user.png");
  load_pazienti_prescrizione(vdl::widget_prescrizione("treeview3"), kFilePazienti);
}

// The window carries many fields on each page: its widgets are drawn a
// little more compactly than the theme's default (smaller text, entries and
// buttons with less padding), so every page fits the window's fixed size.
void installa_stile_compatto() {
  // The provider serves the whole screen, so one is enough; without this flag every window built
  // would add another copy. When there is no screen yet the flag stays down and a later call tries
  // again.
  static bool fatto = false;
  GdkScreen* screen = gdk_screen_get_default();
  if (fatto || !screen) return;
  fatto = true;
  GtkCssProvider* css = gtk_css_provider_new();
  // Each selector starts with the class finestra-compatta, so although the provider covers the
  // screen, windows without that class keep the theme's look.
  gtk_css_provider_load_from_data(
      css,
      ".finestra-compatta { font-size: 9pt; }\n"
      ".finestra-compatta entry { min-height: 20px; padding-top: 1px; padding-bottom: 1px; }\n"
      ".finestra-compatta button { min-height: 20px; padding: 1px 4px; }\n"
      ".finestra-compatta toolbar { padding: 0; }\n"
      // A read-only field shown on its event box's colour: the colour is the
      // field's background, not a ring that looks like the keyboard focus.
      ".finestra-compatta entry.campo-su-colore, .finestra-compatta entry.campo-su-colore:focus {"
      " background: transparent; border-color: transparent; box-shadow: none; color: #ffffff; font-weight: bold; }\n",
      -1, nullptr);
  // The application priority ranks above the theme, which lets these sizes win over the theme's
  // own.
  gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen keeps its own reference to the provider, so the one from gtk_css_provider_new is
  // given up.
  g_object_unref(css);
}

// The next prescription window, built ahead (after the main window shows,
// and after each prescription window closes): building the description and
// working out the styles and sizes of its four pages is most of an opening.
GtkWidget* crea_prescrizione_compatta() {
  // Comes before the building, so that sizes worked out for the new window already count the
  // smaller text and padding.
  installa_stile_compatto();
  return create_Prescrizione();
}

// Holds the address of PRESCRIZIONE_OPEN, not its value, so the helper can see the flag as it
// stands at the time it looks.
VdlFinestraAnticipata g_prossima{crea_prescrizione_compatta, &PRESCRIZIONE_OPEN};

// Both ways of closing in this file null Prescrizione first, so the test fails for them and the
// flag is already down. It holds when the window is destroyed in some other way, and it keeps an
// old window from clearing the pointer of another one.
void on_prescrizione_destroy(GtkWidget* widget, gpointer) {
  if (Prescrizione == widget) {
    Prescrizione = nullptr;
    PRESCRIZIONE_OPEN = 0;
  }
  // The fill functions test these pointers, so a fill that comes after the window is gone does
  // nothing instead of writing to a dead store. They are cleared before the next window is
  // prepared.
  lista_pazienti2 = nullptr;
  lista2 = nullptr;
  g_sostanze_da_ricerca = false;
  // With the main window there, the doctor will likely open another.
  if (deskbase) prepara_prescrizione();
}

// Windows that act on the prescription window and must not outlive it.
void chiudi_finestre_dipendenti() {
  // Addresses of the globals, not their values, so that the loop can null each one as well as
  // destroy its window.
  GtkWidget** dipendenti[] = {&Selezione, &conferma_salva_pres, &window_cal, &window_cal2, &window_cal3, &window_cal4};
  for (GtkWidget** w : dipendenti) {
    // The window is kept in a local and the global nulled before the destruction, so a handler
    // that runs during it already finds the window gone and does not destroy it again.
    GtkWidget* win = *w;
    *w = nullptr;
    if (win && GTK_IS_WIDGET(win)) gtk_widget_destroy(win);
  }
}

// What every closing does before the window goes.
void chiusura() {
  chiudi_finestre_dipendenti();
  Cerca_in_ricetta = 0;
  Salva_prescrizione = 1;
  PRESCRIZIONE_OPEN = 0;
  ARCHIVIO_IS_OPEN = 0;
  // Nothing of this composition survives into the next window.
  vdl::svuota_composizione_intera(true);
  reset_composizione_alla_chiusura();
  vdl::composizione_nuova();
}

// The order matters: chiusura needs the pointer, and the pointer must be null before the
// destruction. A page switch or cursor change raised while the widgets are torn down then returns
// at its first test.
void chiudi_con_pulsante() {
  chiusura();
  GtkWidget* win = Prescrizione;
  Prescrizione = nullptr;
  if (win) gtk_widget_destroy(win);
}

// A clinical check button copies its state into its flag.
void copia_stato(GtkToggleButton* button, int& flag) { flag = gtk_toggle_button_get_active(button) ? 1 : 0; }

// The three indications exclude each other.
void indicazione(GtkToggleButton* button, int& flag, const char* altro1, const char* altro2) {
  // Turning another button off emits its "toggled", which enters this function again through that
  // button's handler, but in the branch that only clears a flag, so the calls end there. With
  // chronic pain ticked, ticking spasticity sets Rid_Dolore_Spasticita to 1, turns the chronic
  // button off, and that handler sets Rid_Dolore_Cronico to 0.
  if (gtk_toggle_button_get_active(button)) {
    flag = 1;
    vdl::attiva_prescrizione(altro1, false);
    vdl::attiva_prescrizione(altro2, false);
    // The handlers of the other two have cleared their flags; this one holds.
    flag = 1;
  } else {
    // Unticking leaves the other two alone, so having no indication at all is a possible state.
    flag = 0;
  }
}

void pagina_piano() {
  load_row_icon("user.png");
  Ricerca_Paziente = 0;
  if (GtkWidget* e = vdl::widget_prescrizione("entry_pres_search")) gtk_widget_grab_focus(e);
  // Cleared after on_notebook4_switch_page has tested it: the switch that arrives here with the
  // flag up leaves the patient code label alone, and later switches write it again.
  ARCHIVIO_IS_OPEN = 0;
}

void pagina_prescrizione() {
  load_row_icon("cn.png");
  // When the flags give no reason, Motivo keeps what it had.
  if (auto m = vdl::motivo_da_indicazioni(Rid_Dolore_Cronico, Rid_Dolore_Spasticita, Rid_Dolore_Neuropatico))
    Motivo = *m;
  // This only enables the field and leaves it as it is for "Estratto oleoso". A missing form
  // counts as an empty one, so it enables the field too.
  if (GtkWidget* qt = vdl::widget_prescrizione("capsule_qt"))
    if (ricetta.forma.value_or("") != "Estratto oleoso") gtk_widget_set_sensitive(qt, TRUE);
  // For a duration without a word, the earlier text stays and is the one written to scadenza_pt.
  if (auto parola = vdl::durata_in_parola(Durata_Piano_T)) Durata_piano_txt = *parola;
  text_to(Prescrizione, "scadenza_pt", Durata_piano_txt.c_str());
  if (vdl::conta_sostanze() < 1) return;
  // The reload selects its first row; the substance chosen before (which a
  // sachet or openable-capsule prescription holds only here) stays chosen,
  // and so does the substance of a register entry reopened into the window,
  // which was never chosen in this list.
  const std::string scelta = Sostanza_selezionata_ricetta.str();
  // Copied before the reload, because choosing its first row may overwrite both this and the
  // selected substance.
  const std::optional<std::string> sostanze = ricetta.sostanze;
  GtkWidget* view = vdl::widget_prescrizione("treeview4");
  load_sostanze2(view);
  // Nothing was chosen in this list: a substance already in the recipe is put back, and without
  // one the first row's choice stands.
  if (scelta.empty()) {
    if (sostanze && !sostanze->empty()) ricetta.sostanze = sostanze;
    return;
  }
  // Looks for the row by its exact text, since row numbers may differ after a search or a change
  // of the file. With rows A, B, C and B chosen, the reload goes to A, the loop stops at i = 1 and
  // the cursor moves to B. Of equal names the first is taken; with no match the cursor stays on
  // the first row.
  for (long i = 0; i < static_cast<long>(vdl_list_rows(view)); ++i) {
    const std::string* testo = vdl_list_row_text(view, i);
    if (!testo || *testo != scelta) continue;
    metti_cursore(come_vista(view), lista2, i);
    break;
  }
  // Written after the cursor has moved, because the move runs the list's handler, which may change
  // both values. Done earlier, the restoring could be undone.
  Sostanza_selezionata_ricetta = scelta;
  ricetta.sostanze = sostanze;
}

void pagina_pilota1() {
  // The three indications exclude each other, so at most one of these two blocks runs; with none
  // ticked the two buttons stay as they are.
  if (Rid_Dolore_Cronico || Rid_Dolore_Neuropatico) {
    vdl::attiva_prescrizione("pp_cronico", true);
    vdl::attiva_prescrizione("pp_spasticita", false);
  }
  if (Rid_Dolore_Spasticita) {
    vdl::attiva_prescrizione("pp_cronico", false);
    vdl::attiva_prescrizione("pp_spasticita", true);
  }
  std::string scadenza = vdl::testo_campo(vdl::widget_prescrizione("scadenza_pt")).value_or("");
  // g_ascii_strup changes a to z alone and leaves accented letters as they are. It returns a new
  // string, freed by GCharPtr.
  vdl::GCharPtr maiuscola(g_ascii_strup(scadenza.c_str(), -1));
  text_to(Prescrizione, "scadenza_pt", maiuscola.get());
  // A text that is no known duration leaves Durata_Piano_G at its previous value, which is then
  // the one written to pp_giorni_ter.
  if (auto giorni = vdl::durata_in_giorni(maiuscola.get())) Durata_Piano_G = *giorni;

  for (const char* box : {"event_pp_med", "event_pp_paziente", "event_pp_prescrizione", "event_pp_terap"})
    colora(box, 173, 192, 183);
  // Read on entering the page, so the last choice or typed text counts. Regione has no value if
  // the combo box is missing, and pp_regione is then left alone.
  Regione = vdl::testo_campo(vdl::widget_prescrizione("combo_regione"));
  if (Regione) text_to(Prescrizione, "pp_regione", Regione->c_str());
  text_to(Prescrizione, "pp_asp", Asp_Residenza.c_str());

  if (Nome_start && !Nome_start->empty()) {
    text_to(Prescrizione, "pp_nome", Nome_start->c_str());
    text_to(Prescrizione, "pp_cognome", Cognome_start.value_or("").c_str());
    text_to(Prescrizione, "pp_tel", Tel_start.value_or("").c_str());
    text_to(Prescrizione, "pp_mail", Email_start.value_or("").c_str());
    text_to(Prescrizione, "pp_cod", Codice_paziente.value_or("").c_str());
    text_to(Prescrizione, "pp_eta", Eta_paziente.value_or("").c_str());
    text_to(Prescrizione, "pp_sesso", Sesso_paziente.value_or("").c_str());
  }

  text_to(Prescrizione, "pp_giorni_ter", Durata_Piano_G.c_str());
  text_to(Prescrizione, "pp_varieta", Global_tipo.c_str());

  if (ricetta.posologia) {
    const float mg = calcola_mg_goccia();
    // The recipe's own quantity is replaced, not a copy: dose_pilota below and later readers get
    // the converted form. aggiorna_campi_ricetta does not refresh it, so the next entry to this
    // page passes the converted text in again.
    if (ricetta.quantita) ricetta.quantita = vdl::quantita_per_pilota(*ricetta.quantita);
    vdl::DosePilota dose =
        vdl::dose_pilota(*ricetta.posologia, ricetta.quantita, ricetta.frequenza, Global_ff.str(), mg);
    text_to(Prescrizione, "pp_dose_die", dose.dose_die.c_str());
    text_to(Prescrizione, "pp_somm_num", dose.somm_num.c_str());
    text_to(Prescrizione, "pp_modalita", dose.modalita.c_str());
  }

  // Ticks the box for a doctor with a specialization; without one, neither the box nor the field
  // is touched.
  if (Special_start && !Special_start->empty()) {
    vdl::attiva_prescrizione("pp_special", true);
    text_to(Prescrizione, "pp_specialista", Special_start->c_str());
  }
}

void pagina_pilota2() {
  colora("event_pp_prima", 173, 192, 183);
  // Runs before City_start is read on the next line; keep this order, so the place written is the
  // one in force after it.
  open_def();
  text_to(Prescrizione, "entry_luogo", City_start.value_or("").c_str());
}

}  // namespace

namespace vdl {

// The one place where the window's absence is handled: callers have to test a single null, which
// also covers a name lookup_widget does not find.
GtkWidget* widget_prescrizione(const char* name) { return Prescrizione ? lookup_widget(Prescrizione, name) : nullptr; }

void scrivi_prescrizione(const char* name, const std::string& text) {
  GtkWidget* w = widget_prescrizione(name);
  if (!w) return;
  // A combo box with an entry is swapped for that entry, its child, so the entry case below serves
  // both. A combo box without one matches neither case and is left alone.
  if (GTK_IS_COMBO_BOX(w) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(w))) w = gtk_bin_get_child(GTK_BIN(w));
  if (GTK_IS_ENTRY(w)) gtk_entry_set_text(GTK_ENTRY(w), text.c_str());
  if (GTK_IS_LABEL(w)) gtk_label_set_text(GTK_LABEL(w), text.c_str());
}

// GTK emits "toggled" only when the state really changes, so setting a button to the state it has
// runs no handler; the exclusion in indicazione relies on this to touch just the button that was
// on.
void attiva_prescrizione(const char* name, bool on) {
  GtkWidget* w = widget_prescrizione(name);
  if (w && GTK_IS_TOGGLE_BUTTON(w)) gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(w), on ? TRUE : FALSE);
}

void scegli_primo_prescrizione(const char* name) {
  GtkWidget* w = widget_prescrizione(name);
  if (w && GTK_IS_COMBO_BOX(w)) gtk_combo_box_set_active(GTK_COMBO_BOX(w), 0);
}

// An empty field gives an empty string, a missing widget or one of another kind gives no value;
// aggiorna_campi_ricetta stores that difference in `ricetta`.
std::optional<std::string> testo_campo(GtkWidget* widget) {
  if (!widget) return std::nullopt;
  if (GTK_IS_COMBO_BOX(widget) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(widget))) {
    const char* testo = testo_combo_entry(widget);
    return testo ? std::optional<std::string>(testo) : std::nullopt;
  }
  if (!GTK_IS_ENTRY(widget)) return std::nullopt;
  return std::string(gtk_entry_get_text(GTK_ENTRY(widget)));
}

// Pages count from 0, so 1 is the page pagina_prescrizione serves. GtkNotebook changes its current
// page in the default handler of "switch-page", so a handler connected the ordinary way still sees
// the page being left here.
bool pagina_prescrizione_corrente() {
  GtkWidget* nb = widget_prescrizione("notebook4");
  return nb && GTK_IS_NOTEBOOK(nb) && gtk_notebook_get_current_page(GTK_NOTEBOOK(nb)) == 1;
}

void fuoco_cerca_sostanze() {
  if (!pagina_prescrizione_corrente()) return;
  if (GtkWidget* e = widget_prescrizione("cerca_sostanze")) gtk_widget_grab_focus(e);
}

namespace {
// The capsules for 30 days last written into capsule_qt: the totals write
// them again only when they change, so a number the doctor typed stays.
std::string g_capsule_calcolate;

class CampiFinestra : public TotaleFields {
 public:
  std::optional<std::string> posologia() override { return testo_campo(widget_prescrizione("combo_posologia")); }
  std::optional<std::string> frequenza() override { return testo_campo(widget_prescrizione("combo_freq")); }
  std::optional<std::string> metodo() override { return testo_campo(widget_prescrizione("combo_metodi")); }
  std::optional<std::string> scadenza() override { return testo_campo(widget_prescrizione("scadenza_pt")); }
  std::optional<std::string> data() override { return testo_campo(widget_prescrizione("entry_data_sys2")); }
  void set_totale_cannabis(const std::string& text) override { scrivi("totale_cannabis", text); }
  void set_capsule_qt(const std::string& text) override {
    if (text == g_capsule_calcolate) return;
    g_capsule_calcolate = text;
    // Its changed handler works the totals out again: write only a change.
    if (testo_campo(widget_prescrizione("capsule_qt")).value_or("") != text) scrivi("capsule_qt", text);
  }
  std::optional<std::string> capsule_qt() override { return testo_campo(widget_prescrizione("capsule_qt")); }

 private:
  // Writes plain entries alone, unlike scrivi_prescrizione, which also handles labels and combo
  // boxes with an entry.
  static void scrivi(const char* name, const std::string& text) {
    GtkWidget* w = widget_prescrizione(name);
    if (w && GTK_IS_ENTRY(w)) gtk_entry_set_text(GTK_ENTRY(w), text.c_str());
  }
};
}  // namespace

void capsule_ricalcola() { g_capsule_calcolate.clear(); }

void capsule_mantieni() {
  CampiFinestra campi;
  g_capsule_calcolate = format_fixed(numero_da_testo(campi.posologia()) * numero_da_testo(campi.frequenza()) * 30, 2);
}

void calcola_totale_finestra() {
  CampiFinestra campi;
  calcola_totale(campi);
  aggiorna_stima_finestra();
}

// on_notebook4_switch_page calls this before the page's own function, so pagina_pilota1 works out
// the dose from the texts now in the window. A field whose widget is missing becomes no value,
// replacing what the recipe had.
void aggiorna_campi_ricetta() {
  CampiFinestra campi;
  ricetta.posologia = campi.posologia();
  ricetta.frequenza = campi.frequenza();
  ricetta.metodo = campi.metodo();
  ricetta.scadenza = campi.scadenza();
  ricetta.data = campi.data();
}

long conta_sostanze() { return registry_record_count(sostanze_file()); }

Composizione composizione_della_finestra() {
  open_def();
  // The combos as the window shows them now.
  if (Prescrizione) aggiorna_campi_ricetta();
  TestiComposizione f;
  auto testo = [](const char* name) { return text_from(Prescrizione, name); };
  f.data = testo("entry_data_sys2");
  f.scadenza = testo("entry_scadenza");
  f.scadenza_pt = testo("scadenza_pt");
  f.capsule_qt = testo("capsule_qt");
  f.data_inizio = testo("pp_data_init");
  f.data_piano = testo("entry_data_sys");
  // The days of therapy the window shows; 30 a month of the plan when the
  // page was never filled.
  f.pp_giorni_ter = testo("pp_giorni_ter");
  if (f.pp_giorni_ter.empty()) f.pp_giorni_ter = std::to_string(30 * durata_valida(Durata_Piano_T));
  if (const char* r = Prescrizione ? testo_combo_entry(lookup_widget(Prescrizione, "combo_regione")) : nullptr)
    f.regione = std::string(r);
  f.pp_dose_die = testo("pp_dose_die");
  f.pp_somm_num = testo("pp_somm_num");
  f.pp_altro = testo("entry_pp_altro");
  f.pp_data_sosp = testo("pp_data_sosp");
  f.data_ultima = testo("entry_data_ultima");
  f.luogo = testo("entry_luogo");
  f.data_prescrizione = testo("entry_data_prescrizione");
  return composizione_da_stato(f);
}

// `pos` counts rows on screen, while `index` is the record behind the row; the two part when a
// search or a skipped name leaves records out. If a search shows only record 7, pos 0 gives index
// 7. Without a row text there is no result; without a record the excipient flag stays false.
std::optional<RigaSostanza> riga_sostanza(GtkWidget* view, long pos) {
  const std::string* nome = vdl_list_row_text(view, pos);
  if (!nome) return std::nullopt;
  RigaSostanza riga{vdl_list_row_record(view, pos), *nome, false, g_sostanze_da_ricerca};
  if (const Record* r = vdl_list_record(view, riga.index)) riga.eccipiente = sostanza_da_record(*r).is_eccipiente();
  return riga;
}

int cerca_sostanze_ricetta(GtkWidget* view, const char* query) {
  if (!query || !query[0]) return 0;
  // Set before the list is filled: the cursor then goes to a row, and a handler that asks
  // riga_sostanza at that moment must already see where the rows come from. An empty query returns
  // earlier and changes neither list nor flag.
  g_sostanze_da_ricerca = true;
  return load_list2_search(view, kFileSostanze, query);
}

}  // namespace vdl

void load_pazienti_prescrizione(GtkWidget* view, const char* path) {
  std::vector<vdl::Record> records = vdl::registry_read_all(vdl::pazienti_file(path ? path : kFilePazienti));
  std::vector<vdl::RegistryRow> rows = vdl::pazienti_righe(records);
  const bool prima = g_scelta_del_programma;
  g_scelta_del_programma = true;
  riempi_pazienti(view, rows, std::move(records));
  g_scelta_del_programma = prima;
}

void load_sostanze2(GtkWidget* view) {
  // The store belongs to the open window; on_prescrizione_destroy nulls it.
  if (!lista2) return;
  std::vector<vdl::Record> records = vdl::registry_read_all(vdl::sostanze_file());
  std::vector<vdl::RegistryRow> rows = vdl::sostanze_righe(records);
  // Lowered before the fill for the same reason cerca_sostanze_ricetta raises it before: the first
  // row is chosen during the fill.
  g_sostanze_da_ricerca = false;
  vdl_list_fill(view, lista2, rows, std::move(records));
}

void prepara_prescrizione() { vdl_prepara_in_anticipo(g_prossima); }

void prescrizione() {
  if (PRESCRIZIONE_OPEN) {
    messaggio("Prescrizione è iconizzato");
    return;
  }
  PRESCRIZIONE_OPEN = 1;
  vdl::composizione_nuova();
  // The list's first row, chosen below, is the program's, not the doctor's.
  Paziente_scelto = 0;
  GDateTime* now = vdl::clock_now_local();
  const std::string oggi = data_di_oggi_breve(now);
  const vdl::Giorno giorno{g_date_time_get_day_of_month(now), g_date_time_get_month(now), g_date_time_get_year(now)};
  g_date_time_unref(now);
  DATA_PRIMA_PRESCRIZIONE = oggi;

  installa_stile_compatto();
  Prescrizione = vdl_prendi_anticipata(g_prossima);
  if (!Prescrizione) {
    PRESCRIZIONE_OPEN = 0;
    return;
  }
  g_signal_connect(Prescrizione, "destroy", G_CALLBACK(on_prescrizione_destroy), nullptr);
  vdl_prepara_date(Prescrizione);
  colora("event_alfa", 20, 202, 156);
  colora("event_scadenza", 86, 98, 246);
  vdl::attiva_prescrizione("check_olio", true);
  text_to(Prescrizione, "pp_data_init", oggi.c_str());

  text_to(Prescrizione, "entry_scadenza", vdl::scadenza_piano(giorno).c_str());

  ricetta.forma = "Estratto oleoso";
  ricetta.via = "orale";
  Durata_Piano_T = 1;

  text_to(Prescrizione, "entry_data_sys", oggi.c_str());
  text_to(Prescrizione, "entry_data_sys2", oggi.c_str());
  text_to(Prescrizione, "entry_data_prescrizione", oggi.c_str());
  colora("event_pt_medico", 20, 169, 202);
  colora("event_inizio_terapia", 24, 240, 238);

  lista_pazienti2 = make_view_all(vdl::widget_prescrizione("treeview3"), "user.png", "Pazienti");
  vdl_list_fixed_height(vdl::widget_prescrizione("treeview3"));

  riempi_combo_regione();
  vdl::scrivi_impostazioni_stima();

  Salva_prescrizione = 0;
  Sel_Apribili = 0;
  // The buttons are built in their initial states: the flags they mirror
  // start there too, whatever the previous prescription left.
  vdl::reset_flag_dei_pulsanti();

  const long pazienti = elementi_file(kFilePazienti);
  if (GtkWidget* e = vdl::widget_prescrizione("entry_pres_search")) gtk_widget_grab_focus(e);
  vdl::scegli_primo_prescrizione("combo_posologia");
  vdl::scegli_primo_prescrizione("combo_freq");
  vdl::scegli_primo_prescrizione("combo_metodi");

  gtk_widget_show(Prescrizione);
  if (pazienti > 0) load_pazienti_prescrizione(vdl::widget_prescrizione("treeview3"), kFilePazienti);

  sezione_medico();

  Ricerca_Paziente = 0;
  make_view2(vdl::widget_prescrizione("treeview4"), "cn.png", "Sostanze");
  vdl_list_fixed_height(vdl::widget_prescrizione("treeview4"));
  ordina_sostanze();
}

gboolean on_entry_pres_search_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (!event || !GTK_IS_ENTRY(widget)) return FALSE;
  if (event->keyval != GDK_KEY_Tab && event->keyval != GDK_KEY_Return && event->keyval != GDK_KEY_KP_Enter)
    return FALSE;
  const std::string query = gtk_entry_get_text(GTK_ENTRY(widget));
  if (query.empty()) return FALSE;
  load_row_icon("user.png");
  Ricerca_Paziente = 1;
  std::vector<vdl::Record> records = vdl::registry_read_all(vdl::pazienti_file(kFilePazienti));
  std::vector<vdl::RegistryRow> rows = vdl::pazienti_cerca(records, query.c_str());
  const bool trovato = !rows.empty();
  const bool uno = rows.size() == 1;
  g_scelta_del_programma = true;
  riempi_pazienti(vdl::widget_prescrizione("treeview3"), rows, std::move(records));
  g_scelta_del_programma = false;
  // A search that leaves one patient chooses that patient.
  if (uno) Paziente_scelto = 1;
  if (trovato)
    gtk_entry_set_text(GTK_ENTRY(widget), "");
  else
    Ricerca_Paziente = 0;
  return FALSE;
}

void on_prescr_reload_clicked(GtkToolButton*, gpointer) {
  // Comes first because ARCHIVIO_IS_OPEN is cleared at the end: the mark of a reopened
  // prescription has to be used before it goes.
  vdl::composizione_segna_riaperta();
  Ricerca_Paziente = 0;
  ricarica_pazienti();
  text_to(Prescrizione, "entry_pres_search", "");
  if (GtkWidget* e = vdl::widget_prescrizione("entry_pres_search")) gtk_widget_grab_focus(e);
  ARCHIVIO_IS_OPEN = 0;
}

void on_treeview3_cursor_changed(GtkTreeView* view, gpointer) {
  if (g_ricarica_pazienti_silenziosa || !Prescrizione) return;
  GtkWidget* w = GTK_WIDGET(view);
  const long row = vdl_list_selected_row(w);
  const std::string* testo = vdl_list_row_text(w, row);
  if (!testo) return;
  vdl::TestiFinestra testi;
  vdl::PazienteRicetta paziente;
  // The row's own record, whichever load or search made the row.
  switch (vdl::paziente_scegli_per_ricetta(vdl_list_row_record(w, row), *testo, &testi, kFilePazienti, &paziente)) {
    case vdl::Esito::kFatto:
      // A change of patient keeps the composition (the doctor may be
      // correcting the patient); only the program's own first row is no
      // choice.
      vdl::composizione_paziente(paziente);
      Paziente_scelto = g_scelta_del_programma ? 0 : 1;
      for (const auto& [name, text] : testi) text_to(Prescrizione, name, text.c_str());
      break;
    case vdl::Esito::kElencoCambiato:
      // The file changed under the list: show it as it is now, choose nobody.
      g_ricarica_pazienti_silenziosa = true;
      Ricerca_Paziente = 0;
      ricarica_pazienti();
      g_ricarica_pazienti_silenziosa = false;
      messaggio(vdl::kMessaggioElencoAggiornato);
      break;
    default:
      break;
  }
}

// The click or key that activates a row has already moved the cursor to it, so the patient is
// chosen by then and what remains is to go on to the next page.
void on_treeview3_row_activated(GtkTreeView*, GtkTreePath*, GtkTreeViewColumn*, gpointer) {
  GtkWidget* nb = vdl::widget_prescrizione("notebook4");
  if (nb && GTK_IS_NOTEBOOK(nb)) gtk_notebook_next_page(GTK_NOTEBOOK(nb));
}

void on_checkbutton_disturbi_toggled(GtkToggleButton* b, gpointer) { copia_stato(b, No_Disturb); }
void on_checkbutton_terapia_psc_toggled(GtkToggleButton* b, gpointer) { copia_stato(b, No_Terap); }
void on_checkbutton_gravidanza_toggled(GtkToggleButton* b, gpointer) { copia_stato(b, No_Gravid); }
void on_checkbutton_cons_informato_toggled(GtkToggleButton* b, gpointer) { copia_stato(b, Cons_Inf); }
void on_checkbutton_anamnesi_cardio_toggled(GtkToggleButton* b, gpointer) { copia_stato(b, Anm_Cardio); }
void on_checkbutton_tempo_sufficiente_altri_farmaci_toggled(GtkToggleButton* b, gpointer) {
  copia_stato(b, Trat_Altri_Farm);
}
// The two names must be those of the other indications: a button's own name here would untick it
// at once.
void on_checkbutton_riduzione_dolore_cronico_toggled(GtkToggleButton* b, gpointer) {
  indicazione(b, Rid_Dolore_Cronico, "checkbutton_riduzione_dolore_spasticita",
              "checkbutton_riduzione_dolore_neuropatico");
}
void on_checkbutton_riduzione_dolore_spasticita_toggled(GtkToggleButton* b, gpointer) {
  indicazione(b, Rid_Dolore_Spasticita, "checkbutton_riduzione_dolore_cronico",
              "checkbutton_riduzione_dolore_neuropatico");
}
void on_checkbutton_riduzione_dolore_neuropatico_toggled(GtkToggleButton* b, gpointer) {
  indicazione(b, Rid_Dolore_Neuropatico, "checkbutton_riduzione_dolore_cronico",
              "checkbutton_riduzione_dolore_spasticita");
}

void on_notebook4_switch_page(GtkNotebook*, GtkWidget*, guint page_num, gpointer) {
  if (!Prescrizione) return;
  // Before the page functions, since pagina_piano clears ARCHIVIO_IS_OPEN, the sign of a reopened
  // prescription.
  vdl::composizione_segna_riaperta();
  vdl::aggiorna_campi_ricetta();
  for (const char* box : {"event_pilot1", "event_pilot2", "eventbox_anteprima", "eventbox_ff"})
    colora(box, 255, 255, 255);
  if (!ARCHIVIO_IS_OPEN) {
    // Plain text, at most 99 characters (a code may hold any character).
    vdl::GCharPtr valido(g_utf8_make_valid(piano.codice.c_str(), -1));
    // The prefix takes 17 of the 99 characters, which leaves 82 for the code. The cut counts
    // characters, not bytes, so it does not split an accented letter.
    const std::string riga = vdl::taglia_caratteri(std::string("Codice Paziente: ") + valido.get(), 99);
    vdl::scrivi_prescrizione("label_codice_paziente", riga);
  }
  // page_num is the page being entered; the notebook's own current page may still be the old one
  // at this point.
  switch (page_num) {
    case 0:
      pagina_piano();
      break;
    case 1:
      pagina_prescrizione();
      break;
    case 2:
      pagina_pilota1();
      break;
    case 3:
      pagina_pilota2();
      break;
    default:
      break;
  }
}

// The four exit buttons share one path, which destroys the window itself; the title bar's close
// goes through on_Prescrizione_delete_event instead.
void on_exit_piano_t_clicked(GtkToolButton*, gpointer) { chiudi_con_pulsante(); }
void on_exit_prescrizione_clicked(GtkToolButton*, gpointer) { chiudi_con_pulsante(); }
void on_pp1_exit_clicked(GtkToolButton*, gpointer) { chiudi_con_pulsante(); }
void on_pp2_exit_clicked(GtkToolButton*, gpointer) { chiudi_con_pulsante(); }

gboolean on_Prescrizione_delete_event(GtkWidget*, GdkEvent*, gpointer) {
  // Written first, while Prescrizione still leads to the label.
  vdl::scrivi_prescrizione("label_anteprima", "Anteprima");
  chiusura();
  Prescrizione = nullptr;
  // FALSE lets GTK go on and destroy the window, which then runs on_prescrizione_destroy; that is
  // why this handler nulls the pointer but does not destroy anything itself.
  return FALSE;
}

void on_button_help_clicked(GtkButton*, gpointer) { apri_manuale_verdalis(); }
