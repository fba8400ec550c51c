// The prescription window: its widgets, opening, lists, page changes and
// closing.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "common/clock.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

class PrescrizioneTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    vdl::crypto_reset();
    vdl::prescription_state_reset();
  }

  GtkWidget* open() {
    prescrizione();
    pump();
    EXPECT_NE(Prescrizione, nullptr);
    return Prescrizione;
  }

  static std::string combo_text(GtkWidget* combo) {
    return gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo))));
  }
};

struct WidgetKind {
  const char* id;
  GType (*type)();
};

// Every widget the window's logic and the other subsystems name, with its
// kind, page by page.
const WidgetKind kWidgets[] = {
    {"notebook4", gtk_notebook_get_type},
    // Page "Piano Terapeutico".
    {"combo_regione", gtk_combo_box_get_type},
    {"checkbutton_disturbi", gtk_check_button_get_type},
    {"checkbutton_terapia_psc", gtk_check_button_get_type},
    {"checkbutton_gravidanza", gtk_check_button_get_type},
    {"checkbutton_cons_informato", gtk_check_button_get_type},
    {"checkbutton_anamnesi_cardio", gtk_check_button_get_type},
    {"checkbutton_tempo_sufficiente_altri_farmaci", gtk_check_button_get_type},
    {"checkbutton_riduzione_dolore_cronico", gtk_check_button_get_type},
    {"checkbutton_riduzione_dolore_spasticita", gtk_check_button_get_type},
    {"checkbutton_riduzione_dolore_neuropatico", gtk_check_button_get_type},
    {"Entry_centro", gtk_entry_get_type},
    {"entry_Azienda_San", gtk_entry_get_type},
    {"entry_Med_Pres", gtk_entry_get_type},
    {"entry_tel", gtk_entry_get_type},
    {"entry_mail", gtk_entry_get_type},
    {"entry_pres_search", gtk_entry_get_type},
    {"treeview3", gtk_tree_view_get_type},
    {"entry_cod", gtk_entry_get_type},
    {"entry_eta", gtk_entry_get_type},
    {"entry_sex", gtk_entry_get_type},
    {"entry_asp", gtk_entry_get_type},
    {"entry_data_sys", gtk_entry_get_type},
    {"data_sys", gtk_button_get_type},
    {"entry_scadenza", gtk_entry_get_type},
    {"btt_calendar", gtk_button_get_type},
    {"exit_piano_t", gtk_tool_button_get_type},
    {"button8", gtk_tool_button_get_type},
    {"button_consenso", gtk_tool_button_get_type},
    {"event_alfa", gtk_event_box_get_type},
    {"event_pt_medico", gtk_event_box_get_type},
    // Page "Prescrizione".
    {"cerca_sostanze", gtk_entry_get_type},
    {"quantita_sostanze", gtk_entry_get_type},
    {"label_quantita", gtk_label_get_type},
    {"treeview4", gtk_tree_view_get_type},
    {"label_codice_paziente", gtk_label_get_type},
    {"label_anteprima", gtk_label_get_type},
    {"check_cartine", gtk_check_button_get_type},
    {"check_olio", gtk_check_button_get_type},
    {"check_capsule", gtk_check_button_get_type},
    {"check_apribili", gtk_check_button_get_type},
    {"check_orale", gtk_check_button_get_type},
    {"check_inalatoria", gtk_check_button_get_type},
    {"combo_posologia", gtk_combo_box_get_type},
    {"combo_freq", gtk_combo_box_get_type},
    {"capsule_qt", gtk_entry_get_type},
    {"totale_cannabis", gtk_entry_get_type},
    {"entry_data_sys2", gtk_entry_get_type},
    {"data_sys2", gtk_button_get_type},
    {"scadenza_pt", gtk_entry_get_type},
    {"combo_metodi", gtk_combo_box_get_type},
    {"prima_prescrizione", gtk_check_button_get_type},
    {"prosecuzione", gtk_check_button_get_type},
    {"button_help", gtk_button_get_type},
    {"exit_prescrizione", gtk_tool_button_get_type},
    {"reload_sostanze2", gtk_tool_button_get_type},
    {"pulisci_ricetta", gtk_tool_button_get_type},
    {"salva_prescrizione", gtk_tool_button_get_type},
    {"stampa_ricetta", gtk_tool_button_get_type},
    {"stampa_piano_t", gtk_tool_button_get_type},
    {"stampa_prescrizione", gtk_tool_button_get_type},
    {"btt_non_ssn", gtk_tool_button_get_type},
    {"event_quantita", gtk_event_box_get_type},
    {"eventbox_anteprima", gtk_event_box_get_type},
    {"eventbox_ff", gtk_event_box_get_type},
    {"eventbox_somministrazione", gtk_event_box_get_type},
    {"event_scadenza", gtk_event_box_get_type},
    // Page "Progetto Pilota Pg1".
    {"pp_regione", gtk_entry_get_type},
    {"pp_asp", gtk_entry_get_type},
    {"pp_nome", gtk_entry_get_type},
    {"pp_cognome", gtk_entry_get_type},
    {"pp_tel", gtk_entry_get_type},
    {"pp_mail", gtk_entry_get_type},
    {"pp_mmg", gtk_check_button_get_type},
    {"pp_special", gtk_check_button_get_type},
    {"pp_specialista", gtk_entry_get_type},
    {"pp_cod", gtk_entry_get_type},
    {"pp_eta", gtk_entry_get_type},
    {"pp_sesso", gtk_entry_get_type},
    {"pp_fm2", gtk_check_button_get_type},
    {"pp_fm19", gtk_check_button_get_type},
    {"pp_varieta", gtk_entry_get_type},
    {"pp_data_init", gtk_entry_get_type},
    {"pp_cal_init_terapia", gtk_button_get_type},
    {"pp_giorni_ter", gtk_entry_get_type},
    {"pp_dose_die", gtk_entry_get_type},
    {"pp_somm_num", gtk_entry_get_type},
    {"pp_modalita", gtk_entry_get_type},
    {"pp_spasticita", gtk_check_button_get_type},
    {"pp_cronico", gtk_check_button_get_type},
    {"pp_anti_cinet", gtk_check_button_get_type},
    {"pp_stimol", gtk_check_button_get_type},
    {"pp_ipoten", gtk_check_button_get_type},
    {"pp_gilles", gtk_check_button_get_type},
    {"pp_altro", gtk_check_button_get_type},
    {"entry_pp_altro", gtk_entry_get_type},
    {"pp_prima", gtk_check_button_get_type},
    {"pp_prosecuzione", gtk_check_button_get_type},
    {"pp_sospensione", gtk_check_button_get_type},
    {"pp_migliorata", gtk_check_button_get_type},
    {"pp_stabile", gtk_check_button_get_type},
    {"pp_peggiorata", gtk_check_button_get_type},
    {"pp_indesiderati_effetti", gtk_check_button_get_type},
    {"pp_sosp_stabile", gtk_check_button_get_type},
    {"pp_data_sosp", gtk_entry_get_type},
    {"pp_cal_fine", gtk_button_get_type},
    {"pp_check_sosp", gtk_check_button_get_type},
    {"pp_check_integra", gtk_check_button_get_type},
    {"pp1_exit", gtk_tool_button_get_type},
    {"stampa_prg_pl", gtk_tool_button_get_type},
    {"event_pilot1", gtk_event_box_get_type},
    {"event_pp_med", gtk_event_box_get_type},
    {"event_pp_paziente", gtk_event_box_get_type},
    {"event_pp_prescrizione", gtk_event_box_get_type},
    {"event_inizio_terapia", gtk_event_box_get_type},
    {"event_pp_terap", gtk_event_box_get_type},
    // Page "Progetto Pilota Pg2".
    {"check_no_ind", gtk_check_button_get_type},
    {"check_ef_ind", gtk_check_button_get_type},
    {"check_inc_pos", gtk_check_button_get_type},
    {"entry_altro", gtk_entry_get_type},
    {"entry_prodotto", gtk_entry_get_type},
    {"entry_posologia", gtk_entry_get_type},
    {"entry_data_ultima", gtk_entry_get_type},
    {"button_data_ultima", gtk_button_get_type},
    {"check_minore6", gtk_check_button_get_type},
    {"check_612", gtk_check_button_get_type},
    {"check_maggiore12", gtk_check_button_get_type},
    {"check_migliorata2", gtk_check_button_get_type},
    {"check_non_mdf", gtk_check_button_get_type},
    {"check_peggiorata2", gtk_check_button_get_type},
    {"check_si_effetti", gtk_check_button_get_type},
    {"entry_osservazioni", gtk_entry_get_type},
    {"check_timbro_ssn", gtk_check_button_get_type},
    {"entry_luogo", gtk_entry_get_type},
    {"entry_data_prescrizione", gtk_entry_get_type},
    {"button_data_corrente", gtk_button_get_type},
    {"pp2_exit", gtk_tool_button_get_type},
    {"button_pp_pg2", gtk_tool_button_get_type},
    {"event_pilot2", gtk_event_box_get_type},
    {"event_pp_prima", gtk_event_box_get_type},
};

TEST_F(PrescrizioneTest, OpensWithEveryWidgetTodayAndThePlanExpiry) {
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  for (const WidgetKind& w : kWidgets) {
    GtkWidget* widget = W(win, w.id);
    if (widget) {
      EXPECT_TRUE(g_type_is_a(G_OBJECT_TYPE(widget), w.type())) << w.id;
    }
  }
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(win)), "Prescrizione");
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(win)));
  int width = 0, height = 0;
  gtk_window_get_size(GTK_WINDOW(win), &width, &height);
  EXPECT_EQ(width, 1101);
  EXPECT_EQ(height, 721);

  GtkNotebook* nb = GTK_NOTEBOOK(W(win, "notebook4"));
  ASSERT_EQ(gtk_notebook_get_n_pages(nb), 4);
  const char* tabs[] = {"Piano Terapeutico", "Prescrizione", "Progetto Pilota Pg1", "Progetto Pilota Pg2"};
  for (int i = 0; i < 4; ++i)
    EXPECT_STREQ(gtk_notebook_get_tab_label_text(nb, gtk_notebook_get_nth_page(nb, i)), tabs[i]);
  EXPECT_EQ(gtk_notebook_get_current_page(nb), 0);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, "entry_pres_search"));

  for (const char* e : {"entry_data_sys", "entry_data_sys2", "entry_data_prescrizione", "pp_data_init"})
    EXPECT_EQ(text_of(W(win, e)), "15/03/26") << e;
  EXPECT_STREQ(DATA_PRIMA_PRESCRIZIONE.c_str(), "15/03/26");
  EXPECT_EQ(text_of(W(win, "entry_scadenza")), "15/4/26");

  EXPECT_EQ(combo_text(W(win, "combo_posologia")), "1");
  EXPECT_EQ(combo_text(W(win, "combo_freq")), "1");
  EXPECT_EQ(combo_text(W(win, "combo_metodi")), "Sifap");
  EXPECT_EQ(combo_text(W(win, "combo_regione")), "Abruzzo");
  EXPECT_EQ(Salva_prescrizione, 0);
  EXPECT_EQ(ricetta.forma.value_or(""), "Estratto oleoso");
  EXPECT_EQ(ricetta.via.value_or(""), "orale");
  EXPECT_EQ(PRESCRIZIONE_OPEN, 1);
}

TEST_F(PrescrizioneTest, BuiltStatesLimitsAndEditability) {
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  const char* on[] = {"checkbutton_disturbi",
                      "checkbutton_terapia_psc",
                      "checkbutton_gravidanza",
                      "checkbutton_cons_informato",
                      "checkbutton_anamnesi_cardio",
                      "checkbutton_tempo_sufficiente_altri_farmaci",
                      "checkbutton_riduzione_dolore_cronico",
                      "check_olio",
                      "check_orale",
                      "prosecuzione",
                      "pp_special",
                      "pp_cronico",
                      "pp_prosecuzione",
                      "pp_migliorata",
                      "pp_check_sosp",
                      "check_timbro_ssn"};
  for (const char* id : on) EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(win, id)))) << id;
  const char* off[] = {"checkbutton_riduzione_dolore_spasticita",
                       "checkbutton_riduzione_dolore_neuropatico",
                       "check_cartine",
                       "check_capsule",
                       "check_apribili",
                       "check_inalatoria",
                       "prima_prescrizione",
                       "pp_mmg",
                       "pp_fm2",
                       "pp_fm19",
                       "pp_spasticita",
                       "pp_anti_cinet",
                       "pp_stimol",
                       "pp_ipoten",
                       "pp_gilles",
                       "pp_altro",
                       "pp_prima",
                       "pp_sospensione",
                       "pp_stabile",
                       "pp_peggiorata",
                       "pp_indesiderati_effetti",
                       "pp_sosp_stabile",
                       "pp_check_integra",
                       "check_no_ind",
                       "check_ef_ind",
                       "check_inc_pos",
                       "check_minore6",
                       "check_612",
                       "check_maggiore12",
                       "check_migliorata2",
                       "check_non_mdf",
                       "check_peggiorata2",
                       "check_si_effetti"};
  for (const char* id : off) EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(win, id)))) << id;

  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, "cerca_sostanze"))), 60);
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, "quantita_sostanze"))), 4);
  const char* read_only[] = {"Entry_centro",   "entry_Azienda_San",
                             "entry_Med_Pres", "entry_tel",
                             "entry_mail",     "entry_scadenza",
                             "capsule_qt",     "totale_cannabis",
                             "scadenza_pt",    "pp_regione",
                             "pp_asp",         "pp_nome",
                             "pp_cognome",     "pp_tel",
                             "pp_mail",        "pp_specialista",
                             "pp_cod",         "pp_eta",
                             "pp_sesso",       "pp_varieta",
                             "pp_modalita"};
  for (const char* id : read_only) EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(W(win, id)))) << id;
  for (const char* id : {"entry_pres_search", "entry_data_sys", "entry_data_sys2", "pp_data_init", "cerca_sostanze",
                         "quantita_sostanze", "entry_luogo"})
    EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(W(win, id)))) << id;
  EXPECT_EQ(text_of(W(win, "capsule_qt")), "30");
  EXPECT_EQ(text_of(W(win, "label_anteprima")), "Anteprima");
  EXPECT_EQ(text_of(W(win, "label_codice_paziente")), "Paziente Codice: ");
  // Captions with their line breaks and double blanks.
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(win, "checkbutton_tempo_sufficiente_altri_farmaci"))),
               "Si attesta che il paziente è già stato trattato per un \ntempo sufficiente con altri farmaci prima di "
               "utilizzare \nprodotti  a base di Cannabis");
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(win, "check_apribili"))), "Capsule apribili    ");
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(win, "stampa_ricetta"))), "Stampa\n  SSN");
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(win, "btt_non_ssn"))), "Stampa \nnon SSN");
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(win, "stampa_prg_pl"))), "Stampa\n PRG PL");
  EXPECT_STREQ(gtk_label_get_label(GTK_LABEL(W(win, "label_quantita"))), "<b>Quantità</b>");

  // The combos' items: ten numbers, the four methods, the twenty regions.
  GtkTreeModel* posologia = gtk_combo_box_get_model(GTK_COMBO_BOX(W(win, "combo_posologia")));
  GtkTreeModel* freq = gtk_combo_box_get_model(GTK_COMBO_BOX(W(win, "combo_freq")));
  GtkTreeModel* metodi = gtk_combo_box_get_model(GTK_COMBO_BOX(W(win, "combo_metodi")));
  GtkTreeModel* regioni = gtk_combo_box_get_model(GTK_COMBO_BOX(W(win, "combo_regione")));
  EXPECT_EQ(gtk_tree_model_iter_n_children(posologia, nullptr), 10);
  EXPECT_EQ(gtk_tree_model_iter_n_children(freq, nullptr), 10);
  EXPECT_EQ(gtk_tree_model_iter_n_children(metodi, nullptr), 4);
  EXPECT_EQ(gtk_tree_model_iter_n_children(regioni, nullptr), 20);
  EXPECT_FALSE(gtk_widget_get_focus_on_click(W(win, "combo_regione")));
}

TEST_F(PrescrizioneTest, PlanExpiryIsADayThatExists) {
  struct Case {
    int year, month, day;
    const char* expiry;
  };
  const Case cases[] = {
      {2026, 1, 10, "10/2/26"},  {2026, 1, 31, "28/2/26"}, {2026, 3, 31, "30/4/26"},
      {2026, 12, 15, "15/1/27"}, {2028, 1, 31, "29/2/28"},
  };
  for (const Case& c : cases) {
    GDateTime* when = g_date_time_new_local(c.year, c.month, c.day, 9, 0, 0);
    vdl::clock_set_fixed(when);
    g_date_time_unref(when);
    GtkWidget* win = open();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(text_of(W(win, "entry_scadenza")), c.expiry) << c.day << "/" << c.month << "/" << c.year;
    on_exit_piano_t_clicked(nullptr, nullptr);
    pump();
  }
}

TEST_F(PrescrizioneTest, SecondOpeningOnlyShowsTheMessage) {
  GtkWidget* win = open();
  prescrizione();
  pump();
  EXPECT_EQ(Prescrizione, win);
  EXPECT_EQ(windows_titled("Prescrizione").size(), 1u);
  auto boxes = windows_titled("Messaggio");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(text_of(lookup_widget(boxes[0], "mex_label")), "Prescrizione è iconizzato");
}

}  // namespace
