#include "converter/converter_window.h"

#include <cstdio>
#include <initializer_list>
#include <string>

#include "build_config.h"
#include "common/number_format.h"
#include "common/raii.h"
#include "composer/arithmetic.h"
#include "converter/converter_rules.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

namespace {

constexpr const char* kDirezione = "Da_grammo_a_ml";
// Set while "Mg di THC in 1 ml" holds what the conversion put there.
constexpr const char* kDaConversione = "vdl-mg-ml-da-conversione";

GtkWidget* finestra(GtkWidget* widget) { return widget ? lookup_widget(widget, "base") : nullptr; }

void fuoco(GtkWidget* widget, const char* name) {
  if (GtkWidget* w = lookup_widget(widget, name)) gtk_widget_grab_focus(w);
}

void stampa(const char* line, bool a_capo = true) {
  // fputs adds no line feed, which lets a caller leave the line open, and the flush makes the text
  // appear at once even when output goes to a pipe.
  std::fputs(line, stdout);
  if (a_capo) std::fputc('\n', stdout);
  std::fflush(stdout);
}

void imposta_direzione(GtkWidget* widget, int direzione, const char* etichetta_valore,
                       const char* etichetta_risultato) {
  GtkWidget* win = finestra(widget);
  if (!win) return;
  // The two boxes change units with the direction: what they hold was
  // typed or computed in the other unit and goes, never to be read in the
  // new one; so do the mg in 1 ml and the drop figure when they came from
  // the conversion (a value the user typed in "Mg di THC in 1 ml" stays,
  // with its drop figure).
  if (GPOINTER_TO_INT(g_object_get_data(G_OBJECT(win), kDirezione)) != direzione) {
    if (g_object_get_data(G_OBJECT(win), kDaConversione)) {
      text_to(win, "entry5", "");
      text_to(win, "entry6", "");
    }
    g_object_set_data(G_OBJECT(win), kDaConversione, nullptr);
    text_to(win, "entry2", "");
    text_to(win, "entry3", "");
  }
  g_object_set_data(G_OBJECT(win), kDirezione, GINT_TO_POINTER(direzione));
  if (GtkWidget* l = lookup_widget(win, "label_g_to_g")) gtk_label_set_text(GTK_LABEL(l), etichetta_valore);
  if (GtkWidget* l = lookup_widget(win, "label_g_to_ml")) gtk_label_set_text(GTK_LABEL(l), etichetta_risultato);
}

// Return and keypad Enter move the focus to `next`; the key goes on.
gboolean avanti_con_invio(GtkWidget* widget, GdkEventKey* event, const char* next) {
  if (event && (event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter)) fuoco(widget, next);
  return FALSE;
}

// Puts the drop figure into entry6; false when nothing was written.
bool scrivi_goccia(GtkWidget* widget, const vdl::RisultatoConvertitore& r) {
  if (r.esito != vdl::EsitoConvertitore::Ok) return false;
  text_to(widget, "entry6", r.testo.c_str());
  return true;
}

// A result the new inputs do not determine is emptied, never left beside
// the new figures where it could be read as a dose; the message box says why.
void svuota_risultati(GtkWidget* widget, std::initializer_list<const char*> entries, vdl::EsitoConvertitore esito) {
  for (const char* e : entries) text_to(widget, e, "");
  messaggio(vdl::convertitore_motivo(esito));
}

}  // namespace

// Without a window the answer is 0, the same as for the mg/ml to mg/g direction, so a caller
// cannot tell the two apart.
int converter_direzione(GtkWidget* widget) {
  GtkWidget* win = finestra(widget);
  return win ? GPOINTER_TO_INT(g_object_get_data(G_OBJECT(win), kDirezione)) : 0;
}

void apri_convertitore() {
  GtkWidget* win = create_base();
  if (!win) return;
  base = win;
  vdl_clear_on_destroy(win, &base);
  // The starting direction is set before the window is shown, so the first conversion finds it in
  // place.
  g_object_set_data(G_OBJECT(win), kDirezione, GINT_TO_POINTER(0));
  setcolor(23, 107, 146, lookup_widget(win, "eventbox5"), "bg_normal");
  setcolor(255, 255, 255, lookup_widget(win, "toolbar3"), "bg_normal");
  setcolor(221, 244, 252, lookup_widget(win, "eventbox6"), "bg_normal");
  fuoco(win, "entry2");
  gtk_widget_show(win);
}

// FALSE lets GTK carry on with its default for a close request, which destroys the window.
gboolean on_base_delete_event(GtkWidget*, GdkEvent*, gpointer) { return FALSE; }

void on_button_thc_clicked(GtkToolButton* button, gpointer) {
  GtkWidget* w = GTK_WIDGET(button);
  std::string densita = text_from(w, "entry1");
  std::string valore = text_from(w, "entry2");
  vdl::RisultatoConvertitore r = vdl::converti_concentrazione(densita.c_str(), valore.c_str(), converter_direzione(w));
  if (r.esito != vdl::EsitoConvertitore::Ok) {
    stampa(vdl::convertitore_messaggio(r.esito));
    svuota_risultati(w, {"entry3", "entry5", "entry6"}, r.esito);
    return;
  }
  text_to(w, "entry3", r.testo.c_str());
  // "Mg di THC in 1 ml" takes the figure in mg/ml: the result from mg/g,
  // the value itself from mg/ml. A figure is never copied into a box of
  // another unit.
  const bool da_grammo = converter_direzione(w) == 1;
  const std::string mg_ml =
      da_grammo ? r.testo
                : vdl::convertitore_testo_risultato(static_cast<float>(numero_da_testo(valore.c_str())), "%5.3f");
  text_to(w, "entry5", mg_ml.c_str());
  if (GtkWidget* win = finestra(w)) g_object_set_data(G_OBJECT(win), kDaConversione, GINT_TO_POINTER(1));

  std::string mg = text_from(w, "entry5");
  std::string gocce = text_from(w, "entry4");
  vdl::RisultatoConvertitore g = vdl::thc_per_goccia(mg.c_str(), gocce.c_str());
  if (g.esito == vdl::EsitoConvertitore::TestoMancante) {
    // No line on standard output here, as ever; the old drop figure goes.
    svuota_risultati(w, {"entry6"}, g.esito);
    return;
  }
  if (!scrivi_goccia(w, g)) {
    stampa(vdl::convertitore_messaggio(g.esito));
    svuota_risultati(w, {"entry6"}, g.esito);
    return;
  }
  fuoco(w, "entry2");
}

// Starts from whatever entry5 holds, converted or typed by hand, and leaves entry3 alone.
void on_button_gocce_clicked(GtkToolButton* button, gpointer) {
  GtkWidget* w = GTK_WIDGET(button);
  std::string gocce = text_from(w, "entry4");
  std::string mg = text_from(w, "entry5");
  vdl::RisultatoConvertitore g = vdl::thc_per_goccia(mg.c_str(), gocce.c_str());
  if (g.esito == vdl::EsitoConvertitore::TestoMancante) {
    // This message is printed without a line feed, so the next output continues on the same line.
    stampa(vdl::convertitore_messaggio(g.esito), false);
    svuota_risultati(w, {"entry6"}, g.esito);
    return;
  }
  if (!scrivi_goccia(w, g)) {
    stampa(vdl::convertitore_messaggio(g.esito));
    svuota_risultati(w, {"entry6"}, g.esito);
    return;
  }
  // A warning is printed as text, since the value behind it may be NaN or too large to show.
  // Otherwise the line carries more decimals than the entry: 10.87 mg over 30 drops prints
  // 0.362333 while entry6 shows "0.36".
  if (vdl::convertitore_testo_avviso(g.testo.c_str()))
    stampa(g.testo.c_str());
  else
    stampa(vdl::format_printf_c("%f", g.valore).c_str());
  fuoco(w, "entry4");
}

void on_button_clean_clicked(GtkToolButton* button, gpointer) {
  GtkWidget* w = GTK_WIDGET(button);
  text_to(w, "entry1", "0.92");
  text_to(w, "entry2", "");
  text_to(w, "entry3", "");
  // The drops per ml the prescription counts with.
  text_to(w, "entry4", "28");
  text_to(w, "entry5", "");
  text_to(w, "entry6", "");
  fuoco(w, "entry2");
}

void on_button_info_clicked(GtkToolButton* button, gpointer) {
  GtkWidget* info = create_info2();
  if (info) {
    setcolor(221, 244, 252, lookup_widget(info, "event_info2"), "bg_normal");
    if (GtkWidget* titolo = lookup_widget(info, "label_info2_titolo")) {
      // Escaping keeps characters such as "&" or "<" in the release text from breaking the markup.
      // GCharPtr holds the allocated string until the label has been set.
      vdl::GCharPtr markup(
          g_markup_printf_escaped("<b>Convertitore Verdalis %s, 2026, Verdalis</b>", VERDALIS_RELEASE));
      gtk_label_set_markup(GTK_LABEL(titolo), markup.get());
    }
    gtk_widget_show(info);
  }
  fuoco(GTK_WIDGET(button), "entry1");
}

// The button belongs to the window being destroyed, so nothing may use it after this call.
void on_button_exit_clicked(GtkToolButton* button, gpointer) {
  if (GtkWidget* win = finestra(GTK_WIDGET(button))) gtk_widget_destroy(win);
}

// Enter goes round the conversion entries in a ring: entry1, entry2, entry3 and back to entry1.
gboolean on_entry1_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  return avanti_con_invio(widget, event, "entry2");
}
gboolean on_entry2_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  return avanti_con_invio(widget, event, "entry3");
}
gboolean on_entry3_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  return avanti_con_invio(widget, event, "entry1");
}
// The drop entries form a second ring, entry4, entry5, entry6 and back to entry4, so Enter does
// not cross between the two groups.
gboolean on_entry4_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  return avanti_con_invio(widget, event, "entry5");
}
gboolean on_entry5_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  return avanti_con_invio(widget, event, "entry6");
}
gboolean on_entry6_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  return avanti_con_invio(widget, event, "entry4");
}

// GTK sends "toggled" both to the radio button switched off and to the one switched on. Without
// the active test, the button being left would set its own direction too, and the order of the
// signals would decide the outcome.
void on_radio_g_to_ml_toggled(GtkToggleButton* button, gpointer) {
  if (gtk_toggle_button_get_active(button)) imposta_direzione(GTK_WIDGET(button), 1, "THC in mg/g", "THC in mg/ml");
  fuoco(GTK_WIDGET(button), "entry1");
}

// Counterpart of on_radio_g_to_ml_toggled, with direction 0 and the two units exchanged. The
// labels must change together with the direction, since they alone tell the user which unit to
// type.
void on_radio_ml_to_g_toggled(GtkToggleButton* button, gpointer) {
  if (gtk_toggle_button_get_active(button)) imposta_direzione(GTK_WIDGET(button), 0, "THC in mg/ml", "THC in mg/g");
  fuoco(GTK_WIDGET(button), "entry1");
}
