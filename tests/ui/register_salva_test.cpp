// Saving a prescription from the prescription window: "Salva", the
// confirmation dialog, "Conferma" and "Annulla".
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "composer/prescrizione_window.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "shell/openers.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "storage/record_file.h"
#include "support/ui_env.h"
#include "support/ui_lists.h"

using namespace vdl_test;

namespace {

class SalvaTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::crypto_reset();
    vdl::prescription_state_reset();
  }
  void TearDown() override {
    vdl::io::io_reset();
    UiTest::TearDown();
  }
  GtkWidget* open() {
    prescrizione();
    pump();
    EXPECT_NE(Prescrizione, nullptr);
    return Prescrizione;
  }
  // An oil prescription ready to save: 1 g of Bedrocan in 10 ml of olive oil,
  // 1 drop once a day.
  void olio() {
    Nome_paziente = "MARIO ROSSI";
    Codice_paziente = "7";
    Residenza_asp = "ASP Palermo";
    Indirizzo_paziente = "Via Roma 1";
    composizione_pronta();
    ricetta.quantita = "1";
    ricetta.via = "orale";
    // The combos show the method, posology and frequency.
    vdl::scrivi_prescrizione("combo_metodi", "Romano-Hazekamp");
    vdl::scrivi_prescrizione("combo_posologia", "1");
    vdl::scrivi_prescrizione("combo_freq", "1");
    Salva_prescrizione = 1;
    set_text(W(Prescrizione, "totale_cannabis"), "1.00");
    set_text(W(Prescrizione, "pp_data_init"), "01/02/2026");
  }
  void cartine() {
    olio();
    Global_ff = "Cartine";
    ricetta.forma = "Cartine";
    vdl::scrivi_prescrizione("combo_posologia", "2");
    vdl::scrivi_prescrizione("combo_freq", "3");
    ricetta.numero_unita = "30";
    set_text(W(Prescrizione, "capsule_qt"), "30");
  }
  void salva() {
    click(W(Prescrizione, "salva_prescrizione"));
    pump();
  }
  // The texts of the message boxes shown, closing them.
  std::vector<std::string> messages() {
    std::vector<std::string> out = vdl_test::messages();
    close_messages();
    pump();
    return out;
  }
  std::string field(const std::string& bytes, size_t record, size_t i) {
    return vdl::field_get(bytes.substr(record * 1020, 1020), vdl::kRegistroOffset[i], vdl::kRegistroLarghezza[i]);
  }
};

TEST_F(SalvaTest, DialogLayoutAndOneDialogOverThePrescription) {
  ASSERT_NE(open(), nullptr);
  olio();
  salva();
  ASSERT_NE(conferma_salva_pres, nullptr);
  GtkWidget* d = conferma_salva_pres;
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(d)), "Salva prescrizione");
  gint w = 0, h = 0;
  // The default size is what the window asks for, while gtk_window_get_size below gives the size
  // it really has; both must agree.
  gtk_window_get_default_size(GTK_WINDOW(d), &w, &h);
  EXPECT_EQ(w, 366);
  EXPECT_EQ(h, 105);
  gtk_window_get_size(GTK_WINDOW(d), &w, &h);
  EXPECT_EQ(w, 366);
  EXPECT_EQ(h, 105);
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(d)));
  EXPECT_EQ(gtk_image_get_storage_type(GTK_IMAGE(W(d, "image_conferma_salva_pres"))), GTK_IMAGE_PIXBUF);
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(d, "annulla_salva"))), std::string("Annulla"));
  EXPECT_EQ(gtk_button_get_label(GTK_BUTTON(W(d, "conferma_salva"))), std::string("Conferma"));
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(d, "label_conferma_salva_pres"))),
               "<b>Vuoi salvare la prescrizione ?</b>");
  EXPECT_TRUE(gtk_window_get_modal(GTK_WINDOW(d)));
  EXPECT_EQ(gtk_window_get_transient_for(GTK_WINDOW(d)), GTK_WINDOW(Prescrizione));
  // The quantity stays while the dialog is open; a second "Salva" shows the
  // same dialog.
  EXPECT_EQ(ricetta.quantita, std::optional<std::string>("1"));
  salva();
  EXPECT_EQ(windows_titled("Salva prescrizione").size(), 1u);
  EXPECT_EQ(conferma_salva_pres, d);
  // The dialog goes with the prescription window.
  gtk_widget_destroy(Prescrizione);
  pump();
  // The global must be cleared too, or later code would use a destroyed widget.
  EXPECT_EQ(conferma_salva_pres, nullptr);
}

// "Salva" goes through the documents' gate: a composition not ready is
// refused with the message and the state is left as it was.
TEST_F(SalvaTest, CompositionNotReadyIsRefusedWithoutDialog) {
  ASSERT_NE(open(), nullptr);
  cartine();
  Salva_prescrizione = 0;
  salva();
  EXPECT_EQ(conferma_salva_pres, nullptr);
  EXPECT_EQ(messages(), std::vector<std::string>{"Inserisci prima una prescrizione"});
  EXPECT_EQ(Global_ecp.str(), "Olio di oliva");
  EXPECT_EQ(ricetta.metodo, std::optional<std::string>("Romano-Hazekamp"));
  EXPECT_FALSE(env->exists("registro.bin"));
}

TEST_F(SalvaTest, AnnullaKeepsTheQuantityAndWritesNothing) {
  ASSERT_NE(open(), nullptr);
  olio();
  salva();
  ASSERT_NE(conferma_salva_pres, nullptr);
  click(W(conferma_salva_pres, "annulla_salva"));
  pump();
  EXPECT_EQ(conferma_salva_pres, nullptr);
  // Quantity and flag are both needed for another "Salva", so cancelling must leave them as they
  // were.
  EXPECT_EQ(ricetta.quantita, std::optional<std::string>("1"));
  EXPECT_EQ(Salva_prescrizione, 1);
  EXPECT_FALSE(env->exists("registro.bin"));
}

TEST_F(SalvaTest, ConfermaWritesTheRecordAndReadiesTheWindow) {
  ASSERT_NE(open(), nullptr);
  olio();
  // Date and duration are read before saving, so the record is compared with what the window
  // showed at that moment and not with what it shows once made ready again.
  const std::string data = text_of(W(Prescrizione, "entry_data_sys2"));
  const std::string durata = text_of(W(Prescrizione, "scadenza_pt"));
  salva();
  click(W(conferma_salva_pres, "conferma_salva"));
  pump();
  const std::string bytes = env->read("registro.bin");
  // Exactly one record. Fatal, because the field checks below would read from a short or missing
  // record.
  ASSERT_EQ(bytes.size(), 1020u);
  // Column 0 joins name and code: "MARIO ROSSI" and "7" give "MARIO ROSSI Cod. 7".
  EXPECT_EQ(field(bytes, 0, 0), "MARIO ROSSI Cod. 7");
  EXPECT_EQ(field(bytes, 0, 4), "1.00");
  // For an oil, column 5 holds the excipient with its volume in ml; the other forms store a count
  // of units there.
  EXPECT_EQ(field(bytes, 0, 5), "Olio di oliva ml 10");
  EXPECT_EQ(field(bytes, 0, 6), "Estratto oleoso");
  EXPECT_EQ(field(bytes, 0, 7), "Romano-Hazekamp");
  EXPECT_EQ(field(bytes, 0, 8), "1 goccia 1 volta al giorno");
  EXPECT_EQ(field(bytes, 0, 10), data);
  EXPECT_EQ(field(bytes, 0, 11), durata);
  EXPECT_EQ(field(bytes, 0, 12), "01/02/2026");
  EXPECT_EQ(conferma_salva_pres, nullptr);
  // A successful save uses up the prescription: the flag drops to 0 and the quantity is emptied,
  // so the same data cannot be confirmed twice without composing again.
  EXPECT_EQ(Salva_prescrizione, 0);
  EXPECT_FALSE(ricetta.quantita.has_value());
  EXPECT_EQ(text_of(W(Prescrizione, "capsule_qt")), "30");
  EXPECT_EQ(text_of(W(Prescrizione, "label_anteprima")), "Anteprima");
  EXPECT_TRUE(messages().empty());
}

TEST_F(SalvaTest, OtherFormsStoreTheUnitsAndNessuno) {
  ASSERT_NE(open(), nullptr);
  cartine();
  salva();
  click(W(conferma_salva_pres, "conferma_salva"));
  pump();
  const std::string bytes = env->read("registro.bin");
  ASSERT_EQ(bytes.size(), 1020u);
  // The 30 comes from the capsule_qt widget filled by cartine(). The oil excipient left by olio()
  // must not reach the record.
  EXPECT_EQ(field(bytes, 0, 5), "Nessuno - Unita posologiche 30");
  EXPECT_EQ(field(bytes, 0, 7), "Nessuno");
  EXPECT_EQ(field(bytes, 0, 8), "2 cartine 3 volte al giorno");
}

// Decarboxylated capsules keep the excipient they are prepared in (the one
// their documents print); without one they are not saved.
TEST_F(SalvaTest, DecarboxylatedCapsulesKeepTheirExcipient) {
  struct Caso {
    const char* eccipiente;
    const char* campo5;
  };
  const Caso casi[] = {
      {"Olio di oliva", "Olio di oliva - Unita posologiche 60.00"},
      {"", "Nessuno - Unita posologiche 60.00"},
  };
  for (const Caso& c : casi) {
    SCOPED_TRACE(c.eccipiente);
    g_unlink("registro.bin");
    ASSERT_NE(open(), nullptr);
    olio();
    Global_ff = "Capsule decarbossilate";
    ricetta.forma = "Capsule decarbossilate";
    // 0,1 g a capsule, 1 capsule twice a day: the window counts 60 capsules
    // and 6 g for 30 days.
    Ricetta_sostanze_quantita[0] = "0,1";
    aggiorna_sostanze_ricetta();
    gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(W(Prescrizione, "combo_posologia")))), "1");
    gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(W(Prescrizione, "combo_freq")))), "2");
    pump();
    ricetta.nome_eccipiente = std::string(c.eccipiente);
    ASSERT_EQ(text_of(W(Prescrizione, "capsule_qt")), "60.00");
    salva();
    if (!*c.eccipiente) {
      // Capsules are prepared in an excipient: none, no save.
      EXPECT_EQ(conferma_salva_pres, nullptr);
      EXPECT_EQ(messages(),
                std::vector<std::string>{"Prescrizione incompleta, manca l'eccipiente con la sua quantit\xC3\xA0"});
      EXPECT_FALSE(env->exists("registro.bin"));
      gtk_widget_destroy(Prescrizione);
      pump();
      continue;
    }
    ASSERT_NE(conferma_salva_pres, nullptr);
    click(W(conferma_salva_pres, "conferma_salva"));
    pump();
    const std::string bytes = env->read("registro.bin");
    ASSERT_EQ(bytes.size(), 1020u);
    EXPECT_EQ(field(bytes, 0, 5), c.campo5);
    EXPECT_EQ(field(bytes, 0, 7), "Nessuno");
    EXPECT_EQ(field(bytes, 0, 8), "1 capsula 2 volte al giorno");
    EXPECT_EQ(field(bytes, 0, 4), "6.00");
    // The next composition starts without it.
    EXPECT_EQ(Global_ecp.str(), "");
    gtk_widget_destroy(Prescrizione);
    pump();
  }
}

TEST_F(SalvaTest, SaveDestroysAnOpenBrowser) {
  ASSERT_NE(open(), nullptr);
  apri_registro_prescrizioni();
  pump();
  ASSERT_NE(archivio, nullptr);
  olio();
  salva();
  click(W(conferma_salva_pres, "conferma_salva"));
  pump();
  // Pointer and open flag must change together, or the browser could not be opened again
  // correctly.
  EXPECT_EQ(archivio, nullptr);
  EXPECT_EQ(REGISTRO_OPEN, 0);
}

TEST_F(SalvaTest, FailedWriteKeepsTheDialogAndTheRegister) {
  ASSERT_NE(open(), nullptr);
  olio();
  std::string before;
  for (int i = 0; i < 2; ++i) before += std::string("ANNA Cod. 1") + std::string(1020 - 11, '\0');
  env->write("registro.bin", before);
  // Both paths: an append (sorts last) and a rewrite (sorts first). "Salva"
  // takes the composition, its patient included, when it is pressed.
  for (const char* nome : {"ZENO", "ALDO"}) {
    if (conferma_salva_pres) gtk_widget_destroy(conferma_salva_pres);
    olio();
    Nome_paziente = nome;
    salva();
    bool clean = false, error_seen = false;
    for (long n = 1; n < 40 && !clean; ++n) {
      env->write("registro.bin", before);
      ASSERT_NE(conferma_salva_pres, nullptr) << n;
      vdl::io::io_fail_nth(n, ENOSPC);
      click(W(conferma_salva_pres, "conferma_salva"));
      pump();
      clean = !vdl::io::io_fault_fired();
      vdl::io::io_reset();
      const std::string now = env->read("registro.bin");
      std::vector<std::string> shown = messages();
      if (conferma_salva_pres) {
        // Not written: all the old records, the quantity kept.
        EXPECT_TRUE(now == before) << nome << " " << n;
        EXPECT_EQ(ricetta.quantita, std::optional<std::string>("1")) << n;
        EXPECT_FALSE(shown.empty()) << n;
        error_seen = error_seen || (!shown.empty() && shown[0] == vdl::kMsgRegistroErroreScrittura);
      } else {
        // Written: the old records and the new one.
        EXPECT_EQ(now.size(), 3060u) << nome << " " << n;
        EXPECT_NE(now.find(nome), std::string::npos) << n;
        olio();
        Nome_paziente = nome;
        salva();
      }
    }
    EXPECT_TRUE(clean) << nome;
    EXPECT_TRUE(error_seen) << nome;
  }
}

}  // namespace
