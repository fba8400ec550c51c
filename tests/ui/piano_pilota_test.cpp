// The region and the therapeutic-plan and pilot-programme fields of the
// prescription window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "registries/medici_file.h"
#include "shell/bell.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

// Drives the check buttons and entries of a real prescription window and compares what they show
// with the global flags and strings behind them. apri opens the window, clicca and set_text act on
// it, and stati and valori turn buttons and flags into strings of digits that a table row can
// state briefly. The flags outlive a window, so the table tests close and reopen it between rows
// to start from the built state. The region tests follow the text of combo_regione into
// regione.bin, a 60-byte field, and back at the next opening.
class PianoPilotaTest : public UiTest {
 protected:
  // Protection, injected I/O faults and the composition are state of the whole process, not of a
  // window, so an earlier test could otherwise reach into this one.
  void SetUp() override {
    UiTest::SetUp();
    vdl::crypto_reset();
    vdl::io::io_reset();
    vdl::prescription_state_reset();
  }
  // Runs even when a test stops at a failed ASSERT, so a fault still armed or protection still on
  // does not reach the next test.
  void TearDown() override {
    UiTest::TearDown();
    vdl::io::io_reset();
    vdl::crypto_reset();
  }

  // The check is non-fatal because a fatal ASSERT cannot stand in a function that returns a value.
  // After a failed opening the caller gets null and goes on.
  GtkWidget* apri() {
    prescrizione();
    pump();
    EXPECT_NE(Prescrizione, nullptr);
    return Prescrizione;
  }
  // A click on a check button, as the user makes it.
  static void clicca(const char* name) {
    // gtk_button_clicked flips a check button whatever its state, so a name listed twice in a
    // table means on and off again, and one click on a button built active turns it off.
    GtkWidget* b = W(Prescrizione, name);
    if (b) gtk_button_clicked(GTK_BUTTON(b));
    pump();
  }
  // A name without a widget counts as not active, so the toggle call never gets a null.
  static bool attivo(const char* name) {
    GtkWidget* b = W(Prescrizione, name);
    return b && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(b));
  }
  // One digit per name in the order given: with pp_check_sosp off and pp_check_integra on, their
  // pair reads "01".
  static std::string stati(const std::vector<const char*>& names) {
    std::string s;
    for (const char* n : names) s += attivo(n) ? '1' : '0';
    return s;
  }
  // The pointers are read at the time of the call, after the clicks. A flag holding neither 0 nor
  // 1 gives '?', which no expected string contains, so a stray value fails the comparison.
  static std::string valori(const std::vector<int*>& flags) {
    std::string s;
    for (int* f : flags) s += *f == 1 ? '1' : (*f == 0 ? '0' : '?');
    return s;
  }
  static GtkWidget* combo() { return W(Prescrizione, "combo_regione"); }
  // The combo carries an editable entry as its child, and the text is read there because a region
  // typed by hand is not an item of the list.
  static std::string testo_combo() { return gtk_entry_get_text(GTK_ENTRY(gtk_bin_get_child(GTK_BIN(combo())))); }
  // Pads a text with zero bytes to the 60 that regione.bin holds: "Puglia" is 6 letters and 54
  // zeros. The text must not be longer than 60 bytes, as the subtraction is unsigned.
  static std::string campo(const std::string& text) { return text + std::string(60 - text.size(), '\0'); }
};

// The course-of-therapy buttons and the first-prescription pair, in this
// order, and the flags they keep.
const std::vector<const char*> kCorso = {"prima_prescrizione",      "prosecuzione",   "pp_prima",   "pp_prosecuzione",
                                         "pp_sospensione",          "pp_migliorata",  "pp_stabile", "pp_peggiorata",
                                         "pp_indesiderati_effetti", "pp_sosp_stabile"};
// Nine flags stand against ten buttons, because prima_prescrizione and prosecuzione share
// Prima_prescrizione. From pp_prima on, a button's flag is therefore one place to the left:
// pp_stabile is digit 7 of the buttons and digit 6 of the flags.
const std::vector<int*> kFlagCorso = {&Prima_prescrizione, &PP_PRIMA,           &PP_PROSEC,
                                      &PP_STOP_TR,         &PP_PROSEC_SINT_PIU, &PP_PROSEC_SINT_STAB,
                                      &PP_SOSP_PEG,        &PP_SOSP_IND,        &PP_SOSP_STAB};

// The improved and stable outcomes belong to pp_prosecuzione, the other three to pp_sospensione,
// and choosing an outcome switches the course. After pp_stabile and then pp_sosp_stabile,
// "0100100001" reads prosecuzione, pp_sospensione and pp_sosp_stabile. A course turned on by
// itself brings a default outcome, pp_migliorata or pp_peggiorata; turned off again, it leaves
// that outcome active. pp_prima clears the outcomes.
TEST_F(PianoPilotaTest, CourseOfTherapyAndThePair) {
  struct Case {
    std::vector<const char*> clicks;
    const char* buttons;  // kCorso afterwards, 1 = active
    const char* flags;    // kFlagCorso afterwards
  } cases[] = {
      {{}, "0101010000", "001010000"},
      {{"pp_sospensione"}, "0100100100", "000100100"},
      {{"pp_sospensione", "pp_sospensione"}, "0100000100", "000000100"},
      {{"pp_peggiorata"}, "0100100100", "000100100"},
      // a chosen outcome stays chosen when it turns its course on
      {{"pp_indesiderati_effetti"}, "0100100010", "000100010"},
      {{"pp_sosp_stabile"}, "0100100001", "000100001"},
      {{"pp_sospensione", "pp_stabile"}, "0101001000", "001001000"},
      {{"pp_stabile", "pp_sosp_stabile"}, "0100100001", "000100001"},
      {{"pp_sosp_stabile", "pp_stabile"}, "0101001000", "001001000"},
      {{"pp_migliorata"}, "0101000000", "001000000"},
      {{"pp_prima"}, "1010000000", "110000000"},
      {{"pp_prima", "pp_prosecuzione"}, "0101010000", "001010000"},
      {{"pp_stabile", "pp_prima", "pp_prosecuzione"}, "0101010000", "001010000"},
      // each button of the pair acts on its own new state
      {{"prosecuzione"}, "0001010000", "101010000"},
      {{"prosecuzione", "prosecuzione"}, "0101010000", "001010000"},
      {{"prosecuzione", "prima_prescrizione"}, "1010000000", "110000000"},
      {{"prima_prescrizione"}, "1010000000", "110000000"},
      {{"prima_prescrizione", "prima_prescrizione"}, "0010000000", "010000000"},
      {{"prima_prescrizione", "prosecuzione"}, "0101010000", "001010000"},
  };
  // Each row gets a new window, because opening puts the flags back to the built state. The first
  // row, without clicks, pins that state down.
  for (const Case& c : cases) {
    apri();
    std::string where = "clicks:";
    for (const char* n : c.clicks) {
      clicca(n);
      where += std::string(" ") + n;
    }
    EXPECT_EQ(stati(kCorso), c.buttons) << where;
    EXPECT_EQ(valori(kFlagCorso), c.flags) << where;
    click(W(Prescrizione, "pp1_exit"));
    // Fatal, because prescrizione() with a window still open only shows a message, and the next
    // row would then start from this row's buttons.
    ASSERT_EQ(Prescrizione, nullptr);
  }
}

// At most one button of a group is active, but none is allowed too: pp_cronico is built active, so
// a single click on it empties its group. Clicking pp_check_integra twice gives "00", since
// turning it off does not bring pp_check_sosp back. check_timbro_ssn is a group of one that starts
// active.
TEST_F(PianoPilotaTest, ExclusiveGroups) {
  struct Case {
    std::vector<const char*> clicks;
    std::vector<const char*> names;
    std::vector<int*> flags;
    const char* buttons;
    const char* values;
  } cases[] = {
      {{"pp_gilles"},
       {"pp_spasticita", "pp_cronico", "pp_anti_cinet", "pp_stimol", "pp_ipoten", "pp_gilles", "pp_altro"},
       {&PP_SPA, &PP_CRONIC, &PP_ANTIEMET, &PP_STIMOL, &PP_GLAUC, &PP_GILLES, &PP_ALTRO},
       "0000010",
       "0000010"},
      {{"pp_altro", "pp_spasticita"},
       {"pp_spasticita", "pp_cronico", "pp_anti_cinet", "pp_stimol", "pp_ipoten", "pp_gilles", "pp_altro"},
       {&PP_SPA, &PP_CRONIC, &PP_ANTIEMET, &PP_STIMOL, &PP_GLAUC, &PP_GILLES, &PP_ALTRO},
       "1000000",
       "1000000"},
      {{"pp_cronico"},
       {"pp_spasticita", "pp_cronico", "pp_anti_cinet", "pp_stimol", "pp_ipoten", "pp_gilles", "pp_altro"},
       {&PP_SPA, &PP_CRONIC, &PP_ANTIEMET, &PP_STIMOL, &PP_GLAUC, &PP_GILLES, &PP_ALTRO},
       "0000000",
       "0000000"},
      {{"pp_ipoten", "pp_stimol", "pp_anti_cinet"},
       {"pp_spasticita", "pp_cronico", "pp_anti_cinet", "pp_stimol", "pp_ipoten", "pp_gilles", "pp_altro"},
       {&PP_SPA, &PP_CRONIC, &PP_ANTIEMET, &PP_STIMOL, &PP_GLAUC, &PP_GILLES, &PP_ALTRO},
       "0010000",
       "0010000"},
      {{"pp_check_integra"}, {"pp_check_sosp", "pp_check_integra"}, {&PP_SOSTITUISCE, &PP_INTEGRA}, "01", "01"},
      {{"pp_check_integra", "pp_check_integra"},
       {"pp_check_sosp", "pp_check_integra"},
       {&PP_SOSTITUISCE, &PP_INTEGRA},
       "00",
       "00"},
      {{"check_ef_ind", "check_inc_pos"},
       {"check_no_ind", "check_ef_ind", "check_inc_pos"},
       {&PP2_TR_PREC, &PP2_EF_IND, &PP2_INC},
       "001",
       "001"},
      {{"check_no_ind"},
       {"check_no_ind", "check_ef_ind", "check_inc_pos"},
       {&PP2_TR_PREC, &PP2_EF_IND, &PP2_INC},
       "100",
       "100"},
      {{"check_minore6", "check_maggiore12", "check_612"},
       {"check_minore6", "check_612", "check_maggiore12"},
       {&PP2_MIN6, &PP2_612, &PP2_OVER12},
       "010",
       "010"},
      {{"check_si_effetti", "check_non_mdf"},
       {"check_migliorata2", "check_non_mdf", "check_peggiorata2", "check_si_effetti"},
       {&PP2_MIGLIORATA, &PP2_NON_MDF, &PP2_PEGGIORATA, &PP2_OLD_EF_IND},
       "0100",
       "0100"},
      {{"check_migliorata2", "check_peggiorata2", "check_peggiorata2"},
       {"check_migliorata2", "check_non_mdf", "check_peggiorata2", "check_si_effetti"},
       {&PP2_MIGLIORATA, &PP2_NON_MDF, &PP2_PEGGIORATA, &PP2_OLD_EF_IND},
       "0000",
       "0000"},
      {{"check_timbro_ssn"}, {"check_timbro_ssn"}, {&PP2_TIMBRO}, "0", "0"},
      {{"check_timbro_ssn", "check_timbro_ssn"}, {"check_timbro_ssn"}, {&PP2_TIMBRO}, "1", "1"},
  };
  for (const Case& c : cases) {
    apri();
    std::string where = "clicks:";
    for (const char* n : c.clicks) {
      clicca(n);
      where += std::string(" ") + n;
    }
    // Each row names its buttons and flags in the same order, so the two expected strings are
    // equal and a flag wired to the wrong button shows as a shifted digit.
    EXPECT_EQ(stati(c.names), c.buttons) << where;
    EXPECT_EQ(valori(c.flags), c.values) << where;
    click(W(Prescrizione, "pp1_exit"));
  }
}

// IMPORTAZIONE has no button of its own: it is 1 exactly when neither pp_fm2 nor pp_fm19 is
// active. Its return to 1 also fills pp_varieta from the recipe's substance, while choosing either
// button empties that entry.
TEST_F(PianoPilotaTest, PrescriberAndProduct) {
  apri();
  ricetta.sostanze = "Bedrocan";
  // Set after the opening, which itself assigns Special_start from the default doctor and would
  // overwrite a value given earlier.
  Special_start = "Neurologia";
  const std::vector<int*> flags = {&MMG, &SPECIAL, &FM2, &FM19, &IMPORTAZIONE};
  const std::vector<const char*> buttons = {"pp_mmg", "pp_special", "pp_fm2", "pp_fm19"};
  auto varieta = [] { return text_of(W(Prescrizione, "pp_varieta")); };
  auto specialista = [] { return text_of(W(Prescrizione, "pp_specialista")); };
  EXPECT_EQ(stati(buttons), "0100");
  EXPECT_EQ(valori(flags), "01001");

  clicca("pp_fm2");
  EXPECT_EQ(valori(flags), "01100");
  EXPECT_EQ(varieta(), "");
  clicca("pp_fm19");
  EXPECT_EQ(stati(buttons), "0101");
  EXPECT_EQ(valori(flags), "01010");
  EXPECT_EQ(varieta(), "");
  // The second click takes pp_fm19 away and leaves neither product chosen, so the flags go from
  // "01010" to "01001" and the substance comes back into the entry.
  clicca("pp_fm19");
  EXPECT_EQ(stati(buttons), "0100");
  EXPECT_EQ(valori(flags), "01001");
  EXPECT_EQ(varieta(), "Bedrocan");
  // With no substance in the recipe the same way back to IMPORTAZIONE must leave the entry empty.
  // The two clicks on pp_fm2 turn it on and off again.
  ricetta.sostanze.reset();
  clicca("pp_fm2");
  clicca("pp_fm2");
  EXPECT_EQ(varieta(), "");
  EXPECT_EQ(IMPORTAZIONE, 1);

  // The text is put in by hand so that the empty entry after pp_mmg proves a clearing.
  text_to(Prescrizione, "pp_specialista", "Neurologia");
  clicca("pp_mmg");
  EXPECT_EQ(stati(buttons), "1000");
  EXPECT_EQ(valori(flags), "10001");
  EXPECT_EQ(specialista(), "");
  // A tick taken away clears its flag.
  clicca("pp_mmg");
  EXPECT_EQ(stati(buttons), "0000");
  EXPECT_EQ(valori(flags), "00001");

  clicca("pp_mmg");
  clicca("pp_special");
  EXPECT_EQ(stati(buttons), "0100");
  EXPECT_EQ(valori(flags), "01001");
  EXPECT_EQ(specialista(), "Neurologia");
  // Turning pp_special off clears only its flag. The specialisation stays in the entry; it is
  // choosing pp_mmg that empties it.
  clicca("pp_special");
  EXPECT_EQ(valori(flags), "00001");
  EXPECT_EQ(specialista(), "Neurologia");

  // Without a specialisation the entry keeps what it shows.
  Special_start = "";
  text_to(Prescrizione, "pp_specialista", "");
  clicca("pp_special");
  EXPECT_EQ(valori(flags), "01001");
  EXPECT_EQ(specialista(), "");
  Special_start.reset();
  // pp_special is active here and a click would turn it off, so pp_mmg takes its place first. The
  // next click then turns it on with Special_start unset instead of empty.
  clicca("pp_mmg");
  clicca("pp_special");
  EXPECT_EQ(valori(flags), "01001");
  EXPECT_EQ(specialista(), "");
}

// The flags are globals while the buttons are built anew, so a reopened window could show one
// choice and keep another. The clicks move flags away from the built state, and after the
// reopening both sides must agree again.
TEST_F(PianoPilotaTest, TheNextPatientStartsFromTheButtonsAsShown) {
  apri();
  clicca("pp_gilles");
  clicca("pp_mmg");
  clicca("pp_sospensione");
  clicca("check_si_effetti");
  clicca("check_timbro_ssn");
  // Shows that the clicks did reach the flags; otherwise the values after the reopening would
  // prove nothing.
  ASSERT_EQ(PP_GILLES, 1);
  ASSERT_EQ(PP_CRONIC, 0);
  click(W(Prescrizione, "pp2_exit"));
  ASSERT_EQ(Prescrizione, nullptr);
  apri();
  EXPECT_TRUE(attivo("pp_cronico"));
  EXPECT_FALSE(attivo("pp_gilles"));
  EXPECT_EQ(PP_GILLES, 0);
  EXPECT_EQ(PP_CRONIC, 1);
  EXPECT_EQ(MMG, 0);
  EXPECT_EQ(SPECIAL, 1);
  EXPECT_EQ(PP_STOP_TR, 0);
  EXPECT_EQ(PP_SOSP_PEG, 0);
  EXPECT_EQ(PP_PROSEC, 1);
  EXPECT_EQ(PP_PROSEC_SINT_PIU, 1);
  EXPECT_EQ(PP2_OLD_EF_IND, 0);
  EXPECT_EQ(PP2_TIMBRO, 1);
  // Re-activating the button already on runs nothing: the flag was right.
  clicca("pp_gilles");
  // The click on pp_gilles had turned pp_cronico off, so this one turns it on again and clears
  // PP_GILLES.
  clicca("pp_cronico");
  EXPECT_EQ(PP_CRONIC, 1);
  EXPECT_EQ(PP_GILLES, 0);
}

// Every change of an entry is copied at once into its optional string, whether it comes from a
// whole new text or from one inserted letter.
TEST_F(PianoPilotaTest, TheTextsOfTheSecondPilotPage) {
  apri();
  struct Case {
    const char* entry;
    std::optional<std::string>* text;
  } cases[] = {
      {"entry_altro", &TEXT_ALTRO},
      {"entry_prodotto", &TEXT_PRODOTTO},
      {"entry_posologia", &TEXT_POSOLOGIA},
      {"entry_osservazioni", &TEXT_OSSERVAZIONI},
      {"entry_luogo", &TEXT_LUOGO},
      {"entry_data_ultima", &TEXT_DATA_ULTIMA},
      {"entry_data_prescrizione", &TEXT_DATA_PRESCRIZIONE},
  };
  for (const Case& c : cases) {
    set_text(W(Prescrizione, c.entry), "Testo è lungo");
    EXPECT_EQ(c.text->value_or("<unset>"), "Testo è lungo") << c.entry;
    gint start = 0;
    // Inserts one byte at position 0, as typing at the start of the entry does. The call moves the
    // position past the new letter, which is why start is set again for each entry.
    gtk_editable_insert_text(GTK_EDITABLE(W(Prescrizione, c.entry)), "!", 1, &start);
    EXPECT_EQ(c.text->value_or("<unset>"), "!Testo è lungo") << c.entry;
    // An emptied entry leaves a string that is present and empty, not an unset one; "<unset>"
    // keeps the two apart.
    set_text(W(Prescrizione, c.entry), "");
    EXPECT_EQ(c.text->value_or("<unset>"), "") << c.entry;
  }
  // The window's close forgets them.
  set_text(W(Prescrizione, "entry_osservazioni"), "Nota");
  click(W(Prescrizione, "pp2_exit"));
  EXPECT_FALSE(TEXT_OSSERVAZIONI.has_value());
}

// Either pair also switches the other, so a click on the pilot page reaches prima_prescrizione as
// well. The search entry sits on page 1, and taking the focus while page 2 is shown would send the
// keys to a hidden entry.
TEST_F(PianoPilotaTest, ThePairGivesTheSearchTheFocusOnlyOnItsPage) {
  apri();
  GtkNotebook* nb = GTK_NOTEBOOK(W(Prescrizione, "notebook4"));
  GtkWidget* cerca = W(Prescrizione, "cerca_sostanze");
  gtk_notebook_set_current_page(nb, 2);
  pump();
  // Read after the page change, which may itself move the focus, so that only the click is judged.
  GtkWidget* before = gtk_window_get_focus(GTK_WINDOW(Prescrizione));
  clicca("pp_prima");
  EXPECT_TRUE(attivo("prima_prescrizione"));
  EXPECT_NE(gtk_window_get_focus(GTK_WINDOW(Prescrizione)), cerca);
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(Prescrizione)), before);
  clicca("pp_prosecuzione");
  EXPECT_NE(gtk_window_get_focus(GTK_WINDOW(Prescrizione)), cerca);

  gtk_notebook_set_current_page(nb, 1);
  pump();
  clicca("prima_prescrizione");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(Prescrizione)), cerca);
  // Takes the focus off the search entry, or the next check would pass on the focus left by the
  // previous click.
  gtk_widget_grab_focus(W(Prescrizione, "quantita_sostanze"));
  clicca("prosecuzione");
  EXPECT_EQ(gtk_window_get_focus(GTK_WINDOW(Prescrizione)), cerca);
}

// ---------------------------------------------------------------------------
// Region.

TEST_F(PianoPilotaTest, TheStoredRegionAtOpening) {
  // Stands before the first opening so that it catches what loading a region logs; the loop at the
  // end turns each warning into a failure. Stored names are matched without outer blanks and
  // without regard to case, so " lAzIo " selects item 6. A name outside the list is shown with no
  // item selected, and each of the two bytes that are not UTF-8 becomes a replacement character.
  LogCatcher log;
  struct Case {
    const char* what;
    std::string bytes;  // "regione.bin", or "<none>"
    int active;         // item selected, -1 for none
    std::string shown;  // text of the combo's entry
  } cases[] = {
      {"missing", "<none>", 0, "Abruzzo"},
      {"empty", "", 0, "Abruzzo"},
      {"all zeros", std::string(60, '\0'), 0, "Abruzzo"},
      {"blanks only", campo("    "), 0, "Abruzzo"},
      {"one of the twenty", campo(" lAzIo "), 6, "Lazio"},
      {"short file", "Molise", 10, "Molise"},
      {"typed by hand", campo("Atlantide"), -1, "Atlantide"},
      {"not UTF-8", campo("Reg\xff\xfe"), -1, "Reg\xef\xbf\xbd\xef\xbf\xbd"},
  };
  for (const Case& c : cases) {
    // Takes away the previous row's file, so that "missing" holds whatever its place in the table.
    std::remove("regione.bin");
    if (c.bytes != "<none>") env->write("regione.bin", c.bytes);
    apri();
    EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo())), c.active) << c.what;
    EXPECT_EQ(testo_combo(), c.shown) << c.what;
    // Opening writes nothing.
    if (c.bytes == "<none>")
      EXPECT_FALSE(env->exists("regione.bin")) << c.what;
    else
      EXPECT_EQ(env->read("regione.bin"), c.bytes) << c.what;
    GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(combo()));
    // A name typed by hand is shown in the entry but never added to the list.
    EXPECT_EQ(gtk_tree_model_iter_n_children(model, nullptr), 20) << c.what;
    click(W(Prescrizione, "exit_piano_t"));
  }
  for (const std::string& m : log.warnings()) ADD_FAILURE() << "logged: " << m;
}

TEST_F(PianoPilotaTest, EveryLetterTypedRewritesTheRegion) {
  apri();
  const long bells_before = vdl_bell_count();
  GtkEditable* e = GTK_EDITABLE(gtk_bin_get_child(GTK_BIN(combo())));
  // Emptying the entry stores nothing, and neither did the opening, so there is still no file.
  set_text(GTK_WIDGET(e), "");
  EXPECT_FALSE(env->exists("regione.bin"));
  std::string typed;
  for (const char* letter : {"M", "o", "l", "i", "s", "e"}) {
    // The end of the present text, so each letter is appended as a user types it and the file must
    // hold "M", then "Mo", and so on.
    gint pos = gtk_entry_get_text_length(GTK_ENTRY(e));
    gtk_editable_insert_text(e, letter, 1, &pos);
    pump();
    typed += letter;
    EXPECT_EQ(env->read("regione.bin"), campo(typed)) << typed;
  }
  // Choosing an item stores it; blanks around a typed name go.
  gtk_combo_box_set_active(GTK_COMBO_BOX(combo()), 12);
  pump();
  EXPECT_EQ(env->read("regione.bin"), campo("Puglia"));
  set_text(GTK_WIDGET(e), "  Toscana  ");
  EXPECT_EQ(env->read("regione.bin"), campo("Toscana"));
  // Emptying the entry keeps the last region.
  set_text(GTK_WIDGET(e), "   ");
  EXPECT_EQ(env->read("regione.bin"), campo("Toscana"));
  set_text(GTK_WIDGET(e), "");
  EXPECT_EQ(env->read("regione.bin"), campo("Toscana"));
  // Too long for the field: cut at 59 bytes between two letters.
  std::string e30, e29;
  // The letter takes two bytes in UTF-8, so thirty of them are 60 bytes, one more than fits before
  // the closing zero. Byte 59 falls inside the last letter, so 29 letters or 58 bytes stay and two
  // zeros fill the field.
  for (int i = 0; i < 30; ++i) e30 += "\xc3\xa8";
  for (int i = 0; i < 29; ++i) e29 += "\xc3\xa8";
  set_text(GTK_WIDGET(e), e30.c_str());
  EXPECT_EQ(env->read("regione.bin"), e29 + std::string(2, '\0'));

  click(W(Prescrizione, "exit_piano_t"));
  apri();
  // The cut name comes back unchanged, which it would not if a letter had been split.
  EXPECT_EQ(testo_combo(), e29);
  EXPECT_EQ(vdl_bell_count(), bells_before);
}

// Protection is turned on before the opening, so both the write and the later read go through it.
// env reads the bytes as they lie on disk.
TEST_F(PianoPilotaTest, TheRegionIsScrambledWhileProtectionIsOn) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  apri();
  set_text(gtk_bin_get_child(GTK_BIN(combo())), "Sicilia");
  std::string raw = env->read("regione.bin");
  EXPECT_EQ(raw.size(), 60u);
  EXPECT_EQ(raw.find("Sicilia"), std::string::npos);
  // Looks for an inner piece as well, since a name changed only in its first letter would pass the
  // check above.
  EXPECT_EQ(raw.find("icil"), std::string::npos);
  click(W(Prescrizione, "exit_piano_t"));
  apri();
  // Item 14 is the region typed before, so the scrambled field was turned back into its name.
  EXPECT_EQ(gtk_combo_box_get_active(GTK_COMBO_BOX(combo())), 14);
}

TEST_F(PianoPilotaTest, AFailedRegionWriteIsSilentAndKeepsTheOldRegion) {
  env->write("regione.bin", campo("Umbria"));
  apri();
  long bells_before = vdl_bell_count();
  // Armed only after the opening, so that the window's own file work does not use up the fault.
  vdl::io::io_fail_nth(1, ENOSPC, true);
  set_text(gtk_bin_get_child(GTK_BIN(combo())), "Veneto");
  // Proves that a write was tried and failed; an unchanged file alone could also mean that nothing
  // was written.
  EXPECT_TRUE(vdl::io::io_fault_fired());
  vdl::io::io_reset();
  EXPECT_EQ(env->read("regione.bin"), campo("Umbria"));
  EXPECT_EQ(testo_combo(), "Veneto");
  EXPECT_TRUE(windows_titled("Messaggio").empty());
  EXPECT_EQ(vdl_bell_count(), bells_before);
  // The next letter is stored again.
  gint pos = 6;
  // Position 6 is the end of "Veneto". The failed write left the entry as typed, so the next
  // change stores the whole text and not only the new letter.
  gtk_editable_insert_text(GTK_EDITABLE(gtk_bin_get_child(GTK_BIN(combo()))), "x", 1, &pos);
  EXPECT_EQ(env->read("regione.bin"), campo("Venetox"));
}

}  // namespace
