// The protection settings window and the switch, driven as a user would: the
// menu entry, the combo, "Conferma", then the access window.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "access/access.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"
#include "support/ui_env.h"
#include "ui/access_test_support.h"

using namespace vdl_test;

namespace {

// Two hex digits to a byte, 32 bytes in all: the key the archives must be scrambled with once the
// tests' password is in use. It is written out, not asked of the program, so a change in how the
// program gets its key makes the byte comparisons fail.
const char kKeySegretaHex[] = "112da945cde8043b0ce37598624d7cb4c7996994e2f254a3ade97710fe5f1a2a";

// XORs each byte with the key, which repeats after 32 bytes: offset 31 uses key[31], offset 32
// uses key[0] again, and the second 60-byte field, at offset 60, starts with key[28]. The length
// stays the same, an empty text stays empty, and applying it twice gives the plain bytes back.
std::string scrambled_with_segreta(const std::string& plain) {
  unsigned char key[32];
  for (int i = 0; i < 32; ++i)
    key[i] = static_cast<unsigned char>(std::stoi(std::string(kKeySegretaHex + 2 * i, 2), nullptr, 16));
  std::string out = plain;
  for (size_t q = 0; q < out.size(); ++q) out[q] = static_cast<char>(out[q] ^ key[q % 32]);
  return out;
}

// Drives the protection switch against a small set of archives whose plain contents are known. A
// test picks a starting state with start_unprotected() or start_protected(), acts through the
// windows, then compares the files on disk with plain_ or with its scrambled form. An archive
// added to plain_ is thereby written at the start and covered by the checks.
class ProtezioneTest : public AccessUiTest {
 protected:
  void SetUp() override {
    // Has to run first: it prepares env, which is written to below.
    AccessUiTest::SetUp();
    // Six texts at three to a record make two records of 180 bytes, 360 in all, so scrambling is
    // also checked across a record boundary.
    plain_["pazienti.bin"] =
        text_records({"ROSSI", "MARIO", "RSSMRA80A01H501U", "VERDI", "ANNA", "VRDNNA75B41F205X"}, 3);
    plain_["anagrafica.bin"] = text_records({"Dott. Bianchi Luca", "Via Roma 1", "Milano"}, 3);
    plain_["default.bin"] = text_records({"Dott. Bianchi Luca", "Via Roma 1", "Milano"}, 3);
    // An archive with no records: it must come through a switch still present and still empty.
    plain_["registro.bin"] = "";
    plain_["regione.bin"] = text_records({"Lombardia"}, 1);
    plain_["mod_pt.bin"] = text_records({"1"}, 1);
    // Kept out of plain_ because this file must stay plain whether protection is on or off. It is
    // written here, since both starting states need the same bytes.
    sostanze_ = text_records({"Bedrocan", "22", "Bediol", "6.5"}, 2);
    env->write("sostanze.bin", sostanze_);
  }

  // Program running with protection off and plain archives.
  void start_unprotected() {
    // The archives must be in place before the program starts. No protezione_dati.cfg is written,
    // and its absence counts as protection off.
    for (const auto& [name, bytes] : plain_) env->write(name, bytes);
    avvia_verdalis();
    pump();
    ASSERT_NE(deskbase, nullptr);
  }
  // Program running with protection on, an account and scrambled archives,
  // after a correct login.
  void start_protected() {
    // The account and the setting must exist before the start, so that the program comes up asking
    // for the login and not for a new account.
    ASSERT_TRUE(vdl::crea_account("dottore", "segreta123"));
    env->write("protezione_dati.cfg", "VERDALIS_PROTEZIONE_V1\n1\n");
    // The test scrambles the archives itself, so tests that begin here do not depend on switching
    // on having worked.
    for (const auto& [name, bytes] : plain_) env->write(name, scrambled_with_segreta(bytes));
    avvia_verdalis();
    pump();
    conferma("dottore", "segreta123");
    ASSERT_NE(deskbase, nullptr);
    ASSERT_EQ(Primo_accesso, nullptr);
  }
  // Calls the menu entry's handler directly, then lets the window finish building before it is
  // checked.
  void open_settings() {
    on_sicurezza_activate(nullptr, nullptr);
    pump();
    ASSERT_NE(Protezione, nullptr);
  }
  // Entry 0 is protection off and entry 1 is protection on. This changes what the window shows;
  // nothing is switched until press_conferma_scelta().
  void choose(int index) { gtk_combo_box_set_active(GTK_COMBO_BOX(W(Protezione, "Cifratura")), index); }
  void press_conferma_scelta() { click(W(Protezione, "button10")); }

  void expect_archives_plain() {
    for (const auto& [name, bytes] : plain_) EXPECT_EQ(env->read(name), bytes) << name;
    EXPECT_EQ(env->read("sostanze.bin"), sostanze_);
  }
  // Compares raw bytes, so an archive scrambled twice, or with another key, fails here as surely
  // as one left plain.
  void expect_archives_scrambled() {
    for (const auto& [name, bytes] : plain_) EXPECT_EQ(env->read(name), scrambled_with_segreta(bytes)) << name;
    EXPECT_EQ(env->read("sostanze.bin"), sostanze_);
  }
  // Reads through the program's own reader in its current state. The checks above prove what is on
  // disk; this one proves that the state in memory fits it, which a right file with a wrong key or
  // flag would not pass.
  void expect_archives_read_back() {
    for (const auto& [name, bytes] : plain_) {
      std::string back;
      ASSERT_TRUE(vdl::read_whole(name.c_str(), back)) << name;
      EXPECT_EQ(back, bytes) << name;
    }
  }

  // File name to plain contents, whatever form the file has on disk at the moment.
  std::map<std::string, std::string> plain_;
  // Contents expected of sostanze.bin in both states.
  std::string sostanze_;
};

TEST_F(ProtezioneTest, WindowShowsTheCurrentStateAndFollowsTheChoice) {
  start_unprotected();
  open_settings();
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(Protezione)), "Protezione dati");
  int w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(Protezione), &w, &h);
  EXPECT_EQ(w, 410);
  EXPECT_EQ(h, 350);
  GtkWidget* combo = W(Protezione, "Cifratura");
  ASSERT_TRUE(GTK_IS_COMBO_BOX_TEXT(combo));
  EXPECT_TRUE(gtk_combo_box_get_has_entry(GTK_COMBO_BOX(combo)));
  GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo));
  ASSERT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 2);
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo)), 0);
  EXPECT_EQ(text_of(gtk_bin_get_child(GTK_BIN(combo))), "Cifratura dati sensibili non Attiva");
  EXPECT_EQ(image_file(W(Protezione, "image1925")), "../img/Protezione_inattiva.png");
  EXPECT_TRUE(shows_picture(W(Protezione, "image1925")));
  for (const char* button : {"prot_annulla", "button10"})
    EXPECT_TRUE(shows_picture(gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(W(Protezione, button))))) << button;
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(Protezione, "prot_annulla"))), "Annulla");
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(Protezione, "button10"))), "Conferma");
  // The text and the picture follow the combo at once, before anything is confirmed.
  choose(1);
  EXPECT_EQ(text_of(gtk_bin_get_child(GTK_BIN(combo))), "Cifratura dati sensibili Attiva");
  EXPECT_EQ(image_file(W(Protezione, "image1925")), "../img/Protezione_attiva.png");
  EXPECT_TRUE(shows_picture(W(Protezione, "image1925")));
  choose(0);
  EXPECT_EQ(image_file(W(Protezione, "image1925")), "../img/Protezione_inattiva.png");
  EXPECT_EQ(text_of(W(Protezione, "label_protezione")), "Protezione Dati");

  // A second request raises the same window.
  GtkWidget* first = Protezione;
  on_sicurezza_activate(nullptr, nullptr);
  EXPECT_EQ(Protezione, first);
  EXPECT_EQ(windows_titled("Protezione dati").size(), 1u);
}

TEST_F(ProtezioneTest, OpensOnTheActiveEntryWhenProtectionIsOn) {
  start_protected();
  open_settings();
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(W(Protezione, "Cifratura"))), 1);
  EXPECT_EQ(image_file(W(Protezione, "image1925")), "../img/Protezione_attiva.png");
}

TEST_F(ProtezioneTest, UnchangedChoiceJustClosesAndAnnullaChangesNothing) {
  // With protection off the window opens on entry 0, so confirming without touching the combo asks
  // for the state already in force, and no password is requested.
  start_unprotected();
  open_settings();
  press_conferma_scelta();
  EXPECT_EQ(Protezione, nullptr);
  EXPECT_EQ(Primo_accesso, nullptr);
  open_settings();
  choose(1);
  click(W(Protezione, "prot_annulla"));
  EXPECT_EQ(Protezione, nullptr);
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_EQ(Richiesta_accesso, 0);
  expect_archives_plain();
  // Even a setting of "off" would be a change here: neither way out may create the file.
  EXPECT_FALSE(env->exists("protezione_dati.cfg"));
}

TEST_F(ProtezioneTest, TypedTextInsteadOfAChoiceIsRefused) {
  start_unprotected();
  open_settings();
  // Typing into the combo's entry leaves no list row active, hence the -1 below. Confirming must
  // then keep the window open and start no request.
  set_text(gtk_bin_get_child(GTK_BIN(W(Protezione, "Cifratura"))), "Cifratura a metà");
  ASSERT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(W(Protezione, "Cifratura"))), -1);
  press_conferma_scelta();
  EXPECT_NE(Protezione, nullptr);
  EXPECT_EQ(Primo_accesso, nullptr);
  auto boxes = message_boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], "Seleziona una modalita' di protezione dati.");
}

TEST_F(ProtezioneTest, SwitchingOnWithoutAccountCreatesItAndScramblesTheArchives) {
  // Follows a first switch from start to end: the access window asks for a new account, its
  // confirmation closes both windows, and memory, padlock, setting and files must then all agree.
  start_unprotected();
  EXPECT_EQ(padlock(), "../img/unprotected.png");
  open_settings();
  choose(1);
  press_conferma_scelta();
  ASSERT_NE(Primo_accesso, nullptr);
  // 1 stands for a pending request to switch on, 2 for one to switch off, and 0 for none.
  EXPECT_EQ(Richiesta_accesso, 1);
  EXPECT_NE(Protezione, nullptr);  // stays open meanwhile
  EXPECT_EQ(messaggio_accesso(), "Primo accesso: crea utente e password.");
  EXPECT_TRUE(gtk_widget_get_visible(W(Primo_accesso, "hbox572")));

  conferma("dottore", "segreta123");
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_EQ(Protezione, nullptr);
  EXPECT_EQ(Richiesta_accesso, 0);
  EXPECT_EQ(Protezione_dati_attiva, 1);
  EXPECT_EQ(vdl_crypto_enabled, 1);
  EXPECT_EQ(padlock(), "../img/protected.png");
  EXPECT_EQ(message_boxes(), std::vector<std::string>{"Protezione dati attivata."});
  EXPECT_EQ(env->read("protezione_dati.cfg"), "VERDALIS_PROTEZIONE_V1\n1\n");
  EXPECT_EQ(leggi_config_accesso(nullptr, nullptr, nullptr), 1);

  // On disk: no patient or doctor left in plain form; raw materials plain.
  for (const auto& [name, bytes] : plain_) {
    // Looks for known words in the raw file. This would still catch plain data if the expected key
    // itself were wrong, which the exact comparison after the loop cannot tell apart from other
    // failures.
    std::string raw = env->read(name);
    for (const char* word : {"ROSSI", "MARIO", "VERDI", "Bianchi", "Lombardia"})
      EXPECT_EQ(raw.find(word), std::string::npos) << word << " in " << name;
  }
  expect_archives_scrambled();
  EXPECT_TRUE(env->exists("registro.bin"));
  EXPECT_EQ(env->read("registro.bin"), "");
  expect_archives_read_back();
}

TEST_F(ProtezioneTest, SwitchingOffWithThePasswordWritesThemPlainAgain) {
  // Starts from files scrambled by the test, so the plain bytes expected at the end can come only
  // from the program's own conversion.
  start_protected();
  EXPECT_EQ(padlock(), "../img/protected.png");
  open_settings();
  choose(0);
  press_conferma_scelta();
  ASSERT_NE(Primo_accesso, nullptr);
  EXPECT_EQ(Richiesta_accesso, 2);
  EXPECT_EQ(messaggio_accesso(), "Inserisci la password per aprire Verdalis.");
  EXPECT_FALSE(gtk_widget_get_visible(W(Primo_accesso, "hbox572")));

  conferma(nullptr, "segreta123");  // the user name is already there
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_EQ(Protezione, nullptr);
  EXPECT_EQ(Protezione_dati_attiva, 0);
  EXPECT_EQ(vdl_crypto_enabled, 0);
  EXPECT_EQ(vdl_crypto_uses_password, 0);
  // Switching off must also put the built-in key back in place of the one made from the password;
  // the flags alone would not show that. The comparison covers the first 29 bytes.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(vdl_crypto_key), 29), VERDALIS_BUILTIN_KEY);
  EXPECT_EQ(padlock(), "../img/unprotected.png");
  EXPECT_EQ(message_boxes(), std::vector<std::string>{"Protezione dati disattivata."});
  EXPECT_EQ(env->read("protezione_dati.cfg"), "VERDALIS_PROTEZIONE_V1\n0\n");
  expect_archives_plain();
  // The account stays, so switching on again asks for the same one.
  EXPECT_EQ(leggi_config_accesso(nullptr, nullptr, nullptr), 1);
  open_settings();
  choose(1);
  press_conferma_scelta();
  ASSERT_NE(Primo_accesso, nullptr);
  EXPECT_EQ(messaggio_accesso(), "Inserisci la password per aprire Verdalis.");
}

TEST_F(ProtezioneTest, WrongPasswordChangesNothing) {
  start_protected();
  // Kept to prove that the file is byte for byte the same after the refusal.
  const std::string cfg = env->read("protezione_dati.cfg");
  open_settings();
  choose(0);
  press_conferma_scelta();
  // Differs from the right password in the last digit alone. The access window must stay open with
  // the request still pending, so the user can try again.
  conferma(nullptr, "segreta124");
  ASSERT_NE(Primo_accesso, nullptr);
  EXPECT_NE(Protezione, nullptr);
  EXPECT_EQ(messaggio_accesso(), "Utente o password non corretti.");
  EXPECT_EQ(Richiesta_accesso, 2);
  EXPECT_EQ(Protezione_dati_attiva, 1);
  EXPECT_EQ(vdl_crypto_enabled, 1);
  EXPECT_EQ(padlock(), "../img/protected.png");
  EXPECT_EQ(env->read("protezione_dati.cfg"), cfg);
  expect_archives_scrambled();
  EXPECT_TRUE(message_boxes().empty());
}

TEST_F(ProtezioneTest, ClosingTheAccessWindowOnlyCancelsTheSwitch) {
  start_unprotected();
  open_settings();
  choose(1);
  press_conferma_scelta();
  ASSERT_NE(Primo_accesso, nullptr);
  // The closing is arranged before the loop runs, because it has to happen while the main loop is
  // active: that is where a wrongly ended program would show.
  close_access_window_later(true);
  EXPECT_FALSE(main_loop_ends_within(500)) << "closing the access window ended the program";
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_EQ(Richiesta_accesso, 0);
  EXPECT_NE(Protezione, nullptr);
  EXPECT_NE(deskbase, nullptr);
  EXPECT_EQ(Protezione_dati_attiva, 0);
  EXPECT_EQ(padlock(), "../img/unprotected.png");
  expect_archives_plain();
  // Cancelling before the confirmation must leave no account behind, or the next attempt would ask
  // for a login instead of a new user.
  EXPECT_FALSE(env->exists("verdalis_access.cfg"));

  // "Annulla" in the access window cancels the same way; a new "Conferma" asks again.
  press_conferma_scelta();
  ASSERT_NE(Primo_accesso, nullptr);
  EXPECT_EQ(Richiesta_accesso, 1);
  click(W(Primo_accesso, "button_cf_annulla"));
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_EQ(Richiesta_accesso, 0);
  EXPECT_EQ(Protezione_dati_attiva, 0);
}

TEST_F(ProtezioneTest, ClosingTheLoginWindowOfASwitchOffKeepsProtectionOn) {
  start_protected();
  // Both ways of closing must behave alike. The settings window survives the first round, so the
  // second one normally reuses it and opens it again only if it has gone.
  for (bool close_box : {true, false}) {
    SCOPED_TRACE(close_box ? "close box" : "Annulla");
    if (!Protezione) open_settings();
    choose(0);
    press_conferma_scelta();
    ASSERT_NE(Primo_accesso, nullptr);
    ASSERT_EQ(Richiesta_accesso, 2);
    EXPECT_EQ(messaggio_accesso(), "Inserisci la password per aprire Verdalis.");
    close_access_window_later(close_box);
    EXPECT_FALSE(main_loop_ends_within(500)) << "closing the access window ended the program";
    EXPECT_EQ(Primo_accesso, nullptr);
    EXPECT_EQ(Richiesta_accesso, 0);
    EXPECT_NE(Protezione, nullptr);
    EXPECT_NE(deskbase, nullptr);
    EXPECT_EQ(Protezione_dati_attiva, 1);
    EXPECT_EQ(vdl_crypto_enabled, 1);
    EXPECT_EQ(padlock(), "../img/protected.png");
    EXPECT_EQ(env->read("protezione_dati.cfg"), "VERDALIS_PROTEZIONE_V1\n1\n");
    expect_archives_scrambled();
    // The key must still be the password's after the cancelled request, or the scrambled files
    // would no longer read back.
    expect_archives_read_back();
    EXPECT_TRUE(message_boxes().empty());
  }
}

// "Conferma" while a switch waits for its password cancels that switch
// first, then acts on the choice now shown: the current state just closes
// the window (and a password typed later switches nothing), the other one
// asks for the password again in a single access window.
TEST_F(ProtezioneTest, ConfermaWhileASwitchIsPendingCancelsItFirst) {
  start_unprotected();
  open_settings();
  choose(1);
  press_conferma_scelta();
  ASSERT_NE(Primo_accesso, nullptr);
  ASSERT_EQ(Richiesta_accesso, 1);
  // The same choice again: one access window, the request still to switch on.
  press_conferma_scelta();
  // Counts windows by title as well as checking the pointer: a second access window left open
  // beside the first would not show in Primo_accesso.
  EXPECT_EQ(windows_titled("Password").size(), 1u);
  ASSERT_NE(Primo_accesso, nullptr);
  EXPECT_EQ(Richiesta_accesso, 1);

  // Back to the current state.
  choose(0);
  press_conferma_scelta();
  // The pending request goes even though the choice now matches the current state and nothing new
  // is asked. Were it left at 1, a later login could still carry it out.
  EXPECT_EQ(Richiesta_accesso, 0);
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_TRUE(windows_titled("Password").empty());
  EXPECT_EQ(Protezione, nullptr);
  EXPECT_EQ(Protezione_dati_attiva, 0);
  // Neither cancelled request got as far as making an account or writing a setting.
  EXPECT_FALSE(env->exists("verdalis_access.cfg"));
  EXPECT_FALSE(env->exists("protezione_dati.cfg"));
  expect_archives_plain();
  EXPECT_EQ(padlock(), "../img/unprotected.png");
  EXPECT_TRUE(message_boxes().empty());
}

TEST_F(ProtezioneTest, WriteFaultDuringTheSwitchLeavesEveryArchiveReadable) {
  start_unprotected();
  open_settings();
  choose(1);
  press_conferma_scelta();
  ASSERT_NE(Primo_accesso, nullptr);
  // The account is made first; the setting is written "on" before any archive
  // changes, then the fault hits while the second archive is being
  // rewritten, after the first one is already converted.
  set_text(W(Primo_accesso, "utente"), "dottore");
  set_text(W(Primo_accesso, "password"), "segreta123");
  set_text(W(Primo_accesso, "ripeti_passwd"), "segreta123");
  ASSERT_TRUE(vdl::crea_account("dottore", "segreta123"));  // login mode from here on
  // (Operation 33: the way back to "off" is prepared first, five operations.)
  vdl::io::io_fail_nth(33, 28 /* ENOSPC */);
  click(W(Primo_accesso, "salva_passwd"));
  EXPECT_TRUE(vdl::io::io_fault_fired());
  vdl::io::io_fail_nth(0);

  ASSERT_NE(Primo_accesso, nullptr);
  EXPECT_NE(Protezione, nullptr);
  EXPECT_EQ(messaggio_accesso(), "Errore durante la conversione degli archivi. (anagrafica.bin)");
  EXPECT_EQ(text_of(W(Primo_accesso, "password")), "");
  EXPECT_EQ(Protezione_dati_attiva, 0);
  EXPECT_EQ(vdl_crypto_enabled, 0);
  EXPECT_EQ(Richiesta_accesso, 1);
  EXPECT_EQ(padlock(), "../img/unprotected.png");
  // Every archive is plain again, and the setting says so.
  EXPECT_EQ(env->read("protezione_dati.cfg"), "VERDALIS_PROTEZIONE_V1\n0\n");
  EXPECT_TRUE(message_boxes().empty());
  // Every archive back in its previous (plain) form, and readable.
  expect_archives_plain();
  expect_archives_read_back();

  // With the disk healthy again, the same window completes the switch.
  conferma(nullptr, "segreta123");
  EXPECT_EQ(Primo_accesso, nullptr);
  EXPECT_EQ(Protezione_dati_attiva, 1);
  expect_archives_scrambled();
  expect_archives_read_back();
}

}  // namespace
