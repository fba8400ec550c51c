#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "converter/converter_window.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/windows.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

// Apart from apri(), the helpers are static and take the window as an argument, so a test with two
// windows open can say which one it acts on.
class ConverterTest : public UiTest {
 protected:
  // Returns the window through the global base, so a second call yields the second window. The
  // check is an EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
  // value; after a failure the caller still receives the null pointer.
  GtkWidget* apri() {
    apri_convertitore();
    pump();
    EXPECT_NE(base, nullptr);
    return base;
  }
  // Setting a radio button that is already active emits no signal in GTK, so this causes a change
  // just when the window was in the other direction. Call it before filling the result entries or
  // checking the focus, as the change affects both.
  static void direzione_mg_g_a_mg_ml(GtkWidget* win) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "radio_g_to_ml")), TRUE);
    pump();
  }
  // Gives the widget that holds the focus inside this window, which GTK keeps even when the window
  // itself is not the active one on the desktop.
  static GtkWidget* fuoco(GtkWidget* win) { return gtk_window_get_focus(GTK_WINDOW(win)); }
  // Clicks `button` of `win` and returns what went to standard output.
  static std::string clicca(GtkWidget* win, const char* button) {
    // gtest allows one capture of standard output at a time, so nothing between this call and
    // GetCapturedStdout may start another or leave the function early.
    testing::internal::CaptureStdout();
    click(W(win, button));
    return testing::internal::GetCapturedStdout();
  }
  // Sets all six entries, results included, so that a test can plant old figures in entry3, entry5
  // and entry6 and see whether a click replaces, empties or keeps them.
  static void riempi(GtkWidget* win, const char* e1, const char* e2, const char* e3, const char* e4, const char* e5,
                     const char* e6) {
    set_text(W(win, "entry1"), e1);
    set_text(W(win, "entry2"), e2);
    set_text(W(win, "entry3"), e3);
    set_text(W(win, "entry4"), e4);
    set_text(W(win, "entry5"), e5);
    set_text(W(win, "entry6"), e6);
  }
  // Texts of the message boxes shown, oldest first.
  static std::vector<std::string> messaggi() {
    std::vector<std::string> out;
    // Collects the boxes still open at this moment, not just those from the last click; a test
    // that checks twice has to call chiudi_messaggi() in between.
    for (GtkWidget* box : windows_titled("Messaggio")) out.push_back(text_of(W(box, "mex_label")));
    return out;
  }
  static void chiudi_messaggi() {
    for (GtkWidget* box : windows_titled("Messaggio")) click(W(box, "chiudi_mex"));
  }
  static std::vector<std::string> testi(GtkWidget* win) {
    std::vector<std::string> out;
    // The order fixes the indexes used by the tests: 0 is entry1, so the converted value is at 2,
    // the mg in 1 g at 4 and the drop figure at 5.
    for (const char* e : {"entry1", "entry2", "entry3", "entry4", "entry5", "entry6"})
      out.push_back(text_of(W(win, e)));
    return out;
  }
};

// GdkRGBA channels run from 0 to 1, so they are scaled to 0..255 before comparing. The tolerance
// of 0.5 absorbs rounding yet still tells neighbouring values apart: 107 passes against 107 and
// fails against 108. The widget's builder name is added to a failure, since one test checks
// several widgets.
void expect_colour(GtkWidget* w, int r, int g, int b) {
  GdkRGBA c = background_of(w);
  EXPECT_NEAR(c.red * 255, r, 0.5) << gtk_buildable_get_name(GTK_BUILDABLE(w));
  EXPECT_NEAR(c.green * 255, g, 0.5) << gtk_buildable_get_name(GTK_BUILDABLE(w));
  EXPECT_NEAR(c.blue * 255, b, 0.5) << gtk_buildable_get_name(GTK_BUILDABLE(w));
}

TEST_F(ConverterTest, OpensWithItsFieldsColoursAndFocus) {
  GtkWidget* win = apri();
  ASSERT_NE(win, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(win)), "Convertitore");
  gint w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(win), &w, &h);
  EXPECT_EQ(w, 400);
  EXPECT_EQ(h, 728);
  GtkRequisition minimo;
  gtk_widget_get_preferred_size(win, &minimo, nullptr);
  EXPECT_LE(minimo.width, 400) << "the fields fit the window";
  EXPECT_LE(minimo.height, 728) << "the fields fit the window";
  EXPECT_EQ(testi(win), (std::vector<std::string>{"0,92", " ", "", "28", " ", ""}));
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, "entry1"))), 6);
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, "entry2"))), 10);
  EXPECT_EQ(gtk_entry_get_max_length(GTK_ENTRY(W(win, "entry3"))), 29);
  EXPECT_FALSE(gtk_editable_get_editable(GTK_EDITABLE(W(win, "entry6"))));
  EXPECT_TRUE(gtk_editable_get_editable(GTK_EDITABLE(W(win, "entry5"))));
  EXPECT_EQ(text_of(W(win, "label_densita2")), "Densita in g/cm^3");
  EXPECT_EQ(text_of(W(win, "label_g_to_g")), "THC in mg/ml");
  EXPECT_EQ(text_of(W(win, "label_g_to_ml")), "THC in mg/g");
  EXPECT_EQ(text_of(W(win, "label21")), "Gocce per ml");
  EXPECT_EQ(text_of(W(win, "label22")), "Mg di THC in 1 ml");
  EXPECT_EQ(text_of(W(win, "label23")), "Mg di THC in 1 goccia");
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(win, "radio_ml_to_g"))));
  EXPECT_FALSE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(W(win, "radio_g_to_ml"))));
  EXPECT_EQ(converter_direzione(win), 0);
  EXPECT_EQ(fuoco(win), W(win, "entry2"));
  expect_colour(W(win, "eventbox5"), 23, 107, 146);
  expect_colour(W(win, "toolbar3"), 255, 255, 255);
  expect_colour(W(win, "eventbox6"), 221, 244, 252);
}

TEST_F(ConverterTest, ToolbarButtonsCarryPicturesCaptionsAndTooltips) {
  GtkWidget* win = apri();
  struct Button {
    const char* name;
    const char* picture;
    const char* caption;
    const char* tooltip;
  };
  const Button buttons[] = {
      {"button_thc", "converti.png", "Converti", "Da mg/g a mg/ml e viceversa"},
      {"button_clean", "convert_clean.png", "Pulisci", "Pulisce i campi"},
      {"button_info", "system-help.png", "Autore", "Autore"},
      {"button_gocce", "applications-science.png", "THC x goccia",
       "Calcola i mg di THC per goccia (mg/ml diviso gocce per ml)"},
      {"button_exit", "exit.png", "Uscita", "Chiude il convertitore"},
  };
  GtkWidget* toolbar = W(win, "toolbar3");
  EXPECT_EQ(gtk_orientable_get_orientation(GTK_ORIENTABLE(toolbar)), GTK_ORIENTATION_VERTICAL);
  ASSERT_EQ(gtk_toolbar_get_n_items(GTK_TOOLBAR(toolbar)), 5);
  for (int i = 0; i < 5; ++i) {
    const Button& b = buttons[i];
    GtkWidget* button = W(win, b.name);
    EXPECT_EQ(GTK_WIDGET(gtk_toolbar_get_nth_item(GTK_TOOLBAR(toolbar), i)), button) << b.name;
    EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(button)), b.caption);
    gchar* tip = gtk_widget_get_tooltip_text(button);
    EXPECT_STREQ(tip, b.tooltip) << b.name;
    g_free(tip);
    GtkRequisition req;
    gtk_widget_get_preferred_size(button, &req, nullptr);
    EXPECT_GE(req.width, 90) << b.name;
    EXPECT_GE(req.height, 90) << b.name;
    GtkWidget* icon = gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(button));
    ASSERT_TRUE(icon && GTK_IS_IMAGE(icon)) << b.name;
    gchar* file = nullptr;
    g_object_get(icon, "file", &file, nullptr);
    std::string path = file ? file : "";
    g_free(file);
    EXPECT_TRUE(g_str_has_suffix(path.c_str(), (std::string("/") + b.picture).c_str())) << b.name << ": " << path;
  }
  gchar* file = nullptr;
  g_object_get(W(win, "image16"), "file", &file, nullptr);
  EXPECT_TRUE(file && g_str_has_suffix(file, "/iconbase.png")) << (file ? file : "(none)");
  g_free(file);
}

TEST_F(ConverterTest, MgPerGramToMgPerMlAndTheDropFigure) {
  GtkWidget* win = apri();
  // Chosen before the value is typed and the button clicked, because a change of direction moves
  // the focus to the density and empties converted figures.
  direzione_mg_g_a_mg_ml(win);
  EXPECT_EQ(converter_direzione(win), 1);
  set_text(W(win, "entry2"), "150");
  std::string out = clicca(win, "button_thc");
  // 150 mg/g times 0.92 g/cm^3 is 138.000 mg/ml. The same figure goes to entry5 as the mg in 1 g,
  // and 138 divided by the 28 default drops is 4.928..., shown as 4.93.
  EXPECT_EQ(text_of(W(win, "entry3")), "138.000");
  EXPECT_EQ(text_of(W(win, "entry5")), "138.000");
  EXPECT_EQ(text_of(W(win, "entry6")), "4.93");
  // A successful conversion prints nothing, unlike button_gocce, which prints its figure.
  EXPECT_EQ(out, "");
  EXPECT_EQ(fuoco(win), W(win, "entry2"));
}

TEST_F(ConverterTest, MgPerMlToMgPerGram) {
  GtkWidget* win = apri();
  set_text(W(win, "entry2"), "138");
  clicca(win, "button_thc");
  EXPECT_EQ(text_of(W(win, "entry3")), "150.000");
  // "Mg di THC in 1 ml" takes the value in mg/ml, never the mg/g result:
  // 138 mg/ml at 28 drops per ml is 4.93 mg a drop.
  EXPECT_EQ(text_of(W(win, "entry5")), "138.000");
  EXPECT_EQ(text_of(W(win, "entry6")), "4.93");
}

TEST_F(ConverterTest, CommaAndPointGiveTheSameFigures) {
  GtkWidget* win = apri();
  struct Pair {
    const char* comma[2];
    const char* point[2];
    int direction;
  };
  // Both directions are covered. The results are about 138.46 (150.5 x 0.92), 150.27 (138.25 /
  // 0.92) and 12.38 (12.75 / 1.03), so dropping the decimals of an input would change them.
  const Pair pairs[] = {
      {{"0,92", "150,5"}, {"0.92", "150.5"}, 1},
      {{"0,92", "138,25"}, {"0.92", "138.25"}, 0},
      {{"1,03", "12,75"}, {"1.03", "12.75"}, 0},
  };
  for (const auto& p : pairs) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, p.direction ? "radio_g_to_ml" : "radio_ml_to_g")), TRUE);
    riempi(win, p.comma[0], p.comma[1], "", "28", "", "");
    clicca(win, "button_thc");
    auto with_comma = testi(win);
    // The results are emptied again before the second run, so figures left by the comma run cannot
    // pass for those of the point run.
    riempi(win, p.point[0], p.point[1], "", "28", "", "");
    clicca(win, "button_thc");
    auto with_point = testi(win);
    EXPECT_EQ(with_comma[2], with_point[2]) << p.point[1];
    EXPECT_EQ(with_comma[4], with_point[4]) << p.point[1];
    EXPECT_EQ(with_comma[5], with_point[5]) << p.point[1];
    // Besides the format, this rules out two empty results, which would have compared equal above.
    EXPECT_NE(with_point[2].find('.'), std::string::npos) << "a point, never the locale's comma";
    EXPECT_EQ(with_point[2].find(','), std::string::npos);
  }
}

// A result the new inputs do not determine is emptied (never left beside
// the new figures, where it could be read as a dose), and a message box
// says why, besides the line on standard output.
TEST_F(ConverterTest, DensityZeroEmptiesEveryResultAndSaysWhy) {
  GtkWidget* win = apri();
  // The opening direction divides by the density, so zero leaves no result. The three result
  // entries start with old figures to prove that they are emptied and not just left unwritten.
  riempi(win, "0", "138", "1.000", "28", "2.000", "0.07");
  std::string out = clicca(win, "button_thc");
  EXPECT_EQ(out, "densità non valida\n");
  EXPECT_EQ(testi(win), (std::vector<std::string>{"0", "138", "", "28", "", ""}));
  EXPECT_EQ(messaggi(), std::vector<std::string>{"Densità non valida (zero): nessun risultato."});
}

TEST_F(ConverterTest, ZeroDropsPerGramEmptiesTheDropFigureFromBothButtons) {
  GtkWidget* win = apri();
  direzione_mg_g_a_mg_ml(win);
  riempi(win, "0,92", "150", "", "0", "", "7.77");
  std::string out = clicca(win, "button_thc");
  EXPECT_EQ(out, "gocce per grammo non valide\n");
  EXPECT_EQ(text_of(W(win, "entry3")), "138.000");
  EXPECT_EQ(text_of(W(win, "entry5")), "138.000");
  EXPECT_EQ(text_of(W(win, "entry6")), "");
  const std::string motivo = "Gocce per ml non valide (zero):\nmg di THC in 1 goccia non calcolati.";
  EXPECT_EQ(messaggi(), std::vector<std::string>{motivo});
  chiudi_messaggi();

  set_text(W(win, "entry6"), "7.77");
  out = clicca(win, "button_gocce");
  EXPECT_EQ(out, "gocce per grammo non valide\n");
  EXPECT_EQ(text_of(W(win, "entry6")), "");
  EXPECT_EQ(messaggi(), std::vector<std::string>{motivo});
}

TEST_F(ConverterTest, MissingTextsEmptyTheResultsTheyLeaveOpen) {
  const std::string senza_goccia =
      "Mancano i mg di THC in 1 ml o le gocce per ml:\nmg di THC in 1 goccia non calcolati.";
  struct Case {
    const char* e1;
    const char* e2;
    const char* e4;
    const char* e5;
    const char* button;
    const char* out;
    std::vector<std::string> after;  // entry1 .. entry6
    std::string motivo;
  };
  const Case cases[] = {
      {"",
       "150",
       "28",
       "2",
       "button_thc",
       "testo mancante entry1\n",
       {"", "150", "", "28", "", ""},
       "Manca la densità: nessun risultato."},
      {"0,92",
       "",
       "28",
       "2",
       "button_thc",
       "testo mancante entry2\n",
       {"0,92", "", "", "28", "", ""},
       "Manca il valore da convertire: nessun risultato."},
      {"0,92", "150", "28", "", "button_gocce", "testo mancante", {"0,92", "150", "1", "28", "", ""}, senza_goccia},
      {"0,92", "150", "", "2", "button_gocce", "testo mancante", {"0,92", "150", "1", "", "2", ""}, senza_goccia},
      // With no drops per gram "Converti" still converts, prints nothing,
      // and the old drop figure goes.
      {"0,92", "138", "", "", "button_thc", "", {"0,92", "138", "150.000", "", "138.000", ""}, senza_goccia},
  };
  GtkWidget* win = apri();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " " + c.e1 + "/" + c.e2 + "/" + c.e4 + "/" + c.e5);
    riempi(win, c.e1, c.e2, "1", c.e4, c.e5, "3");
    EXPECT_EQ(clicca(win, c.button), c.out);
    EXPECT_EQ(testi(win), c.after);
    EXPECT_EQ(messaggi(), std::vector<std::string>{c.motivo});
    chiudi_messaggi();
  }
}

// The value and the converted value of one direction next to the labels of
// the other would be read the wrong way round (a value typed as mg/ml read
// as mg/g): choosing the other direction empties both, with the mg in 1 ml
// and the drop figure that came from the conversion.
TEST_F(ConverterTest, TheOtherDirectionEmptiesTheConvertedFigures) {
  GtkWidget* win = apri();
  direzione_mg_g_a_mg_ml(win);
  set_text(W(win, "entry2"), "150");
  clicca(win, "button_thc");
  ASSERT_EQ(text_of(W(win, "entry6")), "4.93");
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "radio_ml_to_g")), TRUE);
  pump();
  EXPECT_EQ(testi(win), (std::vector<std::string>{"0,92", "", "", "28", "", ""}));
  // A value the user typed for the drop figure is theirs: it stays.
  riempi(win, "0,92", "150", "", "28", "138", "4.93");
  direzione_mg_g_a_mg_ml(win);
  EXPECT_EQ(testi(win), (std::vector<std::string>{"0,92", "", "", "28", "138", "4.93"}));
  EXPECT_TRUE(messaggi().empty());
}

TEST_F(ConverterTest, DropButtonComputesFromItsTwoFields) {
  GtkWidget* win = apri();
  riempi(win, "0,92", " ", "", "28", "138", "");
  // 138 / 28 is 4.928571 with the six decimals printed on standard output and 4.93 in the entry.
  // The blank in entry2 does not matter, since this button reads neither the value to convert nor
  // its result.
  std::string out = clicca(win, "button_gocce");
  EXPECT_EQ(text_of(W(win, "entry6")), "4.93");
  EXPECT_EQ(out, "4.928571\n");
  EXPECT_EQ(fuoco(win), W(win, "entry4"));
  riempi(win, "0,92", " ", "", "30", "138,0", "");
  clicca(win, "button_gocce");
  // 138 / 30 is 4.6, padded to two decimals; the comma in "138,0" is accepted here as well.
  EXPECT_EQ(text_of(W(win, "entry6")), "4.60");
}

TEST_F(ConverterTest, ResultsTooLargeOrNotANumberShowAClearText) {
  GtkWidget* win = apri();
  riempi(win, "1e-16", "9999999999", "", "28", "", "");
  std::string out = clicca(win, "button_thc");
  EXPECT_EQ(text_of(W(win, "entry3")), "Valore troppo grande");
  // The mg in 1 ml are the value typed (in mg/ml), the drop figure from it.
  EXPECT_EQ(text_of(W(win, "entry5")), "10000000000.000");
  EXPECT_EQ(text_of(W(win, "entry6")), "357142848.00");
  EXPECT_EQ(out, "");
  riempi(win, "1e-16", "9999999999", "", "28", "Valore troppo grande", "");
  out = clicca(win, "button_gocce");
  EXPECT_EQ(text_of(W(win, "entry6")), "Valore troppo grande");
  EXPECT_EQ(out, "Valore troppo grande\n");

  direzione_mg_g_a_mg_ml(win);
  riempi(win, "0", "1e39", "", "28", "", "");
  clicca(win, "button_thc");
  EXPECT_EQ(text_of(W(win, "entry3")), "Risultato non valido");
  EXPECT_EQ(text_of(W(win, "entry6")), "Risultato non valido");

  // A tiny number of drops per gram.
  riempi(win, "0,92", "1", "", "1e-37", "1e30", "");
  clicca(win, "button_gocce");
  EXPECT_EQ(text_of(W(win, "entry6")), "Valore troppo grande");

  // Long but fitting results are written whole, never cut by the entry.
  riempi(win, "999999", "9999999999", "", "28", "", "");
  clicca(win, "button_thc");
  std::string r = text_of(W(win, "entry3"));
  EXPECT_GT(r.size(), 10u);
  EXPECT_LE(r.size(), 29u);
  EXPECT_EQ(r, text_of(W(win, "entry5")));
  EXPECT_EQ(r.substr(r.size() - 4), ".000");
}

TEST_F(ConverterTest, PulisciPutsItsOwnDefaults) {
  GtkWidget* win = apri();
  riempi(win, "1,5", "200", "300.000", "25", "300.000", "12.00");
  gtk_widget_grab_focus(W(win, "entry4"));
  clicca(win, "button_clean");
  // 28 drops per ml, as the window starts and as the prescription counts.
  EXPECT_EQ(testi(win), (std::vector<std::string>{"0.92", "", "", "28", "", ""}));
  EXPECT_EQ(fuoco(win), W(win, "entry2"));
  // The defaults compute: 0.92 and 28 drops per ml.
  direzione_mg_g_a_mg_ml(win);
  set_text(W(win, "entry2"), "150");
  clicca(win, "button_thc");
  EXPECT_EQ(text_of(W(win, "entry3")), "138.000");
  EXPECT_EQ(text_of(W(win, "entry6")), "4.93");
}

void segna_activate(GtkEntry*, gpointer count) { ++*static_cast<int*>(count); }

TEST_F(ConverterTest, ReturnMovesTheFocusInTwoCyclesAndGoesOn) {
  GtkWidget* win = apri();
  gtk_widget_show_all(win);
  pump();
  struct Step {
    const char* from;
    const char* to;
    guint key;
  };
  // Entries 1 to 3 form one cycle and 4 to 6 the other, and each closes on itself. The keypad
  // Enter has to behave like Return, and entry6 takes part although it cannot be edited.
  const Step steps[] = {
      {"entry1", "entry2", GDK_KEY_Return},   {"entry2", "entry3", GDK_KEY_Return},
      {"entry3", "entry1", GDK_KEY_KP_Enter}, {"entry4", "entry5", GDK_KEY_Return},
      {"entry5", "entry6", GDK_KEY_KP_Enter}, {"entry6", "entry4", GDK_KEY_Return},
  };
  for (const auto& s : steps) {
    GtkWidget* from = W(win, s.from);
    int activations = 0;
    // The handler receives the address of a local counter, so it has to be disconnected before
    // this pass ends; a later activation would otherwise write to a variable that no longer
    // exists.
    gulong id = g_signal_connect(from, "activate", G_CALLBACK(segna_activate), &activations);
    gtk_widget_grab_focus(from);
    press_key(from, s.key);
    EXPECT_EQ(fuoco(win), W(win, s.to)) << s.from;
    // Moving the focus must not swallow the key: the entry still emits its own "activate", and
    // just once.
    EXPECT_EQ(activations, 1) << s.from << ": the key reached the entry";
    g_signal_handler_disconnect(from, id);
  }
  // Other keys leave the focus where it is.
  gtk_widget_grab_focus(W(win, "entry1"));
  press_key(W(win, "entry1"), GDK_KEY_Tab);
  press_key(W(win, "entry1"), GDK_KEY_a);
  gtk_widget_grab_focus(W(win, "entry4"));
  press_key(W(win, "entry4"), GDK_KEY_5);
  EXPECT_EQ(fuoco(win), W(win, "entry4"));
}

TEST_F(ConverterTest, DirectionChoiceSwapsTheLabelsAndFocusesTheDensity) {
  GtkWidget* win = apri();
  // Starting from entry5 makes the later focus check meaningful, as the direction change itself
  // has to bring the focus to the density.
  gtk_widget_grab_focus(W(win, "entry5"));
  direzione_mg_g_a_mg_ml(win);
  EXPECT_EQ(text_of(W(win, "label_g_to_g")), "THC in mg/g");
  EXPECT_EQ(text_of(W(win, "label_g_to_ml")), "THC in mg/ml");
  EXPECT_EQ(converter_direzione(win), 1);
  EXPECT_EQ(fuoco(win), W(win, "entry1"));

  gtk_widget_grab_focus(W(win, "entry5"));
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(W(win, "radio_ml_to_g")), TRUE);
  pump();
  EXPECT_EQ(text_of(W(win, "label_g_to_g")), "THC in mg/ml");
  EXPECT_EQ(text_of(W(win, "label_g_to_ml")), "THC in mg/g");
  EXPECT_EQ(converter_direzione(win), 0);
  EXPECT_EQ(fuoco(win), W(win, "entry1"));
}

TEST_F(ConverterTest, TwoWindowsKeepTheirOwnDirections) {
  GtkWidget* a = apri();
  GtkWidget* b = apri();
  ASSERT_NE(a, b);
  EXPECT_EQ(base, b) << "the pointer names the newest window";
  EXPECT_EQ(windows_titled("Convertitore").size(), 2u);
  // Changes the older window while base names the newer one, so a handler that went through the
  // global instead of its own window would alter b.
  direzione_mg_g_a_mg_ml(a);
  EXPECT_EQ(converter_direzione(a), 1);
  EXPECT_EQ(converter_direzione(b), 0);
  EXPECT_EQ(text_of(W(b, "label_g_to_g")), "THC in mg/ml");
  set_text(W(a, "entry2"), "150");
  set_text(W(b, "entry2"), "138");
  clicca(a, "button_thc");
  clicca(b, "button_thc");
  EXPECT_EQ(text_of(W(a, "entry3")), "138.000");
  EXPECT_EQ(text_of(W(b, "entry3")), "150.000");

  click(W(b, "button_exit"));
  EXPECT_EQ(windows_titled("Convertitore").size(), 1u);
  // Closing b clears the pointer; it does not fall back to a, which is still open and goes on
  // converting: 100 x 0.92 = 92.000.
  EXPECT_EQ(base, nullptr) << "the closed window is no longer named";
  set_text(W(a, "entry2"), "100");
  clicca(a, "button_thc");
  EXPECT_EQ(text_of(W(a, "entry3")), "92.000");
}

TEST_F(ConverterTest, CloseBoxDestroysTheWindow) {
  GtkWidget* win = apri();
  gtk_widget_show_all(win);
  pump();
  GdkEvent* ev = gdk_event_new(GDK_DELETE);
  // gdk_event_free releases the event's window, so the event needs a reference of its own. The
  // window was shown first because an unrealized widget has no GdkWindow.
  ev->any.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(win)));
  ev->any.send_event = TRUE;
  // Dispatches the event as if the window manager's close box had been used; GTK destroys the
  // window afterwards unless a handler stops it.
  gtk_main_do_event(ev);
  gdk_event_free(ev);
  pump();
  EXPECT_TRUE(windows_titled("Convertitore").empty());
  EXPECT_EQ(base, nullptr);
}

TEST_F(ConverterTest, AutoreOpensTheInformationWindow) {
  GtkWidget* win = apri();
  gtk_widget_grab_focus(W(win, "entry4"));
  click(W(win, "button_info"));
  auto infos = windows_titled("Autore");
  ASSERT_EQ(infos.size(), 1u);
  GtkWidget* info = infos[0];
  EXPECT_FALSE(gtk_window_get_resizable(GTK_WINDOW(info)));
  gint w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(info), &w, &h);
  EXPECT_EQ(w, 424);
  EXPECT_EQ(h, 170);
  GtkRequisition minimo;
  gtk_widget_get_preferred_size(info, &minimo, nullptr);
  EXPECT_LE(minimo.width, 424) << "the texts fit the window's width";
  GtkWidget* titolo = W(info, "label_info2_titolo");
  EXPECT_EQ(text_of(titolo), "Convertitore Verdalis 1.12.0, 2026, Verdalis");
  EXPECT_TRUE(gtk_label_get_use_markup(GTK_LABEL(titolo)));
  // The label source still carries its markup, unlike the displayed text compared above; rfind
  // with position 0 tests that it starts with the tag.
  EXPECT_EQ(std::string(gtk_label_get_label(GTK_LABEL(titolo))).rfind("<b>", 0), 0u) << "the first line is bold";
  EXPECT_EQ(text_of(W(info, "label_info2_licenza")),
            "Distribuito con la licenza d'uso di Verdalis: si legge con «Licenza» nella finestra About.");
  expect_colour(W(info, "event_info2"), 221, 244, 252);
  gchar* file = nullptr;
  g_object_get(W(info, "image_info2"), "file", &file, nullptr);
  EXPECT_TRUE(file && g_str_has_suffix(file, "/converti.png")) << (file ? file : "(none)");
  g_free(file);
  // The focus was on entry4 before the click, so opening the information window also returns the
  // converter to its density entry.
  EXPECT_EQ(fuoco(win), W(win, "entry1"));

  click(W(win, "button_info"));
  EXPECT_EQ(windows_titled("Autore").size(), 2u) << "every click opens its own window";
}

// The main window's icon 5 opens a new converter window every time.
TEST_F(ConverterTest, IconFiveOpensAConverterEveryTime) {
  GtkTreePath* path = gtk_tree_path_new_from_string("5");
  // Calls the handler directly with a null icon view and null data, so the path alone decides what
  // opens. Paths count from zero.
  on_iconview1_item_activated(nullptr, path, nullptr);
  pump();
  GtkWidget* first = base;
  on_iconview1_item_activated(nullptr, path, nullptr);
  pump();
  gtk_tree_path_free(path);
  EXPECT_EQ(windows_titled("Convertitore").size(), 2u);
  ASSERT_NE(base, nullptr);
  // The first window is still open, so its address cannot have been reused and a different pointer
  // means a different window.
  EXPECT_NE(base, first);
  EXPECT_EQ(fuoco(base), W(base, "entry2"));
  expect_colour(W(base, "eventbox6"), 221, 244, 252);
}

}  // namespace
