#include "register/esporta_window.h"

#include <memory>
#include <vector>

#include "common/clock.h"
#include "common/raii.h"
#include "composer/date_rules.h"
#include "printing/raccolta_pilota_file.h"
#include "register/esporta_csv_rules.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "register/scadenze_rules.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

GtkWidget* piani_scadenza = nullptr;
GtkWidget* esporta_raccolta = nullptr;

namespace {

std::string scegli_con_dialogo(GtkWindow* parent, const char* title, const char* name, const char* note) {
  GtkWidget* d = gtk_file_chooser_dialog_new(title, parent, GTK_FILE_CHOOSER_ACTION_SAVE, "_Annulla",
                                             GTK_RESPONSE_CANCEL, "_Salva", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
  gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
  gtk_file_chooser_set_current_folder(chooser, g_get_home_dir());
  gtk_file_chooser_set_current_name(chooser, name);
  GtkWidget* label = gtk_label_new(note);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_widget_show(label);
  gtk_file_chooser_set_extra_widget(chooser, label);
  std::string path;
  if (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
    vdl::GCharPtr f(gtk_file_chooser_get_filename(chooser));
    if (f) path = f.get();
  }
  gtk_widget_destroy(d);
  return path;
}

std::string oggi_per_nome() {
  std::optional<vdl::Giorno> g = vdl::data_di_oggi();
  if (!g) return "";
  char t[16];
  g_snprintf(t, sizeof t, "_%04d-%02d-%02d", g->year, g->month, g->day);
  return t;
}

// --- The start-up scan ------------------------------------------------------

std::unique_ptr<vdl::ScansionePiani> g_scansione;
bool g_scansione_finita = false;

void mostra_riga_stato(const std::vector<vdl::PianoInScadenza>& piani) {
  size_t n = 0;
  for (const auto& p : piani)
    if (p.fine) ++n;
  if (!deskbase) return;
  if (GtkWidget* label = lookup_widget(deskbase, "label_scadenze"))
    gtk_label_set_text(GTK_LABEL(label), vdl::riga_stato_scadenze(n).c_str());
}

gboolean passo_scansione(gpointer) {
  if (!g_scansione) return G_SOURCE_REMOVE;
  if (g_scansione->passo(kVociPerPasso)) return G_SOURCE_CONTINUE;
  g_scansione_finita = true;
  if (std::optional<vdl::Giorno> oggi = vdl::data_di_oggi()) mostra_riga_stato(g_scansione->elenco(*oggi));
  g_scansione.reset();
  return G_SOURCE_REMOVE;
}

// --- The list of plans --------------------------------------------------------

enum { kColPaziente, kColData, kColDurata, kColFine, kColStato, kColonne };

GtkListStore* g_piani_store = nullptr;

void riempi_piani() {
  if (!piani_scadenza) return;
  GtkWidget* view = lookup_widget(piani_scadenza, "treeview_scadenza");
  if (!g_piani_store) {
    g_piani_store =
        gtk_list_store_new(kColonne, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_STRING);
    gtk_tree_view_set_model(GTK_TREE_VIEW(view), GTK_TREE_MODEL(g_piani_store));
    g_object_unref(g_piani_store);
    const char* titoli[kColonne] = {"Paziente", "Data prescrizione", "Durata P.T", "Fine piano", "Stato"};
    for (int c = 0; c < kColonne; ++c) {
      GtkCellRenderer* r = gtk_cell_renderer_text_new();
      GtkTreeViewColumn* col = gtk_tree_view_column_new_with_attributes(titoli[c], r, "text", c, nullptr);
      gtk_tree_view_column_set_resizable(col, TRUE);
      gtk_tree_view_append_column(GTK_TREE_VIEW(view), col);
    }
  }
  gtk_list_store_clear(g_piani_store);
  std::optional<vdl::Giorno> oggi = vdl::data_di_oggi();
  std::vector<vdl::PianoInScadenza> piani;
  if (oggi) piani = vdl::piani_in_scadenza(vdl::kRegistroPath, *oggi);
  for (const auto& p : piani) {
    auto valido = [](const std::string& t) {
      vdl::GCharPtr v(g_utf8_make_valid(t.data(), static_cast<gssize>(t.size())));
      return std::string(v.get());
    };
    const std::string fine = p.fine ? vdl::testo_data_accettata(*p.fine) : "";
    GtkTreeIter it;
    gtk_list_store_append(g_piani_store, &it);
    gtk_list_store_set(g_piani_store, &it, kColPaziente, valido(p.paziente).c_str(), kColData, valido(p.data).c_str(),
                       kColDurata, valido(p.durata).c_str(), kColFine, fine.c_str(), kColStato, p.stato.c_str(), -1);
  }
  // The patient field as stored, row by row, for the double click.
  auto* nomi = new std::vector<std::string>();
  for (const auto& p : piani) nomi->push_back(p.paziente);
  g_object_set_data_full(G_OBJECT(view), "pazienti", nomi,
                         [](gpointer v) { delete static_cast<std::vector<std::string>*>(v); });
  mostra_riga_stato(piani);
  GtkWidget* label = lookup_widget(piani_scadenza, "label_piani_scadenza");
  std::string testo = piani.empty() ? "Nessun piano terapeutico scade nei prossimi 30 giorni o è scaduto negli "
                                      "ultimi 30."
                                    : "Piani terapeutici che scadono nei prossimi 30 giorni o sono scaduti negli "
                                      "ultimi 30 (dall'ultima prescrizione di ogni paziente nel registro).";
  gtk_label_set_text(GTK_LABEL(label), testo.c_str());
}

}  // namespace

SceltaFileEsportazione vdl_scegli_file_esportazione = scegli_con_dialogo;

bool scansione_piani_finita() { return g_scansione_finita; }

void avvia_scansione_piani() {
  if (g_scansione) return;
  g_scansione_finita = false;
  g_scansione = std::make_unique<vdl::ScansionePiani>();
  if (!g_scansione->apri(vdl::kRegistroPath)) {
    g_scansione.reset();
    g_scansione_finita = true;
    return;
  }
  // Below every redraw and input: the main window stays as quick as without
  // the scan, which reads a slice of the register per turn of the loop.
  g_idle_add_full(G_PRIORITY_LOW, passo_scansione, nullptr, nullptr);
}

void on_esporta_csv_activate(GtkMenuItem*, gpointer) {
  const std::string nome = "registro_prescrizioni" + oggi_per_nome() + ".csv";
  const std::string path = vdl_scegli_file_esportazione(
      deskbase ? GTK_WINDOW(deskbase) : nullptr, "Esporta il registro in CSV", nome.c_str(),
      "Il file conterrà i nomi dei pazienti in chiaro, senza la protezione dei "
      "dati del programma: conservarlo con cura.");
  if (path.empty()) return;
  vdl::EsitoEsportazione e = vdl::esporta_registro_csv(vdl::kRegistroPath, path.c_str());
  messaggio(e.messaggio.c_str());
}

void on_piani_in_scadenza_activate(GtkMenuItem*, gpointer) {
  if (piani_scadenza) {
    riempi_piani();
    gtk_window_present(GTK_WINDOW(piani_scadenza));
    return;
  }
  piani_scadenza = create_piani_scadenza();
  if (!piani_scadenza) return;
  g_signal_connect(piani_scadenza, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer) {
                     piani_scadenza = nullptr;
                     g_piani_store = nullptr;
                   }),
                   nullptr);
  riempi_piani();
  gtk_widget_show(piani_scadenza);
}

gboolean on_piani_scadenza_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (event && event->keyval == GDK_KEY_Escape) {
    gtk_widget_destroy(widget);
    return TRUE;
  }
  return FALSE;
}

void on_treeview_scadenza_row_activated(GtkTreeView* view, GtkTreePath* path, GtkTreeViewColumn*, gpointer) {
  auto* nomi = static_cast<std::vector<std::string>*>(g_object_get_data(G_OBJECT(view), "pazienti"));
  const gint* idx = path ? gtk_tree_path_get_indices(path) : nullptr;
  if (!nomi || !idx || idx[0] < 0 || static_cast<size_t>(idx[0]) >= nomi->size()) return;
  if (REGISTRO_OPEN && !archivio) return;
  apri_registro_su_paziente((*nomi)[static_cast<size_t>(idx[0])]);
}

void on_uscita_scadenza_clicked(GtkButton*, gpointer) {
  if (piani_scadenza) gtk_widget_destroy(piani_scadenza);
}

void on_esporta_raccolta_dati_activate(GtkMenuItem*, gpointer) {
  if (esporta_raccolta) {
    gtk_window_present(GTK_WINDOW(esporta_raccolta));
    return;
  }
  esporta_raccolta = create_esporta_raccolta();
  if (!esporta_raccolta) return;
  vdl_clear_on_destroy(esporta_raccolta, &esporta_raccolta);
  if (deskbase) gtk_window_set_transient_for(GTK_WINDOW(esporta_raccolta), GTK_WINDOW(deskbase));
  // From the first day of this year to today.
  if (std::optional<vdl::Giorno> oggi = vdl::data_di_oggi()) {
    gtk_entry_set_text(GTK_ENTRY(lookup_widget(esporta_raccolta, "raccolta_dal")),
                       vdl::testo_data_accettata({1, 1, oggi->year}).c_str());
    gtk_entry_set_text(GTK_ENTRY(lookup_widget(esporta_raccolta, "raccolta_al")),
                       vdl::testo_data_accettata(*oggi).c_str());
  }
  gtk_widget_show(esporta_raccolta);
}

gboolean on_esporta_raccolta_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (event && event->keyval == GDK_KEY_Escape) {
    gtk_widget_destroy(widget);
    return TRUE;
  }
  return FALSE;
}

void on_raccolta_annulla_clicked(GtkButton*, gpointer) {
  if (esporta_raccolta) gtk_widget_destroy(esporta_raccolta);
}

void on_raccolta_esporta_clicked(GtkButton*, gpointer) {
  if (!esporta_raccolta) return;
  std::optional<vdl::Giorno> da = vdl::leggi_data(text_from(esporta_raccolta, "raccolta_dal").c_str());
  std::optional<vdl::Giorno> a = vdl::leggi_data(text_from(esporta_raccolta, "raccolta_al").c_str());
  if (!da || !a) {
    messaggio("Periodo non valido: scrivere le date come gg/mm/aaaa");
    return;
  }
  if (da->year * 10000 + da->month * 100 + da->day > a->year * 10000 + a->month * 100 + a->day) {
    messaggio("Periodo non valido: la prima data viene dopo la seconda");
    return;
  }
  const std::string nome = "raccolta_progetto_pilota" + oggi_per_nome() + ".csv";
  const std::string path = vdl_scegli_file_esportazione(
      GTK_WINDOW(esporta_raccolta), "Esporta raccolta dati", nome.c_str(),
      "Due file: le schede del periodo e, accanto, il riepilogo per fascia d'età e sesso (_riepilogo). "
      "Contengono dati sanitari in chiaro: conservarli con cura.");
  if (path.empty()) return;
  vdl::EsitoEsportazioneRaccolta e = vdl::esporta_raccolta(vdl::kRaccoltaPilotaPath, *da, *a, path.c_str());
  messaggio(e.messaggio.c_str());
  if (e.ok && esporta_raccolta) gtk_widget_destroy(esporta_raccolta);
}
