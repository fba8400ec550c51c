// Handlers of the raw-materials window and its deletion window, and the
// composer's raw-material search. The file work is in sostanze_file.cpp.
#include "registries/materie_prime_window.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "registries/materie_prime.h"
#include "registries/registries_window.h"
#include "registries/sostanze_file.h"
#include "registries/titoli_file.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

GtkListStore* lista_sostanze = nullptr;

namespace {

// How change mode came about, so that "Salva" never throws away what was
// typed: "Modifica" pressed (and the text of its entry at that moment), the
// "Eccipiente" box changed by the user rather than by a row selection.
bool g_modifica_premuta = false;
std::string g_testo_alla_modifica;
bool g_eccipiente_a_mano = false;
bool g_in_selezione = false;

void forget_change_request() {
  g_modifica_premuta = false;
  g_testo_alla_modifica.clear();
  g_eccipiente_a_mano = false;
}

void set_salva_sensitive(bool on) {
  if (GtkWidget* w = lookup_widget(MateriePrime, "Salva_sostanze")) gtk_widget_set_sensitive(w, on);
}

// Loads `records` into the list: the rows whose name is valid, each with the
// current row icon. Only the rows that differ from what the store shows are
// changed; then the cursor goes to the first row.
void fill_store(GtkWidget* view, GtkListStore* store, std::vector<vdl::Record> records) {
  std::vector<vdl::RegistryRow> rows = vdl::sostanze_righe(records);
  vdl_list_fill(view, store, rows, std::move(records));
}

// Reloads the list of the window: from the records just written when there
// are some, otherwise from the file.
void reload_list(std::vector<vdl::Record>&& written) {
  GtkWidget* view = lookup_widget(MateriePrime, "treeview5");
  if (!view || !lista_sostanze) return;
  if (written.empty())
    load_sostanze(view, lista_sostanze);
  else
    fill_store(view, lista_sostanze, std::move(written));
}

// The raw material whose titre the "Titolo" frame shows.
std::string g_nome_titolo;

// What the "Titolo" frame shows for `nome`: the titre its name states (the
// entries then closed), or the batch titre stored for it, open to typing.
void mostra_titolo(GtkWidget* top, const std::string& nome) {
  g_nome_titolo = nome;
  GtkWidget* label = lookup_widget(top, "label_titolo_letto");
  GtkWidget* thc = lookup_widget(top, "titolo_thc");
  GtkWidget* cbd = lookup_widget(top, "titolo_cbd");
  GtkWidget* salva = lookup_widget(top, "salva_titolo");
  if (!label || !thc || !cbd || !salva) return;
  vdl::FonteTitolo fonte = nome.empty() ? vdl::FonteTitolo::kNessuna : vdl::fonte_titolo(nome);
  std::optional<vdl::TitoloLotto> lotto = nome.empty() ? std::nullopt : vdl::titolo_lotto(nome);
  std::string testo;
  if (nome.empty())
    testo = "Seleziona una materia prima";
  else if (fonte == vdl::FonteTitolo::kNome)
    testo = "Dal nome: " + vdl::testo_titolo(vdl::titolo_dal_nome(nome));
  else if (fonte == vdl::FonteTitolo::kLotto)
    testo = "Titolo del lotto in uso: " + vdl::testo_titolo(vdl::titolo_da_lotto(*lotto));
  else
    testo = "Il nome non indica il titolo: scrivi quello del lotto in uso (certificato del lotto)";
  gtk_label_set_text(GTK_LABEL(label), testo.c_str());
  bool aperto = !nome.empty() && fonte != vdl::FonteTitolo::kNome;
  gtk_entry_set_text(GTK_ENTRY(thc), aperto && lotto ? lotto->thc.c_str() : "");
  gtk_entry_set_text(GTK_ENTRY(cbd), aperto && lotto ? lotto->cbd.c_str() : "");
  for (GtkWidget* w : {thc, cbd, salva}) gtk_widget_set_sensitive(w, aperto);
}

void on_materie_prime_destroy(GtkWidget*, gpointer) {
  SOSTANZE_OPEN = 0;
  lista_sostanze = nullptr;
  forget_change_request();
}

}  // namespace

void load_sostanze(GtkWidget* view, GtkListStore* store) {
  if (!view || !store || !GTK_IS_TREE_VIEW(view)) return;
  fill_store(view, store, vdl::registry_read_all(vdl::sostanze_file()));
}

int load_list2_search(GtkWidget* view, const char* file, const char* query) {
  if (!query || !query[0] || !file) return 0;
  long count = vdl::registry_record_count(vdl::sostanze_file(file));
  GtkTreeView* tv = (view && GTK_IS_TREE_VIEW(view)) ? GTK_TREE_VIEW(view) : nullptr;
  if (tv) gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(tv));
  if (lista2) gtk_list_store_clear(lista2);
  if (count <= 0) return 0;
  std::vector<vdl::Record> records;
  std::vector<vdl::RegistryRow> rows = vdl::sostanze_cerca(file, query, &records);
  if (rows.empty()) return 0;
  // The rows keep their records (shell support's list helper), so the
  // cursor handler maps each row to the record it shows.
  if (lista2 && tv) vdl_list_fill(view, lista2, rows, std::move(records));
  return 1;
}

void apri_materie_prime(bool from_icon) {
  SOSTANZE_OPEN = 1;
  if (from_icon) {
    Eccipiente = 0;
    Var_Eccipiente = 0;
  }
  // "Tipo eccipiente" opens unticked: the flag of a new raw material says
  // the same, whatever an earlier opening left.
  Val_Eccipiente.reset();
  Modifica_Sostanze = 0;
  forget_change_request();
  MateriePrime = create_MateriePrime();
  if (!MateriePrime) {
    SOSTANZE_OPEN = 0;
    return;
  }
  vdl_clear_on_destroy(MateriePrime, &MateriePrime);
  g_signal_connect(MateriePrime, "destroy", G_CALLBACK(on_materie_prime_destroy), nullptr);
  // In front of the main window it was opened from.
  if (deskbase) gtk_window_set_transient_for(GTK_WINDOW(MateriePrime), GTK_WINDOW(deskbase));
  gtk_widget_show(MateriePrime);
  set_salva_sensitive(false);
  GtkWidget* view = lookup_widget(MateriePrime, "treeview5");
  lista_sostanze = make_view_all(view, "cn.png", "Sostanze");
  vdl_list_fixed_height(view);
  // The opening sorts the file: what that rewrite has to tell (a file that
  // is not a regular one, a torn last record kept in the copy) is said here.
  ordina_sostanze();
  vdl::avviso_archivio();
  load_sostanze(view, lista_sostanze);
}

void on_sostanze_activate(GtkMenuItem*, gpointer) {
  if (SOSTANZE_OPEN) {
    messaggio("Archivio sostanze già aperto");
    return;
  }
  apri_materie_prime(false);
}

gboolean on_MateriePrime_delete_event(GtkWidget*, GdkEvent*, gpointer) {
  SOSTANZE_OPEN = 0;
  return FALSE;
}

void on_uscita_sostanze_clicked(GtkToolButton*, gpointer) {
  SOSTANZE_OPEN = 0;
  if (MateriePrime) gtk_widget_destroy(MateriePrime);
}

void on_ricarica_sostanze_clicked(GtkToolButton*, gpointer) {
  load_sostanze(lookup_widget(MateriePrime, "treeview5"), lista_sostanze);
}

void on_Elimina_sostanze_clicked(GtkToolButton*, gpointer) {
  GtkWidget* dialog = create_cancella_sostanze();
  if (!dialog) return;
  cancella_sostanze = dialog;
  vdl_clear_on_destroy(dialog, &cancella_sostanze);
  // The record chosen now is the one "Conferma" deletes.
  vdl::Cancellazione chosen{Item_Sostanza_Da_Cancellare, {}};
  if (const vdl::Record* r = vdl_list_record(lookup_widget(MateriePrime, "treeview5"), chosen.index))
    chosen.record = *r;
  vdl::cancellazione_su(dialog, chosen);
  // It belongs to the raw-materials window: in front of it, blocking it,
  // and gone with it.
  vdl_dialog_of(dialog, MateriePrime);
  gtk_widget_show(dialog);
}

void on_modifica_sostanze_clicked(GtkToolButton*, gpointer) {
  Modifica_Sostanze = 1;
  set_salva_sensitive(true);
  if (GtkWidget* entry = lookup_widget(MateriePrime, "entry_modifica_sostanze")) {
    if (!g_modifica_premuta) g_testo_alla_modifica = gtk_entry_get_text(GTK_ENTRY(entry));
    g_modifica_premuta = true;
    gtk_editable_set_editable(GTK_EDITABLE(entry), TRUE);
    gtk_widget_grab_focus(entry);
  }
}

void on_Salva_sostanze_clicked(GtkToolButton*, gpointer) {
  GtkWidget* entry_nome = lookup_widget(MateriePrime, "Entry_sostanze");
  GtkWidget* entry_modifica = lookup_widget(MateriePrime, "entry_modifica_sostanze");
  if (!entry_nome || !entry_modifica) return;
  if (Modifica_Sostanze == 1 && gtk_entry_get_text(GTK_ENTRY(entry_nome))[0]) {
    // A new name is typed while the window is in change mode. When the user
    // also asked for a change (typed in "Modifica" after pressing it, or
    // ticked "Eccipiente" by hand) it is not clear which one to store: store
    // neither and say so. Otherwise change mode only came from selecting a
    // row: the typed name is what is to be stored.
    bool testo_cambiato = g_modifica_premuta && g_testo_alla_modifica != gtk_entry_get_text(GTK_ENTRY(entry_modifica));
    if (testo_cambiato || g_eccipiente_a_mano) {
      messaggio(vdl::kMessaggioDueModifiche);
      return;
    }
    Modifica_Sostanze = 0;
  }
  const char* nome = gtk_entry_get_text(GTK_ENTRY(Modifica_Sostanze ? entry_modifica : entry_nome));
  std::vector<vdl::Record> written;
  vdl::EsitoSostanza esito;
  if (Modifica_Sostanze == 0 && !nome[0]) {
    // No new name: nothing to store, "Salva" just goes back to insensitive.
    esito = vdl::EsitoSostanza::kNomeRifiutato;
  } else if (const char* motivo = vdl::sostanza_nome_rifiutato(nome)) {
    // A name that the next sort would drop is refused before anything is
    // written; the text stays in its entry to be corrected.
    messaggio(motivo);
    return;
  } else if (Modifica_Sostanze == 0) {
    esito = vdl::sostanza_aggiungi(nome, Val_Eccipiente ? Val_Eccipiente->c_str() : "0", &written);
  } else {
    GtkWidget* view = lookup_widget(MateriePrime, "treeview5");
    if (view) {
      long selected = vdl_list_selected_record(view);
      if (selected >= 0) Item_lista = static_cast<int>(selected);
    }
    std::string vecchio;
    if (const vdl::Record* r = view ? vdl_list_record(view, Item_lista) : nullptr)
      vecchio = vdl::sostanza_da_record(*r).nome;
    esito = vdl::sostanza_modifica(Item_lista, nome, Var_Eccipiente != 0, &written);
    // A renamed raw material keeps the batch titre stored for it.
    if (esito == vdl::EsitoSostanza::kSalvata && !vecchio.empty()) vdl::rinomina_titolo_lotto(vecchio, nome);
  }
  vdl::avviso_archivio();
  if (esito == vdl::EsitoSostanza::kSalvata) {
    reload_list(std::move(written));
    gtk_entry_set_text(GTK_ENTRY(entry_nome), "");
    gtk_editable_set_editable(GTK_EDITABLE(entry_modifica), FALSE);
  }
  Modifica_Sostanze = 0;
  forget_change_request();
  set_salva_sensitive(false);
  gtk_widget_grab_focus(entry_nome);
}

void on_Entry_sostanze_changed(GtkEditable* editable, gpointer) {
  Nome_Sostanza = gtk_entry_get_text(GTK_ENTRY(editable));
  set_salva_sensitive(!Nome_Sostanza.empty());
}

void on_tipo_eccipiente_toggled(GtkToggleButton* button, gpointer) {
  Modifica_Sostanze = 0;
  Eccipiente = gtk_toggle_button_get_active(button) ? 1 : 0;
  Val_Eccipiente = Eccipiente ? "1" : "0";
  std::printf("Eccipiente vale %d\n", Eccipiente);
}

void on_treeview5_cursor_changed(GtkTreeView* view, gpointer) {
  long index = vdl_list_selected_record(GTK_WIDGET(view));
  if (index < 0) return;
  Item_lista = static_cast<int>(index);
  Item_Sostanza_Da_Cancellare = static_cast<int>(index);
  const vdl::Record* record = vdl_list_record(GTK_WIDGET(view), index);
  if (!record) return;
  vdl::Sostanza s = vdl::sostanza_da_record(*record);
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // Another row: its own flag goes into the box, and its name is what an
  // edit in "Modifica" is measured against.
  g_eccipiente_a_mano = false;
  text_to(top, "entry_modifica_sostanze", s.nome.c_str());
  if (g_modifica_premuta) g_testo_alla_modifica = s.nome;
  // Changing the box runs its handler, which enters change mode.
  g_in_selezione = true;
  if (GtkWidget* box = lookup_widget(top, "var_tipo_eccipiente"))
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(box), s.is_eccipiente());
  g_in_selezione = false;
  Var_Eccipiente = s.is_eccipiente() ? 1 : 0;
  mostra_titolo(top, s.nome);
}

void on_entry_modifica_sostanze_changed(GtkEditable* editable, gpointer) {
  // The text is read when "Salva" is pressed.
  (void)gtk_entry_get_text(GTK_ENTRY(editable));
}

void on_var_tipo_eccipiente_toggled(GtkToggleButton* button, gpointer) {
  if (!g_in_selezione) g_eccipiente_a_mano = true;
  Modifica_Sostanze = 1;
  set_salva_sensitive(true);
  Var_Eccipiente = gtk_toggle_button_get_active(button) ? 1 : 0;
  std::printf("Eccipiente vale %d\n", Var_Eccipiente);
}

void on_btt_annulla_sostanze_clicked(GtkButton* button, gpointer) {
  gtk_widget_destroy(gtk_widget_get_toplevel(GTK_WIDGET(button)));
}

void on_btt_del_sostanze_clicked(GtkButton* button, gpointer) {
  if (vdl::registry_record_count(vdl::sostanze_file()) <= 0) return;
  GtkWidget* dialog = nullptr;
  const vdl::Cancellazione* chosen = vdl::cancellazione_chiesta(button, &dialog);
  // Only the record chosen at "Elimina", and only while it is still the one
  // at its place in the file.
  vdl::Record now;
  vdl::RegistryFile file = vdl::sostanze_file();
  if (!chosen || chosen->record.empty() || !vdl::read_record(file.path, file.layout, chosen->index, now) ||
      now != chosen->record) {
    gtk_widget_destroy(dialog);
    messaggio(vdl::kMessaggioEliminaCambiato);
    return;
  }
  std::vector<vdl::Record> written;
  vdl::EsitoSostanza esito = vdl::sostanza_elimina(chosen->index, &written);
  // A failed copy changed nothing: the window stays open to try again.
  if (esito == vdl::EsitoSostanza::kErroreFile) {
    const std::string avviso = vdl::registry_take_notice();
    if (!avviso.empty()) vdl_messaggio_sopra(dialog, avviso.c_str());
    return;
  }
  vdl::avviso_archivio();
  reload_list(std::move(written));
  if (GtkWidget* entry = lookup_widget(MateriePrime, "entry_modifica_sostanze"))
    gtk_entry_set_text(GTK_ENTRY(entry), "");
  Var_Eccipiente = 0;
  gtk_widget_destroy(dialog);
}

void on_salva_titolo_clicked(GtkButton* button, gpointer) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
  if (g_nome_titolo.empty()) return;
  vdl::TitoloLotto t{text_from(top, "titolo_thc"), text_from(top, "titolo_cbd")};
  std::string errore;
  if (!vdl::salva_titolo_lotto(g_nome_titolo, t, &errore)) {
    messaggio(errore.c_str());
    return;
  }
  mostra_titolo(top, g_nome_titolo);
}
