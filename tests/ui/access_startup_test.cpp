// Start-up decision, first access and login, driven through the access window.
#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "access/access.h"
#include "common/clock.h"
#include "shell/deskbase.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"
#include "support/ui_env.h"
#include "ui/access_test_support.h"

using namespace vdl_test;

namespace {

// Key of "segreta123", worked out independently.
const unsigned char kKeySegreta[32] = {0x11, 0x2d, 0xa9, 0x45, 0xcd, 0xe8, 0x04, 0x3b, 0x0c, 0xe3, 0x75,
                                       0x98, 0x62, 0x4d, 0x7c, 0xb4, 0xc7, 0x99, 0x69, 0x94, 0xe2, 0xf2,
                                       0x54, 0xa3, 0xad, 0xe9, 0x77, 0x10, 0xfe, 0x5f, 0x1a, 0x2a};

// Content of protezione_dati.cfg that switches protection on: a header line, then the flag 1 on a
// line of its own. The test for protection switched off writes the same header with 0.
const char kProtezioneOn[] = "VERDALIS_PROTEZIONE_V1\n1\n";

// A test here first lays down its files, then calls avvia_verdalis(), which decides what to open.
// The outcome shows in two globals: deskbase is set when the main window opened, Primo_accesso
// while the access window is up. Files written after that call come too late for the decision. The
// base fixture resets the crypto and access state before the test body, so a case starts without a
// key from an earlier one.
class AccessStartupTest : public AccessUiTest {
 protected:
  // An account made as first access would make it.
  void make_account(const char* user, const char* password) { ASSERT_TRUE(vdl::crea_account(user, password)); }
  // Three conditions must hold together: the password key is in use, its length is not zero and
  // its bytes match. The number of bytes compared comes from the constant (32), not from
  // vdl_crypto_key_len, so the key buffer must be at least that large.
  bool key_is_segreta() const {
    return vdl_crypto_uses_password == 1 && vdl_crypto_key_len != 0 &&
           std::memcmp(vdl_crypto_key, kKeySegreta, sizeof kKeySegreta) == 0;
  }
};

TEST_F(AccessStartupTest, NoConfigurationOpensTheMainWindowWithTheOpenPadlock) {
  avvia_verdalis();
  pump();
  // Fatal on purpose: the checks that follow read widgets inside deskbase.
  ASSERT_NE(deskbase, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(deskbase));
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_TRUE(windows_titled("Password").empty());
  EXPECT_EQ(padlock(), "../img/unprotected.png");
  // With protection off the program still counts as unlocked, although no password was asked and
  // no password key is in use.
  EXPECT_EQ(Protezione_dati_attiva, 0);
  EXPECT_EQ(Accesso_sbloccato, 1);
  EXPECT_EQ(vdl_crypto_uses_password, 0);
  // Data files are written plain.
  const std::string bytes = text_records({"ROSSI", "MARIO"}, 2);
  // The write goes through the program's own storage function, while the next line reads the file
  // back for comparison, so an encrypted or wrapped record would show up as different bytes.
  ASSERT_TRUE(vdl::atomic_replace("pazienti.bin", bytes));
  EXPECT_EQ(env->read("pazienti.bin"), bytes);
  // Nothing was written by the decision itself.
  EXPECT_FALSE(env->exists("protezione_dati.cfg"));
  EXPECT_FALSE(env->exists("verdalis_access.cfg"));
}

// The account alone would lead to the login, as the next test shows. The flag 0 in the setting
// therefore wins over an account that exists and is valid.
TEST_F(AccessStartupTest, ProtectionOffInTheSettingOpensTheMainWindowEvenWithAnAccount) {
  make_account("dottore", "segreta123");
  env->write("protezione_dati.cfg", "VERDALIS_PROTEZIONE_V1\n0\n");
  avvia_verdalis();
  pump();
  ASSERT_NE(deskbase, nullptr);
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_EQ(padlock(), "../img/unprotected.png");
}

// No protezione_dati.cfg exists here, so the account file by itself switches protection on and
// selects the login form of the window.
TEST_F(AccessStartupTest, ValidAccountWithoutSettingAsksForTheLogin) {
  make_account("dottore", "segreta123");
  avvia_verdalis();
  pump();
  EXPECT_EQ(deskbase, nullptr);
  ASSERT_NE(Primo_accesso, nullptr);
  // Protection and encryption are already switched on while the login is still waiting. The
  // password key arrives later, when the credentials are accepted.
  EXPECT_EQ(Protezione_dati_attiva, 1);
  EXPECT_EQ(vdl_crypto_enabled, 1);
  GtkWindow* win = GTK_WINDOW(Primo_accesso);
  EXPECT_STREQ(gtk_window_get_title(win), "Password");
  EXPECT_STREQ(gtk_buildable_get_name(GTK_BUILDABLE(Primo_accesso)), "primo_accesso");
  int w = 0, h = 0;
  // The default size is what the window was built with. Unlike the current size, it does not
  // depend on what the window manager does with the window.
  gtk_window_get_default_size(win, &w, &h);
  EXPECT_EQ(w, 410);
  EXPECT_EQ(h, 493);
  EXPECT_EQ(messaggio_accesso(), "Inserisci la password per aprire Verdalis.");
  // The user name is filled in from the saved account, which is why the focus can start in the
  // password entry.
  EXPECT_EQ(text_of(W(Primo_accesso, "utente")), "dottore");
  // label1026 and hbox572 make up the row for repeating the password. The same window serves both
  // modes: login hides this row, first access shows it.
  EXPECT_FALSE(gtk_widget_get_visible(W(Primo_accesso, "label1026")));
  EXPECT_FALSE(gtk_widget_get_visible(W(Primo_accesso, "hbox572")));
  EXPECT_EQ(gtk_window_get_focus(win), W(Primo_accesso, "password"));
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(W(Primo_accesso, "password"))));
  EXPECT_FALSE(gtk_entry_get_visibility(GTK_ENTRY(W(Primo_accesso, "ripeti_passwd"))));
  for (const char* image : {"image_utente", "image_password", "image_ripeti", "image_passwd"})
    EXPECT_TRUE(shows_picture(W(Primo_accesso, image))) << image;
  // A tool button keeps its picture in a separate icon widget, so that widget is checked and not
  // the button.
  for (const char* button : {"button_cf_annulla", "salva_passwd"})
    EXPECT_TRUE(shows_picture(gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(W(Primo_accesso, button))))) << button;
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(Primo_accesso, "button_cf_annulla"))), "Annulla");
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(Primo_accesso, "salva_passwd"))), "Conferma");
}

// The same window as at login opens in its other mode, because protection is on but there is no
// account to check against. Confirming creates the account and unlocks in one step, with no second
// login.
TEST_F(AccessStartupTest, ProtectionOnWithoutAccountMakesTheAccountThatUnlocks) {
  env->write("protezione_dati.cfg", kProtezioneOn);
  avvia_verdalis();
  pump();
  ASSERT_NE(Primo_accesso, nullptr);
  EXPECT_EQ(messaggio_accesso(), "Primo accesso: crea utente e password.");
  EXPECT_TRUE(gtk_widget_get_visible(W(Primo_accesso, "label1026")));
  EXPECT_TRUE(gtk_widget_get_visible(W(Primo_accesso, "hbox572")));
  EXPECT_EQ(text_of(W(Primo_accesso, "label1026")), "Ripeti Passwrod");

  // Without a third argument conferma() types the password into the repeat entry too, so the two
  // always match here.
  conferma("dottore", "segreta123");
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_TRUE(windows_titled("Password").empty());
  ASSERT_NE(deskbase, nullptr);
  EXPECT_EQ(padlock(), "../img/protected.png");
  EXPECT_EQ(Accesso_sbloccato, 1);
  EXPECT_TRUE(key_is_segreta());
  // Null is passed for the three results because only the return value matters: 1 means that a
  // valid account was read.
  EXPECT_EQ(leggi_config_accesso(nullptr, nullptr, nullptr), 1);
  // The new account verifies with the same credentials.
  bool readable = false;
  EXPECT_TRUE(vdl::verifica_account("dottore", "segreta123", &readable));
}

// One window goes through all the refusals. That works because conferma() fills in the three
// entries anew each time, so nothing typed for one case reaches the next.
TEST_F(AccessStartupTest, FirstAccessRefusalsComeInOrderAndKeepTheWindowOpen) {
  env->write("protezione_dati.cfg", kProtezioneOn);
  avvia_verdalis();
  pump();
  struct Case {
    const char *user, *password, *repeat, *message;
  };
  // Lengths are taken after trimming: "  1234567  " has 11 characters but counts as 7 and is
  // refused, and " \t " counts as an empty user name.
  const Case cases[] = {
      {"", "segreta123", "segreta123", "Inserisci il nome utente."},
      {" \t ", "segreta123", "segreta123", "Inserisci il nome utente."},
      {"dottore", "1234567", "1234567", "La password deve avere almeno 8 caratteri."},
      {"dottore", "  1234567  ", "  1234567  ", "La password deve avere almeno 8 caratteri."},
      {"dottore", "", "", "La password deve avere almeno 8 caratteri."},
      {"dottore", "segreta123", "segreta124", "Le due password non coincidono."},
      {"dottore", "segreta123", "", "Le due password non coincidono."},
      // With several faults at once, the first check that fails speaks: user
      // name, then password length, then the repetition.
      {"", "1234567", "7654321", "Inserisci il nome utente."},
      {"", "", "", "Inserisci il nome utente."},
      {"  ", "segreta123", "segreta124", "Inserisci il nome utente."},
      {"dottore", "1234567", "7654321", "La password deve avere almeno 8 caratteri."},
      {"dottore", "1234567", "", "La password deve avere almeno 8 caratteri."},
      {"dottore", "abc", "segreta123", "La password deve avere almeno 8 caratteri."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + "/" + c.password + "/" + c.repeat);
    // An empty repeat is a valid pointer, so conferma() types it as an empty text. Only a null
    // repeat would be replaced by the password.
    conferma(c.user, c.password, c.repeat);
    ASSERT_NE(Primo_accesso, nullptr);
    EXPECT_EQ(messaggio_accesso(), c.message);
    EXPECT_FALSE(env->exists("verdalis_access.cfg"));
    EXPECT_EQ(deskbase, nullptr);
  }
  // Exactly 8 characters are enough.
  conferma("dottore", "12345678");
  // The window that has just refused the cases above accepts a valid entry, so a refusal leaves no
  // state behind that blocks the next attempt.
  EXPECT_EQ(Primo_accesso, nullptr);
  ASSERT_NE(deskbase, nullptr);
  bool readable = false;
  EXPECT_TRUE(vdl::verifica_account("dottore", "12345678", &readable));
}

// After a refusal both password entries are emptied and the user name stays, so the user retypes
// just the passwords.
TEST_F(AccessStartupTest, RefusedPasswordsAreClearedFromTheWindow) {
  env->write("protezione_dati.cfg", kProtezioneOn);
  avvia_verdalis();
  pump();
  conferma("dottore", "segreta123", "segreta124");
  ASSERT_NE(Primo_accesso, nullptr);
  EXPECT_EQ(text_of(W(Primo_accesso, "password")), "");
  EXPECT_EQ(text_of(W(Primo_accesso, "ripeti_passwd")), "");
  EXPECT_EQ(text_of(W(Primo_accesso, "utente")), "dottore");
}

// A directory under the file's name makes the save fail whatever rights the test runs with, which
// removing write permission would not do for root. The window must stay open with the message, and
// the main window must not appear.
TEST_F(AccessStartupTest, AccountThatCannotBeSavedIsReported) {
  env->write("protezione_dati.cfg", kProtezioneOn);
  ASSERT_EQ(g_mkdir("verdalis_access.cfg", 0700), 0);  // a directory stands in the way
  avvia_verdalis();
  pump();
  conferma("dottore", "segreta123");
  ASSERT_NE(Primo_accesso, nullptr);
  EXPECT_EQ(messaggio_accesso(), "Impossibile salvare la configurazione.");
  EXPECT_EQ(deskbase, nullptr);
}

// The password and its repetition carry different blanks here, so they match only if both are
// trimmed before the comparison.
TEST_F(AccessStartupTest, BlanksAroundUserAndPasswordAreIgnoredWhenCreating) {
  env->write("protezione_dati.cfg", kProtezioneOn);
  avvia_verdalis();
  pump();
  conferma("  dottore \t", "  segreta123  ", "segreta123 ");
  ASSERT_EQ(Primo_accesso, nullptr);
  // leggi_config_accesso() hands over an allocated user name, which the caller releases with
  // g_free().
  char* user = nullptr;
  uint64_t salt = 0, hash = 0;
  ASSERT_EQ(leggi_config_accesso(&user, &salt, &hash), 1);
  EXPECT_STREQ(user, "dottore");
  g_free(user);
  // Recomputed from the stored salt and the trimmed texts. Had a blank entered the hash at
  // creation, the two values would differ.
  EXPECT_EQ(hash, vdl::password_hash(salt, "dottore", "segreta123"));
  EXPECT_TRUE(key_is_segreta());
  // Neither the password nor its blanks reach the file.
  EXPECT_EQ(env->read("verdalis_access.cfg").find("segreta"), std::string::npos);
}

// Login trims in the same way as creation. The key check matters as much as the open window: a key
// made from the untrimmed password would not match the expected one.
TEST_F(AccessStartupTest, BlanksAroundUserAndPasswordAreIgnoredAtLogin) {
  make_account("dottore", "segreta123");
  avvia_verdalis();
  pump();
  conferma(" dottore  ", "\tsegreta123   ");
  EXPECT_EQ(Primo_accesso, nullptr);
  ASSERT_NE(deskbase, nullptr);
  EXPECT_EQ(padlock(), "../img/protected.png");
  EXPECT_TRUE(key_is_segreta());
}

TEST_F(AccessStartupTest, WrongCredentialsAreRefusedAndARetryWorks) {
  make_account("dottore", "segreta123");
  avvia_verdalis();
  pump();
  // The user name is case-sensitive and must match in full, so "Dottore" and "dottor" fail. An
  // empty password gets the same message as a wrong one, not the length message of the first
  // access.
  const std::pair<const char*, const char*> wrong[] = {
      {"dottore", "segreta124"}, {"Dottore", "segreta123"}, {"dottor", "segreta123"}, {"dottore", ""}};
  for (const auto& [user, password] : wrong) {
    SCOPED_TRACE(std::string(user) + "/" + password);
    conferma(user, password);
    ASSERT_NE(Primo_accesso, nullptr);
    EXPECT_EQ(messaggio_accesso(), "Utente o password non corretti.");
    EXPECT_EQ(text_of(W(Primo_accesso, "password")), "");
    EXPECT_EQ(deskbase, nullptr);
    EXPECT_EQ(vdl_crypto_uses_password, 0);  // no key installed for a wrong password
  }
  conferma("dottore", "segreta123");
  EXPECT_EQ(Primo_accesso, nullptr);
  ASSERT_NE(deskbase, nullptr);
  EXPECT_TRUE(key_is_segreta());
}

// Return in this entry moves on without confirming: the window stays open and the focus goes to
// the password. The focus is put back before the second key, otherwise the keypad Enter would be
// sent while the password entry already had it.
TEST_F(AccessStartupTest, ReturnInTheUserEntryMovesToThePassword) {
  make_account("dottore", "segreta123");
  avvia_verdalis();
  pump();
  GtkWidget* utente = W(Primo_accesso, "utente");
  gtk_widget_grab_focus(utente);
  EXPECT_TRUE(press_key(utente, GDK_KEY_Return));
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(Primo_accesso)), W(Primo_accesso, "password"));
  gtk_widget_grab_focus(utente);
  EXPECT_TRUE(press_key(utente, GDK_KEY_KP_Enter));
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(Primo_accesso)), W(Primo_accesso, "password"));
  // Other keys reach the entry.
  gtk_widget_grab_focus(utente);
  // The entry is emptied first because it starts with the account's user name; the text must then
  // be exactly the typed letter.
  set_text(utente, "");
  press_key(utente, GDK_KEY_a);
  EXPECT_EQ(text_of(utente), "a");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(Primo_accesso)), utente);
}

// Return (or keypad Enter) in either password entry does what "Conferma"
// does: the login, and the creation of the first account.
TEST_F(AccessStartupTest, ReturnInAPasswordEntryConfirms) {
  struct Case {
    bool account;
    const char* entry;
    guint key;
  } cases[] = {{true, "password", GDK_KEY_Return},
               {true, "password", GDK_KEY_KP_Enter},
               {false, "ripeti_passwd", GDK_KEY_Return},
               {false, "password", GDK_KEY_KP_Enter}};
  // The passes share one fixture, so each begins by removing the account file and resetting the
  // access state. Without that, a first-access case following a login case would find an account
  // and open the login instead.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.account ? "login, " : "first access, ") + c.entry);
    g_unlink("verdalis_access.cfg");
    vdl::access_reset();
    if (c.account) make_account("dottore", "segreta123");
    env->write("protezione_dati.cfg", "VERDALIS_PROTEZIONE_V1\n1\n");
    avvia_verdalis();
    pump();
    ASSERT_NE(Primo_accesso, nullptr);
    set_text(W(Primo_accesso, "utente"), "dottore");
    set_text(W(Primo_accesso, "password"), "segreta123");
    // Filled in for the login cases as well, where the entry is hidden; the login succeeds
    // regardless of it.
    set_text(W(Primo_accesso, "ripeti_passwd"), "segreta123");
    GtkWidget* entry = W(Primo_accesso, c.entry);
    gtk_widget_grab_focus(entry);
    press_key(entry, c.key);
    EXPECT_EQ(Primo_accesso, nullptr) << "the access window is still open";
    EXPECT_EQ(Accesso_sbloccato, 1);
    ASSERT_NE(deskbase, nullptr);
    bool readable = false;
    EXPECT_TRUE(vdl::verifica_account("dottore", "segreta123", &readable));
  }
}

TEST_F(AccessStartupTest, ClosingTheLoginWindowEndsTheProgram) {
  make_account("dottore", "segreta123");
  avvia_verdalis();
  // Closing is queued as an idle call, so it runs inside the main loop. The program ends by
  // quitting that loop, and this can only be observed while the loop is running.
  close_access_window_later(true);
  EXPECT_TRUE(main_loop_ends_within(5000)) << "the main loop went on after the login window closed";
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_EQ(deskbase, nullptr);
  EXPECT_EQ(Accesso_sbloccato, 0);
}

TEST_F(AccessStartupTest, AnnullaAtFirstAccessEndsTheProgram) {
  env->write("protezione_dati.cfg", kProtezioneOn);
  avvia_verdalis();
  close_access_window_later(false);
  EXPECT_TRUE(main_loop_ends_within(5000)) << "the main loop went on after Annulla";
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_EQ(deskbase, nullptr);
  EXPECT_FALSE(env->exists("verdalis_access.cfg"));
}

// Both ways of closing the window at start-up, in login and in first-access
// mode: the program ends without opening anything.
TEST_F(AccessStartupTest, EveryWayOfClosingTheStartUpWindowEndsTheProgram) {
  // Four combinations run in one fixture. The state and both files are set up afresh in each pass,
  // since the account left by a login pass would turn the first-access pass into another login.
  for (bool with_account : {true, false}) {
    for (bool close_box : {true, false}) {
      SCOPED_TRACE(std::string(with_account ? "login" : "first access") + (close_box ? ", close box" : ", Annulla"));
      vdl::access_reset();
      g_unlink("verdalis_access.cfg");
      env->write("protezione_dati.cfg", kProtezioneOn);
      if (with_account) make_account("dottore", "segreta123");
      avvia_verdalis();
      ASSERT_NE(Primo_accesso, nullptr);
      EXPECT_EQ(messaggio_accesso(),
                with_account ? "Inserisci la password per aprire Verdalis." : "Primo accesso: crea utente e password.");
      close_access_window_later(close_box);
      EXPECT_TRUE(main_loop_ends_within(5000)) << "the main loop went on";
      EXPECT_EQ(Primo_accesso, nullptr);
      EXPECT_EQ(deskbase, nullptr);
      EXPECT_EQ(Accesso_sbloccato, 0);
      EXPECT_EQ(Richiesta_accesso, 0);
      EXPECT_EQ(vdl_crypto_uses_password, 0);
      // Closing neither removes an existing account nor creates a new one.
      EXPECT_EQ(env->exists("verdalis_access.cfg"), with_account);
    }
  }
}

// Unlocking also takes the access window away, and that must not be treated like closing it. The
// loop has to survive until the 300 ms limit, so a passing run lasts at least that long.
TEST_F(AccessStartupTest, UnlockingKeepsTheProgramRunning) {
  make_account("dottore", "segreta123");
  avvia_verdalis();
  g_idle_add(
      [](gpointer self) -> gboolean {
        // The call goes through a pointer to the fixture class, not to the class of this test,
        // which is why conferma() has to be public in AccessUiTest. The test object outlives the
        // call because the loop runs inside this function.
        static_cast<AccessStartupTest*>(self)->conferma("dottore", "segreta123");
        return G_SOURCE_REMOVE;
      },
      this);
  EXPECT_FALSE(main_loop_ends_within(300)) << "unlocking ended the main loop";
  ASSERT_NE(deskbase, nullptr);
  EXPECT_EQ(Primo_accesso, nullptr);
}

TEST_F(AccessStartupTest, TwoAccountsWithTheSameCredentialsDiffer) {
  env->write("protezione_dati.cfg", kProtezioneOn);
  avvia_verdalis();
  pump();
  conferma("dottore", "segreta123");
  ASSERT_EQ(Primo_accesso, nullptr);
  const std::string first = env->read("verdalis_access.cfg");

  // Later, the account is made again with the same user and password.
  ASSERT_EQ(g_unlink("verdalis_access.cfg"), 0);
  // The clock moves on by 7 minutes and a quarter of a second, so the two accounts are not created
  // at the same fixed time.
  GDateTime* later = g_date_time_new_local(kYear, kMonth, kDay, kHour, kMinute + 7, kSecond + 0.25);
  vdl::clock_set_fixed(later);
  g_date_time_unref(later);
  apri_primo_accesso();
  pump();
  EXPECT_EQ(messaggio_accesso(), "Primo accesso: crea utente e password.");
  conferma("dottore", "segreta123");
  ASSERT_EQ(Primo_accesso, nullptr);
  const std::string second = env->read("verdalis_access.cfg");

  vdl::AccessConfig a, b;
  ASSERT_TRUE(vdl::parse_access(first, &a));
  ASSERT_TRUE(vdl::parse_access(second, &b));
  EXPECT_EQ(a.user, b.user);
  EXPECT_NE(a.salt, b.salt);
  // The salt goes into password_hash(), so equal credentials with different salts must give
  // different hashes.
  EXPECT_NE(a.hash, b.hash);
}

}  // namespace
