// The information window, the licence viewer and its text tags.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <glib/gstdio.h>

#include <string>
#include <vector>

#include "shell/deskbase.h"
#include "shell/info.h"
#include "shell/openers.h"
#include "shell/windows.h"
#include "support/ui_env.h"

using namespace vdl_test;

namespace {

class InfoTest : public UiTest {
 protected:
  // Writes `bytes` at `rel` (relative to the working directory), making its folder.
  void scrivi(const std::string& rel, const std::string& bytes) {
    std::string full = env->work() + "/" + rel;
    std::string dir = full.substr(0, full.rfind('/'));
    g_mkdir_with_parents(dir.c_str(), 0700);
    write_file(full, bytes);
  }

  // "About", then "Licenza": the licence window.
  GtkWidget* apri_licenza() {
    apri_info();
    pump();
    EXPECT_NE(Info, nullptr);
    click(W(Info, "btt_licenza"));
    EXPECT_NE(Licenza, nullptr);
    return Licenza;
  }

  std::string testo_buffer() {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(W(Licenza, "textview_licenza")));
    GtkTextIter s, e;
    gtk_text_buffer_get_bounds(b, &s, &e);
    gchar* t = gtk_text_buffer_get_text(b, &s, &e, TRUE);
    std::string out = t;
    g_free(t);
    return out;
  }

  // Names of the tags at every character of buffer line `line` (each character
  // must carry the same set), joined by spaces; "" when none.
  std::string tag_riga(int line) {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(W(Licenza, "textview_licenza")));
    GtkTextIter it;
    gtk_text_buffer_get_iter_at_line(b, &it, line);
    std::string first;
    bool primo = true;
    do {
      if (gtk_text_iter_ends_line(&it)) break;
      std::string names;
      GSList* tags = gtk_text_iter_get_tags(&it);
      for (GSList* l = tags; l; l = l->next) {
        gchar* n = nullptr;
        g_object_get(l->data, "name", &n, nullptr);
        if (!names.empty()) names += ' ';
        names += n ? n : "?";
        g_free(n);
      }
      g_slist_free(tags);
      if (primo) first = names;
      EXPECT_EQ(names, first) << "line " << line << " changes tag at offset " << gtk_text_iter_get_line_offset(&it);
      primo = false;
    } while (gtk_text_iter_forward_char(&it));
    return first;
  }
};

TEST_F(InfoTest, InformationWindowLayout) {
  apri_info();
  pump();
  ASSERT_NE(Info, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(Info)), "window1");
  gint w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(Info), &w, &h);
  EXPECT_EQ(w, 554);
  EXPECT_EQ(h, -1) << "natural height";
  GtkWindowPosition pos;
  g_object_get(Info, "window-position", &pos, nullptr);
  EXPECT_EQ(pos, GTK_WIN_POS_CENTER);
  EXPECT_EQ(gtk_widget_get_allocated_width(Info), 554);

  gchar* file = nullptr;
  g_object_get(W(Info, "image_info"), "file", &file, nullptr);
  EXPECT_TRUE(file && g_str_has_suffix(file, "/Logo_anagrafica_pazienti.png")) << (file ? file : "(none)");
  g_free(file);
  gint ih = 0;
  gtk_widget_get_size_request(W(Info, "image_info"), nullptr, &ih);
  EXPECT_EQ(ih, 90);

  GtkWidget* autore = W(Info, "label_autore");
  EXPECT_EQ(std::string(gtk_label_get_label(GTK_LABEL(autore))), "<b>© 2026 Progetto Verdalis</b>");
  EXPECT_TRUE(gtk_label_get_use_markup(GTK_LABEL(autore)));

  GtkWidget* descr = W(Info, "label_descrizione");
  std::string d = text_of(descr);
  EXPECT_EQ(d.rfind("         Verdalis è un programma che semplifica le prescrizioni di Cannabis Terapeutica.\n", 0),
            0u)
      << d;
  EXPECT_EQ(std::count(d.begin(), d.end(), '\n'), 2) << "two more short lines";
  EXPECT_EQ(gtk_label_get_justify(GTK_LABEL(descr)), GTK_JUSTIFY_CENTER);
  gtk_widget_get_size_request(descr, nullptr, &ih);
  EXPECT_EQ(ih, 78);

  struct Bottone {
    const char* nome;
    const char* etichetta;
    const char* immagine;
  };
  for (const Bottone& b : {Bottone{"btt_banuale", "Manuale utente", "/Manuale-32x29.png"},
                           Bottone{"btt_licenza", "Licenza", "/apri_licenza.png"}}) {
    GtkWidget* btn = W(Info, b.nome);
    ASSERT_TRUE(GTK_IS_TOOL_BUTTON(btn)) << b.nome;
    EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(btn)), b.etichetta);
    GtkWidget* img = gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(btn));
    file = nullptr;
    g_object_get(img, "file", &file, nullptr);
    EXPECT_TRUE(file && g_str_has_suffix(file, b.immagine)) << b.nome << ": " << (file ? file : "(none)");
    g_free(file);
  }
  gint bw = 0;
  gtk_widget_get_size_request(W(Info, "btt_licenza"), &bw, nullptr);
  EXPECT_EQ(bw, 115);
}

TEST_F(InfoTest, AboutTwicePresentsOneWindowAndANewOneAfterClosing) {
  apri_deskbase_principale();
  pump();
  GtkTreePath* path = gtk_tree_path_new_from_string("8");
  on_iconview1_item_activated(nullptr, path, nullptr);
  pump();
  GtkWidget* first = Info;
  ASSERT_NE(first, nullptr);
  on_iconview1_item_activated(nullptr, path, nullptr);
  pump();
  EXPECT_EQ(Info, first);
  EXPECT_EQ(windows_titled("window1").size(), 1u);

  gtk_widget_destroy(Info);
  pump();
  EXPECT_EQ(Info, nullptr);
  on_iconview1_item_activated(nullptr, path, nullptr);
  pump();
  gtk_tree_path_free(path);
  EXPECT_NE(Info, nullptr);
  EXPECT_EQ(windows_titled("window1").size(), 1u);
}

TEST_F(InfoTest, LicenceWindowLayoutAndTagProperties) {
  scrivi("../Licenza/LICENZA", "Titolo\nATTENZIONE: prova\n1. Uno\n- voce\ntesto");
  GtkWidget* win = apri_licenza();
  ASSERT_NE(win, nullptr);
  EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(win)), "Licenza");
  gint w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(win), &w, &h);
  EXPECT_EQ(w, 540);
  EXPECT_EQ(h, 580);
  GtkWindowPosition pos;
  g_object_get(win, "window-position", &pos, nullptr);
  EXPECT_EQ(pos, GTK_WIN_POS_CENTER);
  EXPECT_TRUE(gtk_widget_get_visible(win));

  GtkWidget* head = W(win, "label_licenza");
  EXPECT_EQ(std::string(gtk_label_get_label(GTK_LABEL(head))), "<b>LICENZA D'USO</b>");
  EXPECT_TRUE(gtk_label_get_use_markup(GTK_LABEL(head)));
  EXPECT_EQ(gtk_widget_get_halign(head), GTK_ALIGN_CENTER);

  GtkScrolledWindow* sw = GTK_SCROLLED_WINDOW(W(win, "scrolled_licenza"));
  GtkPolicyType hp, vp;
  gtk_scrolled_window_get_policy(sw, &hp, &vp);
  EXPECT_EQ(hp, GTK_POLICY_AUTOMATIC);
  EXPECT_EQ(vp, GTK_POLICY_AUTOMATIC);
  EXPECT_EQ(gtk_scrolled_window_get_shadow_type(sw), GTK_SHADOW_IN);

  GtkTextView* view = GTK_TEXT_VIEW(W(win, "textview_licenza"));
  EXPECT_EQ(gtk_widget_get_parent(GTK_WIDGET(view)), GTK_WIDGET(sw));
  EXPECT_FALSE(gtk_text_view_get_editable(view));
  EXPECT_FALSE(gtk_text_view_get_cursor_visible(view));
  EXPECT_EQ(gtk_text_view_get_wrap_mode(view), GTK_WRAP_WORD);
  EXPECT_EQ(gtk_text_view_get_left_margin(view), 12);
  EXPECT_EQ(gtk_text_view_get_right_margin(view), 12);

  GtkWidget* chiudi = W(win, "chiudi_licenza");
  EXPECT_STREQ(gtk_tool_button_get_label(GTK_TOOL_BUTTON(chiudi)), "Chiudi");
  gchar* file = nullptr;
  g_object_get(gtk_tool_button_get_icon_widget(GTK_TOOL_BUTTON(chiudi)), "file", &file, nullptr);
  EXPECT_TRUE(file && g_str_has_suffix(file, "/mtq.png")) << (file ? file : "(none)");
  g_free(file);

  GtkTextTagTable* table = gtk_text_buffer_get_tag_table(gtk_text_view_get_buffer(view));
  struct Props {
    const char* name;
    int weight;          // 0: not set
    double scale;        // 0: not set
    int justification;   // -1: not set
    int above, below;    // -1: not set
    const char* colour;  // nullptr: not set
    int left_margin, indent;
  };
  const Props expected[] = {
      {"titolo_licenza", 700, 1.35, GTK_JUSTIFY_CENTER, 8, 14, nullptr, -1, 0},
      {"avviso_licenza", 700, 0, -1, -1, 8, "#7a1f1f", -1, 0},
      {"sezione_licenza", 700, 1.08, -1, 10, 4, nullptr, -1, 0},
      {"elenco_licenza", 0, 0, -1, -1, -1, nullptr, 24, -12},
  };
  EXPECT_EQ(gtk_text_tag_table_get_size(table), 4);
  for (const Props& p : expected) {
    GtkTextTag* tag = gtk_text_tag_table_lookup(table, p.name);
    ASSERT_NE(tag, nullptr) << p.name;
    gint weight = 0, just = 0, above = 0, below = 0, lm = 0, indent = 0;
    gboolean weight_set, scale_set, just_set, above_set, below_set, fg_set, lm_set, indent_set;
    gdouble scale = 0;
    GdkRGBA* fg = nullptr;
    g_object_get(tag, "weight", &weight, "weight-set", &weight_set, "scale", &scale, "scale-set", &scale_set,
                 "justification", &just, "justification-set", &just_set, "pixels-above-lines", &above,
                 "pixels-above-lines-set", &above_set, "pixels-below-lines", &below, "pixels-below-lines-set",
                 &below_set, "foreground-rgba", &fg, "foreground-set", &fg_set, "left-margin", &lm, "left-margin-set",
                 &lm_set, "indent", &indent, "indent-set", &indent_set, nullptr);
    EXPECT_EQ(weight_set != 0, p.weight != 0) << p.name;
    if (p.weight) {
      EXPECT_EQ(weight, p.weight) << p.name;
    }
    EXPECT_EQ(scale_set != 0, p.scale != 0) << p.name;
    if (p.scale != 0) {
      EXPECT_DOUBLE_EQ(scale, p.scale) << p.name;
    }
    EXPECT_EQ(just_set != 0, p.justification != -1) << p.name;
    if (p.justification != -1) {
      EXPECT_EQ(just, p.justification) << p.name;
    }
    EXPECT_EQ(above_set != 0, p.above != -1) << p.name;
    if (p.above != -1) {
      EXPECT_EQ(above, p.above) << p.name;
    }
    EXPECT_EQ(below_set != 0, p.below != -1) << p.name;
    if (p.below != -1) {
      EXPECT_EQ(below, p.below) << p.name;
    }
    EXPECT_EQ(fg_set != 0, p.colour != nullptr) << p.name;
    if (p.colour) {
      ASSERT_NE(fg, nullptr);
      EXPECT_EQ(static_cast<int>(fg->red * 255 + 0.5), 0x7a) << p.name;
      EXPECT_EQ(static_cast<int>(fg->green * 255 + 0.5), 0x1f) << p.name;
      EXPECT_EQ(static_cast<int>(fg->blue * 255 + 0.5), 0x1f) << p.name;
    }
    if (fg) gdk_rgba_free(fg);
    EXPECT_EQ(lm_set != 0, p.left_margin != -1) << p.name;
    if (p.left_margin != -1) {
      EXPECT_EQ(lm, p.left_margin) << p.name;
    }
    EXPECT_EQ(indent_set != 0, p.indent != 0) << p.name;
    if (p.indent) {
      EXPECT_EQ(indent, p.indent) << p.name;
    }
  }
}

TEST_F(InfoTest, BufferHoldsTheFileWithEachLineTagged) {
  const std::string text =
      "\n"
      "  Licenza di prova\n"
      "ATTENZIONE: leggere con cura.\n"
      "Testo libero, con l'accento: perché.\n"
      "1. Oggetto\n"
      "- prima voce\n"
      "-senza spazio\n"
      "10. Durata\n"
      "2.\tUso\n"
      "ATTENZIONE:\n"
      "Secondo titolo? No.\n";
  scrivi("Licenza/LICENZA", text);
  ASSERT_NE(apri_licenza(), nullptr);
  EXPECT_EQ(testo_buffer(), text);
  const char* expected[] = {"",
                            "titolo_licenza",
                            "avviso_licenza",
                            "",
                            "sezione_licenza",
                            "elenco_licenza",
                            "",
                            "",
                            "sezione_licenza",
                            "avviso_licenza",
                            "",
                            ""};
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(W(Licenza, "textview_licenza")));
  ASSERT_EQ(gtk_text_buffer_get_line_count(b), 12);
  for (int i = 0; i < 12; ++i) EXPECT_EQ(tag_riga(i), expected[i]) << "line " << i;
}

// Each place alone, several at once, and none: the message.
TEST_F(InfoTest, LicencePathOrder) {
  struct Caso {
    std::vector<const char*> presenti;
    const char* atteso;
  };
  const Caso casi[] = {
      {{"Licenza/LICENZA"}, "Licenza/LICENZA"},
      {{"../Licenza/LICENZA"}, "../Licenza/LICENZA"},
      {{"COPYING"}, "COPYING"},
      {{"../COPYING"}, "../COPYING"},
      {{"../COPYING", "COPYING", "../Licenza/LICENZA"}, "../Licenza/LICENZA"},
      {{"../COPYING", "COPYING"}, "COPYING"},
      {{}, "Impossibile caricare il file della licenza."},
  };
  for (const Caso& c : casi) {
    for (const char* p : {"Licenza/LICENZA", "../Licenza/LICENZA", "COPYING", "../COPYING"})
      g_unlink((env->work() + "/" + p).c_str());
    for (const char* p : c.presenti) scrivi(p, std::string("file ") + p);
    ASSERT_NE(apri_licenza(), nullptr) << c.atteso;
    std::string want = c.presenti.empty() ? c.atteso : std::string("file ") + c.atteso;
    EXPECT_EQ(testo_buffer(), want);
    if (c.presenti.empty()) {
      EXPECT_EQ(tag_riga(0), "") << "the message carries no tag";
    } else {
      EXPECT_EQ(tag_riga(0), "titolo_licenza");
    }
    click(W(Licenza, "chiudi_licenza"));
    EXPECT_EQ(Licenza, nullptr);
  }
}

// A licence in Latin-1 shows its accented letters; the buffer never refuses it.
TEST_F(InfoTest, Latin1LicenceShowsItsText) {
  scrivi("COPYING", "Licenza di prova\nPerch\xE9 l'et\xE0 conta: \x93virgolette\x94.\n");
  LogCatcher log;
  ASSERT_NE(apri_licenza(), nullptr);
  EXPECT_EQ(testo_buffer(), "Licenza di prova\nPerché l'età conta: “virgolette”.\n");
  // Criticals are fatal in these tests; no warning about the text either.
  for (const auto& m : log.messages()) {
    EXPECT_EQ(m.find("UTF-8"), std::string::npos) << m;
    EXPECT_EQ(m.find("gtk_text"), std::string::npos) << m;
  }
}

TEST_F(InfoTest, LicenceTwiceGivesOneWindow) {
  scrivi("Licenza/LICENZA", "Titolo");
  GtkWidget* first = apri_licenza();
  click(W(Info, "btt_licenza"));
  EXPECT_EQ(Licenza, first);
  EXPECT_EQ(windows_titled("Licenza").size(), 1u);
  EXPECT_EQ(testo_buffer(), "Titolo") << "the text is not inserted again";
}

// However the licence window goes, Licenza is cleared and Info closes with it.
TEST_F(InfoTest, ClosingTheLicenceClosesTheInformationWindow) {
  for (bool con_chiudi : {true, false}) {
    ASSERT_NE(apri_licenza(), nullptr);
    if (con_chiudi)
      click(W(Licenza, "chiudi_licenza"));
    else
      gtk_widget_destroy(Licenza);  // the window manager's close box ends the same way
    pump();
    EXPECT_EQ(Licenza, nullptr);
    EXPECT_EQ(Info, nullptr) << (con_chiudi ? "Chiudi" : "destroy");
    EXPECT_TRUE(windows_titled("window1").empty());
    EXPECT_TRUE(windows_titled("Licenza").empty());
  }
}

// Closing "About" alone leaves nothing dangling: the licence opens again later.
TEST_F(InfoTest, ClosingTheInformationWindowFirst) {
  ASSERT_NE(apri_licenza(), nullptr);
  gtk_widget_destroy(Info);
  pump();
  EXPECT_EQ(Info, nullptr);
  ASSERT_NE(Licenza, nullptr);
  click(W(Licenza, "chiudi_licenza"));
  EXPECT_EQ(Licenza, nullptr);
  EXPECT_NE(apri_licenza(), nullptr);
}

}  // namespace
