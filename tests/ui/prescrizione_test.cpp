// The prescription window: its widgets, opening, lists, page changes and
// closing.
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "common/clock.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "registries/medici_file.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"
#include "support/records.h"
#include "support/ui_env.h"
#include "support/ui_lists.h"

using namespace vdl_test;

namespace {

// Opens the prescription window on small files written by each test, then checks its widgets,
// lists, page changes and closing. page and set_active act on the window as a user would, and the
// tests read the result both in the widgets and in the globals that the program keeps, such as
// piano, ricetta and the button flags. Changing page is an action in itself: it recomputes the
// fields of the page entered, so some tests leave a page only to come back. The later tests follow
// a window across closing, reopening and being built ahead.
class PrescrizioneTest : public UiTest {
 protected:
  // Runs after the base set-up and clears the composition kept in globals, which would otherwise
  // carry one test's patient and recipe into the next.
  void SetUp() override {
    UiTest::SetUp();
    vdl::prescription_state_reset();
  }

  // A failed opening is recorded without stopping the test, as a function with a result cannot
  // hold a fatal check. Most callers therefore assert the pointer themselves.
  GtkWidget* open() {
    prescrizione();
    pump();
    EXPECT_NE(Prescrizione, nullptr);
    return Prescrizione;
  }

  static std::string combo_text(GtkWidget* combo) {
    return gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo))));
  }
  // Writes into the combo's entry and not through its items, so the text need not be in the list
  // and the change handlers run as for typing.
  static void set_combo_text(GtkWidget* combo, const char* text) {
    gtk_entry_set_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo))), text);
    pump();
  }

  // The pages are 0 plan, 1 prescription, 2 and 3 the two pilot pages. Asking for the page already
  // shown does nothing in GTK, so a test that needs the refill must come from another page.
  void page(int n) {
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(Prescrizione, "notebook4")), n);
    pump();
  }

  static bool active(const char* id) { return gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(Prescrizione, id))); }
  // Names the state wanted: a button already in it stays as it is and its handlers do not run,
  // unlike a click, which always flips it.
  static void set_active(const char* id, bool on) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(Prescrizione, id)), on);
    pump();
  }

  // Patients with the given names; codes C0, C1, ... in file order, age and
  // sex and ASP made from the index.
  void write_patients(const std::vector<std::string>& names) {
    // One flat list, ten fields to a patient, which text_records cuts into records. The index is
    // in nearly every field, so a test can tell which record was chosen: patient 1 has "Via 1",
    // code "C1", age 41, sex F and "ASP 1". The whole file is replaced at each call.
    std::vector<std::string> fields;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::string n = std::to_string(i);
      for (const std::string& f :
           std::vector<std::string>{names[i], "Via " + n, "Citta " + n, "PA", "9000" + n, "090" + n, "C" + n,
                                    std::to_string(40 + i), i % 2 ? "F" : "M", "ASP " + n})
        fields.push_back(f);
    }
    env->write("pazienti.bin", text_records(fields, 10));
  }
  // One record of twelve fields. The doctor tests look for these very values in the window, so a
  // change here must be made there too.
  static std::string doctor_record() {
    return text_records({"MARIO", "ROSSI", "Via Roma 1", "Palermo", "PA", "90100", "091555", "ENP1", "m@rossi.it",
                         "Centro Cannabis", "ASP Palermo", "Neurologia"},
                        12);
  }
};

// The kind is held as a function and not as a GType, because GTK registers its types at run time
// while the table is set up before any test runs.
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

// Pins down the window as first shown. The expected dates need the test clock to stand at 15 March
// 2026, and the plan expiry is one month later, written without a leading zero: "15/4/26" beside
// "15/03/26".
TEST_F(PrescrizioneTest, OpensWithEveryWidgetTodayAndThePlanExpiry) {
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  for (const WidgetKind& w : kWidgets) {
    GtkWidget* widget = W(win, w.id);
    // A missing widget must not end the loop, so that one run reports all the names that are
    // wrong.
    if (widget) {
      // Accepts subclasses too, so a GtkComboBoxText passes where the table asks for a combo box.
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
  // The patient search has the focus at opening, so the doctor can type a name at once.
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, "entry_pres_search"));

  for (const char* e : {"entry_data_sys", "entry_data_sys2", "entry_data_prescrizione", "pp_data_init"})
    EXPECT_EQ(text_of(W(win, e)), "15/03/26") << e;
  EXPECT_STREQ(DATA_PRIMA_PRESCRIZIONE.c_str(), "15/03/26");
  EXPECT_EQ(text_of(W(win, "entry_scadenza")), "15/4/26");

  EXPECT_EQ(combo_text(W(win, "combo_posologia")), "1");
  EXPECT_EQ(combo_text(W(win, "combo_freq")), "1");
  EXPECT_EQ(combo_text(W(win, "combo_metodi")), "Sifap");
  EXPECT_EQ(combo_text(W(win, "combo_regione")), "Abruzzo");
  // Goes with the window's life: 0 after opening, and back to 1 once the window is closed, as the
  // closing test checks.
  EXPECT_EQ(Salva_prescrizione, 0);
  // The form and the way of taking match check_olio and check_orale, which are built active,
  // although nobody has clicked them.
  EXPECT_EQ(ricetta.forma.value_or(""), "Estratto oleoso");
  EXPECT_EQ(ricetta.via.value_or(""), "orale");
  EXPECT_EQ(PRESCRIZIONE_OPEN, 1);
}

// Looks only at the window as built, with no patient, doctor or substance file written by the
// test.
TEST_F(PrescrizioneTest, BuiltStatesLimitsAndEditability) {
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  // Each exclusive group has at most one button here; its other members are in the list of those
  // that start off. The flags restored at opening must agree with both lists, so a change here
  // also touches OpeningPutsEveryButtonFlagBackToItsBuiltState.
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
  // Not editable stops only the user's typing. The program still sets these texts, as it does with
  // the doctor's data and the expiry.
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
  // The comparison is exact, so the trailing blanks count.
  EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(W(win, "check_apribili"))), "Capsule apribili    ");
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(win, "stampa_ricetta"))), "Stampa\n  SSN");
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(win, "btt_non_ssn"))), "Stampa \nnon SSN");
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(W(win, "stampa_prg_pl"))), "Stampa\n PRG PL");
  // gtk_label_get_label returns the caption with its markup, whereas gtk_label_get_text would drop
  // the bold tags.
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
  // A mouse click on the region combo leaves the keyboard focus where it was.
  EXPECT_FALSE(gtk_widget_get_focus_on_click(W(win, "combo_regione")));
}

// The expiry is the same day of the next month, or that month's last day when it is shorter: 31
// January 2026 gives 28 February, and the leap year 2028 gives the 29th. 15 December goes on into
// January of the following year.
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
    // The clock is set before the opening, because that is when the expiry is worked out.
    vdl::clock_set_fixed(when);
    g_date_time_unref(when);
    GtkWidget* win = open();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(text_of(W(win, "entry_scadenza")), c.expiry) << c.day << "/" << c.month << "/" << c.year;
    // Calls the handler directly, without a widget or an event. The window must go before the next
    // row, or its opening would only show a message and keep the old date.
    on_exit_piano_t_clicked(nullptr, nullptr);
    pump();
  }
}

// A second call neither builds another window nor replaces the pointer; it adds one message box.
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

// The same doctor must appear with protection off and on, and without a file the fields are empty.
// The fields are spread over three pages, so the test visits the pilot pages before reading them.
TEST_F(PrescrizioneTest, DoctorSectionFromTheDefaultDoctor) {
  struct Case {
    const char* name;
    bool doctor;
    bool protection;
  };
  for (const Case& c :
       {Case{"no default.bin", false, false}, Case{"a doctor", true, false}, Case{"protection on", true, true}}) {
    SCOPED_TRACE(c.name);
    // The password and the doctor already loaded belong to the process, so without these resets a
    // row would see the previous row's doctor.
    vdl::crypto_reset();
    vdl::medici_reset_state();
    // The result is not looked at, since in the first row there may be no file to remove.
    g_remove(env->path("default.bin").c_str());
    if (c.protection) {
      vdl_crypto_set_password("segreta");
      vdl_crypto_set_enabled(1);
    }
    if (c.doctor) {
      // Written through the program's own storage, not through env, so that with protection on the
      // record is scrambled on disk. The check below confirms it: the doctor's first name is not
      // found in the raw bytes.
      ASSERT_TRUE(vdl::atomic_replace("default.bin", doctor_record()));
      if (c.protection) {
        EXPECT_EQ(env->read("default.bin").find("MARIO"), std::string::npos);
      }
    }
    GtkWidget* win = open();
    ASSERT_NE(win, nullptr);
    EXPECT_EQ(text_of(W(win, "Entry_centro")), c.doctor ? "Centro Cannabis" : "");
    EXPECT_EQ(text_of(W(win, "entry_Azienda_San")), c.doctor ? "ASP Palermo" : "");
    EXPECT_EQ(text_of(W(win, "entry_Med_Pres")), c.doctor ? "MARIO ROSSI" : "");
    EXPECT_EQ(text_of(W(win, "entry_tel")), c.doctor ? "091555" : "");
    EXPECT_EQ(text_of(W(win, "entry_mail")), c.doctor ? "m@rossi.it" : "");
    // The "?" stands for an unset string. Without a doctor these must be set and empty, so an
    // unset one fails.
    EXPECT_EQ(Nome_start.value_or("?"), c.doctor ? "MARIO" : "");
    EXPECT_EQ(Special_start.value_or("?"), c.doctor ? "Neurologia" : "");
    page(2);
    // Without a default doctor the pilot page's doctor fields stay as built.
    EXPECT_EQ(text_of(W(win, "pp_nome")), c.doctor ? "MARIO" : "");
    EXPECT_EQ(text_of(W(win, "pp_cognome")), c.doctor ? "ROSSI" : "");
    EXPECT_EQ(text_of(W(win, "pp_mail")), c.doctor ? "m@rossi.it" : "");
    EXPECT_EQ(text_of(W(win, "pp_specialista")), c.doctor ? "Neurologia" : "");
    page(3);
    // The place on the second pilot page is the doctor's city, the fourth field of the record.
    EXPECT_EQ(text_of(W(win, "entry_luogo")), c.doctor ? "Palermo" : "");
    on_pp2_exit_clicked(nullptr, nullptr);
    pump();
  }
}

TEST_F(PrescrizioneTest, FullListShowsAccentedNamesAndEachRowChoosesItsOwnPatient) {
  write_patients({"ANNA NICOL\xC3\x92", "BRUNO VERDI"});
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  GtkWidget* view = W(win, "treeview3");
  EXPECT_EQ(rows_of(view), (std::vector<std::string>{"ANNA NICOL\xC3\x92", "BRUNO VERDI"}));
  // The first row got the cursor at opening and chose its own record.
  EXPECT_EQ(text_of(W(win, "entry_cod")), "C0");
  EXPECT_EQ(Nome_paziente.value_or(""), "ANNA NICOL\xC3\x92");
  // The second row chooses the second record; a search folds the accent.
  select_row(view, 1);
  EXPECT_EQ(text_of(W(win, "entry_cod")), "C1");
  EXPECT_STREQ(piano.codice.c_str(), "C1");
  EXPECT_EQ(Nome_paziente.value_or(""), "BRUNO VERDI");
  EXPECT_EQ(text_of(W(win, "entry_asp")), "ASP 1");
  EXPECT_STREQ(Asp_Residenza.c_str(), "ASP 1");
  GtkWidget* search = W(win, "entry_pres_search");
  set_text(search, "nicolo");
  press_key(search, GDK_KEY_Return);
  EXPECT_EQ(rows_of(view), (std::vector<std::string>{"ANNA NICOL\xC3\x92"}));
  EXPECT_EQ(text_of(W(win, "entry_cod")), "C0");
}

// The patients' list of the plan page is narrow: a long name ends in an
// ellipsis there, and the pointer on its row shows it whole.
TEST_F(PrescrizioneTest, ALongPatientNameCutInTheListShowsWholeInItsTooltip) {
  write_patients({"BONCOMPAGNI LUDOVISI DELLA ROVERE MARIA", "BRUNO VERDI"});
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  GtkWidget* view = W(win, "treeview3");
  // Whether a name is cut depends on the width its column got, so the layout is given several
  // rounds to settle before the question is asked.
  for (int i = 0; i < 10; ++i) pump();
  ASSERT_EQ(rows_of(view), (std::vector<std::string>{"BONCOMPAGNI LUDOVISI DELLA ROVERE MARIA", "BRUNO VERDI"}));
  EXPECT_TRUE(gtk_widget_get_has_tooltip(view));
  // The call gives the whole name for a row that is cut and an empty string for one that fits, so
  // the short name below has no tooltip text.
  EXPECT_EQ(vdl_list_cut_text(view, 0), "BONCOMPAGNI LUDOVISI DELLA ROVERE MARIA");
  EXPECT_EQ(vdl_list_cut_text(view, 1), "");
}

// "ross" is found in any part of a name and whatever its case, so the rows hold records 1 and 3.
// Each row must keep its own record number even after Ricerca_Paziente has gone back to 0.
TEST_F(PrescrizioneTest, SearchRowsKeepTheirRecordsAfterTheSearchFlagIsCleared) {
  write_patients({"ANNA BIANCHI", "DEROSSI ANNA", "MARCO VERDI", "ROSSI MARIO"});
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  GtkWidget* view = W(win, "treeview3");
  GtkWidget* search = W(win, "entry_pres_search");
  set_text(search, "ross");
  press_key(search, GDK_KEY_Return);
  EXPECT_EQ(rows_of(view), (std::vector<std::string>{"DEROSSI ANNA", "ROSSI MARIO"}));
  EXPECT_EQ(Ricerca_Paziente, 1);
  EXPECT_EQ(text_of(search), "");
  // Going to another page and back clears the flag but leaves the found rows in the list, which is
  // the state the selections below need.
  page(1);
  page(0);
  EXPECT_EQ(Ricerca_Paziente, 0);
  select_row(view, 1);
  // Row 1 of the result is record 3. Read as a row of the full list it would be record 1, with
  // code C1.
  EXPECT_EQ(text_of(W(win, "entry_cod")), "C3");
  select_row(view, 0);
  EXPECT_EQ(text_of(W(win, "entry_cod")), "C1");
  EXPECT_STREQ(piano.codice.c_str(), "C1");

  set_text(search, "zeta");
  // The keypad's Enter must search like the main one. Nothing matches, so the list empties, the
  // flag stays 0 and the text is kept in the entry.
  press_key(search, GDK_KEY_KP_Enter);
  EXPECT_TRUE(rows_of(view).empty());
  EXPECT_EQ(Ricerca_Paziente, 0);
  EXPECT_EQ(text_of(search), "zeta");

  // The reload button brings back the full list, empties the search and gives it the focus again.
  click(W(win, "button8"));
  EXPECT_EQ(rows_of(view).size(), 4u);
  EXPECT_EQ(text_of(search), "");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), search);
}

// A row remembers a record number, which stops being right once the file changes. Row 1 was MARCO
// VERDI, but in the new file record 1 is ANNA BIANCHI, so choosing by number alone would take
// another patient's data. The choice is refused, the list is read again and a message says so.
TEST_F(PrescrizioneTest, ARowOfAListOlderThanTheFileChoosesNobody) {
  write_patients({"ANNA BIANCHI", "MARCO VERDI"});
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  GtkWidget* view = W(win, "treeview3");
  ASSERT_STREQ(piano.codice.c_str(), "C0");
  // Another window rewrites the file: a new patient comes first.
  write_patients({"AARON ZETA", "ANNA BIANCHI", "MARCO VERDI"});
  select_row(view, 1);  // still shows MARCO VERDI, now record 2
  auto boxes = windows_titled("Messaggio");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(text_of(lookup_widget(boxes[0], "mex_label")), "Archivio modificato: elenco aggiornato");
  EXPECT_EQ(rows_of(view), (std::vector<std::string>{"AARON ZETA", "ANNA BIANCHI", "MARCO VERDI"}));
  // Nothing was taken from the stale row nor from the refill's first row.
  EXPECT_STREQ(piano.codice.c_str(), "C0");
  EXPECT_EQ(text_of(W(win, "entry_cod")), "C0");
  // The refilled list chooses again normally.
  select_row(view, 2);
  // The new row 2 is record 2, so the number and the name shown agree again.
  EXPECT_EQ(text_of(W(win, "entry_cod")), "C2");
}

// Follows one indication from the plan page to the pages after it: the reason text is made on
// entering page 1, and the pilot page's matching button on entering page 2.
TEST_F(PrescrizioneTest, IndicationsExcludeEachOtherAndThePilotPageFollows) {
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  set_active("checkbutton_riduzione_dolore_spasticita", true);
  EXPECT_EQ(Rid_Dolore_Spasticita, 1);
  EXPECT_EQ(Rid_Dolore_Cronico, 0);
  EXPECT_EQ(Rid_Dolore_Neuropatico, 0);
  EXPECT_FALSE(active("checkbutton_riduzione_dolore_cronico"));
  set_active("checkbutton_disturbi", false);
  EXPECT_EQ(No_Disturb, 0);
  Durata_Piano_T = 2;  // two months, as a calendar choice leaves it
  // Entering the page turns the two months into the word "Due".
  page(1);
  EXPECT_EQ(text_of(W(win, "scadenza_pt")), "Due");
  EXPECT_STREQ(Motivo.c_str(),
               "\n Riduzione del dolore associato a spasticità refrattaria\n ad altri trattameti NRS > 5");
  page(2);
  EXPECT_TRUE(active("pp_spasticita"));
  EXPECT_FALSE(active("pp_cronico"));
  // The pilot page rewrites the same field in capitals and turns the months into days, thirty to a
  // month: 2 gives "60".
  EXPECT_EQ(text_of(W(win, "scadenza_pt")), "DUE");
  EXPECT_EQ(text_of(W(win, "pp_giorni_ter")), "60");
  EXPECT_STREQ(Durata_Piano_G.c_str(), "60");
  // All three may be off.
  set_active("checkbutton_riduzione_dolore_spasticita", false);
  // The flags are 0 or 1, so a sum of 0 means that none is set.
  EXPECT_EQ(Rid_Dolore_Spasticita + Rid_Dolore_Cronico + Rid_Dolore_Neuropatico, 0);
}

// For the oil, 5 drops taken twice give 10.00 drops a day, with their content in milligrams. For
// the sachets, 2 of 0,5 g make g 1.00 each time and, 3 times a day, g 3.00. The quantity is
// written with a decimal comma, while the results use a point.
TEST_F(PrescrizioneTest, PilotPageDoseLines) {
  struct Case {
    const char* forma;
    const char* posologia;
    const char* frequenza;
    const char* quantita;
    const char *dose, *modalita;
  };
  const Case cases[] = {
      {"Estratto oleoso", "5", "2", "1", "10.00 gocce = 35.71 mg", "Somministra 5 gocce 2 volte al giorno"},
      {"Cartine", "2", "3", "0,5", "g 3.00", "Somministra g 1.00 3 volte al giorno"},
  };
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.forma);
    // Leaves the pilot page left open by the previous row, because its lines are worked out only
    // when the page is entered.
    page(0);
    // The form is set directly in the global, so the form's buttons take no part in this test.
    Global_ff = c.forma;
    set_combo_text(W(win, "combo_posologia"), c.posologia);
    set_combo_text(W(win, "combo_freq"), c.frequenza);
    ricetta.quantita = c.quantita;
    // The quantity and the excipient are set after the combos, just before the page that reads
    // them is entered.
    ricetta.quantita_eccipiente = "10";
    page(2);
    EXPECT_EQ(text_of(W(win, "pp_dose_die")), c.dose);
    EXPECT_EQ(text_of(W(win, "pp_somm_num")), c.frequenza);
    EXPECT_EQ(text_of(W(win, "pp_modalita")), c.modalita);
  }
}

// Every tool button of the four toolbars shows its picture, all of one size.
TEST_F(PrescrizioneTest, ToolbarPicturesAreLoadedAndOfOneSize) {
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  int buttons = 0;
  for (const char* bar : {"toolbar_piano_t", "toolbar_prescrizione", "toolbar_pp1", "toolbar_pp2"}) {
    GtkToolbar* toolbar = GTK_TOOLBAR(W(win, bar));
    for (int i = 0; i < gtk_toolbar_get_n_items(toolbar); ++i) {
      GtkToolItem* item = gtk_toolbar_get_nth_item(toolbar, i);
      if (!GTK_IS_TOOL_BUTTON(item)) continue;
      const char* caption = gtk_tool_button_get_label(GTK_TOOL_BUTTON(item));
      SCOPED_TRACE(std::string(bar) + " " + (caption ? caption : "?"));
      GtkWidget* image = gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(item));
      ASSERT_TRUE(image && GTK_IS_IMAGE(image));
      ASSERT_EQ(gtk_image_get_storage_type(GTK_IMAGE(image)), GTK_IMAGE_PIXBUF);
      GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(image));
      EXPECT_EQ(gdk_pixbuf_get_width(pixbuf), 32);
      EXPECT_EQ(gdk_pixbuf_get_height(pixbuf), 32);
      ++buttons;
    }
  }
  // Uscita, Reload, Consenso; nine on "Prescrizione" (the titration plan's
  // the ninth); two on each pilot page.
  EXPECT_EQ(buttons, 16);
}

// The whole text of an entry fits the room the entry gives it.
bool shows_whole(GtkWidget* entry) {
  // The area is the room for the text inside the entry's frame and padding, not the width of the
  // whole widget.
  GdkRectangle area{};
  gtk_entry_get_text_area(GTK_ENTRY(entry), &area);
  PangoRectangle ink{}, logical{};
  pango_layout_get_pixel_extents(gtk_entry_get_layout(GTK_ENTRY(entry)), &ink, &logical);
  // Compares the width of the laid-out text with that room. A width of 0 is refused, since an
  // entry without text would otherwise fit trivially.
  return logical.width > 0 && logical.width <= area.width;
}

// A patient's code is often the sixteen letters and digits of the fiscal
// code (many capitals M here, among the widest): the doctor reads it whole where the
// patient is shown.
TEST_F(PrescrizioneTest, APatientCodeOfSixteenCharactersShowsWhole) {
  // Written field by field, because the codes made by write_patients are only a few characters
  // long.
  env->write(
      "pazienti.bin",
      text_records({"ANNA ROSSI", "Via 1", "Palermo", "PA", "9000", "0901", "MNTMRC80M41H501W", "46", "F", "ASP"}, 10));
  env->write("default.bin", doctor_record());
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  // The text is checked first, so that the width is measured on all sixteen characters and not on
  // a shorter code.
  ASSERT_EQ(text_of(W(win, "entry_cod")), "MNTMRC80M41H501W");
  EXPECT_TRUE(shows_whole(W(win, "entry_cod")));
  page(2);
  ASSERT_EQ(text_of(W(win, "pp_cod")), "MNTMRC80M41H501W");
  EXPECT_TRUE(shows_whole(W(win, "pp_cod")));
}

// The plan expiry is a read-only field on a blue strip: the blue is the
// field's own background and its text is white, so the strip never reads
// as the ring of the keyboard focus around a white box.
TEST_F(PrescrizioneTest, ThePlanExpiryShowsOnItsColourNotInsideARing) {
  // Reads pixels of the strip and the field together: the colour must be the same outside the
  // field, on its edge and inside it. A white box or a frame would change one of the three points.
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  page(1);
  GtkWidget* box = W(win, "event_scadenza");
  GtkWidget* entry = W(win, "scadenza_pt");
  ASSERT_EQ(text_of(entry), "Uno");
  int ex = 0, ey = 0;
  // The points are given in the strip's coordinates because the strip is what gets painted, so the
  // field's corner is converted first.
  ASSERT_TRUE(gtk_widget_translate_coordinates(entry, box, 0, 0, &ex, &ey));
  const int w = gtk_widget_get_allocated_width(entry), h = gtk_widget_get_allocated_height(entry);
  // A very narrow field would put the third point, 4 pixels from its right end, on the text
  // itself.
  ASSERT_GT(w, 40);
  const std::vector<int> blue = {86, 98, 246};
  EXPECT_EQ(painted_at(box, 1, 1), blue);                    // the strip around the field
  EXPECT_EQ(painted_at(box, ex, ey + h / 2), blue);          // where the field's frame was
  EXPECT_EQ(painted_at(box, ex + w - 4, ey + h / 2), blue);  // inside the field, past its text
  GdkRGBA fg{};
  // The text colour is taken from the style, as the pixels of a letter's edge are blended with the
  // background.
  gtk_style_context_get_color(gtk_widget_get_style_context(entry), GTK_STATE_FLAG_NORMAL, &fg);
  EXPECT_DOUBLE_EQ(fg.red, 1.0);
  EXPECT_DOUBLE_EQ(fg.green, 1.0);
  EXPECT_DOUBLE_EQ(fg.blue, 1.0);
}

// Coming back to the page fills the substance list again, and a refill that put the cursor on its
// first row would turn the choice from BETA to ALFA. The globals and the cursor must both stay on
// BETA.
TEST_F(PrescrizioneTest, PageChangeKeepsTheChosenSubstanceAndItsRow) {
  // Three records of two fields each, so the row numbers are 0 for ALFA, 1 for BETA and 2 for
  // GAMMA.
  env->write("sostanze.bin", text_records({"ALFA", "0", "BETA", "0", "GAMMA", "0"}, 2));
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  page(1);
  GtkWidget* view = W(win, "treeview4");
  ASSERT_EQ(rows_of(view).size(), 3u);
  // A sachet prescription holds its substance only here.
  Sostanza_selezionata_ricetta = "BETA";
  ricetta.sostanze = "BETA";
  page(0);
  page(1);
  EXPECT_STREQ(Sostanza_selezionata_ricetta.c_str(), "BETA");
  EXPECT_EQ(ricetta.sostanze.value_or(""), "BETA");
  EXPECT_EQ(cursor_row(view), 1);
}

// The flags outlive the window, so the opening itself must bring them back to what the new buttons
// show. Some are changed through the buttons and the rest written directly, and a handful of each
// exclusive group is left in a state the buttons could not show at opening.
TEST_F(PrescrizioneTest, OpeningPutsEveryButtonFlagBackToItsBuiltState) {
  GtkWidget* win = open();
  ASSERT_NE(win, nullptr);
  // What a previous prescription may leave: sachets, inhaled, eligibility off.
  set_active("check_cartine", true);
  set_active("check_inalatoria", true);
  for (const char* b :
       {"checkbutton_disturbi", "checkbutton_terapia_psc", "checkbutton_gravidanza", "checkbutton_cons_informato",
        "checkbutton_anamnesi_cardio", "checkbutton_tempo_sufficiente_altri_farmaci"})
    set_active(b, false);
  // Confirms that the changes took effect, so that the values after the reopening are a real
  // return.
  ASSERT_EQ(Sel_Cartine, 1);
  ASSERT_EQ(Via_Inalatoria, 1);
  ASSERT_EQ(No_Disturb + No_Terap + No_Gravid + Cons_Inf + Anm_Cardio + Trat_Altri_Farm, 0);
  on_exit_prescrizione_clicked(nullptr, nullptr);
  pump();
  // Written while no window is open, so only the next opening can put them back.
  Rid_Dolore_Cronico = 0;
  Rid_Dolore_Neuropatico = 1;
  Prima_prescrizione = 1;
  MMG = 1;
  SPECIAL = 0;
  FM2 = 1;
  IMPORTAZIONE = 0;
  PP_CRONIC = 0;
  PP_GILLES = 1;
  PP_PROSEC = 0;
  PP_STOP_TR = 1;
  PP_PROSEC_SINT_PIU = 0;
  PP_SOSP_PEG = 1;
  PP_SOSTITUISCE = 0;
  PP_INTEGRA = 1;
  PP2_EF_IND = 1;
  PP2_612 = 1;
  PP2_NON_MDF = 1;
  PP2_TIMBRO = 0;
  win = open();
  ASSERT_NE(win, nullptr);
  // The arrays copy the flags' values where they are declared, so they must come after the
  // opening.
  const int ones[] = {Sel_Olio,   Via_Orale,          No_Disturb,         No_Terap,  No_Gravid,    Cons_Inf,
                      Anm_Cardio, Trat_Altri_Farm,    Rid_Dolore_Cronico, SPECIAL,   IMPORTAZIONE, PP_CRONIC,
                      PP_PROSEC,  PP_PROSEC_SINT_PIU, PP_SOSTITUISCE,     PP2_TIMBRO};
  for (int v : ones) EXPECT_EQ(v, 1);
  const int zeros[] = {Sel_Cartine,
                       Sel_Capsule,
                       Sel_Apribili,
                       Via_Inalatoria,
                       Rid_Dolore_Spasticita,
                       Rid_Dolore_Neuropatico,
                       Prima_prescrizione,
                       MMG,
                       FM2,
                       FM19,
                       PP_SPA,
                       PP_ANTIEMET,
                       PP_STIMOL,
                       PP_GLAUC,
                       PP_GILLES,
                       PP_ALTRO,
                       PP_PRIMA,
                       PP_STOP_TR,
                       PP_PROSEC_SINT_STAB,
                       PP_SOSP_PEG,
                       PP_SOSP_IND,
                       PP_SOSP_STAB,
                       PP_INTEGRA,
                       PP2_TR_PREC,
                       PP2_EF_IND,
                       PP2_INC,
                       PP2_MIN6,
                       PP2_612,
                       PP2_OVER12,
                       PP2_MIGLIORATA,
                       PP2_NON_MDF,
                       PP2_PEGGIORATA,
                       PP2_OLD_EF_IND};
  for (int v : zeros) EXPECT_EQ(v, 0);
  // The window shows what the flags say.
  EXPECT_TRUE(active("check_olio"));
  EXPECT_TRUE(active("check_orale"));
  EXPECT_TRUE(active("checkbutton_disturbi"));
  // The form copy is left alone: the register's reopening sets it before opening.
  EXPECT_STREQ(Global_ff.c_str(), "Cartine");
}

// A window built ahead leaves Prescrizione null, so its title among the hidden windows is how the
// test finds it.
std::vector<GtkWidget*> hidden_prescription_windows() { return hidden_windows_titled("Prescrizione"); }

// With the main window shown, the next prescription window is built while the
// program waits; it opens as a new one would, and never shows before.
TEST_F(PrescrizioneTest, AWindowBuiltAheadOpensAsANewOne) {
  write_patients({"ANNA BIANCHI", "BRUNO VERDI", "CARLO NERI"});
  EXPECT_TRUE(hidden_prescription_windows().empty());
  apri_deskbase_principale();
  // Built once the main window has been drawn.
  for (int i = 0; i < 2000 && hidden_windows_titled("Prescrizione").empty(); ++i) {
    pump();
    // Waits a millisecond a round for at most 2000 rounds and stops as soon as the hidden window
    // exists, because it is built while the program is idle and not by a call that returns it.
    g_usleep(1000);
  }
  std::vector<GtkWidget*> ahead = hidden_prescription_windows();
  ASSERT_EQ(ahead.size(), 1u);
  // The window exists but does not count as open: the pointer and the flag change only when it is
  // opened.
  EXPECT_EQ(Prescrizione, nullptr);
  EXPECT_EQ(PRESCRIZIONE_OPEN, 0);

  GtkWidget* win = open();
  // The same pointer shows that the window built ahead was used, not a second one built beside it.
  ASSERT_EQ(win, ahead[0]);
  EXPECT_TRUE(gtk_widget_get_visible(win));
  // None is built while one is open.
  EXPECT_TRUE(hidden_prescription_windows().empty());
  int width = 0, height = 0;
  // The size, dates, lists and focus must be those of a window built at opening, so the user
  // cannot tell the two apart.
  gtk_window_get_size(GTK_WINDOW(win), &width, &height);
  EXPECT_EQ(width, 1101);
  EXPECT_EQ(height, 721);
  for (const char* e : {"entry_data_sys", "entry_data_sys2", "entry_data_prescrizione", "pp_data_init"})
    EXPECT_EQ(text_of(W(win, e)), "15/03/26") << e;
  EXPECT_EQ(text_of(W(win, "entry_scadenza")), "15/4/26");
  EXPECT_EQ(combo_text(W(win, "combo_metodi")), "Sifap");
  EXPECT_TRUE(active("check_olio"));
  EXPECT_EQ(rows_of(W(win, "treeview3")), (std::vector<std::string>{"ANNA BIANCHI", "BRUNO VERDI", "CARLO NERI"}));
  EXPECT_EQ(text_of(W(win, "entry_cod")), "C0");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(win)), W(win, "entry_pres_search"));

  // Closed, it is forgotten, and the next one is built ahead.
  on_exit_prescrizione_clicked(nullptr, nullptr);
  pump();
  EXPECT_EQ(Prescrizione, nullptr);
  EXPECT_EQ(PRESCRIZIONE_OPEN, 0);
  ahead = hidden_prescription_windows();
  // Closing leaves one hidden window again. The closed one is gone, so the next opening never
  // meets the previous patient's widgets.
  ASSERT_EQ(ahead.size(), 1u);

  // A window built ahead and destroyed (every window closed) is not used.
  gtk_widget_destroy(ahead[0]);
  // The pointer in ahead is no longer usable after this. The program must notice the loss too and
  // build a new window at the next opening.
  pump();
  EXPECT_TRUE(hidden_prescription_windows().empty());
  win = open();
  ASSERT_NE(win, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(win));
  EXPECT_EQ(rows_of(W(win, "treeview3")).size(), 3u);
}

// Every way of closing: the windows that act on the prescription window go
// first, the composition is reset and no window is left.
TEST_F(PrescrizioneTest, EveryClosingTakesItsDependentWindowsAlong) {
  // Four buttons, one on each page, and the window manager's close must all end in the same state.
  enum Way { kPiano, kPrescrizione, kPilota1, kPilota2, kDelete };
  for (Way way : {kPiano, kPrescrizione, kPilota1, kPilota2, kDelete}) {
    SCOPED_TRACE(way);
    GtkWidget* win = open();
    ASSERT_NE(win, nullptr);
    GtkWidget* dependent[3];
    // The three globals through which the program reaches the windows that act on this one. Plain
    // top-level windows are put in their place, since only their closing matters here.
    GtkWidget** slots[3] = {&Selezione, &conferma_salva_pres, &window_cal};
    for (int i = 0; i < 3; ++i) {
      dependent[i] = gtk_window_new(GTK_WINDOW_TOPLEVEL);
      // GTK sets the local pointer to null when the window is really destroyed, so the test does
      // not rely on the global, which could be cleared while the window lives on.
      g_object_add_weak_pointer(G_OBJECT(dependent[i]), reinterpret_cast<gpointer*>(&dependent[i]));
      gtk_widget_show(dependent[i]);
      *slots[i] = dependent[i];
    }
    g_object_add_weak_pointer(G_OBJECT(win), reinterpret_cast<gpointer*>(&win));
    // These are given the opposite of the values expected after the closing, so each check below
    // needs a real reset.
    ARCHIVIO_IS_OPEN = 1;
    Salva_prescrizione = 0;
    Cerca_in_ricetta = 1;
    ricetta.sostanze = "ALFA";
    Ricetta_sostanze_count = 1;
    gtk_label_set_text(GTK_LABEL(W(win, "label_anteprima")), "Prepara ALFA g 1");
    switch (way) {
      case kPiano:
        click(W(win, "exit_piano_t"));
        break;
      case kPrescrizione:
        click(W(win, "exit_prescrizione"));
        break;
      case kPilota1:
        click(W(win, "pp1_exit"));
        break;
      case kPilota2:
        click(W(win, "pp2_exit"));
        break;
      case kDelete: {
        GdkEvent* ev = gdk_event_new(GDK_DELETE);
        // The event owns a reference to its window and drops it when freed, so one is added here;
        // otherwise the window would lose a reference it still needs.
        ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(win)));
        // Hands the event to GTK as if the window manager had asked for the closing, so the
        // window's own delete handler runs.
        gtk_main_do_event(ev);
        gdk_event_free(ev);
        pump();
        break;
      }
    }
    // Cleared by the weak pointer, so the window has been destroyed and not merely hidden.
    EXPECT_EQ(win, nullptr);
    EXPECT_EQ(Prescrizione, nullptr);
    EXPECT_EQ(PRESCRIZIONE_OPEN, 0);
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(dependent[i], nullptr) << i;
      // The global must be null as well, or later code would use a window that no longer exists.
      EXPECT_EQ(*slots[i], nullptr) << i;
    }
    EXPECT_EQ(ARCHIVIO_IS_OPEN, 0);
    EXPECT_EQ(Salva_prescrizione, 1);
    EXPECT_EQ(Cerca_in_ricetta, 0);
    // Closing forgets the recipe: the substance becomes unset, not just empty, and the count goes
    // back to 0 with it.
    EXPECT_FALSE(ricetta.sostanze.has_value());
    EXPECT_EQ(Ricetta_sostanze_count, 0);
    EXPECT_TRUE(windows_titled("Prescrizione").empty());
  }
}

}  // namespace
