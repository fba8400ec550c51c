#include <cstdlib>

#include "common/clock.h"
#include "common/paths.h"
#include "common/raii.h"
#include "shell/deskbase.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"

GtkWidget* iconview = nullptr;
GtkListStore* icon_list = nullptr;
const char* const testo_icone[9] = {
    "Nova prescrizione",
    "Registro prescrizioni",
    "Materie prime",
    "Anagrafica pazienti",
    "Anagrafica medici",
    "Convertitore",
    "Stampe",
    "Impostazioni",
    "About",
};
char release[10] = "1.12.0";
GtkWidget* event_menu = nullptr;
GtkWidget* eventbox3 = nullptr;
GtkWidget* eventime = nullptr;
GtkWidget* label_release = nullptr;

namespace {

// Width of one item of the icon grid.
constexpr int kLarghezzaIcona = 150;
// Side of the square an icon's picture is scaled into.
constexpr int kLatoFiguraIcona = 64;

struct Background {
  const char* widget;
  int r, g, b;
};
const Background kBackgrounds[] = {
    {"event_base", 255, 255, 255},     {"event_menu", 250, 255, 255}, {"event_rel", 255, 255, 255},
    {"event_licenza1", 210, 220, 230}, {"eventbox3", 118, 198, 214},  {"eventime", 198, 209, 245},
};

gboolean clock_tick(gpointer window) { return setTime(static_cast<GtkWidget*>(window)); }

// Once the main window has been drawn, the windows a doctor opens most are
// built ahead while the program waits (never before: the main window shows
// first).
gboolean prepara_dopo_il_disegno(GtkWidget* window, cairo_t*, gpointer) {
  g_signal_handlers_disconnect_by_func(window, reinterpret_cast<gpointer>(prepara_dopo_il_disegno), nullptr);
  prepara_prescrizione();
  prepara_registro_prescrizioni();
  avvia_scansione_piani();
  return FALSE;
}

}  // namespace

void apri_deskbase_principale() {
  if (deskbase) {
    gtk_window_present(GTK_WINDOW(deskbase));
    return;
  }
  deskbase = create_deskbase();
  if (!deskbase) return;
  event_menu = lookup_widget(deskbase, "event_menu");
  eventbox3 = lookup_widget(deskbase, "eventbox3");
  eventime = lookup_widget(deskbase, "eventime");
  label_release = lookup_widget(deskbase, "label_release");

  gtk_label_set_text(GTK_LABEL(label_release), release);
  for (const Background& b : kBackgrounds) setcolor(b.r, b.g, b.b, lookup_widget(deskbase, b.widget), "bg_normal");

  make_icon_view(deskbase, "iconview1");
  load_menu_icons();

  aggiorna_promemoria_backup();
  gtk_widget_show(deskbase);
  gtk_window_maximize(GTK_WINDOW(deskbase));
  g_signal_connect_after(deskbase, "draw", G_CALLBACK(prepara_dopo_il_disegno), nullptr);
  setTime(deskbase);
  guint timer = g_timeout_add(1000, clock_tick, deskbase);
  // The clock runs for the life of the window (closing it ends the program;
  // a window destroyed otherwise leaves no tick behind on freed memory).
  g_signal_connect(deskbase, "destroy",
                   G_CALLBACK(+[](GtkWidget*, gpointer id) { g_source_remove(GPOINTER_TO_UINT(id)); }),
                   GUINT_TO_POINTER(timer));
}

void make_icon_view(GtkWidget* window, const char* name) {
  iconview = lookup_widget(window, name);
  if (!iconview) return;
  icon_list = gtk_list_store_new(2, G_TYPE_STRING, GDK_TYPE_PIXBUF);
  GtkIconView* view = GTK_ICON_VIEW(iconview);
  gtk_icon_view_set_model(view, GTK_TREE_MODEL(icon_list));
  g_object_unref(icon_list);  // the view owns the store
  // Picture (column 1) above the caption (column 0, markup). The view's own
  // caption cell would ask for more than the item width and GTK 3 widens
  // every item to that (two columns at 800 px): these two cells are told
  // the item width, and the caption wraps inside it.
  GtkCellLayout* cells = GTK_CELL_LAYOUT(view);
  GtkCellRenderer* picture = gtk_cell_renderer_pixbuf_new();
  gtk_cell_renderer_set_fixed_size(picture, kLarghezzaIcona, -1);
  gtk_cell_layout_pack_start(cells, picture, FALSE);
  gtk_cell_layout_add_attribute(cells, picture, "pixbuf", 1);
  GtkCellRenderer* caption = gtk_cell_renderer_text_new();
  g_object_set(caption, "wrap-mode", PANGO_WRAP_WORD_CHAR, "wrap-width", kLarghezzaIcona, "alignment",
               PANGO_ALIGN_CENTER, "xalign", 0.5, "yalign", 0.0, nullptr);
  gtk_cell_renderer_set_fixed_size(caption, kLarghezzaIcona, -1);
  gtk_cell_layout_pack_start(cells, caption, FALSE);
  gtk_cell_layout_add_attribute(cells, caption, "markup", 0);
  gtk_icon_view_set_item_orientation(view, GTK_ORIENTATION_VERTICAL);
  gtk_icon_view_set_spacing(view, 20);
  gtk_icon_view_set_item_width(view, kLarghezzaIcona);
}

void load_menu_icons() {
  if (!icon_list) return;
  gtk_list_store_clear(icon_list);
  for (int i = 0; i < 9; ++i) {
    vdl::GCharPtr path(g_strdup_printf("%s%d.png", VDL_DIR_MENU "/", i));
    // Every picture at one size, small enough for three rows of four to fit
    // the icon block of a window of 800 x 600.
    GdkPixbuf* pic = gdk_pixbuf_new_from_file_at_size(path.get(), kLatoFiguraIcona, kLatoFiguraIcona, nullptr);
    vdl::GCharPtr caption(g_markup_printf_escaped("<span font_desc=\"Sans Bold 8\">%s</span>", testo_icone[i]));
    GtkTreeIter it;
    gtk_list_store_append(icon_list, &it);
    gtk_list_store_set(icon_list, &it, 0, caption.get(), 1, pic, -1);
    if (pic) g_object_unref(pic);
  }
}

gboolean setTime(GtkWidget* window) {
  if (!window) return TRUE;
  vdl::GDateTimePtr now(vdl::clock_now_local());
  vdl::GCharPtr time_text(now ? g_date_time_format(now.get(), "%X") : nullptr);
  vdl::GCharPtr label(g_strdup_printf("Ora: %s", time_text ? time_text.get() : ""));
  if (GtkWidget* clock = lookup_widget(window, "orologio")) gtk_label_set_text(GTK_LABEL(clock), label.get());
  if (GtkWidget* box = lookup_widget(window, "eventime")) setcolor(198, 209, 245, box, "bg_normal");
  return TRUE;
}

void vdl_set_padlock(bool protected_on) {
  if (!deskbase) return;
  GtkWidget* image = lookup_widget(deskbase, "image_protect");
  if (!image) return;
  gtk_image_set_from_file(GTK_IMAGE(image),
                          protected_on ? VDL_DIR_IMG "/protected.png" : VDL_DIR_IMG "/unprotected.png");
}

void on_iconview1_item_activated(GtkIconView*, GtkTreePath* path, gpointer) {
  if (!path || gtk_tree_path_get_depth(path) < 1) return;
  switch (gtk_tree_path_get_indices(path)[0]) {
    case 0:
      prescrizione();
      break;
    case 1:
      if (REGISTRO_OPEN) {
        messaggio("Registro prescrizioni è già aperto");
        break;
      }
      apri_registro_prescrizioni();
      break;
    case 2:
      if (SOSTANZE_OPEN) {
        messaggio("Archivio materie prime già aperto");
        break;
      }
      apri_materie_prime(true);
      break;
    case 3:
      if (PAZIENTI_OPEN) {
        messaggio("Anagrafica pazienti è già aperta");
        break;
      }
      apri_pazienti();
      break;
    case 4:
      if (MEDICI_OPEN) {
        messaggio("Anagrafica medici già aperta");
        break;
      }
      apri_anagrafica_medici();
      break;
    case 5:
      apri_convertitore();
      break;
    case 6:
      apri_print_model();
      break;
    case 7:
      apri_coordinate();
      break;
    case 8:
      apri_info();
      break;
    default:
      break;
  }
}

void on_nuova_prescrizione_menu_activate(GtkMenuItem*, gpointer) { prescrizione(); }

void on_pazienti_activate(GtkMenuItem*, gpointer) {
  if (PAZIENTI_OPEN) {
    messaggio("Anagrafica pazienti è già aperto");
    return;
  }
  apri_pazienti();
}

void on_anagrafica_medici1_activate(GtkMenuItem*, gpointer) {
  if (MEDICI_OPEN) {
    messaggio("Anagrafica medici è già aperto");
    return;
  }
  apri_anagrafica_medici();
}

// Quitting is immediate: no confirmation, nothing written.
void on_esci2_activate(GtkMenuItem*, gpointer) { std::exit(1); }

gboolean on_deskbase_delete_event(GtkWidget*, GdkEvent*, gpointer) {
  std::exit(1);
  return FALSE;
}
