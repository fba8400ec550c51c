/*
 * Opens the information window and the licence viewer, one of each at a time, and hands the manual
 * to the document opener. The globals Info and Licenza hold the open windows: one that is not null
 * is brought forward instead of built again, so each must return to null when its window is
 * destroyed. The licence text goes into the viewer's buffer whole, and its lines are then tagged
 * by character offset. Closing the viewer also closes the information window.
 */
#include <cstdio>
#include <string>

#include "printing/document_opener.h"
#include "shell/info.h"
#include "shell/licenza_text.h"
#include "shell/manuale.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

namespace {

constexpr const char kLicenzaMancante[] = "Impossibile caricare il file della licenza.";

// These names must match the ones nome_tag_licenza returns, because the tags are looked up by
// name.
void crea_tag_licenza(GtkTextBuffer* buffer) {
  gtk_text_buffer_create_tag(buffer, "titolo_licenza", "weight", 700, "scale", 1.35, "justification",
                             GTK_JUSTIFY_CENTER, "pixels-above-lines", 8, "pixels-below-lines", 14, nullptr);
  gtk_text_buffer_create_tag(buffer, "avviso_licenza", "weight", 700, "foreground", "#7a1f1f", "pixels-below-lines", 8,
                             nullptr);
  gtk_text_buffer_create_tag(buffer, "sezione_licenza", "weight", 700, "scale", 1.08, "pixels-above-lines", 10,
                             "pixels-below-lines", 4, nullptr);
  // The negative indent is a hanging one: the dash stands to the left of the wrapped lines.
  gtk_text_buffer_create_tag(buffer, "elenco_licenza", "left-margin", 24, "indent", -12, nullptr);
}

}  // namespace

// `testo` must be valid UTF-8, as licenza_in_utf8 makes it. Tag names are unique within a buffer,
// so fill each buffer with a text only once.
void vdl_riempi_licenza(GtkTextView* view, const char* testo) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(view);
  if (!testo) {
    gtk_text_buffer_set_text(buffer, kLicenzaMancante, -1);
    return;
  }
  gtk_text_buffer_set_text(buffer, "", 0);
  crea_tag_licenza(buffer);
  GtkTextTagTable* tabella = gtk_text_buffer_get_tag_table(buffer);

  // The whole text goes in at once (the lines joined by their line feeds are
  // the text itself); then each tagged line gets its tag. Offsets count
  // characters, so a line feed, a carriage return or any other separator the
  // view knows cannot shift a tag onto the wrong line.
  auto righe = vdl::classifica_licenza(testo);
  gtk_text_buffer_insert_at_cursor(buffer, testo, -1);
  gint inizio = 0;
  for (const auto& riga : righe) {
    // Takes a size in bytes and returns characters: "è" is two bytes but counts as one.
    gint lunghezza = static_cast<gint>(g_utf8_strlen(riga.testo.data(), static_cast<gssize>(riga.testo.size())));
    if (const char* nome = vdl::nome_tag_licenza(riga.tag)) {
      GtkTextIter da, a;
      gtk_text_buffer_get_iter_at_offset(buffer, &da, inizio);
      gtk_text_buffer_get_iter_at_offset(buffer, &a, inizio + lunghezza);
      gtk_text_buffer_apply_tag(buffer, gtk_text_tag_table_lookup(tabella, nome), &da, &a);
    }
    // Runs for untagged lines too. The 1 stands for the line feed removed by the split: after a
    // first line of 7 characters, the second starts at offset 8.
    inizio += lunghezza + 1;
  }
}

void apri_info() {
  if (Info) {
    gtk_window_present(GTK_WINDOW(Info));
    return;
  }
  GtkWidget* win = create_Info();
  if (!win) return;
  Info = win;
  vdl_clear_on_destroy(win, &Info);
  gtk_widget_show(win);
}

void on_btt_licenza_clicked(GtkToolButton*, gpointer) {
  if (Licenza) {
    gtk_window_present(GTK_WINDOW(Licenza));
    return;
  }
  GtkWidget* win = create_Licenza();
  if (!win) return;
  Licenza = win;
  g_signal_connect(win, "destroy", G_CALLBACK(on_licenza_destroyed), nullptr);

  GtkTextView* view = GTK_TEXT_VIEW(lookup_widget(win, "textview_licenza"));
  gtk_text_view_set_editable(view, FALSE);
  gtk_text_view_set_cursor_visible(view, FALSE);
  gtk_text_view_set_wrap_mode(view, GTK_WRAP_WORD);
  gtk_text_view_set_left_margin(view, 12);
  gtk_text_view_set_right_margin(view, 12);
  auto testo = vdl::leggi_licenza();
  // With no readable licence file the viewer still opens and shows the message instead.
  vdl_riempi_licenza(view, testo ? testo->c_str() : nullptr);

  gtk_widget_show_all(win);
  gtk_window_present(GTK_WINDOW(win));
}

void on_chiudi_licenza_clicked(GtkToolButton*, gpointer) {
  if (Licenza) gtk_widget_destroy(Licenza);
}

// Licenza is cleared first, so nothing that runs while Info is destroyed can find a window already
// going away.
void on_licenza_destroyed(GtkWidget*, gpointer) {
  Licenza = nullptr;
  if (Info) gtk_widget_destroy(Info);
}

void apri_manuale_verdalis() {
  auto percorso = vdl::trova_manuale();
  if (!percorso) {
    g_warning("Manuale Verdalis non trovato");
    return;
  }
  // The opener runs beside the program: nothing waits for it, and its child
  // is reaped when it ends.
  std::string motivo;
  if (!vdl::document_open(*percorso, &motivo))
    std::fprintf(stderr, "Impossibile aprire il manuale: %s\n", motivo.c_str());
}

void on_btt_banuale_clicked(GtkToolButton*, gpointer) { apri_manuale_verdalis(); }
