// Every failure of the document opener is shown: one message box with the
// document's full path and the reason, the child still reaped without the
// program waiting for it.
#include <glib.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "printing/document_opener.h"
#include "printing/stampa_ricetta.h"
#include "shell/support.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

class OpenerFallitoTest : public UiTest {
 protected:
  void TearDown() override {
    attendi_opener();
    vdl::document_opener_set_program(nullptr);
    UiTest::TearDown();
  }
  static bool attendi_opener(int ms = 5000) {
    gint64 end = g_get_monotonic_time() + ms * 1000LL;
    while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < end) {
      gtk_main_iteration_do(FALSE);
      g_usleep(2000);
    }
    pump();
    return vdl::document_opener_running() == 0;
  }
  // The opener found first on PATH: a script with `body`.
  void opener(const std::string& body) {
    std::string script = env->root() + "/bin/xdg-open";
    write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + env->root() + "/opened.txt\"\n" + body);
    g_chmod(script.c_str(), 0755);
  }
  static std::vector<GtkWidget*> messaggi() {
    std::vector<GtkWidget*> out;
    GList* tops = gtk_window_list_toplevels();
    for (GList* l = tops; l; l = l->next)
      if (g_object_get_data(G_OBJECT(l->data), "mex_label") && gtk_widget_get_visible(GTK_WIDGET(l->data)))
        out.push_back(GTK_WIDGET(l->data));
    g_list_free(tops);
    return out;
  }
  static std::string testo(GtkWidget* box) { return text_of(lookup_widget(box, "mex_label")); }
};

TEST_F(OpenerFallitoTest, AnOpenerThatFailsIsShownOnceWithTheWholePath) {
  struct Caso {
    const char* nome;
    const char* corpo;   // what the opener does after recording its argument
    const char* motivo;  // a part of the reason shown
  } casi[] = {
      {"no viewer (xdg-open's 3)", "exit 3\n", "xdg-open è terminato con il codice 3 (nessun programma trovato"},
      {"any other status", "exit 7\n", "xdg-open è terminato con il codice 7"},
      {"killed", "kill -9 $$\n", "interrotto dal segnale 9"},
  };
  for (const Caso& c : casi) {
    opener(c.corpo);
    g_unlink((env->root() + "/opened.txt").c_str());
    ASSERT_TRUE(vdl::document_open("../png/ricetta.pdf")) << c.nome;
    // The program does not wait: the failure shows once the child ends.
    EXPECT_TRUE(messaggi().empty()) << c.nome;
    ASSERT_TRUE(attendi_opener()) << c.nome;
    auto boxes = messaggi();
    ASSERT_EQ(boxes.size(), 1u) << c.nome;
    std::string t = testo(boxes[0]);
    EXPECT_NE(t.find(env->root() + "/png/ricetta.pdf"), std::string::npos) << c.nome << ": " << t;
    EXPECT_NE(t.find(c.motivo), std::string::npos) << c.nome << ": " << t;
    EXPECT_EQ(opened_paths(), std::vector<std::string>{"../png/ricetta.pdf"});
    // The opener ran: the document's folder can be handed to it.
    GtkWidget* cartella = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(boxes[0]), "apri_cartella_mex"));
    ASSERT_NE(cartella, nullptr) << c.nome;
    EXPECT_TRUE(gtk_widget_get_visible(cartella));
    opener("exit 0\n");
    click(cartella);
    ASSERT_TRUE(attendi_opener());
    EXPECT_EQ(opened_paths(), (std::vector<std::string>{"../png/ricetta.pdf", "../png"})) << c.nome;
    EXPECT_TRUE(messaggi().empty()) << c.nome;
  }
}

TEST_F(OpenerFallitoTest, AnOpenerThatCannotStartIsShownWithThePath) {
  struct Caso {
    const char* nome;
    std::string programma;
  } casi[] = {
      {"not on PATH", "verdalis-opener-assente"},
      {"missing at its path", env->root() + "/bin/non-esiste"},
  };
  for (const Caso& c : casi) {
    vdl::document_opener_set_program(c.programma.c_str());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(vdl::document_open_or_report("../png/pdf/Prescrizione.pdf")) << c.nome;
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("fork: ", 0), 0u) << err;
    pump();
    EXPECT_EQ(vdl::document_opener_running(), 0);
    auto boxes = messaggi();
    ASSERT_EQ(boxes.size(), 1u) << c.nome;
    std::string t = testo(boxes[0]);
    EXPECT_NE(t.find(env->root() + "/png/pdf/Prescrizione.pdf"), std::string::npos) << c.nome << ": " << t;
    EXPECT_NE(t.find("impossibile avviare il programma di apertura"), std::string::npos) << t;
    // Nothing could run: no folder to offer.
    EXPECT_EQ(g_object_get_data(G_OBJECT(boxes[0]), "apri_cartella_mex"), nullptr);
    gtk_widget_destroy(boxes[0]);
  }
}

// Through a print button: the document made, then the failure of the viewer
// shown; the document stays.
TEST_F(OpenerFallitoTest, ThePrescriptionPdfWithNoViewer) {
  opener("exit 3\n");
  vdl::prescription_state_reset();
  // A complete composition: 20 sachets of 1 g of Bedrocan for a patient.
  composizione_pronta();
  Global_ff = "Cartine";
  ricetta.forma = "Cartine";
  ricetta.numero_unita = "20";
  Nome_paziente = "ROSSI MARIO";
  gint64 t0 = g_get_monotonic_time();
  on_stampa_prescrizione_clicked(nullptr, nullptr);
  EXPECT_LT(g_get_monotonic_time() - t0, 3 * G_USEC_PER_SEC);
  ASSERT_TRUE(attendi_opener());
  auto opened = opened_paths();
  ASSERT_EQ(opened.size(), 1u);
  auto boxes = messaggi();
  ASSERT_EQ(boxes.size(), 1u);
  std::string t = testo(boxes[0]);
  EXPECT_NE(t.find(env->root() + "/png/" + opened[0].substr(7)), std::string::npos) << t;
  EXPECT_TRUE(g_file_test((env->root() + "/png/" + opened[0].substr(7)).c_str(), G_FILE_TEST_IS_REGULAR));
}

}  // namespace
