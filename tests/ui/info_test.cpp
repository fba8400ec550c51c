// The information window, the licence viewer and its text tags.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <glib/gstdio.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "printing/document_opener.h"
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

// A licence written with CR LF line ends, and a lone CR inside a line (the
// view starts a new line there): every tag stays on the text of its own line.
TEST_F(InfoTest, CarriageReturnsKeepTagsOnTheirLines) {
  const std::string text = "Titolo\r\n- voce\r\nmezzo\rriga\r\n1. Sezione\r\nfine";
  scrivi("Licenza/LICENZA", text);
  ASSERT_NE(apri_licenza(), nullptr);
  EXPECT_EQ(testo_buffer(), text);
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(W(Licenza, "textview_licenza")));
  ASSERT_EQ(gtk_text_buffer_get_line_count(b), 6) << "the lone CR starts a line of the view";
  const char* expected[] = {"titolo_licenza", "elenco_licenza", "", "", "sezione_licenza", ""};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(tag_riga(i), expected[i]) << "line " << i;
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

// ---------------------------------------------------------------------------
// The manual.

// Waits (up to 20 s) until every opener child has been reaped.
bool attendi_opener() {
  gint64 limite = g_get_monotonic_time() + 20 * G_USEC_PER_SEC;
  while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < limite) {
    pump();
    g_usleep(10 * 1000);
  }
  return vdl::document_opener_running() == 0;
}

// Children of this process that have ended but were never reaped.
int zombie_figli() {
  int n = 0;
  GDir* proc = g_dir_open("/proc", 0, nullptr);
  if (!proc) return -1;
  while (const char* name = g_dir_read_name(proc)) {
    if (!g_ascii_isdigit(name[0])) continue;
    std::string stat = read_file(std::string("/proc/") + name + "/stat");
    size_t chiusa = stat.rfind(')');
    if (chiusa == std::string::npos) continue;
    char stato = 0;
    int ppid = 0;
    if (std::sscanf(stat.c_str() + chiusa + 1, " %c %d", &stato, &ppid) == 2 && ppid == getpid() && stato == 'Z') ++n;
  }
  g_dir_close(proc);
  return n;
}

class ManualeTest : public InfoTest {};

TEST_F(ManualeTest, PathTable) {
  const std::string primo = "png/pdf/Manuale_Verdalis.pdf", secondo = "../png/pdf/Manuale_Verdalis.pdf";
  struct Caso {
    const char* nome;
    bool primo_file, primo_cartella, secondo_file;
    const char* atteso;  // nullptr: nothing opened, only the warning
  };
  const Caso casi[] = {
      {"first alone", true, false, false, "png/pdf/Manuale_Verdalis.pdf"},
      {"second alone", false, false, true, "../png/pdf/Manuale_Verdalis.pdf"},
      {"both: the first", true, false, true, "png/pdf/Manuale_Verdalis.pdf"},
      {"first a directory: the second", false, true, true, "../png/pdf/Manuale_Verdalis.pdf"},
      {"first a directory, no second", false, true, false, nullptr},
      {"neither", false, false, false, nullptr},
  };
  for (const Caso& c : casi) {
    // A clean slate for each case.
    g_unlink(env->path(primo).c_str());
    g_rmdir(env->path(primo).c_str());
    g_unlink(env->path(secondo).c_str());
    g_unlink((env->root() + "/opened.txt").c_str());
    if (c.primo_file) scrivi(primo, "%PDF-1.5 primo");
    if (c.primo_cartella) g_mkdir_with_parents(env->path(primo).c_str(), 0700);
    if (c.secondo_file) scrivi(secondo, "%PDF-1.5 secondo");

    LogCatcher log;
    apri_manuale_verdalis();
    ASSERT_TRUE(attendi_opener()) << c.nome;
    if (c.atteso) {
      EXPECT_EQ(opened_paths(), std::vector<std::string>{c.atteso}) << c.nome;
      EXPECT_FALSE(log.contains("Manuale Verdalis non trovato")) << c.nome;
    } else {
      EXPECT_TRUE(opened_paths().empty()) << c.nome;
      EXPECT_TRUE(log.contains("Manuale Verdalis non trovato")) << c.nome;
    }
  }
}

// "Manuale utente" hands the path over as the one argument of the opener.
TEST_F(ManualeTest, ButtonOpensTheManual) {
  scrivi("../png/pdf/Manuale_Verdalis.pdf", "%PDF-1.5");
  std::string fake = env->root() + "/bin/argomenti";
  write_file(fake, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > \"" + env->root() + "/argv.txt\"\n");
  g_chmod(fake.c_str(), 0755);
  vdl::document_opener_set_program(fake.c_str());
  apri_info();
  pump();
  click(W(Info, "btt_banuale"));
  ASSERT_TRUE(attendi_opener());
  vdl::document_opener_set_program(nullptr);
  // The whole path, as the viewer may start elsewhere.
  EXPECT_EQ(read_file(env->root() + "/argv.txt"), "1|" + env->root() + "/png/pdf/Manuale_Verdalis.pdf|");
  EXPECT_NE(Info, nullptr) << "the information window stays open";
}

// An opener that does not end (a viewer run in the foreground) does not hold
// the program; once it ends its child is reaped, not left as a zombie.
TEST_F(ManualeTest, OpenerThatKeepsRunningDoesNotHoldTheHandler) {
  scrivi("png/pdf/Manuale_Verdalis.pdf", "%PDF-1.5");
  const std::string via = env->root() + "/via";
  const std::string fatto = env->root() + "/fatto";
  std::string fake = env->root() + "/bin/lento";
  // Sleeps until the test lets it go (at most 5 s), then records its path.
  write_file(fake, "#!/bin/sh\ni=0\nwhile [ ! -e \"" + via +
                       "\" ] && [ $i -lt 100 ]; do sleep 0.05; i=$((i+1)); done\n" + "printf '%s' \"$1\" > \"" + fatto +
                       "\"\n");
  g_chmod(fake.c_str(), 0755);
  vdl::document_opener_set_program(fake.c_str());
  apri_info();
  pump();
  click(W(Info, "btt_banuale"));
  // Back from the handler while the opener still runs.
  EXPECT_EQ(vdl::document_opener_running(), 1);
  EXPECT_FALSE(g_file_test(fatto.c_str(), G_FILE_TEST_EXISTS));
  EXPECT_NE(Info, nullptr);
  write_file(via, "");
  ASSERT_TRUE(attendi_opener());
  vdl::document_opener_set_program(nullptr);
  EXPECT_EQ(read_file(fatto), env->work() + "/png/pdf/Manuale_Verdalis.pdf");
  EXPECT_EQ(zombie_figli(), 0);
}

// Several clicks, several openers: every child is reaped.
TEST_F(ManualeTest, NoZombieAfterManyOpenings) {
  scrivi("png/pdf/Manuale_Verdalis.pdf", "%PDF-1.5");
  for (int i = 0; i < 5; ++i) apri_manuale_verdalis();
  ASSERT_TRUE(attendi_opener());
  EXPECT_EQ(opened_paths().size(), 5u);
  EXPECT_EQ(zombie_figli(), 0);
}

TEST_F(ManualeTest, OpenerThatCannotStartIsReportedOnStandardError) {
  scrivi("png/pdf/Manuale_Verdalis.pdf", "%PDF-1.5");
  vdl::document_opener_set_program((env->root() + "/bin/non-esiste").c_str());
  testing::internal::CaptureStderr();
  apri_manuale_verdalis();
  std::string err = testing::internal::GetCapturedStderr();
  vdl::document_opener_set_program(nullptr);
  EXPECT_EQ(err.rfind("Impossibile aprire il manuale: ", 0), 0u) << err;
  EXPECT_GT(err.size(), std::string("Impossibile aprire il manuale: \n").size()) << "the reason follows";
  EXPECT_EQ(err.back(), '\n');
  EXPECT_EQ(vdl::document_opener_running(), 0);
  EXPECT_EQ(zombie_figli(), 0);
}

}  // namespace
