// The backup and restore windows. Both run their work behind a modal window
// with a progress bar while every other window is insensitive, so none of
// the program's own saves can happen meanwhile; the data folder's lock,
// taken at start-up and held for the program's life, keeps other processes
// out.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "access/access.h"
#include "access/access_file.h"
#include "access/access_rules.h"
#include "backup/backup.h"
#include "backup/backup_file.h"
#include "common/clock.h"
#include "common/paths.h"
#include "common/raii.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/data_folder.h"

GtkWidget* backup_dati = nullptr;
GtkWidget* ripristino_backup = nullptr;
VdlSceltaFile vdl_backup_scegli = vdl_backup_scegli_con_dialogo;

namespace {

constexpr const char kMsgAltreFinestre[] = "Per ripristinare un backup chiudi prima tutte le altre finestre.";

bool g_occupato = false;
std::unique_ptr<vdl::Ripristino> g_ripristino;

std::string cartella_dati() {
  vdl::GCharPtr cwd(g_get_current_dir());
  return cwd.get();
}

std::string config_path() { return vdl::backup_config_path(cartella_dati().c_str()); }

vdl::BackupConfig leggi_config() { return vdl::backup_config_leggi(config_path().c_str()); }

std::string cartella_iniziale(const vdl::BackupConfig& c) {
  if (!c.cartella.empty() && g_file_test(c.cartella.c_str(), G_FILE_TEST_IS_DIR)) return c.cartella;
  return g_get_home_dir();
}

void ricorda_cartella(const std::string& cartella) {
  vdl::BackupConfig c = leggi_config();
  c.cartella = cartella;
  if (!vdl::backup_config_scrivi(config_path().c_str(), c)) g_warning("Cannot remember the backup folder");
}

// Every other window shown is made insensitive for the time of the work.
class AltreInsensibili {
 public:
  explicit AltreInsensibili(GtkWidget* keep) {
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next) {
      GtkWidget* w = GTK_WIDGET(l->data);
      if (w == keep || !gtk_widget_get_sensitive(w)) continue;
      g_object_ref(w);
      gtk_widget_set_sensitive(w, FALSE);
      fatte_.push_back(w);
    }
    g_list_free(tops);
  }
  ~AltreInsensibili() {
    for (GtkWidget* w : fatte_) {
      gtk_widget_set_sensitive(w, TRUE);
      g_object_unref(w);
    }
  }

 private:
  std::vector<GtkWidget*> fatte_;
};

void pump() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

vdl::BackupProgresso progresso_su(GtkWidget* window, const char* bar) {
  GtkWidget* w = lookup_widget(window, bar);
  return [w](uint64_t fatto, uint64_t totale) {
    if (!w) return;
    double f = totale ? static_cast<double>(fatto) / static_cast<double>(totale) : 0.0;
    if (f > 1.0) f = 1.0;
    gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(w), f);
    vdl::GCharPtr text(g_strdup_printf("%d%%", static_cast<int>(f * 100.0 + 0.5)));
    gtk_progress_bar_set_text(GTK_PROGRESS_BAR(w), text.get());
    pump();
  };
}

void imposta(GtkWidget* window, const char* name, const std::string& text) {
  if (GtkWidget* w = lookup_widget(window, name)) gtk_label_set_text(GTK_LABEL(w), text.c_str());
}

void sensibile(GtkWidget* window, const char* name, bool on) {
  if (GtkWidget* w = lookup_widget(window, name)) gtk_widget_set_sensitive(w, on);
}

// Another window of the program is shown besides the main window.
bool altre_finestre_aperte() {
  bool found = false;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l && !found; l = l->next) {
    GtkWindow* w = GTK_WINDOW(l->data);
    if (GTK_WIDGET(w) == deskbase || !gtk_widget_get_visible(GTK_WIDGET(w))) continue;
    if (gtk_window_get_window_type(w) != GTK_WINDOW_TOPLEVEL) continue;
    found = true;
  }
  g_list_free(tops);
  return found;
}

// "AAAA-MM-GG HH:MM:SS" of a manifest as "GG/MM/AAAA alle HH:MM" (as it is
// when it is anything else).
std::string data_leggibile(const std::string& data) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  if (std::sscanf(data.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6) return data;
  vdl::GCharPtr text(g_strdup_printf("%02d/%02d/%04d alle %02d:%02d", d, mo, y, h, mi));
  return text.get();
}

// --- Restore state shown ---------------------------------------------------

void mostra_ripristino(GtkWidget* window) {
  const vdl::Ripristino& r = *g_ripristino;
  GtkWidget* credenziali = lookup_widget(window, "ripristino_credenziali");
  GtkWidget* conferma = lookup_widget(window, "ripristino_conferma");
  GtkWidget* annulla = lookup_widget(window, "ripristino_annulla");
  switch (r.stato) {
    case vdl::StatoRipristino::kRifiutato:
      imposta(window, "ripristino_stato",
              "Ripristino rifiutato: " + r.errore + ". I dati attuali non sono stati modificati.");
      gtk_widget_hide(credenziali);
      gtk_widget_set_sensitive(conferma, FALSE);
      gtk_button_set_label(GTK_BUTTON(annulla), "_Chiudi");
      break;
    case vdl::StatoRipristino::kServePassword: {
      std::string text = "Il file " + r.file + " del backup non è leggibile con la password attuale.";
      text += r.ha_account_archivio ? " Inserisci utente e password con cui è stato fatto il backup."
                                    : " Il backup non contiene l'account con cui leggerlo.";
      if (!r.errore.empty()) text = r.errore + " " + text;
      imposta(window, "ripristino_stato", text);
      gtk_widget_show(credenziali);
      gtk_widget_set_sensitive(conferma, TRUE);
      gtk_button_set_label(GTK_BUTTON(conferma), "_Conferma");
      GtkWidget* utente = lookup_widget(window, "ripristino_utente");
      GtkWidget* password = lookup_widget(window, "ripristino_password");
      gtk_widget_grab_focus(*gtk_entry_get_text(GTK_ENTRY(utente)) ? password : utente);
      break;
    }
    case vdl::StatoRipristino::kPronto: {
      std::string text = "Archivio verificato: " + std::to_string(r.manifest.voci.size()) + " file, backup del " +
                         data_leggibile(r.manifest.data) + ".";
      text += r.account_archivio ? " Con i dati tornano l'account e la protezione del backup."
                                 : " Account e protezione restano quelli attuali.";
      text += " I dati attuali saranno conservati in una cartella a parte.";
      imposta(window, "ripristino_stato", text);
      gtk_widget_hide(credenziali);
      gtk_widget_set_sensitive(conferma, TRUE);
      gtk_button_set_label(GTK_BUTTON(conferma), "_Ripristina");
      gtk_widget_grab_focus(conferma);
      break;
    }
  }
}

// The restored folder is in place: the start-up access runs again, on a
// new main window.
void riavvia_accesso(const std::string& accantonata) {
  if (ripristino_backup) gtk_widget_destroy(ripristino_backup);
  if (deskbase) {
    GtkWidget* old = deskbase;
    deskbase = nullptr;
    gtk_widget_destroy(old);
  }
  Accesso_sbloccato = 0;
  Richiesta_accesso = 0;
  vdl_crypto_set_password(nullptr);
  // The start-up work on the new folder: the lock beside it is the one held
  // since start-up (it lives beside the data folder, so the swap kept it);
  // its folder and files are tightened, leftovers removed.
  vdl::DataFolderStartup dati = vdl::data_folder_startup(".");
  avvia_verdalis();
  messaggio(("Ripristino completato. I dati di prima sono conservati in:\n" + accantonata).c_str());
  if (!dati.message.empty()) messaggio(dati.message.c_str());
}

void fine_ripristino(GtkWidget*, gpointer) {
  ripristino_backup = nullptr;
  g_ripristino.reset();
}

}  // namespace

std::string vdl_backup_scegli_con_dialogo(GtkWindow* parent, bool cartella, const std::string& iniziale) {
  GtkWidget* d = gtk_file_chooser_dialog_new(
      cartella ? "Scegli la cartella del backup" : "Scegli il backup da ripristinare", parent,
      cartella ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER : GTK_FILE_CHOOSER_ACTION_OPEN, "_Annulla", GTK_RESPONSE_CANCEL,
      cartella ? "_Scegli" : "_Apri", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(d);
  gtk_window_set_default_size(GTK_WINDOW(d), 800, 560);
  gtk_file_chooser_set_local_only(chooser, TRUE);
  if (!iniziale.empty()) gtk_file_chooser_set_current_folder(chooser, iniziale.c_str());
  if (!cartella) {
    GtkFileFilter* filter = gtk_file_filter_new();
    gtk_file_filter_set_name(filter, "Backup di Verdalis (*.tar.gz)");
    gtk_file_filter_add_pattern(filter, "*.tar.gz");
    gtk_file_chooser_add_filter(chooser, filter);
  }
  std::string out;
  if (gtk_dialog_run(GTK_DIALOG(d)) == GTK_RESPONSE_ACCEPT) {
    vdl::GCharPtr name(gtk_file_chooser_get_filename(chooser));
    if (name) out = name.get();
  }
  gtk_widget_destroy(d);
  return out;
}

void aggiorna_promemoria_backup() {
  if (!deskbase) return;
  GtkWidget* label = lookup_widget(deskbase, "stato_backup");
  if (!label) return;
  vdl::GDateTimePtr now(vdl::clock_now_local());
  gtk_label_set_text(GTK_LABEL(label), vdl::backup_promemoria(leggi_config(), now.get()).c_str());
}

// --- Backup --------------------------------------------------------------------

void on_backup_dati_activate(GtkMenuItem*, gpointer) {
  if (backup_dati) {
    gtk_window_present(GTK_WINDOW(backup_dati));
    return;
  }
  backup_dati = create_backup_dati();
  if (!backup_dati) return;
  vdl_clear_on_destroy(backup_dati, &backup_dati);
  if (deskbase) gtk_window_set_transient_for(GTK_WINDOW(backup_dati), GTK_WINDOW(deskbase));
  if (GtkWidget* avviso = lookup_widget(backup_dati, "backup_avviso"))
    gtk_widget_set_visible(avviso, Protezione_dati_attiva != 1);
  gtk_widget_show(backup_dati);
}

gboolean on_backup_dati_delete_event(GtkWidget*, GdkEvent*, gpointer) { return g_occupato ? TRUE : FALSE; }

void on_backup_chiudi_clicked(GtkButton* button, gpointer) {
  if (g_occupato) return;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
  if (top && gtk_widget_is_toplevel(top)) gtk_widget_destroy(top);
}

void on_backup_avvia_clicked(GtkButton* button, gpointer) {
  if (g_occupato) return;
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(button));
  const std::string cartella = vdl_backup_scegli(GTK_WINDOW(window), true, cartella_iniziale(leggi_config()));
  if (cartella.empty()) return;
  ricorda_cartella(cartella);

  vdl::BackupRichiesta req;
  req.dati = cartella_dati();
  vdl::GCharPtr png(g_build_filename(req.dati.c_str(), VDL_DIR_PNG, nullptr));
  req.documenti = png.get();
  req.con_documenti = gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(lookup_widget(window, "backup_documenti")));
  req.destinazione = cartella;
  req.versione = release;
  req.protezione = Protezione_dati_attiva == 1;

  vdl::BackupEsito esito;
  {
    g_occupato = true;
    AltreInsensibili altre(window);
    sensibile(window, "backup_avvia", false);
    sensibile(window, "backup_chiudi", false);
    sensibile(window, "backup_documenti", false);
    imposta(window, "backup_stato", "Backup in corso...");
    esito = vdl::backup_crea(req, progresso_su(window, "backup_progresso"));
    sensibile(window, "backup_avvia", true);
    sensibile(window, "backup_chiudi", true);
    sensibile(window, "backup_documenti", true);
    g_occupato = false;
  }
  if (!esito.ok) {
    imposta(window, "backup_stato", "Backup non riuscito: " + esito.errore);
    return;
  }
  vdl::BackupConfig c = leggi_config();
  vdl::GDateTimePtr now(vdl::clock_now_local());
  vdl::GCharPtr when(now ? g_date_time_format(now.get(), "%Y-%m-%d %H:%M:%S") : nullptr);
  c.ultimo = when ? when.get() : "";
  c.cartella = cartella;
  if (!vdl::backup_config_scrivi(config_path().c_str(), c)) g_warning("Cannot record the date of the backup");
  imposta(window, "backup_stato", "Backup completato: " + esito.percorso);
  aggiorna_promemoria_backup();
}

// --- Restore -----------------------------------------------------------------------

void on_ripristina_backup_activate(GtkMenuItem*, gpointer) {
  if (ripristino_backup) {
    gtk_window_present(GTK_WINDOW(ripristino_backup));
    return;
  }
  if (altre_finestre_aperte()) {
    messaggio(kMsgAltreFinestre);
    return;
  }
  const std::string archivio =
      vdl_backup_scegli(deskbase ? GTK_WINDOW(deskbase) : nullptr, false, cartella_iniziale(leggi_config()));
  if (archivio.empty()) return;
  vdl::GCharPtr dir(g_path_get_dirname(archivio.c_str()));
  ricorda_cartella(dir.get());

  ripristino_backup = create_ripristino_backup();
  if (!ripristino_backup) return;
  GtkWidget* window = ripristino_backup;
  g_signal_connect(window, "destroy", G_CALLBACK(fine_ripristino), nullptr);
  if (deskbase) gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(deskbase));
  imposta(window, "ripristino_archivio", "Archivio: " + archivio);
  gtk_widget_show(window);

  g_ripristino = std::make_unique<vdl::Ripristino>();
  {
    g_occupato = true;
    AltreInsensibili altre(window);
    sensibile(window, "ripristino_annulla", false);
    imposta(window, "ripristino_stato", "Verifica dell'archivio in corso...");
    vdl::ripristino_prepara(*g_ripristino, archivio.c_str(), cartella_dati().c_str(),
                            progresso_su(window, "ripristino_progresso"));
    sensibile(window, "ripristino_annulla", true);
    g_occupato = false;
  }
  if (ripristino_backup == window) mostra_ripristino(window);
}

gboolean on_ripristino_backup_delete_event(GtkWidget*, GdkEvent*, gpointer) { return g_occupato ? TRUE : FALSE; }

void on_ripristino_annulla_clicked(GtkButton* button, gpointer) {
  if (g_occupato) return;
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
  if (top && gtk_widget_is_toplevel(top)) gtk_widget_destroy(top);
}

void on_ripristino_utente_activate(GtkEntry* entry, gpointer) {
  if (GtkWidget* password = lookup_widget(GTK_WIDGET(entry), "ripristino_password")) gtk_widget_grab_focus(password);
}

void on_ripristino_conferma_activate(GtkEntry* entry, gpointer) {
  on_ripristino_conferma_clicked(GTK_BUTTON(lookup_widget(GTK_WIDGET(entry), "ripristino_conferma")), nullptr);
}

void on_ripristino_conferma_clicked(GtkButton* button, gpointer) {
  if (g_occupato || !g_ripristino || !button) return;
  GtkWidget* window = gtk_widget_get_toplevel(GTK_WIDGET(button));
  vdl::Ripristino& r = *g_ripristino;
  if (r.stato == vdl::StatoRipristino::kServePassword) {
    GtkWidget* utente = lookup_widget(window, "ripristino_utente");
    GtkWidget* password = lookup_widget(window, "ripristino_password");
    std::string user = gtk_entry_get_text(GTK_ENTRY(utente));
    vdl::SecretText secret(gtk_entry_get_text(GTK_ENTRY(password)));
    gtk_entry_set_text(GTK_ENTRY(password), "");
    vdl::ripristino_con_password(r, user, secret.view());
    mostra_ripristino(window);
    return;
  }
  if (r.stato != vdl::StatoRipristino::kPronto) return;
  std::string accantonata;
  bool ok;
  {
    g_occupato = true;
    AltreInsensibili altre(window);
    imposta(window, "ripristino_stato", "Ripristino in corso...");
    pump();
    ok = vdl::ripristino_applica(r, &accantonata);
    g_occupato = false;
  }
  if (!ok) {
    imposta(window, "ripristino_stato",
            "Ripristino non riuscito: " + r.errore + ". I dati attuali non sono stati modificati.");
    sensibile(window, "ripristino_conferma", false);
    return;
  }
  riavvia_accesso(accantonata);
}
