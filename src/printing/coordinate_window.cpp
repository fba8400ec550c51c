/*
 * Shows and edits the print coordinates of four blocks, one notebook page each. A constant
 * `Pagina` ties a block to its two entries, and the button handlers are one-line calls that pass
 * it, or one of its entry names, to the shared helpers. Opening copies the stored texts into the
 * entries; from then on the entries hold the working values, and a block is stored only through
 * its page's save button.
 */
#include "printing/coordinate_window.h"

#include <cstdio>
#include <string>

#include "printing/print_positions.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

using vdl::BloccoStampa;

namespace {

// A handler reaches the right block only through the row it passes, so the entry names must match
// the widget names of the window.
struct Pagina {
  BloccoStampa blocco;
  const char* entry_x;
  const char* entry_y;
  // Used directly as the printf format, so each text must hold exactly two %s and no other
  // conversion.
  const char* riga_salvataggio;  // printf format of the line on stdout
};

const Pagina kTimbro = {BloccoStampa::Timbro, "colonne", "linee", "X = %s Y = %s\n"};
const Pagina kTesto = {BloccoStampa::Testo, "colonne_testo", "linee_testo", "Scrivo testo: Asse X = %s Asse Y = %s\n"};
const Pagina kData = {BloccoStampa::Data, "Data_c", "Data_l", "Scrivo la data Asse X = %s Asse Y = %s\n"};
const Pagina kAsp = {BloccoStampa::Asp, "asse_x", "asse_y", "Scrivo le coordinate Asse X = %s Asse Y = %s\n"};

// Moves the value of entry `name` of the sender's window by `delta`.
void passo(gpointer sender, const char* name, int delta) {
  GtkWidget* e = lookup_widget(GTK_WIDGET(sender), name);
  // A missing widget, or one that is not an entry, ends the step here, since the calls below need
  // a real entry.
  if (!e || !GTK_IS_ENTRY(e)) return;
  // GTK gives 0 for an entry without a length limit: a limit of 3 passes 3 on, a limit of 0 passes
  // 9.
  int max = gtk_entry_get_max_length(GTK_ENTRY(e));
  std::string nuovo =
      vdl::passo_posizione(gtk_entry_get_text(GTK_ENTRY(e)), delta, max > 0 ? max : 9 /* a stored field */);
  gtk_entry_set_text(GTK_ENTRY(e), nuovo.c_str());
}

// Only the entries change here; the defaults reach the stored position when the page is saved
// afterwards.
void valori_default(gpointer sender, const Pagina& p) {
  vdl::PuntoMm d = vdl::default_finestra(p.blocco);
  text_to(GTK_WIDGET(sender), p.entry_x, std::to_string(d.x).c_str());
  text_to(GTK_WIDGET(sender), p.entry_y, std::to_string(d.y).c_str());
}

void salva(gpointer sender, const Pagina& p) {
  // Both texts are handed on as typed, with no conversion to numbers at this point.
  std::string x = text_from(GTK_WIDGET(sender), p.entry_x);
  std::string y = text_from(GTK_WIDGET(sender), p.entry_y);
  if (!vdl::salva_posizione(p.blocco, x, y)) return;  // silently, as the file was never opened
  // The ASP line shows the Y entry first.
  if (p.blocco == BloccoStampa::Asp)
    std::printf(p.riga_salvataggio, y.c_str(), x.c_str());
  else
    std::printf(p.riga_salvataggio, x.c_str(), y.c_str());
  // Standard output to a pipe or file is buffered, so without the flush a reader would see the
  // line late.
  std::fflush(stdout);
}

void chiudi(gpointer sender) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(sender));
  if (top && gtk_widget_is_toplevel(top)) gtk_widget_destroy(top);
}

}  // namespace

// Opening: the stored positions are read before the window is built; a
// missing file leaves its entries empty.
void apri_coordinate() {
  vdl::TestiPosizione timbro = vdl::leggi_posizione(BloccoStampa::Timbro);
  vdl::TestiPosizione testo_p = vdl::leggi_posizione(BloccoStampa::Testo);
  vdl::TestiPosizione data = vdl::leggi_posizione(BloccoStampa::Data);
  vdl::TestiPosizione asp = vdl::leggi_posizione(BloccoStampa::Asp);

  GtkWidget* w = create_coordinate();
  // Without a window the function stops before `coordinate` is changed.
  if (!w) return;
  coordinate = w;
  vdl_clear_on_destroy(w, &coordinate);
  // The first list is coloured blue (0, 115, 229) and the second white; a name the window lacks is
  // skipped.
  for (const char* name : {"event_timbro", "event_testo", "eventbox27", "event_ambulanza"})
    if (GtkWidget* e = lookup_widget(w, name)) setcolor(0, 115, 229, e, "bg_normal");
  for (const char* name :
       {"eventbox_coordinate", "eventbox6", "eventbox26", "event_testo2", "eventbox28", "eventb_asp"})
    if (GtkWidget* e = lookup_widget(w, name)) setcolor(255, 255, 255, e, "bg_normal");
  // The four page tabs side by side within the window's 441 pixels: with
  // the theme's padding only two show and the others hide behind arrows.
  if (GtkWidget* schede = lookup_widget(w, "notebook5")) {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "tab { padding-left: 3px; padding-right: 3px; font-size: 9pt; }", -1, nullptr);
    // Application priority ranks above the theme, so this padding wins over the theme's.
    gtk_style_context_add_provider(gtk_widget_get_style_context(schede), GTK_STYLE_PROVIDER(css),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    // The style context holds its own reference, so the one from gtk_css_provider_new is dropped
    // here.
    g_object_unref(css);
  }
  gtk_widget_show(w);

  // The pairs point into the four local texts read above. A swapped pair would show one block's
  // value in another's entry, and a later save would store it there.
  const std::pair<const char*, const std::string*> valori[] = {
      {"colonne", &timbro.x},      {"linee", &timbro.y}, {"colonne_testo", &testo_p.x},
      {"linee_testo", &testo_p.y}, {"Data_c", &data.x},  {"Data_l", &data.y},
      {"asse_x", &asp.x},          {"asse_y", &asp.y},
  };
  // Each axis is tested alone, so an empty X does not keep a stored Y from being shown.
  for (const auto& [entry, valore] : valori)
    if (!valore->empty()) text_to(w, entry, valore->c_str());
}

void on_posizione_timbro_activate(GtkMenuItem*, gpointer) { apri_coordinate(); }

// Y grows downwards and X to the right: up and left pass -1, down and right pass +1.
void on_button_up_clicked(GtkButton* b, gpointer) { passo(b, kTimbro.entry_y, -1); }
void on_button_sx_clicked(GtkButton* b, gpointer) { passo(b, kTimbro.entry_x, -1); }
void on_button_dx_clicked(GtkButton* b, gpointer) { passo(b, kTimbro.entry_x, +1); }
void on_button_dn_clicked(GtkButton* b, gpointer) { passo(b, kTimbro.entry_y, +1); }
void on_def_coord_btt_clicked(GtkToolButton* b, gpointer) { valori_default(b, kTimbro); }
// Stores this block alone; values changed on the other three pages stay unsaved.
void on_ok_coord_btt_clicked(GtkToolButton* b, gpointer) { salva(b, kTimbro); }
// Closes the whole window, not just this page, so unsaved values on the other pages are lost too.
void on_coordinate_chiudi_clicked(GtkToolButton* b, gpointer) { chiudi(b); }

// The button decides the window and `kTesto` the entries, so with two windows open each button
// steps the values beside it.
void on_up_txt_clicked(GtkButton* b, gpointer) { passo(b, kTesto.entry_y, -1); }
void on_left_txt_clicked(GtkButton* b, gpointer) { passo(b, kTesto.entry_x, -1); }
void on_txt_dx_clicked(GtkButton* b, gpointer) { passo(b, kTesto.entry_x, +1); }
void on_dn_txt_clicked(GtkButton* b, gpointer) { passo(b, kTesto.entry_y, +1); }
void on_def_coord_txt_clicked(GtkToolButton* b, gpointer) { valori_default(b, kTesto); }
void on_btt_salva_testo_clicked(GtkToolButton* b, gpointer) { salva(b, kTesto); }
void on_chiudi_def_txt_clicked(GtkToolButton* b, gpointer) { chiudi(b); }

// In these names `data` is the printed date block, not the handler's user data, which none of
// these handlers reads.
void on_up_data_clicked(GtkButton* b, gpointer) { passo(b, kData.entry_y, -1); }
void on_data_sx_clicked(GtkButton* b, gpointer) { passo(b, kData.entry_x, -1); }
void on_data_dx_clicked(GtkButton* b, gpointer) { passo(b, kData.entry_x, +1); }
void on_data_dn_clicked(GtkButton* b, gpointer) { passo(b, kData.entry_y, +1); }
void on_def_coord_data_clicked(GtkToolButton* b, gpointer) { valori_default(b, kData); }
void on_btt_salva_data_clicked(GtkToolButton* b, gpointer) { salva(b, kData); }
void on_chiudi_def_data_clicked(GtkToolButton* b, gpointer) { chiudi(b); }

void on_up_asp_clicked(GtkButton* b, gpointer) { passo(b, kAsp.entry_y, -1); }
void on_left_asp_clicked(GtkButton* b, gpointer) { passo(b, kAsp.entry_x, -1); }
void on_right_asp_clicked(GtkButton* b, gpointer) { passo(b, kAsp.entry_x, +1); }
void on_dn_asp_clicked(GtkButton* b, gpointer) { passo(b, kAsp.entry_y, +1); }
void on_asp_def_clicked(GtkToolButton* b, gpointer) { valori_default(b, kAsp); }
void on_asp_memo_clicked(GtkToolButton* b, gpointer) { salva(b, kAsp); }
void on_asp_exit_clicked(GtkToolButton* b, gpointer) { chiudi(b); }
