/*
 * Exercises the window that converts the register from the old record layout to the current one,
 * judging it by the message it shows and the bytes it leaves on disk. Two builders supply the
 * records, vecchio() for the old layout and corrente() for the current one. A test writes
 * registro.bin, conferma() presses the button and returns the texts of the message boxes, and then
 * the file and its copy registro.bak are checked. The register is read at the press, so one window
 * can serve several files in turn.
 */
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <string>
#include <vector>

#include "register/register_window.h"
#include "register/registro_file.h"
#include "shell/openers.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/ui_env.h"
#include "support/ui_lists.h"

using namespace vdl_test;

namespace {

std::string campo(const std::string& t, size_t w = 60) { return t + std::string(w - t.size(), '\0'); }

// Thirteen fields of 60 bytes, 780 in all.
std::string vecchio(const std::string& paziente) {
  return campo(paziente) + campo("ASP") + campo("Via") + campo("Bedrocan") + campo("2.00") +
         campo("Nessuno - Unita posologiche 30") + campo("Cartine") + campo("Nessuno") +
         campo("2 cartine 3 volte al giorno") + campo("orale") + campo("01/01/2020") + campo("Uno") +
         campo("01/01/2020");
}

// Field 3 alone is 300 bytes wide here instead of 60, which adds 240 bytes to the old 780 and
// gives 1020.
std::string corrente(const std::string& paziente) {
  return campo(paziente) + campo("ASP") + campo("Via") + campo("Bedrocan", 300) + campo("1.00") +
         campo("Olio di oliva ml 10") + campo("Estratto oleoso") + campo("Romano-Hazekamp") +
         campo("1 goccia 1 volta al giorno") + campo("orale") + campo("15/03/2026") + campo("Uno") +
         campo("01/02/2026");
}

class ConvertiTest : public UiTest {
 protected:
  void TearDown() override {
    // Fault injection and encryption are settings that outlive a test. Both are reset before the
    // base TearDown, so that its cleanup runs without an injected fault or a leftover password.
    vdl::io::io_reset();
    vdl::crypto_reset();
    UiTest::TearDown();
  }
  GtkWidget* apri() {
    on_aggiorna_formato_registro1_activate(nullptr, nullptr);
    pump();
    EXPECT_NE(Converti, nullptr);
    return Converti;
  }
  // Presses "Conferma" and returns the texts of the message boxes it opened
  // (closing them).
  std::vector<std::string> conferma(GtkWidget* win) {
    // The boxes are collected before they are closed, and closing them keeps the text of one press
    // out of the next result.
    click(W(win, "conferma_conversione"));
    pump();
    std::vector<std::string> out = messages();
    close_messages();
    pump();
    return out;
  }
};

TEST_F(ConvertiTest, WindowLayout) {
  GtkWidget* win = apri();
  ASSERT_NE(win, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(win)), "Aggiorna");
  gint w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(win), &w, &h);
  EXPECT_EQ(w, 428);
  EXPECT_EQ(h, 421);
  // The content fits: the window keeps its size.
  gtk_window_get_size(GTK_WINDOW(win), &w, &h);
  EXPECT_EQ(w, 428);
  EXPECT_EQ(h, 421);
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(win, "label_titolo_converti"))),
               "<b>Converte il vecchio tracciato record del registro prescrizioni\nnel nuovo formato</b>");
  EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(W(win, "label_titolo_converti"))), GTK_JUSTIFY_CENTER);
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(win, "label_record_letti"))), "<b>Record letti</b>");
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(win, "label_record_aggiornati"))), "<b>Record  aggiornati</b>");
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(win, "annulla_conversione"))), std::string("Chiudi"));
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(win, "conferma_conversione"))), std::string("Conferma"));
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(win, "image_attenzione_converti"))), GTK_IMAGE_PIXBUF);
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(win, "image_conferma_conversione"))), GTK_IMAGE_PIXBUF);
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(win, "image_annulla_conversione"))), GTK_IMAGE_PIXBUF);
  click(W(win, "annulla_conversione"));
  pump();
  EXPECT_EQ(Converti, nullptr);
}

TEST_F(ConvertiTest, EachRegisterGetsItsMessageAndTheWindowStays) {
  // Thirteen current records make 13260 bytes, which is also 17 × 780. The size alone therefore
  // fits both layouts, and the content has to decide that the register is already converted.
  std::string tredici;
  for (int i = 0; i < 13; ++i) tredici += corrente("P" + std::to_string(i));
  // 500 bytes are less than one record of either layout and count as an empty register. 1500 bytes
  // are one current record and 480 stray bytes, and count as already converted.
  struct Case {
    const char* name;
    bool present;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"no file", false, "", "Registro prescrizioni non trovato"},
      {"empty", true, "", "Registro prescrizioni vuoto"},
      {"500 bytes", true, std::string(500, 'x'), "Registro prescrizioni vuoto"},
      {"1500 bytes", true, corrente("A") + std::string(480, 'x'), "Registro gia' aggiornato"},
      {"13 current", true, tredici, "Registro gia' aggiornato"},
  };
  GtkWidget* win = apri();
  ASSERT_NE(win, nullptr);
  for (const Case& c : cases) {
    std::remove(env->path("registro.bin").c_str());
    if (c.present) env->write("registro.bin", c.bytes);
    EXPECT_EQ(conferma(win), std::vector<std::string>{c.message}) << c.name;
    EXPECT_EQ(env->read("registro.bin"), c.bytes) << c.name;
    EXPECT_FALSE(env->exists("registro.bak")) << c.name;
    EXPECT_EQ(Converti, win) << c.name;
  }
  EXPECT_EQ(text_of(W(win, "conv_in")), "");
  EXPECT_EQ(text_of(W(win, "conv_out")), "");
}

TEST_F(ConvertiTest, OldRegisterIsUpgradedOnceWithItsCopy) {
  const std::string old = vecchio("A") + vecchio("B") + vecchio("C");
  env->write("registro.bin", old);
  GtkWidget* win = apri();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(conferma(win), std::vector<std::string>{"Registro aggiornato"});
  // 3 × 1020 = 3060: the records are widened and none is lost, while the copy holds the 2340 bytes
  // from before.
  EXPECT_EQ(env->read("registro.bin").size(), 3060u);
  EXPECT_EQ(env->read("registro.bak"), old);
  EXPECT_EQ(conferma(win), std::vector<std::string>{"Registro gia' aggiornato"});
  EXPECT_EQ(text_of(W(win, "conv_in")), "");
}

TEST_F(ConvertiTest, FailedUpgradeIsReportedAsSuch) {
  const std::string old = vecchio("A") + vecchio("B");
  GtkWidget* win = apri();
  ASSERT_NE(win, nullptr);
  const std::string errore = "Errore nella scrittura del registro prescrizioni: il registro non è stato modificato";
  bool write_error_seen = false, clean = false;
  // Run n makes the n-th I/O operation fail, each time on a fresh old register without a copy. The
  // loop ends with the first run in which no fault fired, since n then lies beyond the last
  // operation.
  for (long n = 1; n < 40 && !clean; ++n) {
    std::remove(env->path("registro.bak").c_str());
    env->write("registro.bin", old);
    vdl::io::io_fail_nth(n, ENOSPC);
    std::vector<std::string> shown = conferma(win);
    clean = !vdl::io::io_fault_fired();
    vdl::io::io_reset();
    ASSERT_EQ(shown.size(), 1u) << n;
    const std::string now = env->read("registro.bin");
    // A fault can hit a step on which the result does not depend; then the conversion must be
    // complete, 2 × 1020 = 2040 bytes with the copy in place. With another message the register
    // must be untouched, so a half-converted file fails the test either way.
    if (shown[0] == "Registro aggiornato") {
      EXPECT_EQ(now.size(), 2040u) << n;
      EXPECT_EQ(env->read("registro.bak"), old) << n;
    } else {
      // A failing open shows the register as not valid; a failing write says so.
      EXPECT_TRUE(shown[0] == errore || shown[0] == "Formato registro non valido" ||
                  shown[0] ==
                      "Registro prescrizioni non leggibile con la password attuale: nessuna voce "
                      "esistente è stata modificata")
          << n << ": " << shown[0];
      EXPECT_TRUE(now == old) << n;
      write_error_seen = write_error_seen || shown[0] == errore;
    }
  }
  // Without this check the loop could stop at n = 39 with later operations untried.
  EXPECT_TRUE(clean);
  EXPECT_TRUE(write_error_seen);
}

TEST_F(ConvertiTest, RegisterOfAnotherPasswordIsRefused) {
  vdl_crypto_set_password("altra-password");
  vdl_crypto_set_enabled(1);
  FILE* fp = vdl_crypto_fopen("registro.bin", "wb");
  ASSERT_NE(fp, nullptr);
  const std::string old = vecchio("A") + vecchio("B") + vecchio("C");
  ASSERT_EQ(vdl_crypto_fwrite(old.data(), 1, old.size(), fp), old.size());
  vdl_crypto_fclose(fp);
  // These are the raw bytes as stored, which the refusal must leave alone. The password changes
  // after the writing, so the content cannot be deciphered when the button is pressed.
  const std::string stored = env->read("registro.bin");
  vdl_crypto_set_password("segreta123");
  GtkWidget* win = apri();
  ASSERT_NE(win, nullptr);
  EXPECT_EQ(conferma(win), std::vector<std::string>{"Registro prescrizioni non leggibile con la password attuale: "
                                                    "nessuna voce esistente è stata modificata"});
  EXPECT_EQ(env->read("registro.bin"), stored);
  EXPECT_FALSE(env->exists("registro.bak"));
}

}  // namespace
