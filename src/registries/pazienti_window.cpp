// Handlers of the patients registry `pazienti` and its deletion window
// `cancella_pazienti`, and the patient listing and search of every list.
#include "registries/pazienti_window.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "registries/pazienti_file.h"
#include "registries/registries_window.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

// Null whenever the window is closed; apri_pazienti sets it and on_pazienti_destroy clears it, so
// code that fills the list tests it first.
GtkListStore* lista_pazienti = nullptr;

namespace {

using vdl::Esito;
using vdl::kCampiPaziente;

// The position in this table is the field number, in the order of CampoPaziente: "eta_p" is at 7,
// which is kPazienteEta. Reordering one without the other would store texts in the wrong fields.
const char* const kInserimento[kCampiPaziente] = {
    "nome_paziente", "indirizzo_paziente", "citta_paziente",  "provincia_paziente",
    "cap_paziente",  "tel_paziente",       "codice_paziente", "eta_p",
    "sesso_p",       "paz_centro_pr",
};
// The management entries, in the same field order as kInserimento.
const char* const kGestione[kCampiPaziente] = {
    "pv_nome", "pv_indirizzo", "pv_citta", "pv_prov", "pv_cap", "pv_tel", "pv_cod", "pv_eta", "pv_sesso", "pv_asp_res",
};

// The new patient being typed; the record shown on the management page and
// its edit buffers.
vdl::SchedaRegistro<kCampiPaziente> g_scheda(kInserimento, kGestione, vdl::paziente_campo);
// The list shows a search result.
bool g_ricerca = false;

// Gives null when the window is closed, which the loading functions accept and treat as nothing to
// do.
GtkWidget* view_pazienti() { return pazienti ? lookup_widget(pazienti, "treeview2") : nullptr; }

void empty_management_entries() {
  if (pazienti) g_scheda.svuota_gestione(pazienti);
}

// The null test matters: with the window closed view_pazienti() is null too, and a null view would
// otherwise pass as this window's list.
bool is_our_list(GtkWidget* view, GtkListStore* store) {
  return view && view == view_pazienti() && store == lista_pazienti;
}

// Lists `rows` of `records` in `view`; in the window's own list the entries
// then show the first row's record, or no record at all.
void fill(GtkWidget* view, GtkListStore* store, std::vector<vdl::RegistryRow> rows, std::vector<vdl::Record> records) {
  // The old selection is dropped before the list is filled, because filling can move the cursor
  // and so select a record of the new list; doing it afterwards would lose that selection.
  if (is_our_list(view, store)) g_scheda.deselect();
  vdl_list_fill(view, store, std::move(rows), std::move(records));
}

// Takes records already in memory, such as those a rewrite hands back, so the file isn't read a
// second time. This is always the full listing, so search mode ends here.
void fill_all(std::vector<vdl::Record> records) {
  g_ricerca = false;
  GtkWidget* view = view_pazienti();
  if (!view || !lista_pazienti) return;
  std::vector<vdl::RegistryRow> rows = vdl::pazienti_righe(records);
  // Noted now because `rows` is moved away by the next call.
  bool none = rows.empty();
  fill(view, lista_pazienti, std::move(rows), std::move(records));
  if (none) empty_management_entries();
}

void reload_all() {
  g_ricerca = false;
  load_list_all(view_pazienti(), vdl::kFilePazienti, lista_pazienti);
}

// Returns FALSE on every path so that GTK still handles the key itself and ordinary typing reaches
// the entry.
gboolean invio(size_t campo, GtkWidget* widget, GdkEventKey* event) {
  if (!vdl_is_enter(event) || g_scheda.avanti(campo, widget)) return FALSE;
  // Enter in the last entry: the record can be saved.
  if (GtkWidget* salva = lookup_widget(widget, "p_salva1")) gtk_widget_set_sensitive(salva, TRUE);
  return FALSE;
}

// The name is upper-cased as it is typed (UTF-8 rules): the text goes
// in already converted, so the cursor ends after it as after any typing.
void on_nome_paziente_insert_text(GtkEditable* editable, const gchar* text, gint length, gint* position, gpointer) {
  std::string upper(text, length < 0 ? std::strlen(text) : static_cast<size_t>(length));
  std::string before = upper;
  vdl::maiuscole(upper);
  if (upper == before) return;
  g_signal_handlers_block_by_func(editable, reinterpret_cast<gpointer>(on_nome_paziente_insert_text), nullptr);
  gtk_editable_insert_text(editable, upper.data(), static_cast<gint>(upper.size()), position);
  g_signal_handlers_unblock_by_func(editable, reinterpret_cast<gpointer>(on_nome_paziente_insert_text), nullptr);
  g_signal_stop_emission_by_name(editable, "insert-text");
}

// Runs whichever way the window is closed, so the shared state is reset here and not separately in
// each exit handler.
void on_pazienti_destroy(GtkWidget*, gpointer) {
  PAZIENTI_OPEN = 0;
  lista_pazienti = nullptr;
  g_scheda.chiudi();
  g_ricerca = false;
}

}  // namespace

// A field number of 10 or more throws std::out_of_range.
const std::string& paziente_buffer_modifica(size_t campo) { return g_scheda.buffers().at(campo); }
long paziente_selezionato() { return g_scheda.sel(); }
bool pazienti_in_ricerca() { return g_ricerca; }

// Also works on views of other windows: fill() touches this window's selection only when both the
// view and the store are its own.
void load_list_all(GtkWidget* view, const char* path, GtkListStore* store) {
  if (!view || !store || !GTK_IS_TREE_VIEW(view)) return;
  std::vector<vdl::Record> records = vdl::registry_read_all(vdl::pazienti_file(path));
  std::vector<vdl::RegistryRow> rows = vdl::pazienti_righe(records);
  fill(view, store, std::move(rows), std::move(records));
}

// An empty query or a missing view returns false and leaves the list as it was. A search without
// matches also returns false, but it has already replaced the list with an empty one.
bool load_list_search(GtkWidget* view, const char* path, const char* query, GtkListStore* store) {
  if (!query || !query[0]) return false;
  if (!view || !store || !GTK_IS_TREE_VIEW(view)) return false;
  std::vector<vdl::Record> records;
  std::vector<vdl::RegistryRow> rows = vdl::pazienti_cerca_file(path, query, &records);
  bool found = !rows.empty();
  fill(view, store, std::move(rows), std::move(records));
  return found;
}

void apri_pazienti() {
  PAZIENTI_OPEN = 1;
  pazienti = create_pazienti();
  if (!pazienti) {
    PAZIENTI_OPEN = 0;
    return;
  }
  vdl_clear_on_destroy(pazienti, &pazienti);
  g_signal_connect(pazienti, "destroy", G_CALLBACK(on_pazienti_destroy), nullptr);
  g_scheda.deselect();
  g_ricerca = false;
  vdl::avviso_stato_archivio(vdl::pazienti_file());
  if (GtkWidget* nome = lookup_widget(pazienti, "nome_paziente"))
    g_signal_connect(nome, "insert-text", G_CALLBACK(on_nome_paziente_insert_text), nullptr);
  GtkWidget* view = lookup_widget(pazienti, "treeview2");
  lista_pazienti = make_view_all(view, "user.png", "Paziente");
  vdl_list_fixed_height(view);
  vdl_move_within_screen(pazienti, 165, 155);
  gtk_widget_show(pazienti);
  if (GtkWidget* nome = lookup_widget(pazienti, "nome_paziente")) gtk_widget_grab_focus(nome);
}

// FALSE lets GTK go on to destroy the window, which then runs on_pazienti_destroy.
gboolean on_pazienti_delete_event(GtkWidget*, GdkEvent*, gpointer) {
  PAZIENTI_OPEN = 0;
  return FALSE;
}

// Page 1 is the management page, and it is reloaded from the file on each visit unless the file
// has no records. Setting entry texts fires their "changed" handlers just as typing does, so the
// edit buffers are reset last, after the reload.
void on_notebook3_switch_page(GtkNotebook*, GtkWidget*, guint page_num, gpointer) {
  g_ricerca = false;
  long count = elementi_file(vdl::kFilePazienti);
  std::printf("Elementi file = %ld\n", count);
  if (page_num == 1 && count > 0) reload_all();
  g_scheda.reset_buffers();
}

// Defines two handlers per insertion entry: one passes the typed text to g_scheda, the other
// handles Enter through invio. The number must be the entry's position in kInserimento.
#define VDL_CAMPO_PAZIENTE(entry, campo)                                                             \
  void on_##entry##_changed(GtkEditable* editable, gpointer) { g_scheda.inserito(campo, editable); } \
  gboolean on_##entry##_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {           \
    return invio(campo, widget, event);                                                              \
  }
VDL_CAMPO_PAZIENTE(nome_paziente, 0)
VDL_CAMPO_PAZIENTE(indirizzo_paziente, 1)
VDL_CAMPO_PAZIENTE(citta_paziente, 2)
VDL_CAMPO_PAZIENTE(provincia_paziente, 3)
VDL_CAMPO_PAZIENTE(cap_paziente, 4)
VDL_CAMPO_PAZIENTE(tel_paziente, 5)
VDL_CAMPO_PAZIENTE(codice_paziente, 6)
VDL_CAMPO_PAZIENTE(eta_p, 7)
VDL_CAMPO_PAZIENTE(sesso_p, 8)
VDL_CAMPO_PAZIENTE(paz_centro_pr, 9)
#undef VDL_CAMPO_PAZIENTE

void on_pv_nome_changed(GtkEditable* e, gpointer) { g_scheda.modificato(0, e); }
// The number given to modificato is the entry's position in kGestione, so an edit in "pv_cod"
// lands in buffer 6, the one paziente_salva_modifiche applies to kPazienteCodice.
void on_pv_indirizzo_changed(GtkEditable* e, gpointer) { g_scheda.modificato(1, e); }
void on_pv_citta_changed(GtkEditable* e, gpointer) { g_scheda.modificato(2, e); }
void on_pv_prov_changed(GtkEditable* e, gpointer) { g_scheda.modificato(3, e); }
void on_pv_cap_changed(GtkEditable* e, gpointer) { g_scheda.modificato(4, e); }
void on_pv_tel_changed(GtkEditable* e, gpointer) { g_scheda.modificato(5, e); }
void on_pv_cod_changed(GtkEditable* e, gpointer) { g_scheda.modificato(6, e); }
void on_pv_eta_changed(GtkEditable* e, gpointer) { g_scheda.modificato(7, e); }
void on_pv_sesso_changed(GtkEditable* e, gpointer) { g_scheda.modificato(8, e); }
void on_pv_asp_res_changed(GtkEditable* e, gpointer) { g_scheda.modificato(9, e); }

void on_pz_uscita1_clicked(GtkToolButton*, gpointer) {
  PAZIENTI_OPEN = 0;
  if (pazienti) gtk_widget_destroy(pazienti);
}

void on_p_uscita2_clicked(GtkToolButton*, gpointer) {
  PAZIENTI_OPEN = 0;
  if (pazienti) gtk_widget_destroy(pazienti);
}

void on_p_salva1_clicked(GtkToolButton*, gpointer) {
  std::vector<vdl::Record> written;
  Esito esito = vdl::paziente_inserisci(g_scheda.nuovo(), &written);
  if (const char* text = vdl::messaggio_esito(esito)) {
    messaggio(text);
    return;
  }
  vdl::avviso_archivio();
  if (esito != Esito::kFatto || !pazienti) return;
  fill_all(std::move(written));
  g_scheda.svuota_inserimento(pazienti);
}

// Enter, Tab and Shift+Tab (ISO_Left_Tab) start the search. FALSE is returned even then, so Tab
// still moves the focus.
gboolean on_find_pazienti_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  bool start =
      vdl_is_enter(event) || (event && (event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_ISO_Left_Tab));
  const char* query = gtk_entry_get_text(GTK_ENTRY(widget));
  if (!start || !query[0]) return FALSE;
  g_ricerca = true;
  // The string from gtk_entry_get_text belongs to the entry and may not outlive a change of its
  // text, so the search uses a copy.
  std::string text = query;
  if (!load_list_search(view_pazienti(), vdl::kFilePazienti, text.c_str(), lista_pazienti)) {
    // No stored record is shown: nothing is selected, so "Salva" and
    // "Cancella" have nothing to act on.
    g_ricerca = false;
    empty_management_entries();
    g_scheda.deselect();
  }
  gtk_entry_set_text(GTK_ENTRY(widget), "");
  return FALSE;
}

// GTK emits this signal for cursor moves made by code as well as by the user.
void on_treeview2_cursor_changed(GtkTreeView* view, gpointer) { g_scheda.mostra_selezione(view); }

// Passing the record as it was shown lets the save be refused if the file has changed since. The
// first callback lists the records just written and the second reads the file again; the first
// refers to the local `written`, so it must not be kept beyond this call.
void on_p_salva2_clicked(GtkToolButton*, gpointer) {
  if (g_scheda.sel() < 0) return;
  std::vector<vdl::Record> written;
  Esito esito = vdl::paziente_salva_modifiche(g_scheda.sel(), g_scheda.sel_record(), g_scheda.buffers(), &written);
  vdl::dopo_modifica(
      esito, [&written] { fill_all(std::move(written)); }, reload_all);
}

void on_p_reload_clicked(GtkToolButton*, gpointer) { reload_all(); }

// The count is read from the file at each click, so an empty registry never brings up the
// question.
void on_p_cancella_clicked(GtkToolButton*, gpointer) {
  if (elementi_file(vdl::kFilePazienti) <= 0) return;
  g_scheda.chiedi_cancellazione(&cancella_pazienti, create_cancella_pazienti, pazienti);
}

// Finds the dialog from the button itself, so it needs no global window pointer.
void on_annulla2_clicked(GtkButton* button, gpointer) {
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(button)));
}

void on_conferma2_clicked(GtkButton* button, gpointer) {
  GtkWidget* dialog = nullptr;
  const vdl::Cancellazione* asked = vdl::cancellazione_chiesta(button, &dialog);
  if (!asked) return;
  std::vector<vdl::Record> written;
  Esito esito = vdl::paziente_elimina(asked->index, asked->record, &written);
  if (esito == Esito::kNessunRecord) return;
  if (esito == Esito::kErroreFile) {
    vdl_messaggio_sopra(dialog, vdl::messaggio_esito(esito));
    return;
  }
  vdl::avviso_archivio();
  if (esito == Esito::kElencoCambiato) {
    messaggio(vdl::kMessaggioElencoAggiornato);
    reload_all();
  } else {
    fill_all(std::move(written));
  }
  gtk_widget_destroy(dialog);
}
