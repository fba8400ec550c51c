// The register browser `archivio`: the list of saved prescriptions by
// patient, the search, the thirteen fields of the entry shown, and the two
// deletions. The file work is in registro_file.cpp.
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/raii.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "register/registro_voce.h"
#include "shell/openers.h"
#include "shell/shell_rules.h"
#include "shell/support.h"
#include "shell/windows.h"

int Ricerca_arc = 0;
long Registro_selezionato = -1;
char FIND_PAZIENTE[60];
char G_memo_posologia[61];
char G_memo_frequenza[61];

namespace {

const char* const kDettaglio[vdl::kRegistroCampi] = {
    "entry_nome",
    "entry_asp",
    "entry_indi",
    "entry_tipo",
    "entry_quantita",
    "entry_eccipiente",
    "entry_forma_farm",
    "entry_method",
    "entry_somministra",
    "entry_via",
    "entry_dat_inizio",
    "entry_dat_fine",
    "entry_prima_prescrizione",
};

// The record shown in the detail entries, as read; a deletion acts only
// while the register still holds it at the selected index.
vdl::Record g_mostrato;

// Looked up again on each call, because the browser can be destroyed between two events. The
// result is null while `archivio` is null, and the callers here test for it or pass it to
// functions that do.
GtkWidget* arc_widget(const char* name) { return archivio ? lookup_widget(archivio, name) : nullptr; }

void set_entry(const char* name, const std::string& text) {
  GtkWidget* entry = arc_widget(name);
  if (!entry) return;
  // GTK entries accept only UTF-8, while a stored field may hold other bytes or a character cut at
  // the field's end. The repaired text is for display only: g_mostrato keeps the bytes as read, so
  // the comparison made by a deletion is not affected.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
  } else {
    vdl::GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    gtk_entry_set_text(GTK_ENTRY(entry), valid.get());
  }
}

// Takes the global pointer by reference, so that it is null afterwards and open_dialog creates a
// new dialog instead of presenting a destroyed one.
void close_dialog(GtkWidget*& dialog) {
  if (dialog) gtk_widget_destroy(dialog);
  dialog = nullptr;
}

// A deletion dialog: modal, over the browser, gone with it; a second request
// shows the one already open.
void open_dialog(GtkWidget*& slot, GtkWidget* (*create)()) {
  if (slot) {
    gtk_window_present(GTK_WINDOW(slot));
    return;
  }
  slot = create();
  if (!slot) return;
  // The dialog can also go without close_dialog, closed by the window manager or destroyed with
  // the browser; the slot has to follow in those cases too.
  vdl_clear_on_destroy(slot, &slot);
  gtk_window_set_transient_for(GTK_WINDOW(slot), GTK_WINDOW(archivio));
  gtk_window_set_modal(GTK_WINDOW(slot), TRUE);
  gtk_window_set_destroy_with_parent(GTK_WINDOW(slot), TRUE);
  gtk_widget_show(slot);
}

void focus_ricerca() {
  if (GtkWidget* r = arc_widget("ricerca_arc")) gtk_widget_grab_focus(r);
}

// The next browser, built ahead (after the main window shows, and after each
// browser closes): only the register's rows are left to its opening.
VdlFinestraAnticipata g_prossimo{create_archivio, &REGISTRO_OPEN};

// Runs however the browser is closed, so the shared state is reset here even when the caller has
// already reset part of it.
void on_archivio_destroy(GtkWidget*, gpointer) {
  // The rows go with the browser: kept, they were freed by the next opening,
  // which waited for them.
  if (arc_list) {
    g_object_unref(arc_list);
    arc_list = nullptr;
  }
  REGISTRO_OPEN = 0;
  Ricerca_arc = 0;
  Registro_selezionato = -1;
  g_mostrato.clear();
  if (deskbase) prepara_registro_prescrizioni();
}

// Shows an outcome that the user must see.
void riferisci(vdl::EsitoRegistro esito) {
  if (const char* text = vdl::registro_messaggio(esito)) messaggio(text);
}

std::vector<vdl::RegistryRow> righe(const std::vector<std::string>& pazienti, const char* query) {
  std::vector<vdl::RegistryRow> rows;
  rows.reserve(query ? 16 : pazienti.size());
  const vdl::Ricerca ricerca(query ? query : "");
  for (size_t i = 0; i < pazienti.size(); ++i)
    if (!query || ricerca.trova_in(pazienti[i].c_str())) rows.push_back({static_cast<long>(i), pazienti[i]});
  return rows;
}

// The date and the form of every entry, by record, beside the list.
struct ColonneRegistro {
  std::vector<std::string> data, forma;
};
constexpr char kColonneKey[] = "vdl-registro-colonne";

void carica_colonne(GtkWidget* view, const char* path) {
  auto* c = new ColonneRegistro{vdl::registro_campo_di_tutti(path, vdl::kRegistroCampoData),
                                vdl::registro_campo_di_tutti(path, vdl::kRegistroCampoForma)};
  g_object_set_data_full(G_OBJECT(view), kColonneKey, c, [](gpointer p) { delete static_cast<ColonneRegistro*>(p); });
}

void colonna_testo(GtkTreeViewColumn*, GtkCellRenderer* cell, GtkTreeModel* model, GtkTreeIter* iter, gpointer data) {
  GtkWidget* view = GTK_WIDGET(
      gtk_tree_view_column_get_tree_view(GTK_TREE_VIEW_COLUMN(g_object_get_data(G_OBJECT(cell), "vdl-colonna"))));
  const auto* c = view ? static_cast<const ColonneRegistro*>(g_object_get_data(G_OBJECT(view), kColonneKey)) : nullptr;
  std::string text;
  GtkTreePath* path = gtk_tree_model_get_path(model, iter);
  const long record = path ? vdl_list_row_record(view, gtk_tree_path_get_indices(path)[0]) : -1;
  if (path) gtk_tree_path_free(path);
  if (c && record >= 0) {
    const std::vector<std::string>& v = GPOINTER_TO_INT(data) ? c->forma : c->data;
    if (static_cast<size_t>(record) < v.size()) text = v[static_cast<size_t>(record)];
  }
  vdl::GCharPtr valid(g_utf8_make_valid(text.c_str(), -1));
  g_object_set(cell, "text", valid.get(), nullptr);
}

// The columns "Data" and "Forma" after the patient's.
void aggiungi_colonne(GtkWidget* view) {
  GtkTreeView* tv = GTK_TREE_VIEW(view);
  if (gtk_tree_view_get_n_columns(tv) != 2) return;
  const struct {
    const char* titolo;
    int larghezza;
  } colonne[] = {{"Data", 84}, {"Forma", 124}};
  for (int i = 0; i < 2; ++i) {
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    g_object_set(cell, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    GtkTreeViewColumn* col = gtk_tree_view_column_new();
    gtk_tree_view_column_set_title(col, colonne[i].titolo);
    gtk_tree_view_column_pack_start(col, cell, TRUE);
    g_object_set_data(G_OBJECT(cell), "vdl-colonna", col);
    gtk_tree_view_column_set_cell_data_func(col, cell, colonna_testo, GINT_TO_POINTER(i), nullptr);
    gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(col, colonne[i].larghezza);
    gtk_tree_view_append_column(tv, col);
  }
  // The patient's column keeps room for a name beside the two.
  if (GtkTreeViewColumn* nomi = gtk_tree_view_get_column(tv, 1)) {
    gtk_tree_view_column_set_sizing(nomi, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_fixed_width(nomi, 180);
  }
  gtk_tree_view_set_headers_visible(tv, TRUE);
}

}  // namespace

void load_list_reg(GtkWidget* view, const char* path) {
  if (!view || !arc_list) return;
  carica_colonne(view, path);
  vdl_list_fill(view, arc_list, righe(vdl::registro_pazienti(path), nullptr));
}

bool load_arc_search(GtkWidget* view, const char* path, const char* query) {
  if (!view || !arc_list) return false;
  carica_colonne(view, path);
  std::vector<vdl::RegistryRow> rows;
  if (query && query[0]) rows = righe(vdl::registro_pazienti(path), query);
  vdl_list_fill(view, arc_list, rows);
  return !rows.empty();
}

void pulisci_dettaglio_registro() {
  // Index and record are forgotten together, and before the test for the window, so that no
  // deletion can act on an entry that is no longer shown.
  Registro_selezionato = -1;
  g_mostrato.clear();
  if (!archivio) return;
  for (const char* name : kDettaglio) set_entry(name, "");
}

namespace {

// A register that is not a regular file, or whose first entry the password
// in force cannot read, is named on opening (its entries are neither listed
// nor changed).
void avviso_stato_registro() {
  GStatBuf st;
  if (::g_lstat(vdl::kRegistroPath, &st) != 0) return;
  if (!S_ISREG(st.st_mode)) {
    messaggio((std::string(vdl::kRegistroPath) + " non è un file regolare: il registro non viene letto né modificato")
                  .c_str());
    return;
  }
  vdl::RegistroForma forma = vdl::registro_forma(vdl::kRegistroPath);
  // A patient's field is never empty ("%s Cod. %s"): an empty one is one the
  // password in force cannot decode.
  const std::vector<std::string> nomi = vdl::registro_pazienti(vdl::kRegistroPath);
  if (forma.non_letta || (forma.count > 0 && forma.incerta) ||
      std::any_of(nomi.begin(), nomi.end(), [](const std::string& n) { return n.empty(); }))
    messaggio(vdl::kMsgRegistroNonLeggibile);
}

}  // namespace

void prepara_registro_prescrizioni() { vdl_prepara_in_anticipo(g_prossimo); }

void apri_registro_prescrizioni() {
  REGISTRO_OPEN = 1;
  archivio = vdl_prendi_anticipata(g_prossimo);
  if (!archivio) {
    REGISTRO_OPEN = 0;
    return;
  }
  vdl_clear_on_destroy(archivio, &archivio);
  g_signal_connect(archivio, "destroy", G_CALLBACK(on_archivio_destroy), nullptr);
  GtkWidget* view = arc_widget("treeview6");
  make_arc_view(view, "user.png", "Pazienti");
  aggiungi_colonne(view);
  vdl_list_fixed_height(view);
  pulisci_dettaglio_registro();
  load_list_reg(view, vdl::kRegistroPath);
  gtk_widget_show(archivio);
  avviso_stato_registro();
  focus_ricerca();
  Ricerca_arc = 0;
}

void apri_registro_su_paziente(const std::string& paziente) {
  if (!archivio) {
    if (REGISTRO_OPEN) return;
    apri_registro_prescrizioni();
    if (!archivio) return;
  } else {
    gtk_window_present(GTK_WINDOW(archivio));
  }
  // The patient's entries only, as a search lists them (field 0 equal, not
  // merely containing the text: "Cod. 1" is not "Cod. 12").
  const std::vector<std::string> pazienti = vdl::registro_pazienti(vdl::kRegistroPath);
  std::vector<vdl::RegistryRow> rows;
  for (size_t i = 0; i < pazienti.size(); ++i)
    if (pazienti[i] == paziente) rows.push_back({static_cast<long>(i), pazienti[i]});
  pulisci_dettaglio_registro();
  Ricerca_arc = 1;
  vdl_list_fill(arc_widget("treeview6"), arc_list, rows);
}

void chiudi_registro_prescrizioni() {
  if (!archivio) return;
  // Lowered before the destroy, so that a cursor change emitted while the tree view is torn down
  // does not read the register or fill entries that are going away.
  REGISTRO_OPEN = 0;
  gtk_widget_destroy(archivio);
}

void on_archivio_prescrizioni1_activate(GtkMenuItem*, gpointer) {
  if (REGISTRO_OPEN) {
    messaggio("Registro prescrizioni è già aperto");
    return;
  }
  apri_registro_prescrizioni();
}

gboolean on_archivio_delete_event(GtkWidget*, GdkEvent*, gpointer) {
  REGISTRO_OPEN = 0;
  // FALSE lets GTK go on to destroy the window, which then runs on_archivio_destroy.
  return FALSE;
}

void on_uscita_arc_clicked(GtkButton*, gpointer) {
  REGISTRO_OPEN = 0;
  Ricerca_arc = 0;
  if (archivio) gtk_widget_destroy(archivio);
}

void on_reload_arc_clicked(GtkButton*, gpointer) {
  pulisci_dettaglio_registro();
  Ricerca_arc = 0;
  load_list_reg(arc_widget("treeview6"), vdl::kRegistroPath);
  focus_ricerca();
}

gboolean on_ricerca_arc_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (!event || !GTK_IS_ENTRY(widget)) return FALSE;
  const guint key = event->keyval;
  if (key != GDK_KEY_Tab && key != GDK_KEY_Return && key != GDK_KEY_KP_Enter) return FALSE;
  // Copied into a string because the entry's own text buffer changes when the entry is emptied
  // below.
  const std::string query = gtk_entry_get_text(GTK_ENTRY(widget));
  if (query.empty()) return FALSE;
  Ricerca_arc = 1;
  bool found = load_arc_search(arc_widget("treeview6"), vdl::kRegistroPath, query.c_str());
  gtk_entry_set_text(GTK_ENTRY(widget), "");
  // With no row left, the old details would show an entry that is not in the list and could still
  // be deleted.
  if (!found) pulisci_dettaglio_registro();
  // FALSE also after a search, so that Tab still moves the focus and Enter keeps its default
  // handling.
  return FALSE;
}

void on_treeview6_cursor_changed(GtkTreeView* view, gpointer) {
  const long count = vdl::elementi_file13(vdl::kRegistroPath);
  std::printf("Elementi = %ld\n", count);
  if (count <= 0 || !REGISTRO_OPEN || !view) return;
  long index = vdl_list_selected_record(GTK_WIDGET(view));
  if (index < 0 || index >= count) return;
  vdl::Record record;
  if (!vdl::leggi_record_registro(vdl::kRegistroPath, index, record)) return;
  Registro_selezionato = index;
  g_mostrato = record;
  g_strlcpy(FIND_PAZIENTE, vdl::field_get(record, 0).c_str(), sizeof FIND_PAZIENTE);
  for (size_t i = 0; i < vdl::kRegistroCampi; ++i) {
    const std::string campo = vdl::field_get(record, vdl::kRegistroOffset[i], vdl::kRegistroLarghezza[i]);
    // Of the substances field only the names are shown.
    set_entry(kDettaglio[i], i == 3 ? vdl::registro_nomi(campo) : campo);
  }
}

void on_cancella_arc_clicked(GtkButton*, gpointer) {
  if (vdl::elementi_file13(vdl::kRegistroPath) < 1 || Registro_selezionato < 0 || g_mostrato.empty()) return;
  Ricerca_arc = 0;
  open_dialog(elimina_reg, create_elimina_reg);
}

void on_annulla_elemento_clicked(GtkButton*, gpointer) { close_dialog(elimina_reg); }

void on_elimina_elemento_clicked(GtkButton*, gpointer) {
  if (Registro_selezionato < 0 || g_mostrato.empty()) return;
  vdl::EsitoRegistro esito = vdl::registro_elimina(vdl::kRegistroPath, Registro_selezionato, g_mostrato);
  // Only these two outcomes mean that the record is gone. On any other one the list, the details
  // and the dialog stay as they are.
  if (esito != vdl::EsitoRegistro::kFatto && esito != vdl::EsitoRegistro::kCodaIncompleta) {
    riferisci(esito);
    return;
  }
  // Clearing comes before the reload, which selects the first row again; the indexes after the
  // deleted record have moved down by one, so the old selection must not survive.
  pulisci_dettaglio_registro();
  if (GtkWidget* r = arc_widget("ricerca_arc")) gtk_entry_set_text(GTK_ENTRY(r), "");
  load_list_reg(arc_widget("treeview6"), vdl::kRegistroPath);
  Ricerca_arc = 0;
  close_dialog(elimina_reg);
  // Told last, once the modal dialog is closed. kFatto has no message, so only the dropped
  // incomplete record is reported here.
  riferisci(esito);
}

void on_elimina_arc_clicked(GtkButton*, gpointer) {
  if (vdl::elementi_file13(vdl::kRegistroPath) < 1) return;
  open_dialog(elimina_registro, create_elimina_registro);
}

void on_elimina_annulla_clicked(GtkButton*, gpointer) {
  Ricerca_arc = 0;
  close_dialog(elimina_registro);
}

void on_elimina_conferma_clicked(GtkButton*, gpointer) {
  Ricerca_arc = 0;
  vdl::EsitoRegistro esito = vdl::registro_svuota(vdl::kRegistroPath);
  // When emptying fails, the dialog stays open and the list still matches the file.
  if (esito != vdl::EsitoRegistro::kFatto) {
    riferisci(esito);
    return;
  }
  pulisci_dettaglio_registro();
  if (GtkWidget* r = arc_widget("ricerca_arc")) gtk_entry_set_text(GTK_ENTRY(r), "");
  close_dialog(elimina_registro);
  load_list_reg(arc_widget("treeview6"), vdl::kRegistroPath);
  focus_ricerca();
}
