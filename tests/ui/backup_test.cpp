// The backup and restore windows, from the main window's menu.
#include <glib/gstdio.h>
#include <sys/stat.h>
#include <utime.h>

#include <string>

#include "access/access.h"
#include "access/access_file.h"
#include "backup/backup.h"
#include "backup/backup_file.h"
#include "common/raii.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"
#include "support/records.h"
#include "support/ui_env.h"

namespace {

using namespace vdl_test;

std::string g_scelta;  // what the "file chooser" answers
std::string g_iniziale;
bool g_cartella = false;
std::string scelta_finta(GtkWindow*, bool cartella, const std::string& iniziale) {
  g_cartella = cartella;
  g_iniziale = iniziale;
  return g_scelta;
}

// Sensitivity of the main window seen while the work was running.
int g_visto_insensibile = -1;
gboolean osserva(gpointer) {
  if (deskbase) g_visto_insensibile = gtk_widget_get_sensitive(deskbase) ? 0 : 1;
  return G_SOURCE_REMOVE;
}

mode_t mode_of(const std::string& path) {
  GStatBuf st;
  if (g_stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

class BackupUiTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::crypto_reset();
    vdl::access_reset();
    vdl_backup_scegli = scelta_finta;
    dest = env->root() + "/chiavetta";
    g_mkdir(dest.c_str(), 0700);
    g_scelta = dest;
    ASSERT_TRUE(vdl::atomic_replace("pazienti.bin", text_records({"Rossi", "Mario"}, 10)));
    ASSERT_TRUE(vdl::atomic_replace("regione.bin", text_records({"Sicilia"}, 1)));
    Accesso_sbloccato = 1;
    apri_deskbase_principale();
    pump();
  }
  void TearDown() override {
    vdl_backup_scegli = vdl_backup_scegli_con_dialogo;
    vdl::crypto_reset();
    UiTest::TearDown();
  }
  void menu(const char* item) {
    ASSERT_NE(deskbase, nullptr);
    gtk_menu_item_activate(GTK_MENU_ITEM(W(deskbase, item)));
    pump();
  }
  std::string make_archive() {
    vdl::BackupRichiesta req;
    req.dati = env->work();
    req.destinazione = dest;
    req.versione = "1.12.0";
    req.protezione = Protezione_dati_attiva == 1;
    vdl::BackupEsito e = vdl::backup_crea(req);
    EXPECT_TRUE(e.ok) << e.errore;
    return e.percorso;
  }
  std::string dest;
};

TEST_F(BackupUiTest, BackupFromTheMenuBehindAModalProgressWindow) {
  EXPECT_EQ(text_of(W(deskbase, "stato_backup")),
            "Nessun backup dei dati: fanne uno da Impostazioni > Backup dei dati.");
  menu("backup_dati_menu");
  ASSERT_NE(backup_dati, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(backup_dati)), "Backup dei dati");
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(backup_dati)));
  // Protection off: the archive holds the patients' data in plain form.
  EXPECT_TRUE(gtk_widget_get_visible(W(backup_dati, "backup_avviso")));
  EXPECT_NE(text_of(W(backup_dati, "backup_avviso")).find("in chiaro"), std::string::npos);

  g_idle_add(osserva, nullptr);
  click(W(backup_dati, "backup_avvia"));
  pump();
  EXPECT_TRUE(g_cartella);
  const std::string archive = dest + "/verdalis-backup-2026-03-15-1020.tar.gz";
  EXPECT_EQ(text_of(W(backup_dati, "backup_stato")), "Backup completato: " + archive);
  EXPECT_EQ(mode_of(archive), 0600u);
  EXPECT_EQ(g_visto_insensibile, 1) << "the main window is insensitive while the backup runs";
  EXPECT_TRUE(gtk_widget_get_sensitive(deskbase));
  EXPECT_DOUBLE_EQ(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(W(backup_dati, "backup_progresso"))), 1.0);
  // The reminder goes, and the folder is remembered for the next time.
  EXPECT_EQ(text_of(W(deskbase, "stato_backup")), "");
  vdl::BackupConfig c = vdl::backup_config_leggi((env->root() + "/verdalis-backup.cfg").c_str());
  EXPECT_EQ(c.cartella, dest);
  EXPECT_EQ(c.ultimo, "2026-03-15 10:20:30");
  g_scelta.clear();  // cancelled: nothing happens
  click(W(backup_dati, "backup_avvia"));
  EXPECT_EQ(g_iniziale, dest);
  click(W(backup_dati, "backup_chiudi"));
  pump();
  EXPECT_EQ(backup_dati, nullptr);
}

TEST_F(BackupUiTest, ProtectedDataNeedsNoPlainWarningAndFailureIsShown) {
  Protezione_dati_attiva = 1;
  menu("backup_dati_menu");
  EXPECT_FALSE(gtk_widget_get_visible(W(backup_dati, "backup_avviso")));
  g_scelta = env->root() + "/non-esiste";
  click(W(backup_dati, "backup_avvia"));
  pump();
  EXPECT_EQ(text_of(W(backup_dati, "backup_stato")).rfind("Backup non riuscito: Impossibile creare l'archivio", 0), 0u)
      << text_of(W(backup_dati, "backup_stato"));
}

TEST_F(BackupUiTest, ReminderNamesTheLastBackupOnceItIsOlderThanAWeek) {
  vdl::BackupConfig c;
  c.ultimo = "2026-03-07 10:00:00";
  ASSERT_TRUE(vdl::backup_config_scrivi((env->root() + "/verdalis-backup.cfg").c_str(), c));
  aggiorna_promemoria_backup();
  EXPECT_EQ(text_of(W(deskbase, "stato_backup")),
            "Ultimo backup dei dati il 07/03/2026, più di 7 giorni fa: fanne uno da Impostazioni > Backup dei dati.");
  c.ultimo = "2026-03-10 10:00:00";
  ASSERT_TRUE(vdl::backup_config_scrivi((env->root() + "/verdalis-backup.cfg").c_str(), c));
  aggiorna_promemoria_backup();
  EXPECT_EQ(text_of(W(deskbase, "stato_backup")), "");
}

TEST_F(BackupUiTest, RestoreOnlyWithNoOtherWindowOpen) {
  g_scelta = make_archive();
  on_backup_dati_activate(nullptr, nullptr);
  pump();
  menu("ripristina_backup_menu");
  EXPECT_EQ(ripristino_backup, nullptr);
  EXPECT_EQ(windows_titled("Messaggio").size(), 1u);
}

TEST_F(BackupUiTest, RestoreFromTheMenuSwapsTheFolderAndReopensTheMainWindow) {
  g_scelta = make_archive();
  const std::string before = env->read("pazienti.bin");
  ASSERT_TRUE(vdl::atomic_replace("pazienti.bin", text_records({"Bianchi", "Anna"}, 10)));
  GtkWidget* old_main = deskbase;
  g_object_add_weak_pointer(G_OBJECT(old_main), reinterpret_cast<gpointer*>(&old_main));

  menu("ripristina_backup_menu");
  ASSERT_NE(ripristino_backup, nullptr);
  GtkWidget* win = ripristino_backup;
  EXPECT_FALSE(g_cartella);
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(win)));
  EXPECT_EQ(text_of(W(win, "ripristino_archivio")), "Archivio: " + g_scelta);
  EXPECT_EQ(
      text_of(W(win, "ripristino_stato")).rfind("Archivio verificato: 2 file, backup del 15/03/2026 alle 10:20.", 0),
      0u)
      << text_of(W(win, "ripristino_stato"));
  EXPECT_FALSE(gtk_widget_get_visible(W(win, "ripristino_credenziali")));
  // Checked, nothing changed yet.
  EXPECT_NE(env->read("pazienti.bin"), before);

  click(W(win, "ripristino_conferma"));
  pump();
  EXPECT_EQ(ripristino_backup, nullptr);
  EXPECT_EQ(env->read("pazienti.bin"), before);
  EXPECT_EQ(old_main, nullptr) << "the main window was rebuilt";
  ASSERT_NE(deskbase, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(deskbase));
  auto boxes = windows_titled("Messaggio");
  ASSERT_EQ(boxes.size(), 1u);
  const std::string aside = env->work() + ".prima-del-ripristino-2026-03-15-102030";
  EXPECT_EQ(text_of(W(boxes[0], "mex_label")), "Ripristino completato. I dati di prima sono conservati in:\n" + aside);
  EXPECT_EQ(read_file(aside + "/pazienti.bin"), text_records({"Bianchi", "Anna"}, 10));
}

TEST_F(BackupUiTest, RestoreUnderTheBackupsOwnPasswordThenLoginAgain) {
  // The backup was made with protection on, under another account.
  ASSERT_TRUE(vdl::crea_account("dottore", "password-backup"));
  vdl_crypto_set_password("password-backup");
  ASSERT_TRUE(vdl::converti_archivi(true));
  g_scelta = make_archive();
  // Today the installation runs without protection or account.
  vdl::crypto_reset();
  vdl::access_reset();
  Accesso_sbloccato = 1;
  g_unlink(vdl::kAccessFile);
  g_unlink(vdl::kProtezioneFile);
  ASSERT_TRUE(vdl::atomic_replace("pazienti.bin", text_records({"Bianchi", "Anna"}, 10)));
  ASSERT_TRUE(vdl::atomic_replace("regione.bin", text_records({"Lazio"}, 1)));

  menu("ripristina_backup_menu");
  ASSERT_NE(ripristino_backup, nullptr);
  GtkWidget* win = ripristino_backup;
  EXPECT_TRUE(gtk_widget_get_visible(W(win, "ripristino_credenziali")));
  EXPECT_NE(text_of(W(win, "ripristino_stato")).find("Il file pazienti.bin del backup non è leggibile"),
            std::string::npos);
  set_text(W(win, "ripristino_utente"), "dottore");
  set_text(W(win, "ripristino_password"), "sbagliata!");
  click(W(win, "ripristino_conferma"));
  EXPECT_EQ(text_of(W(win, "ripristino_stato")).rfind("Utente o password del backup non corretti.", 0), 0u);
  EXPECT_EQ(text_of(W(win, "ripristino_password")), "") << "the typed password does not stay in the window";
  EXPECT_EQ(env->read("regione.bin"), text_records({"Lazio"}, 1));

  set_text(W(win, "ripristino_password"), "password-backup");
  gtk_widget_activate(W(win, "ripristino_password"));
  EXPECT_NE(text_of(W(win, "ripristino_stato")).find("tornano l'account e la protezione del backup"),
            std::string::npos);
  click(W(win, "ripristino_conferma"));
  pump();
  // The start-up access runs again: protection is on, the login window asks.
  EXPECT_EQ(ripristino_backup, nullptr);
  EXPECT_EQ(deskbase, nullptr);
  ASSERT_NE(Primo_accesso, nullptr);
  EXPECT_EQ(Protezione_dati_attiva, 1);
  EXPECT_EQ(text_of(W(Primo_accesso, "utente")), "dottore");
}

TEST_F(BackupUiTest, DamagedArchiveIsRefusedInTheWindow) {
  // The same bytes at every run: every file dated alike.
  for (const char* name : {"pazienti.bin", "regione.bin"}) {
    struct utimbuf t = {1700000000, 1700000000};
    utime(env->path(name).c_str(), &t);
  }
  std::string archive = make_archive();
  std::string bytes = read_file(archive);
  bytes[bytes.size() / 2] ^= 0x10;
  write_file(archive, bytes);
  g_scelta = archive;
  const std::string before = env->read("pazienti.bin");
  menu("ripristina_backup_menu");
  ASSERT_NE(ripristino_backup, nullptr);
  GtkWidget* win = ripristino_backup;
  EXPECT_EQ(text_of(W(win, "ripristino_stato")).rfind("Ripristino rifiutato: Archivio danneggiato", 0), 0u)
      << text_of(W(win, "ripristino_stato"));
  EXPECT_FALSE(gtk_widget_get_sensitive(W(win, "ripristino_conferma")));
  click(W(win, "ripristino_annulla"));
  pump();
  EXPECT_EQ(ripristino_backup, nullptr);
  EXPECT_EQ(env->read("pazienti.bin"), before);
}

}  // namespace
