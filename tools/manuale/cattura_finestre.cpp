// Takes the screenshots of the user manual: every window of the table below
// is opened through its own opener, as a user would, in a temporary working
// tree of made-up records, with the clock fixed; once it has drawn, its pixels
// are saved as PNG. Writes OUTDIR/<file> for each window and OUTDIR/figure.tsv
// (file, caption), which the layout program reads.
//
// Fails (exit status 1) when a window does not appear, does not map, or
// captures as a single colour: a manual with a blank picture is not built.
//
//   cattura_finestre OUTDIR IMGDIR LICENZA
//   cattura_finestre --prova buona|uniforme|non-mostrata|assente OUTDIR IMGDIR LICENZA
//     (checks of this program itself: one good window, then each failure)
//   cattura_finestre --schermo OUTDIR IMGDIR LICENZA
//     (every window of the manual on the screen as it is, under its window
//     manager: the whole screen is saved, panel and title bar included, and
//     every button of every page of the window must lie inside the screen's
//     work area, as must the window's frame; fails otherwise)
//   cattura_finestre --documento OUTDIR IMGDIR LICENZA
//     (the pictures of the README: the prescription window with an oil
//     extract composed through its own entries, OUTDIR/prescrizione.png, and
//     the galenic prescription it prints, OUTDIR/documento.pdf)
//
// Run under a display of its own (xvfb-run -a) with the shipped fontconfig
// file, so that the pictures do not depend on the desktop of the build.
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <glib/gstdio.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "access/access.h"
#include "common/clock.h"
#include "common/paths.h"
#include "composer/prescrizione_handlers.h"
#include "printing/document_opener.h"
#include "register/registro_file.h"
#include "registries/medici_file.h"
#include "registries/pazienti_file.h"
#include "registries/sostanze_file.h"
#include "shell/deskbase.h"
#include "shell/info.h"
#include "shell/openers.h"
#include "shell/startup_fonts.h"
#include "shell/support.h"
#include "shell/windows.h"

namespace {

// ---------------------------------------------------------------------------
// Acting on the windows.

void attendi(int ms) {
  gint64 fine = g_get_monotonic_time() + ms * 1000;
  while (g_get_monotonic_time() < fine) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(2000);
  }
}

GtkWidget* widget(GtkWidget* win, const char* nome) {
  GtkWidget* w = win ? static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(win), nome)) : nullptr;
  if (!w) {
    std::fprintf(stderr, "cattura_finestre: widget %s non trovato\n", nome);
    std::exit(1);
  }
  return w;
}

void clic(GtkWidget* b) {
  if (GTK_IS_TOOL_BUTTON(b))
    g_signal_emit_by_name(b, "clicked");
  else
    gtk_button_clicked(GTK_BUTTON(b));
  attendi(50);
}

// A key pressed and released on `w`, as the keyboard sends it.
void premi(GtkWidget* w, guint keyval) {
  GtkWidget* top = gtk_widget_get_toplevel(w);
  if (!gtk_widget_get_realized(top)) gtk_widget_realize(top);
  if (!gtk_widget_get_realized(w)) gtk_widget_realize(w);
  GdkDisplay* display = gdk_display_get_default();
  GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
  GdkWindow* gw = gtk_widget_get_window(w);
  ev->key.window = gw ? GDK_WINDOW(g_object_ref(gw)) : nullptr;
  ev->key.send_event = TRUE;
  ev->key.time = GDK_CURRENT_TIME;
  ev->key.keyval = keyval;
  gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n) && n > 0)
    ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  gtk_widget_event(w, ev);
  GdkEvent* rel = gdk_event_copy(ev);
  rel->type = GDK_KEY_RELEASE;
  gtk_widget_event(w, rel);
  gdk_event_free(rel);
  gdk_event_free(ev);
  attendi(30);
}

void scrivi(GtkWidget* win, const char* entry, const char* testo) {
  gtk_entry_set_text(GTK_ENTRY(widget(win, entry)), testo);
}

// Shows the second page ("Gestione") of the notebook and puts the cursor on the first row of
// the list, as a user's click does.
void gestione(GtkWidget* win, const char* notebook, const char* lista) {
  gtk_notebook_set_current_page(GTK_NOTEBOOK(widget(win, notebook)), 1);
  attendi(50);
  GtkTreePath* primo = gtk_tree_path_new_first();
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget(win, lista)), primo, nullptr, FALSE);
  gtk_tree_path_free(primo);
  attendi(50);
}

void icona(int n) {
  GtkTreePath* path = gtk_tree_path_new_from_indices(n, -1);
  on_iconview1_item_activated(nullptr, path, nullptr);
  gtk_tree_path_free(path);
}

// The newest shown toplevel called `titolo`.
GtkWidget* finestra_titolata(const char* titolo) {
  GtkWidget* trovata = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next) {
    GtkWindow* w = GTK_WINDOW(l->data);
    if (g_strcmp0(gtk_window_get_title(w), titolo) == 0 && gtk_widget_get_visible(GTK_WIDGET(w)))
      trovata = GTK_WIDGET(w);
  }
  g_list_free(tops);
  return trovata;
}

void chiudi_tutto() {
  // The access window ends the program when it closes without access.
  Accesso_sbloccato = 1;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next) g_object_ref(l->data);
  for (GList* l = tops; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    // The toolkit's own popups (tooltips) stay; the program's popups (the
    // calendars) are windows of its descriptions, registered under their name.
    if (gtk_window_get_window_type(GTK_WINDOW(w)) != GTK_WINDOW_TOPLEVEL) {
      const char* nome = GTK_IS_BUILDABLE(w) ? gtk_buildable_get_name(GTK_BUILDABLE(w)) : nullptr;
      if (!nome || g_object_get_data(G_OBJECT(w), nome) != w) continue;
    }
    // The main window lives as long as the program (its clock runs on it).
    if (w == deskbase)
      gtk_widget_hide(w);
    else if (gtk_widget_is_toplevel(w))
      gtk_widget_destroy(w);
  }
  g_list_free_full(tops, g_object_unref);
  attendi(50);
  vdl::access_reset();
  PRESCRIZIONE_OPEN = PAZIENTI_OPEN = REGISTRO_OPEN = MEDICI_OPEN = SOSTANZE_OPEN = MODELLO_PT_OPEN = 0;
  window_cal = window_cal2 = window_cal3 = window_cal4 = nullptr;
}

// ---------------------------------------------------------------------------
// Made-up records (no real people).

void materie_prime_di_prova() {
  const char* nomi[][2] = {
      {"Cannabis FM2 (THC 6% - CBD 8%)", "0"},
      {"Cannabis Bedrocan (THC 22%)", "0"},
      {"Cannabis Bediol (THC 6,3% - CBD 8%)", "0"},
      {"Olio di oliva", "1"},
      {"Olio MCT", "1"},
  };
  for (auto& n : nomi) vdl::sostanza_aggiungi(n[0], n[1]);
}

void medici_di_prova() {
  vdl::medico_inserisci({"Giulia", "Ferraris", "Via dei Tigli 12", "Torino", "TO", "10100", "011 0000001", "00000001",
                         "g.ferraris@esempio.it", "Ambulatorio di terapia del dolore", "Azienda sanitaria di esempio",
                         "Anestesia e rianimazione"});
  vdl::medico_inserisci({"Paolo", "Marchetti", "Corso Esempio 3", "Bologna", "BO", "40100", "051 0000002", "00000002",
                         "p.marchetti@esempio.it", "Centro di cure palliative", "Azienda sanitaria di esempio",
                         "Neurologia"});
}

void pazienti_di_prova();
void componi(GtkWidget* w);

// The first doctor made up above, as the default doctor.
void medico_predefinito_di_prova() {
  vdl::Record r;
  if (medico_leggi_da_indice(0, &r)) medico_scrivi_default(r);
}

// Everything the prescription window reads: doctors with the default one,
// patients, raw materials.
void archivi_di_prova() {
  medici_di_prova();
  medico_predefinito_di_prova();
  pazienti_di_prova();
  materie_prime_di_prova();
}

void apri_prescrizione(int pagina) {
  archivi_di_prova();
  apri_deskbase_principale();
  icona(0);
  if (Prescrizione) gtk_notebook_set_current_page(GTK_NOTEBOOK(widget(Prescrizione, "notebook4")), pagina);
}

// 5 g of the third raw material of the list, then the olive oil found by a
// search, 50 ml: the composition is complete and the preview shows it.
void componi(GtkWidget* w) {
  GtkTreePath* riga = gtk_tree_path_new_from_indices(2, -1);
  gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget(w, "treeview4")), riga, nullptr, FALSE);
  gtk_tree_path_free(riga);
  attendi(30);
  scrivi(w, "quantita_sostanze", "5");
  premi(widget(w, "quantita_sostanze"), GDK_KEY_Return);
  scrivi(w, "cerca_sostanze", "oliva");
  premi(widget(w, "cerca_sostanze"), GDK_KEY_Return);
  scrivi(w, "quantita_sostanze", "50");
  premi(widget(w, "quantita_sostanze"), GDK_KEY_Return);
}

void pazienti_di_prova() {
  vdl::paziente_inserisci({"Anna Esempio", "Via delle Prove 1", "Torino", "TO", "10100", "000 0000001",
                           "XXXXXX00X00X000X", "54", "F", "ASL di esempio"});
  vdl::paziente_inserisci({"Luca Campione", "Piazza Fittizia 7", "Bologna", "BO", "40100", "000 0000002",
                           "YYYYYY00Y00Y000Y", "61", "M", "AUSL di esempio"});
}

void registro_di_prova() {
  const char* campi[][vdl::kRegistroCampi] = {
      {"Anna Esempio Cod. XXXXXX00X00X000X", "ASL di esempio", "Via delle Prove 1", "Cannabis FM2 (THC 6% - CBD 8%)",
       "5.00 g", "Olio di oliva 50 ml", "Estratto oleoso", "Estrazione in olio", "10 gocce due volte al giorno",
       "Orale", "15/03/2026", "3 mesi", "15/03/2026"},
      {"Luca Campione Cod. YYYYYY00Y00Y000Y", "AUSL di esempio", "Piazza Fittizia 7", "Cannabis Bedrocan (THC 22%)",
       "3.00 g", "Olio MCT 30 ml", "Estratto oleoso", "Estrazione in olio", "5 gocce la sera", "Orale", "10/03/2026",
       "6 mesi", "10/01/2026"},
  };
  for (auto& c : campi) {
    vdl::Record r(vdl::kRegistroRecord, '\0');
    for (size_t i = 0; i < vdl::kRegistroCampi; ++i)
      vdl::field_put(r, vdl::kRegistroOffset[i], c[i], vdl::kRegistroLarghezza[i]);
    vdl::registro_salva(vdl::kRegistroPath, r);
  }
}

// ---------------------------------------------------------------------------
// The windows of the manual. Add a row for every new window; the manual's
// text shows it with a line "![](file)".

struct Finestra {
  const char* finestra;           // title of the window as shown
  void (*apri)();                 // opens it as the user would
  void (*stato)(GtkWidget* win);  // puts it in the state shown (may be null)
  const char* file;               // PNG written
  const char* didascalia;         // caption in the manual
};

const Finestra kFinestre[] = {
    {"Verdalis", [] { apri_deskbase_principale(); }, nullptr, "finestra_principale.png",
     "La finestra principale: le nove icone, il menu, la versione, l'orologio e il lucchetto della protezione."},
    {"Password",
     [] {
       vdl::scrivi_config_protezione(true);
       apri_primo_accesso();
     },
     [](GtkWidget* w) { scrivi(w, "utente", "dottore"); }, "primo_accesso.png",
     "Primo accesso: si scelgono il nome utente e la password, ripetuta due volte."},
    {"Password",
     [] {
       vdl::scrivi_config_protezione(true);
       vdl::crea_account("dottore", "una password di prova");
       apri_primo_accesso();
     },
     nullptr, "accesso.png", "L'accesso all'avvio, con la protezione dei dati attiva."},
    {"Protezione dati", [] { on_sicurezza_activate(nullptr, nullptr); }, nullptr, "protezione.png",
     "La finestra della protezione dei dati (menu Impostazioni, Impostazioni di sicurezza)."},
    {"Selezione", [] { on_seleziona_modello_piano_terapeutico1_activate(nullptr, nullptr); }, nullptr,
     "modello_piano.png", "La scelta del modello di piano terapeutico (menu Impostazioni)."},
    {"Prescrizione", [] { apri_prescrizione(0); }, nullptr, "prescrizione_piano.png",
     "La finestra della prescrizione, pagina Piano Terapeutico."},
    {"Prescrizione", [] { apri_prescrizione(1); }, componi, "prescrizione.png",
     "La pagina Prescrizione con una ricetta composta: 5 g di Cannabis FM2 in 50 ml di olio di oliva."},
    {"window1",
     [] {
       apri_prescrizione(0);
       clic(widget(Prescrizione, "btt_calendar"));
     },
     nullptr, "calendario.png", "Il calendario che si apre accanto a una data: un doppio clic sul giorno la scrive."},
    {"Selezione",
     [] {
       apri_prescrizione(1);
       gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget(Prescrizione, "check_inalatoria")), TRUE);
     },
     nullptr, "scelta_forma.png", "La scelta di un'altra forma farmaceutica per la via inalatoria."},
    {"Salva prescrizione",
     [] {
       apri_prescrizione(1);
       componi(Prescrizione);
       clic(widget(Prescrizione, "salva_prescrizione"));
     },
     nullptr, "salva_prescrizione.png", "La conferma prima di aggiungere la ricetta al registro."},
    {"Prescrizione", [] { apri_prescrizione(2); }, nullptr, "prescrizione_pilota1.png",
     "La prima pagina del programma pilota."},
    {"Prescrizione", [] { apri_prescrizione(3); }, nullptr, "prescrizione_pilota2.png",
     "La seconda pagina del programma pilota."},
    {"Sampa modelli di prescrizione",
     [] {
       apri_deskbase_principale();
       icona(6);
     },
     nullptr, "modelli_stampa.png", "I modelli di prescrizione da stampare in bianco (icona Stampe)."},
    {"Anagrafica Medici",
     [] {
       medici_di_prova();
       apri_deskbase_principale();
       icona(4);
     },
     [](GtkWidget* w) { gestione(w, "notebook1", "treeview1"); }, "anagrafica_medici.png",
     "L'anagrafica dei medici, pagina Gestione, con due medici di esempio."},
    {"Selezione Medico",
     [] {
       medici_di_prova();
       on_seleziona_medico_predefinito1_activate(nullptr, nullptr);
     },
     nullptr, "seleziona_medico.png", "La scelta del medico predefinito (menu Impostazioni)."},
    {"Anagrafica Pazienti",
     [] {
       pazienti_di_prova();
       apri_deskbase_principale();
       icona(3);
     },
     [](GtkWidget* w) { gestione(w, "notebook3", "treeview2"); }, "anagrafica_pazienti.png",
     "L'anagrafica dei pazienti, pagina Gestione, con due pazienti di esempio."},
    {"Consenso Informato",
     [] {
       pazienti_di_prova();
       apri_deskbase_principale();
       icona(3);
       gestione(pazienti, "notebook3", "treeview2");
       clic(widget(pazienti, "consenso_informato"));
     },
     nullptr, "consenso.png", "Il consenso informato per il paziente scelto nell'anagrafica."},
    {"Registro prescrizioni",
     [] {
       registro_di_prova();
       apri_deskbase_principale();
       icona(1);
     },
     nullptr, "registro.png", "Il registro delle prescrizioni salvate."},
    {"Aggiorna", [] { on_aggiorna_formato_registro1_activate(nullptr, nullptr); }, nullptr, "aggiorna_registro.png",
     "L'aggiornamento del formato di un registro di una versione precedente (menu Utilità)."},
    {"Coordinate di stampa",
     [] {
       apri_deskbase_principale();
       icona(7);
     },
     nullptr, "coordinate.png", "La posizione dei testi sui moduli stampati (icona Impostazioni)."},
    {"Archivio sostanze",
     [] {
       materie_prime_di_prova();
       apri_deskbase_principale();
       icona(2);
     },
     nullptr, "materie_prime.png", "L'archivio delle materie prime con alcuni prodotti di esempio."},
    {"Cancella un elemento",
     [] {
       materie_prime_di_prova();
       apri_deskbase_principale();
       icona(2);
       GtkTreePath* primo = gtk_tree_path_new_first();
       gtk_tree_view_set_cursor(GTK_TREE_VIEW(widget(MateriePrime, "treeview5")), primo, nullptr, FALSE);
       gtk_tree_path_free(primo);
       attendi(30);
       clic(widget(MateriePrime, "Elimina_sostanze"));
     },
     nullptr, "cancella.png", "La conferma prima di eliminare un elemento di un archivio."},
    {"Convertitore",
     [] {
       apri_deskbase_principale();
       icona(5);
     },
     [](GtkWidget* w) {
       gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(widget(w, "radio_g_to_ml")), TRUE);
       scrivi(w, "entry1", "0,92");
       scrivi(w, "entry2", "150");
       scrivi(w, "entry4", "28");
       clic(widget(w, "button_thc"));
     },
     "convertitore.png",
     "Il convertitore: 150 mg/g con densità 0,92 danno 138 mg/ml e, a 28 gocce per ml, "
     "4,93 mg di THC per goccia."},
    {"Autore",
     [] {
       apri_convertitore();
       clic(widget(base, "button_info"));
     },
     nullptr, "autore.png", "Le informazioni sul convertitore (pulsante Autore)."},
    {"window1",
     [] {
       apri_deskbase_principale();
       icona(8);
     },
     nullptr, "informazioni.png", "La finestra delle informazioni (icona About)."},
    {"Licenza",
     [] {
       apri_info();
       clic(widget(Info, "btt_licenza"));
     },
     nullptr, "licenza.png", "La licenza d'uso, aperta dal pulsante Licenza della finestra delle informazioni."},
    {"Messaggio", [] { messaggio("Archivio materie prime già aperto"); }, nullptr, "messaggio.png",
     "Un messaggio del programma: si chiude con Chiudi."},
};

// Tables for checking this program itself ("--prova NAME"): one window that
// must pass and the failures that must stop the build.
const Finestra kProvaBuona[] = {
    {"window1", [] { apri_info(); }, nullptr, "prova.png", "Una finestra qualunque."},
};
const Finestra kProvaUniforme[] = {
    {"Vuota",
     [] {
       GtkWidget* w = gtk_window_new(GTK_WINDOW_TOPLEVEL);
       gtk_window_set_title(GTK_WINDOW(w), "Vuota");
       gtk_window_set_default_size(GTK_WINDOW(w), 200, 100);
       gtk_widget_show(w);
     },
     nullptr, "prova.png", "Una finestra senza nulla dentro."},
};
const Finestra kProvaNonMostrata[] = {
    {"window1", [] { apri_info(); }, [](GtkWidget* w) { gtk_widget_unmap(w); }, "prova.png",
     "Una finestra che non compare sullo schermo."},
};
const Finestra kProvaAssente[] = {
    {"window1", [] { create_Info(); }, nullptr, "prova.png", "Una finestra mai mostrata."},
};

const Finestra kDocumento[] = {
    {"Prescrizione", [] { apri_prescrizione(1); }, componi, "prescrizione.png",
     "La pagina Prescrizione con un estratto oleoso composto."},
};

// ---------------------------------------------------------------------------

bool uniforme(GdkPixbuf* pb) {
  int w = gdk_pixbuf_get_width(pb), h = gdk_pixbuf_get_height(pb);
  int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
  const guchar* px = gdk_pixbuf_read_pixels(pb);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < n; ++c)
        if (px[y * stride + x * n + c] != px[c]) return false;
  return true;
}

gboolean disegnata(GtkWidget*, cairo_t*, gpointer flag) {
  *static_cast<bool*>(flag) = true;
  return FALSE;
}

// With --schermo: the whole screen is captured and the buttons checked.
bool schermo = false;

struct Fuori {
  std::string nome;
  GdkRectangle r;
};

// The widget's rectangle on the screen.
GdkRectangle sullo_schermo(GtkWidget* w) {
  GtkWidget* top = gtk_widget_get_toplevel(w);
  int x = 0, y = 0, ox = 0, oy = 0;
  gtk_widget_translate_coordinates(w, top, 0, 0, &x, &y);
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  return GdkRectangle{ox + x, oy + y, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w)};
}

bool dentro_area(const GdkRectangle& r, const GdkRectangle& a) {
  return r.x >= a.x && r.y >= a.y && r.x + r.width <= a.x + a.width && r.y + r.height <= a.y + a.height;
}

std::string nome_di(GtkWidget* w) {
  const char* n = GTK_IS_BUILDABLE(w) ? gtk_buildable_get_name(GTK_BUILDABLE(w)) : nullptr;
  return n ? n : G_OBJECT_TYPE_NAME(w);
}

// Every button shown (a scrolled part counts as its visible frame: what it
// holds is reached by scrolling), each page of every notebook in turn.
void controlla_pulsanti(GtkWidget* w, const GdkRectangle& area, std::vector<Fuori>& fuori) {
  if (!gtk_widget_is_drawable(w)) return;
  if (GTK_IS_BUTTON(w) || GTK_IS_TOOL_ITEM(w) || GTK_IS_SCROLLED_WINDOW(w)) {
    GdkRectangle r = sullo_schermo(w);
    if (!dentro_area(r, area)) fuori.push_back({nome_di(w), r});
    if (GTK_IS_SCROLLED_WINDOW(w)) return;
  }
  if (GTK_IS_NOTEBOOK(w)) {
    GtkNotebook* nb = GTK_NOTEBOOK(w);
    int corrente = gtk_notebook_get_current_page(nb);
    for (int p = 0; p < gtk_notebook_get_n_pages(nb); ++p) {
      gtk_notebook_set_current_page(nb, p);
      attendi(60);
      controlla_pulsanti(gtk_notebook_get_nth_page(nb, p), area, fuori);
    }
    gtk_notebook_set_current_page(nb, corrente);
    attendi(60);
    return;
  }
  if (GTK_IS_CONTAINER(w)) {
    GList* figli = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = figli; l; l = l->next) controlla_pulsanti(GTK_WIDGET(l->data), area, fuori);
    g_list_free(figli);
  }
}

// The window's frame (title bar included) and every button of it inside the
// work area of its monitor; what is outside is told on the error stream
// (when `file` is given).
bool entro_lo_schermo(GtkWidget* win, const char* file) {
  GdkWindow* gw = gtk_widget_get_window(win);
  GdkDisplay* display = gtk_widget_get_display(win);
  GdkMonitor* monitor = gdk_display_get_monitor_at_window(display, gw);
  GdkRectangle area{0, 0, 0, 0};
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  GdkRectangle cornice{0, 0, 0, 0};
  gdk_window_get_frame_extents(gw, &cornice);
  std::vector<Fuori> fuori;
  if (!dentro_area(cornice, area)) fuori.push_back({"cornice della finestra", cornice});
  controlla_pulsanti(win, area, fuori);
  for (const Fuori& f : fuori)
    if (file)
      std::fprintf(stderr, "cattura_finestre: %s: %s a %d,%d %dx%d fuori dall'area %d,%d %dx%d\n", file, f.nome.c_str(),
                   f.r.x, f.r.y, f.r.width, f.r.height, area.x, area.y, area.width, area.height);
  return fuori.empty();
}

bool cattura(const Finestra& f, const std::string& outdir) {
  std::printf("cattura_finestre: %s\n", f.file);
  std::fflush(stdout);
  f.apri();
  attendi(100);
  GtkWidget* win = finestra_titolata(f.finestra);
  if (!win) {
    std::fprintf(stderr, "cattura_finestre: nessuna finestra \"%s\" (%s)\n", f.finestra, f.file);
    return false;
  }
  if (f.stato) f.stato(win);
  // Only this window on the screen: nothing else can show through.
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (l->data != win && gtk_window_get_window_type(GTK_WINDOW(l->data)) == GTK_WINDOW_TOPLEVEL &&
        gtk_widget_get_visible(GTK_WIDGET(l->data)))
      gtk_widget_hide(GTK_WIDGET(l->data));
  g_list_free(tops);
  gtk_window_present(GTK_WINDOW(win));

  bool ha_disegnato = false;
  gulong id = g_signal_connect_after(win, "draw", G_CALLBACK(disegnata), &ha_disegnato);
  gtk_widget_queue_draw(win);
  gint64 limite = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while ((!gtk_widget_get_mapped(win) || !ha_disegnato) && g_get_monotonic_time() < limite) attendi(20);
  g_signal_handler_disconnect(win, id);
  if (!gtk_widget_get_mapped(win) || !ha_disegnato) {
    std::fprintf(stderr, "cattura_finestre: la finestra \"%s\" non è stata mostrata (%s)\n", f.finestra, f.file);
    return false;
  }
  gdk_display_sync(gdk_display_get_default());
  attendi(150);

  // Under a window manager on a busy machine the window may still be on
  // its way to its place and size: the check is tried again for a while.
  bool entro = !schermo;
  for (int prova = 0; schermo && !entro && prova < 15; ++prova) {
    if (prova > 0) attendi(200);
    entro = entro_lo_schermo(win, prova == 14 ? f.file : nullptr);
  }
  GdkWindow* gw = schermo ? gdk_get_default_root_window() : gtk_widget_get_window(win);
  int w = gdk_window_get_width(gw), h = gdk_window_get_height(gw);
  GdkPixbuf* pb = gdk_pixbuf_get_from_window(gw, 0, 0, w, h);
  if (!pb) {
    std::fprintf(stderr, "cattura_finestre: impossibile leggere \"%s\"\n", f.finestra);
    return false;
  }
  bool ok = true;
  if (uniforme(pb)) {
    std::fprintf(stderr, "cattura_finestre: \"%s\" è di un solo colore (%s)\n", f.finestra, f.file);
    ok = false;
  }
  GError* err = nullptr;
  std::string path = outdir + "/" + f.file;
  if (ok && !gdk_pixbuf_save(pb, path.c_str(), "png", &err, nullptr)) {
    std::fprintf(stderr, "cattura_finestre: %s: %s\n", path.c_str(), err ? err->message : "?");
    if (err) g_error_free(err);
    ok = false;
  }
  g_object_unref(pb);
  return ok && entro;
}

// The galenic prescription of the composed window, printed with its own
// button (the opener is a program that does nothing), copied to `out`.
// The form pictures the build made, beside its pictures (IMGDIR/../png).
std::string cartella_moduli;

bool copia_file(const std::string& da, const std::string& a) {
  gchar* testo = nullptr;
  gsize n = 0;
  bool ok = g_file_get_contents(da.c_str(), &testo, &n, nullptr) &&
            g_file_set_contents(a.c_str(), testo, static_cast<gssize>(n), nullptr);
  g_free(testo);
  return ok;
}

bool stampa_documento(const std::string& out) {
  if (GDir* dir = g_dir_open(cartella_moduli.c_str(), 0, nullptr)) {
    while (const char* nome = g_dir_read_name(dir))
      if (g_str_has_suffix(nome, ".png")) copia_file(cartella_moduli + "/" + nome, std::string(VDL_DIR_PNG "/") + nome);
    g_dir_close(dir);
  }
  vdl::document_opener_set_program("true");
  GtkWidget* finestra = finestra_titolata("Prescrizione");
  if (!finestra) return false;
  clic(widget(finestra, "stampa_prescrizione"));
  gint64 limite = g_get_monotonic_time() + 5 * G_USEC_PER_SEC;
  while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < limite) attendi(20);
  // The newest PDF the program wrote under ../png.
  std::string scritto;
  gint64 piu_nuovo = 0;
  if (GDir* dir = g_dir_open(VDL_DIR_PNG, 0, nullptr)) {
    while (const char* nome = g_dir_read_name(dir)) {
      if (!g_str_has_suffix(nome, ".pdf")) continue;
      std::string p = std::string(VDL_DIR_PNG "/") + nome;
      GStatBuf st;
      if (g_stat(p.c_str(), &st) == 0 && st.st_mtime >= piu_nuovo) {
        piu_nuovo = st.st_mtime;
        scritto = p;
      }
    }
    g_dir_close(dir);
  }
  bool ok = !scritto.empty() && copia_file(scritto, out);
  if (!ok) std::fprintf(stderr, "cattura_finestre: nessun documento scritto in ../png\n");
  return ok;
}

std::string assoluto(const char* p) {
  if (g_path_is_absolute(p)) return p;
  gchar* cwd = g_get_current_dir();
  std::string out = std::string(cwd) + "/" + p;
  g_free(cwd);
  return out;
}

void rimuovi_albero(const std::string& path) {
  if (GDir* dir = g_dir_open(path.c_str(), 0, nullptr)) {
    while (const char* name = g_dir_read_name(dir)) {
      std::string child = path + "/" + name;
      if (g_file_test(child.c_str(), G_FILE_TEST_IS_DIR) && !g_file_test(child.c_str(), G_FILE_TEST_IS_SYMLINK))
        rimuovi_albero(child);
      else
        g_unlink(child.c_str());
    }
    g_dir_close(dir);
  }
  g_rmdir(path.c_str());
}

// A fresh working tree for one window: work/ (current), img -> the built
// pictures, png/pdf, Licenza/LICENZA.
struct Albero {
  std::string root;
  Albero(const std::string& img, const std::string& licenza) {
    gchar* dir = g_dir_make_tmp("verdalis-manuale-XXXXXX", nullptr);
    if (!dir) std::exit(1);
    root = dir;
    g_free(dir);
    g_mkdir_with_parents((root + "/work").c_str(), 0700);
    g_mkdir_with_parents((root + "/png/pdf").c_str(), 0700);
    g_mkdir_with_parents((root + "/Licenza").c_str(), 0700);
    if (symlink(img.c_str(), (root + "/img").c_str()) != 0) std::exit(1);
    gchar* testo = nullptr;
    gsize n = 0;
    if (!g_file_get_contents(licenza.c_str(), &testo, &n, nullptr) ||
        !g_file_set_contents((root + "/Licenza/LICENZA").c_str(), testo, static_cast<gssize>(n), nullptr)) {
      std::fprintf(stderr, "cattura_finestre: licenza %s non leggibile\n", licenza.c_str());
      std::exit(1);
    }
    g_free(testo);
    if (g_chdir((root + "/work").c_str()) != 0) std::exit(1);
  }
  ~Albero() { rimuovi_albero(root); }
};

}  // namespace

int main(int argc, char** argv) {
  const Finestra* tabella = kFinestre;
  size_t righe = G_N_ELEMENTS(kFinestre);
  if (argc == 6 && g_strcmp0(argv[1], "--prova") == 0) {
    struct {
      const char* nome;
      const Finestra* tabella;
      size_t righe;
    } prove[] = {{"buona", kProvaBuona, G_N_ELEMENTS(kProvaBuona)},
                 {"uniforme", kProvaUniforme, G_N_ELEMENTS(kProvaUniforme)},
                 {"non-mostrata", kProvaNonMostrata, G_N_ELEMENTS(kProvaNonMostrata)},
                 {"assente", kProvaAssente, G_N_ELEMENTS(kProvaAssente)}};
    righe = 0;
    for (const auto& p : prove)
      if (g_strcmp0(argv[2], p.nome) == 0) {
        tabella = p.tabella;
        righe = p.righe;
      }
    if (righe == 0) return 2;
    argv += 2;
    argc -= 2;
  }
  bool documento = false;
  if (argc == 5 && g_strcmp0(argv[1], "--documento") == 0) {
    tabella = kDocumento;
    righe = G_N_ELEMENTS(kDocumento);
    documento = true;
    argv += 1;
    argc -= 1;
  }
  if (argc == 5 && g_strcmp0(argv[1], "--schermo") == 0) {
    schermo = true;
    argv += 1;
    argc -= 1;
  }
  if (argc != 4) {
    std::fprintf(stderr, "uso: cattura_finestre [--prova NOME | --documento | --schermo] OUTDIR IMGDIR LICENZA\n");
    return 2;
  }
  std::string outdir = assoluto(argv[1]), img = assoluto(argv[2]), licenza = assoluto(argv[3]);
  cartella_moduli = img + "/../png";
  g_mkdir_with_parents(outdir.c_str(), 0755);
  gchar* cwd = g_get_current_dir();

  // A busy X server now and then refuses a connection: try again before
  // giving up.
  bool pronto = false;
  for (int tentativo = 0; tentativo < 20 && !pronto; ++tentativo) {
    pronto = gtk_init_check(&argc, &argv);
    if (!pronto) g_usleep(250 * 1000);
  }
  if (!pronto) {
    std::fprintf(stderr, "cattura_finestre: no display\n");
    return 1;
  }
  // The doctor means the patient shown: the question asked before a
  // document for a patient nobody chose is answered yes.
  vdl_domanda_risposte([](const std::string&) { return true; });
  // The program's own font rules join the configuration, as at start-up.
  if (!vdl::font_config_startup()) return 1;
  g_object_set(gtk_settings_get_default(), "gtk-toolbar-style", GTK_TOOLBAR_ICONS, "gtk-button-images", TRUE,
               "gtk-menu-images", TRUE, nullptr);
  // A warning or critical while the windows are shown is a fault of the
  // program: no manual is built over it.
  g_log_set_always_fatal(GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR | G_LOG_LEVEL_WARNING));
  add_pixmap_directory(VDL_DIR_IMG);
  GDateTime* when = g_date_time_new_local(2026, 3, 15, 10, 20, 30);
  vdl::clock_set_fixed(when);
  g_date_time_unref(when);

  std::string indice;
  bool ok = true;
  for (size_t i = 0; i < righe; ++i) {
    const Finestra& f = tabella[i];
    Albero albero(img, licenza);
    if (!cattura(f, outdir)) ok = false;
    if (ok && documento && !stampa_documento(outdir + "/documento.pdf")) ok = false;
    chiudi_tutto();
    if (g_chdir(cwd) != 0) return 1;
    indice += std::string(f.file) + "\t" + f.didascalia + "\n";
  }
  g_free(cwd);
  if (!ok) return 1;
  std::string path = outdir + "/figure.tsv";
  if (!g_file_set_contents(path.c_str(), indice.c_str(), -1, nullptr)) return 1;
  return 0;
}
