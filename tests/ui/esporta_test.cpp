// The menu "Registro" of the main window: the register as CSV, the pilot
// data collection's export, the plans about to expire and the status line
// the start-up scan writes.
#include <glib.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "printing/raccolta_pilota_file.h"
#include "register/csv_lettura.h"
#include "register/esporta_window.h"
#include "register/register_window.h"
#include "register/registro_file.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

vdl::Record voce(const std::string& paziente, const std::string& data, const std::string& durata) {
  vdl::Record r(vdl::kRegistroRecord, '\0');
  vdl::field_put(r, 0, paziente.c_str());
  vdl::field_put(r, vdl::kRegistroOffset[4], "1.50");
  vdl::field_put(r, vdl::kRegistroOffset[10], data.c_str());
  vdl::field_put(r, vdl::kRegistroOffset[11], durata.c_str());
  return r;
}

std::string messaggio_mostrato() {
  auto boxes = windows_titled("Messaggio");
  return boxes.empty() ? "" : text_of(lookup_widget(boxes.back(), "mex_label"));
}

class EsportaWindowTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::crypto_reset();
    // Today is 15/03/2026: two plans end within 30 days, one ended, one is
    // far off; BRUNO has two entries.
    for (const vdl::Record& r : {voce("ANNA Cod. A1", "20/02/26", "Uno"), voce("BRUNO Cod. B1", "01/01/26", "Sei"),
                                 voce("BRUNO Cod. B1", "01/03/26", "Uno"), voce("CARLA Cod. C1", "01/02/26", "uno"),
                                 voce("DARIO Cod. D1", "01/03/26", "Sei")})
      ASSERT_EQ(vdl::registro_salva(vdl::kRegistroPath, r), vdl::EsitoRegistro::kFatto);
    vdl_scegli_file_esportazione = [this](GtkWindow*, const char*, const char* name, const char* note) {
      chiesto_nome = name;
      chiesta_nota = note;
      return scelto;
    };
  }
  std::string scelto, chiesto_nome, chiesta_nota;
};

// The scan runs after the main window is shown, in slices, and leaves its
// line in the status bar.
TEST_F(EsportaWindowTest, TheStatusLineCountsThePlansOnceTheWindowIsDrawn) {
  apri_deskbase_principale();
  ASSERT_NE(deskbase, nullptr);
  // Nothing read before the window is drawn.
  EXPECT_FALSE(scansione_piani_finita());
  EXPECT_EQ(text_of(W(deskbase, "label_scadenze")), "");
  gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (!scansione_piani_finita() && g_get_monotonic_time() < end) pump();
  ASSERT_TRUE(scansione_piani_finita());
  EXPECT_EQ(text_of(W(deskbase, "label_scadenze")), "3 piani terapeutici in scadenza o scaduti da poco");
}

// The list, soonest end first; a double click opens the register on that
// patient's entries only.
TEST_F(EsportaWindowTest, TheListOpensTheRegisterOnThePatient) {
  on_piani_in_scadenza_activate(nullptr, nullptr);
  ASSERT_NE(piani_scadenza, nullptr);
  GtkTreeView* view = GTK_TREE_VIEW(W(piani_scadenza, "treeview_scadenza"));
  GtkTreeModel* model = gtk_tree_view_get_model(view);
  ASSERT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 3);
  std::vector<std::string> righe;
  GtkTreeIter it;
  for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
    gchar *p = nullptr, *fine = nullptr, *stato = nullptr;
    gtk_tree_model_get(model, &it, 0, &p, 3, &fine, 4, &stato, -1);
    righe.push_back(std::string(p) + " | " + fine + " | " + stato);
    g_free(p);
    g_free(fine);
    g_free(stato);
  }
  EXPECT_EQ(righe, (std::vector<std::string>{"CARLA Cod. C1 | 01/03/2026 | scaduto da 14 giorni",
                                             "ANNA Cod. A1 | 20/03/2026 | scade tra 5 giorni",
                                             "BRUNO Cod. B1 | 01/04/2026 | scade tra 17 giorni"}));
  GtkTreePath* path = gtk_tree_path_new_from_indices(2, -1);
  gtk_tree_view_row_activated(view, path, gtk_tree_view_get_column(view, 0));
  gtk_tree_path_free(path);
  pump();
  ASSERT_NE(archivio, nullptr);
  GtkWidget* lista = W(archivio, "treeview6");
  ASSERT_EQ(vdl_list_rows(lista), 2u);
  EXPECT_EQ(*vdl_list_row_text(lista, 0), "BRUNO Cod. B1");
  EXPECT_EQ(*vdl_list_row_text(lista, 1), "BRUNO Cod. B1");
  EXPECT_EQ(vdl_list_row_record(lista, 0), 1);
  EXPECT_EQ(vdl_list_row_record(lista, 1), 2);
  EXPECT_EQ(Ricerca_arc, 1);
}

TEST_F(EsportaWindowTest, TheRegisterExportFromTheMenu) {
  apri_deskbase_principale();
  pump();
  scelto = env->path("registro.csv");
  gtk_menu_item_activate(GTK_MENU_ITEM(W(deskbase, "esporta_csv")));
  pump();
  EXPECT_EQ(chiesto_nome, "registro_prescrizioni_2026-03-15.csv");
  EXPECT_NE(chiesta_nota.find("nomi dei pazienti in chiaro"), std::string::npos);
  csv_test::Tabella t = csv_test::leggi(env->read("registro.csv"));
  ASSERT_TRUE(t.ok);
  ASSERT_EQ(t.righe.size(), 6u);
  EXPECT_EQ(t.righe[1][0], "ANNA");
  EXPECT_EQ(t.righe[1][12], "1,50");
  EXPECT_EQ(t.righe[1][18], "20/02/2026");
  EXPECT_NE(messaggio_mostrato().find("Registro esportato: 5 voci"), std::string::npos) << messaggio_mostrato();
  struct stat st;
  ASSERT_EQ(::stat(scelto.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  // No file chosen: nothing written, nothing said.
  scelto.clear();
  size_t boxes = windows_titled("Messaggio").size();
  gtk_menu_item_activate(GTK_MENU_ITEM(W(deskbase, "esporta_csv")));
  pump();
  EXPECT_EQ(windows_titled("Messaggio").size(), boxes);
}

TEST_F(EsportaWindowTest, TheDataCollectionExportAsksForAPeriod) {
  vdl::PaginaPilota1 p;
  p.codice = "PRN01";
  p.eta = "44";
  p.sesso = "M";
  ASSERT_TRUE(vdl::raccolta_registra(vdl::kRaccoltaPilotaPath, vdl::raccolta_da_pagina(p, {10, 3, 2026})));
  p.codice = "OLD";
  ASSERT_TRUE(vdl::raccolta_registra(vdl::kRaccoltaPilotaPath, vdl::raccolta_da_pagina(p, {10, 3, 2025})));
  apri_deskbase_principale();
  pump();
  gtk_menu_item_activate(GTK_MENU_ITEM(W(deskbase, "esporta_raccolta_dati")));
  pump();
  ASSERT_NE(esporta_raccolta, nullptr);
  EXPECT_EQ(text_of(W(esporta_raccolta, "raccolta_dal")), "01/01/2026");
  EXPECT_EQ(text_of(W(esporta_raccolta, "raccolta_al")), "15/03/2026");

  set_text(W(esporta_raccolta, "raccolta_dal"), "31/03/2026");
  click(W(esporta_raccolta, "raccolta_esporta"));
  pump();
  EXPECT_EQ(messaggio_mostrato(), "Periodo non valido: la prima data viene dopo la seconda");
  set_text(W(esporta_raccolta, "raccolta_dal"), "1 marzo");
  click(W(esporta_raccolta, "raccolta_esporta"));
  pump();
  EXPECT_EQ(messaggio_mostrato(), "Periodo non valido: scrivere le date come gg/mm/aaaa");
  EXPECT_TRUE(chiesto_nome.empty());

  set_text(W(esporta_raccolta, "raccolta_dal"), "1/1/26");
  scelto = env->path("pilota.csv");
  click(W(esporta_raccolta, "raccolta_esporta"));
  pump();
  EXPECT_EQ(chiesto_nome, "raccolta_progetto_pilota_2026-03-15.csv");
  EXPECT_EQ(esporta_raccolta, nullptr);  // closed once written
  csv_test::Tabella t = csv_test::leggi(env->read("pilota.csv"));
  ASSERT_EQ(t.righe.size(), 2u);
  EXPECT_EQ(t.righe[1][vdl::kRcCodice], "PRN01");
  csv_test::Tabella s = csv_test::leggi(env->read("pilota_riepilogo.csv"));
  ASSERT_FALSE(s.righe.empty());
  EXPECT_EQ(s.righe.back(), (std::vector<std::string>{"Totale", "1", "0", "0", "1"}));
  EXPECT_NE(messaggio_mostrato().find("Raccolta dati esportata: 1 scheda"), std::string::npos) << messaggio_mostrato();
}

}  // namespace
