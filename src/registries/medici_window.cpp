// Handlers of the doctors registry `anagrafica`, its deletion window
// `cancella` and the default-doctor chooser `seleziona_medico`.
#include "registries/medici_window.h"

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "common/fixed_text.h"
#include "printing/modello_pt.h"
#include "registries/medici_file.h"
#include "registries/registries_window.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

// Set when the registry window opens and null again once it is destroyed; fill_list does nothing
// while it is null.
GtkListStore* lista_medici = nullptr;

namespace {

using vdl::Esito;
using vdl::kCampiMedico;

// Insertion and management entries, in record order.
const char* const kInserimento[kCampiMedico] = {
    "nome",    "Cognome", "indirizzo", "citta",    "frm_prov",    "frm_cap",
    "frm_tel", "c_farma", "email_med", "centro_p", "azienda_san", "Specializzazione",
};
// The position is the field number here as well: "v_prov" stands at 4, and its handler passes 4 to
// g_scheda.
const char* const kGestione[kCampiMedico] = {
    "v_nome", "v_cognome", "v_indirizzo", "v_citta",  "v_prov",        "v_cap",
    "v_tel",  "v_enpam",   "v_email_med", "v_centro", "v_azienda_san", "v_specializzazione",
};

// The new doctor being typed; the record shown on the management page and
// its edit buffers.
vdl::SchedaRegistro<kCampiMedico> g_scheda(kInserimento, kGestione, vdl::medico_campo);
// The item texts of `combo_medici`, as stored, in item order.
std::vector<std::string> g_voci;
// The item of the default doctor when the drop-down was filled (-1: none).
int g_voce_predefinita = -1;

GtkWidget* view_medici() { return anagrafica ? lookup_widget(anagrafica, "treeview1") : nullptr; }

void set_label_predf(const std::string& text) {
  if (!anagrafica) return;
  // The label needs valid UTF-8, which the stored bytes need not be.
  if (GtkWidget* label = lookup_widget(anagrafica, "label_predf"))
    gtk_label_set_text(GTK_LABEL(label), vdl::testo_valido(text).c_str());
}

// Lists `records` (the whole file) in `treeview1`; the cursor goes to the
// first row, which shows its record. With no row nothing is selected.
void fill_list(std::vector<vdl::Record> records) {
  GtkWidget* view = view_medici();
  if (!view || !lista_medici) return;
  // The old selection is dropped before the refill. An empty list has no first row to select, and
  // without this a save could still aim at a record that is gone.
  g_scheda.deselect();
  // The rows are worked out while `records` is still whole; the next call moves both away.
  std::vector<vdl::RegistryRow> rows = vdl::medici_righe(records);
  vdl_list_fill(view, lista_medici, std::move(rows), std::move(records));
}

void reload_list() { load_list12(view_medici(), vdl::kFileAnagrafica, lista_medici); }

gboolean invio(size_t campo, GtkWidget* widget, GdkEventKey* event) {
  // Enter goes on from the entry of field `campo`. FALSE lets GTK handle the key as usual in
  // either case.
  if (vdl_is_enter(event)) g_scheda.avanti(campo, widget);
  return FALSE;
}

void on_anagrafica_destroy(GtkWidget*, gpointer) {
  // Repeated here so that the flag also falls when the window is destroyed without a close button
  // or a delete event.
  MEDICI_OPEN = 0;
  lista_medici = nullptr;
  g_scheda.chiudi();
}

// (Re)fills `combo_medici`: every doctor, the default preselected, none of
// it taken as a choice.
void fill_combo() {
  if (!seleziona_medico) return;
  GtkWidget* combo = lookup_widget(seleziona_medico, "combo_medici");
  if (!combo) return;
  // Emptying the combo and setting its active item can emit "changed". Without the flag,
  // on_comboboxentry1_changed would take that as a choice and rewrite "default.bin".
  Caricamento_medico_predefinito = 1;
  gtk_combo_box_text_remove_all(GTK_COMBO_BOX_TEXT(combo));
  vdl::VociMedici voci = vdl::medici_voci();
  for (const std::string& voce : voci.voci)
    gtk_combo_box_text_append_text(GTK_COMBO_BOX_TEXT(combo), vdl::testo_valido(voce).c_str());
  // The texts are kept as stored, not as repaired for display, and in record order, so an item
  // number is also a record index. The move has to follow the loop that reads them.
  g_voci = std::move(voci.voci);
  g_voce_predefinita = voci.predefinito;
  // With no default (-1) nothing is selected.
  if (voci.predefinito >= 0) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), voci.predefinito);
  Caricamento_medico_predefinito = 0;
}

// After a choice that could not be stored: the drop-down shows again the
// doctor that "default.bin" still holds.
void show_real_default(GtkComboBox* combo) {
  // The flag keeps this step back from being stored as a new choice; a value of -1 leaves the
  // combo with no active item.
  Caricamento_medico_predefinito = 1;
  gtk_combo_box_set_active(combo, g_voce_predefinita);
  Caricamento_medico_predefinito = 0;
}

}  // namespace

// A field number of 12 or more throws std::out_of_range.
const std::string& medico_buffer_modifica(size_t campo) { return g_scheda.buffers().at(campo); }
long medico_selezionato() { return g_scheda.sel(); }

void load_list12(GtkWidget* view, const char* path, GtkListStore* store) {
  if (!view || !store || !GTK_IS_TREE_VIEW(view)) return;
  // The window's own list must go through fill_list, which also resets the selection in g_scheda.
  // Another view and store are filled without touching that selection.
  if (view == view_medici() && store == lista_medici) {
    fill_list(vdl::registry_read_all(vdl::medici_file(path)));
    return;
  }
  std::vector<vdl::Record> records = vdl::registry_read_all(vdl::medici_file(path));
  std::vector<vdl::RegistryRow> rows = vdl::medici_righe(records);
  vdl_list_fill(view, store, std::move(rows), std::move(records));
}

void apri_anagrafica_medici() {
  MEDICI_OPEN = 1;
  anagrafica = create_anagrafica();
  if (!anagrafica) {
    MEDICI_OPEN = 0;
    return;
  }
  vdl_clear_on_destroy(anagrafica, &anagrafica);
  g_signal_connect(anagrafica, "destroy", G_CALLBACK(on_anagrafica_destroy), nullptr);
  g_scheda.deselect();
  GtkWidget* view = lookup_widget(anagrafica, "treeview1");
  lista_medici = make_view_all(view, "frm.png", "Medico");
  vdl_list_fixed_height(view);
  vdl_move_within_screen(anagrafica, 165, 155);
  setcolor(54, 181, 164, lookup_widget(anagrafica, "event_salva_medico"), "bg_normal");
  setcolor(54, 181, 164, lookup_widget(anagrafica, "predefinita"), "bg_normal");
  setcolor(35, 248, 195, lookup_widget(anagrafica, "event_medico_predefinito"), "bg_normal");
  setcolor(253, 255, 4, lookup_widget(anagrafica, "event_label_medico"), "bg_normal");
  gtk_widget_show(anagrafica);
  if (GtkWidget* nome = lookup_widget(anagrafica, "nome")) gtk_widget_grab_focus(nome);
  vdl::avviso_stato_archivio(vdl::medici_file());
  vdl::avviso_stato_archivio(vdl::RegistryFile{vdl::kFileDefault, vdl::medici_file().layout});
}

gboolean on_anagrafica_delete_event(GtkWidget*, GdkEvent*, gpointer) {
  MEDICI_OPEN = 0;
  // FALSE lets GTK go on and destroy the window, which runs on_anagrafica_destroy.
  return FALSE;
}

void on_notebook1_switch_page(GtkNotebook*, GtkWidget*, guint page_num, gpointer) {
  // The label is read from "default.bin" at each page change, so a default chosen elsewhere shows
  // up here.
  set_label_predf(vdl::medico_etichetta_predefinito());
  if (page_num == 1 && vdl::registry_record_count(vdl::medici_file()) > 0) reload_list();
  // The reset comes after the reload, because filling the entries can run their "changed"
  // handlers, and those texts are not edits by the user.
  g_scheda.reset_buffers();
}

// Makes the two handlers of an insertion entry. VDL_CAMPO_MEDICO(citta, 3) defines
// on_citta_changed and on_citta_key_press_event, both bound to field 3, so the number must match
// the entry's place in kInserimento.
#define VDL_CAMPO_MEDICO(entry, campo)                                                               \
  void on_##entry##_changed(GtkEditable* editable, gpointer) { g_scheda.inserito(campo, editable); } \
  gboolean on_##entry##_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {           \
    return invio(campo, widget, event);                                                              \
  }
VDL_CAMPO_MEDICO(nome, 0)
VDL_CAMPO_MEDICO(Cognome, 1)
VDL_CAMPO_MEDICO(indirizzo, 2)
VDL_CAMPO_MEDICO(citta, 3)
VDL_CAMPO_MEDICO(frm_prov, 4)
VDL_CAMPO_MEDICO(frm_cap, 5)
VDL_CAMPO_MEDICO(frm_tel, 6)
VDL_CAMPO_MEDICO(c_farma, 7)
VDL_CAMPO_MEDICO(email_med, 8)
VDL_CAMPO_MEDICO(centro_p, 9)
VDL_CAMPO_MEDICO(azienda_san, 10)
VDL_CAMPO_MEDICO(Specializzazione, 11)
#undef VDL_CAMPO_MEDICO

void on_v_nome_changed(GtkEditable* e, gpointer) { g_scheda.modificato(0, e); }
void on_v_cognome_key_press_event(GtkEditable* e, gpointer) { g_scheda.modificato(1, e); }
void on_v_indirizzo_changed(GtkEditable* e, gpointer) { g_scheda.modificato(2, e); }
void on_v_citta_changed(GtkEditable* e, gpointer) { g_scheda.modificato(3, e); }
void on_v_prov_changed(GtkEditable* e, gpointer) { g_scheda.modificato(4, e); }
void on_v_cap_changed(GtkEditable* e, gpointer) { g_scheda.modificato(5, e); }
void on_v_tel_changed(GtkEditable* e, gpointer) { g_scheda.modificato(6, e); }
void on_v_enpam_changed(GtkEditable* e, gpointer) { g_scheda.modificato(7, e); }
void on_v_email_med_changed(GtkEditable* e, gpointer) { g_scheda.modificato(8, e); }
void on_v_centro_changed(GtkEditable* e, gpointer) { g_scheda.modificato(9, e); }
void on_v_azienda_san_changed(GtkEditable* e, gpointer) { g_scheda.modificato(10, e); }
void on_v_specializzazione_changed(GtkEditable* e, gpointer) { g_scheda.modificato(11, e); }

void on_chiudi1_clicked(GtkToolButton*, gpointer) {
  MEDICI_OPEN = 0;
  if (anagrafica) gtk_widget_destroy(anagrafica);
}

void on_chiudi2_clicked(GtkToolButton*, gpointer) {
  MEDICI_OPEN = 0;
  if (anagrafica) gtk_widget_destroy(anagrafica);
}

void on_salva1_clicked(GtkToolButton*, gpointer) {
  Esito esito = vdl::medico_inserisci(g_scheda.nuovo());
  if (const char* text = vdl::messaggio_esito(esito)) {
    messaggio(text);
    return;
  }
  vdl::avviso_archivio();
  if (esito != Esito::kFatto || !anagrafica) return;
  g_scheda.svuota_inserimento(anagrafica);
}

void on_treeview1_cursor_changed(GtkTreeView* view, gpointer) { g_scheda.mostra_selezione(view); }

void on_salva2_clicked(GtkToolButton*, gpointer) {
  if (g_scheda.sel() < 0) return;
  std::vector<vdl::Record> written;
  // Index and record go together: the index says where to write, the record proves that the same
  // doctor is still there.
  Esito esito = vdl::medico_salva_modifiche(g_scheda.sel(), g_scheda.sel_record(), g_scheda.buffers(), &written);
  // Two ways to refresh are handed over: from the records just written, without reading the file
  // again, or from the file. The lambda refers to the local `written`, so it must run before this
  // handler returns.
  vdl::dopo_modifica(
      esito, [&written] { fill_list(std::move(written)); }, reload_list);
}

void on_reload_clicked(GtkToolButton*, gpointer) { reload_list(); }

void on_elimina_clicked(GtkToolButton*, gpointer) {
  // With no doctor on file there is nothing to ask about, and no dialog opens.
  if (vdl::registry_record_count(vdl::medici_file()) <= 0) return;
  g_scheda.chiedi_cancellazione(&cancella, create_cancella, anagrafica);
}

void on_annulla_clicked(GtkButton* button, gpointer) {
  // The window is found from the button itself, so no global pointer is needed.
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(button)));
}

void on_conferma_clicked(GtkButton* button, gpointer) {
  GtkWidget* dialog = nullptr;
  const vdl::Cancellazione* asked = vdl::cancellazione_chiesta(button, &dialog);
  if (!asked) return;
  bool vuoto = false;
  std::vector<vdl::Record> written;
  Esito esito = vdl::medico_elimina(asked->index, asked->record, &vuoto, &written);
  if (esito == Esito::kNessunRecord) return;
  if (esito == Esito::kErroreFile) {
    // Nothing was deleted: the dialog stays to try again.
    vdl_messaggio_sopra(dialog, vdl::messaggio_esito(esito));
    return;
  }
  vdl::avviso_archivio();
  if (esito == Esito::kElencoCambiato) messaggio(vdl::kMessaggioElencoAggiornato);
  if (vuoto) set_label_predf(vdl::kEtichettaMedicoCancellato);
  if (esito == Esito::kFatto)
    fill_list(std::move(written));
  else
    reload_list();
  gtk_widget_destroy(dialog);
}

void on_predefinita_activate(GtkButton*, gpointer) {
  if (g_scheda.sel() < 0) return;
  std::string label;
  Esito esito = vdl::medico_rendi_predefinito(g_scheda.sel(), g_scheda.sel_record(), &label);
  if (const char* text = vdl::messaggio_esito(esito)) messaggio(text);
  // After a file error the label keeps its text, as the old default still holds.
  if (esito == Esito::kFatto)
    set_label_predf(label);
  else if (esito == Esito::kElencoCambiato)
    reload_list();
}

// ---------------------------------------------------------------------------
// "Selezione Medico".

void on_seleziona_medico_predefinito1_activate(GtkMenuItem*, gpointer) {
  // One chooser at a time: a second request brings the open one to the front.
  if (seleziona_medico) {
    gtk_window_present(GTK_WINDOW(seleziona_medico));
    return;
  }
  seleziona_medico = create_seleziona_medico();
  if (!seleziona_medico) return;
  vdl_clear_on_destroy(seleziona_medico, &seleziona_medico);
  // fill_combo finds the combo through the global pointer, so that must be set first. Filling
  // before the window is shown means the default is already selected when it appears.
  fill_combo();
  gtk_widget_show(seleziona_medico);
}

void on_comboboxentry1_changed(GtkComboBox* combo, gpointer) {
  GtkWidget* ours = seleziona_medico ? lookup_widget(seleziona_medico, "combo_medici") : nullptr;
  if (!ours || GTK_WIDGET(combo) != ours) {
    modello_pt_combo_changed(combo);
    return;
  }
  if (Caricamento_medico_predefinito) return;
  // Text typed in the entry chooses nothing.
  int active = gtk_combo_box_get_active(combo);
  if (active < 0 || static_cast<size_t>(active) >= g_voci.size()) return;
  vdl::Record chosen;
  Esito esito = vdl::medico_scegli_predefinito(active, g_voci[static_cast<size_t>(active)], &chosen);
  if (esito == Esito::kErroreFile) {
    show_real_default(combo);
    messaggio(vdl::messaggio_esito(esito));
    return;
  }
  if (esito != Esito::kFatto) {
    // The list is older than the file: it is filled again from the file.
    fill_combo();
    messaggio(vdl::kMessaggioElencoAggiornato);
    return;
  }
  g_voce_predefinita = active;
  if (PRESCRIZIONE_OPEN && Prescrizione)
    for (const auto& [name, text] : vdl::medico_testi_prescrizione(chosen)) text_to(Prescrizione, name, text.c_str());
  if (MEDICI_OPEN && anagrafica) set_label_predf(vdl::medico_nome_cognome(chosen, vdl::kMaxVoceMedico));
}

void on_esc_medici_clicked(GtkButton*, gpointer) {
  if (seleziona_medico) gtk_widget_destroy(seleziona_medico);
}

void on_seleziona_medico_destroyed(GtkWidget*, gpointer) {
  seleziona_medico = nullptr;
  // The texts go with the combo they describe; an empty list also makes the range check in
  // on_comboboxentry1_changed refuse an index.
  g_voci.clear();
  g_voce_predefinita = -1;
}
