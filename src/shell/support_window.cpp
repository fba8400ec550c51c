#include <algorithm>
#include <cstring>
#include <utility>

#include "common/raii.h"
#include "shell/bell.h"
#include "shell/shell_rules.h"
#include "shell/support.h"
#include "shell/windows.h"

gchar pixmap_file[200];
// The icon loaded last, whichever view it was loaded for; vdl_list_fill gives it to the rows it
// inserts.
GdkPixbuf* pixbuf = nullptr;
GtkCellRenderer* renderer = nullptr;
GtkTreeViewColumn* column = nullptr;
GtkListStore* lista2 = nullptr;
GtkListStore* arc_list = nullptr;
GtkWidget* mex = nullptr;

namespace {
// Owned copies of the directory names, the one added last at the head and so searched first.
GList* pixmaps_directories = nullptr;
}

GtkWidget* lookup_widget(GtkWidget* widget, const gchar* name) {
  if (!widget || !name) return nullptr;
  // Climbs until no parent is left; the "GladeParentKey" data carries the climb on where a widget
  // has neither a parent nor an attach widget. The names are object data on the widget reached at
  // the top, so a widget not yet placed in its window finds nothing.
  for (;;) {
    GtkWidget* parent;
    if (GTK_IS_MENU(widget))
      parent = gtk_menu_get_attach_widget(GTK_MENU(widget));
    else
      parent = gtk_widget_get_parent(widget);
    if (!parent) parent = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(widget), "GladeParentKey"));
    if (!parent) break;
    widget = parent;
  }
  auto* found = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(widget), name));
  if (!found) g_warning("Widget not found: %s", name);
  return found;
}

void add_pixmap_directory(const gchar* directory) {
  if (!directory) return;
  pixmaps_directories = g_list_prepend(pixmaps_directories, g_strdup(directory));
}

std::string vdl_find_pixmap_file(const char* filename) {
  if (!filename || !filename[0]) return {};
  for (GList* l = pixmaps_directories; l; l = l->next) {
    vdl::GCharPtr path(g_strdup_printf("%s/%s", static_cast<const char*>(l->data), filename));
    // Anything that exists under that name ends the search, even if it later fails to load as a
    // picture.
    if (g_file_test(path.get(), G_FILE_TEST_EXISTS)) return path.get();
  }
  return {};
}

GtkWidget* create_pixmap(GtkWidget* /*widget*/, const gchar* filename) {
  if (!filename || !filename[0]) return gtk_image_new();
  std::string path = vdl_find_pixmap_file(filename);
  if (path.empty()) {
    g_warning("Couldn't find pixmap file: %s", filename);
    return gtk_image_new();
  }
  return gtk_image_new_from_file(path.c_str());
}

namespace {

// A button's theme paints a gradient image over its background colour, which
// would hide the colour given to it: the first colour given to a button takes
// that image away, for every state, from that button alone.
void mostra_sfondo_pulsante(GtkWidget* button) {
  static const char kChiave[] = "vdl-sfondo-pulsante";
  // The mark keeps repeated colour changes from stacking one more provider on the button each
  // time.
  if (g_object_get_data(G_OBJECT(button), kChiave)) return;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "* { background-image: none; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(button), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The style context holds its own reference, so the provider lives on with the button.
  g_object_unref(css);
  g_object_set_data(G_OBJECT(button), kChiave, GINT_TO_POINTER(1));
}

}  // namespace

void setcolor(int r, int g, int b, GtkWidget* widget, const char* slot) {
  if (!widget || !slot) return;
  GdkRGBA c;
  c.red = vdl::colour_component_16(r) / 65535.0;
  c.green = vdl::colour_component_16(g) / 65535.0;
  c.blue = vdl::colour_component_16(b) / 65535.0;
  c.alpha = 1.0;
  struct Slot {
    const char* name;
    bool background;
    GtkStateFlags state;
  };
  static const Slot slots[] = {
      {"bg_normal", true, GTK_STATE_FLAG_NORMAL},      {"fg_normal", false, GTK_STATE_FLAG_NORMAL},
      {"bg_prelight", true, GTK_STATE_FLAG_PRELIGHT},  {"bg_active", true, GTK_STATE_FLAG_ACTIVE},
      {"fg_active", false, GTK_STATE_FLAG_ACTIVE},     {"bg_selected", true, GTK_STATE_FLAG_SELECTED},
      {"fg_selected", false, GTK_STATE_FLAG_SELECTED},
  };
  for (const Slot& s : slots) {
    if (std::strcmp(s.name, slot) != 0) continue;
    // The override API merges with the widget's earlier overrides, state by
    // state, which is exactly what a colour change of one slot needs.
    if (s.background && GTK_IS_BUTTON(widget)) mostra_sfondo_pulsante(widget);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (s.background) {
      gtk_widget_override_background_color(widget, s.state, &c);
      // A background comes with a text colour that reads on it (the texts
      // inside inherit it), so that no theme's own text colour, light under
      // a dark theme, ends up on it; a later foreground of the same slot
      // replaces it.
      GdkRGBA testo = vdl::testo_leggibile_su(r, g, b) ? GdkRGBA{1, 1, 1, 1} : GdkRGBA{0.1, 0.1, 0.1, 1};
      gtk_widget_override_color(widget, s.state, &testo);
    } else {
      gtk_widget_override_color(widget, s.state, &c);
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return;
  }
}

void text_to(GtkWidget* widget, const gchar* entry_name, const gchar* text) {
  GtkWidget* entry = lookup_widget(widget, entry_name);
  if (!entry || !GTK_IS_ENTRY(entry)) return;
  gtk_entry_set_text(GTK_ENTRY(entry), text ? text : "");
}

std::string text_from(GtkWidget* widget, const gchar* entry_name) {
  if (!widget) return {};
  GtkWidget* e = lookup_widget(widget, entry_name);
  // An editable drop-down holds its entry as its child, so the reading moves from the drop-down to
  // that entry.
  if (e && GTK_IS_COMBO_BOX(e) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(e))) e = gtk_bin_get_child(GTK_BIN(e));
  return e && GTK_IS_ENTRY(e) ? gtk_entry_get_text(GTK_ENTRY(e)) : "";
}

// The returned text belongs to the entry and lasts until the entry changes or goes; text_from
// returns a copy instead.
const char* testo_combo_entry(GtkWidget* widget) {
  if (!widget || !GTK_IS_BIN(widget)) return nullptr;
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (!child || !GTK_IS_ENTRY(child)) return nullptr;
  return gtk_entry_get_text(GTK_ENTRY(child));
}

namespace {

// The window a new message belongs to: the program's active window (for a
// message box that is active, the window it belongs to), else the main
// window.
GtkWindow* finestra_del_messaggio(GtkWidget* box) {
  GtkWindow* owner = nullptr;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l && !owner; l = l->next) {
    GtkWindow* w = GTK_WINDOW(l->data);
    if (GTK_WIDGET(w) == box || !gtk_widget_get_visible(GTK_WIDGET(w)) || !gtk_window_is_active(w)) continue;
    // The "mex_label" data marks a message box. If an active one belongs to no window, owner stays
    // null and the main window is used below.
    owner = g_object_get_data(G_OBJECT(w), "mex_label") ? gtk_window_get_transient_for(w) : w;
  }
  // Frees the list alone; the windows in it belong to the toolkit.
  g_list_free(tops);
  if (!owner && deskbase) owner = GTK_WINDOW(deskbase);
  return owner;
}

}  // namespace

void messaggio(const gchar* text) {
  GtkWidget* box = create_mex();
  if (!box) return;
  // Kept in front of the window it is about: a click on that window no
  // longer hides it.
  if (GtkWindow* owner = finestra_del_messaggio(box)) gtk_window_set_transient_for(GTK_WINDOW(box), owner);
  mex = box;
  // `mex` names the newest box only while that box exists.
  vdl_clear_on_destroy(box, &mex);
  vdl_bell();
  GtkWidget* label = lookup_widget(box, "mex_label");
  if (label) gtk_label_set_text(GTK_LABEL(label), text ? text : "");
  gtk_widget_show_all(box);
}

namespace {
bool (*g_risposta)(const std::string&) = nullptr;
}  // namespace

void vdl_domanda_risposte(bool (*risposta)(const std::string& testo)) { g_risposta = risposta; }

bool domanda(const std::string& testo) {
  if (g_risposta) return g_risposta(testo);
  GtkWindow* owner = finestra_del_messaggio(nullptr);
  GtkWidget* d =
      gtk_message_dialog_new(owner, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", testo.c_str());
  gtk_window_set_title(GTK_WINDOW(d), "Domanda");
  gtk_dialog_add_buttons(GTK_DIALOG(d), "_No", GTK_RESPONSE_NO, "_S\xC3\xAC", GTK_RESPONSE_YES, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(d), GTK_RESPONSE_YES);
  vdl_bell();
  const gint r = gtk_dialog_run(GTK_DIALOG(d));
  gtk_widget_destroy(d);
  return r == GTK_RESPONSE_YES;
}

void on_chiudi_mex_clicked(GtkButton* button, gpointer /*user_data*/) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
  // For a button outside any window the topmost ancestor is not a toplevel, and then nothing is
  // destroyed.
  if (top && gtk_widget_is_toplevel(top)) gtk_widget_destroy(top);
}

void load_row_icon(const char* icon) {
  std::string path = vdl::row_icon_path(icon);
  // The path is at most 12 + 59 = 71 bytes, so it fits pixmap_file with its terminator.
  g_strlcpy(pixmap_file, path.c_str(), sizeof pixmap_file);
  // Drops just this reference: rows already in a store hold their own to the old icon. Clearing
  // the pointer first leaves it null, not stale, if the load fails.
  if (pixbuf) {
    g_object_unref(pixbuf);
    pixbuf = nullptr;
  }
  GError* raw = nullptr;
  pixbuf = gdk_pixbuf_new_from_file(pixmap_file, &raw);
  vdl::GErrorPtr err(raw);
  if (!pixbuf)
    g_printerr("Impossibile leggere il file di immagine %s: %s\n", pixmap_file,
               err && err->message ? err->message : "errore sconosciuto");
}

namespace {

// Removing column 0 moves the others down, so the loop ends when no column 0 is left. Without it,
// setting up a view twice would double its columns.
void remove_columns(GtkTreeView* view) {
  while (GtkTreeViewColumn* c = gtk_tree_view_get_column(view, 0)) gtk_tree_view_remove_column(view, c);
}

// Icon column then text column; `styled` selects the centred layout of the
// registry lists, otherwise the toolkit's defaults are kept.
void add_columns(GtkTreeView* view, const char* title, int icon_width, bool styled) {
  // The globals renderer and column are reused for both columns and end up naming the text one.
  // The store's column 0 feeds the icon and column 1 the text; the list functions below rely on
  // that order.
  renderer = gtk_cell_renderer_pixbuf_new();
  if (styled) g_object_set(renderer, "xalign", 0.5, "yalign", 0.5, nullptr);
  column = gtk_tree_view_column_new_with_attributes("", renderer, "pixbuf", 0, nullptr);
  gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
  gtk_tree_view_column_set_fixed_width(column, icon_width);
  gtk_tree_view_append_column(view, column);

  renderer = gtk_cell_renderer_text_new();
  if (styled) g_object_set(renderer, "yalign", 0.5, nullptr);
  column = gtk_tree_view_column_new_with_attributes(title ? title : "", renderer, "text", 1, nullptr);
  gtk_tree_view_append_column(view, column);
  if (styled) {
    gtk_tree_view_set_headers_visible(view, TRUE);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_tree_view_set_rules_hint(view, TRUE);
    G_GNUC_END_IGNORE_DEPRECATIONS
  }
}

GtkListStore* new_store(GtkTreeView* view) {
  GtkListStore* store = gtk_list_store_new(2, GDK_TYPE_PIXBUF, G_TYPE_STRING);
  // The view takes a reference of its own, so the creation reference stays with the caller, who
  // has to release or keep it.
  gtk_tree_view_set_model(view, GTK_TREE_MODEL(store));
  return store;
}

}  // namespace

GtkListStore* make_view_all(GtkWidget* view, const gchar* icon, const gchar* title) {
  if (!view || !GTK_IS_TREE_VIEW(view)) return nullptr;
  GtkTreeView* tv = GTK_TREE_VIEW(view);
  load_row_icon(icon);
  remove_columns(tv);
  add_columns(tv, title, 36, true);
  GtkListStore* store = new_store(tv);
  // The returned pointer is borrowed: it is good as long as the view keeps this store as its
  // model.
  g_object_unref(store);  // the view owns it
  return store;
}

void make_view2(GtkWidget* view, const gchar* icon, const gchar* title) {
  if (!view || !GTK_IS_TREE_VIEW(view)) return;
  GtkTreeView* tv = GTK_TREE_VIEW(view);
  load_row_icon(icon);
  remove_columns(tv);
  add_columns(tv, title, 36, true);
  // The weak pointer must leave the old store before lista2 moves on; otherwise the end of that
  // store would later set lista2 to null while it names the new one.
  if (lista2) g_object_remove_weak_pointer(G_OBJECT(lista2), reinterpret_cast<gpointer*>(&lista2));
  lista2 = new_store(tv);
  g_object_unref(lista2);  // the view owns it
  // The store goes with its view: lista2 then names nothing rather than
  // freed memory.
  g_object_add_weak_pointer(G_OBJECT(lista2), reinterpret_cast<gpointer*>(&lista2));
}

void make_arc_view(GtkWidget* view, const gchar* icon, const gchar* title) {
  if (!view || !GTK_IS_TREE_VIEW(view)) return;
  GtkTreeView* tv = GTK_TREE_VIEW(view);
  // A view that already has columns is left as it is, and arc_list and the loaded icon stay
  // unchanged.
  if (gtk_tree_view_get_n_columns(tv) > 0) return;
  load_row_icon(icon);
  add_columns(tv, title, 28, false);
  // Releases the program's reference to the earlier store; a view still showing that store keeps
  // it alive.
  if (arc_list) g_object_unref(arc_list);
  arc_list = new_store(tv);  // the program keeps its own reference too
}

namespace {

gboolean costruisci_in_anticipo(gpointer data) {
  auto* f = static_cast<VdlFinestraAnticipata*>(data);
  // Returning G_SOURCE_REMOVE ends this idle source, so its id is cleared first and a later
  // request can queue a new one.
  f->attesa = 0;
  // The state is checked again here because a window may have been opened between the request and
  // this idle call.
  if (f->pronta || (f->aperta && *f->aperta)) return G_SOURCE_REMOVE;
  GtkWidget* w = f->crea();
  if (!w) return G_SOURCE_REMOVE;
  GtkRequisition minima, naturale;
  // The sizes themselves are discarded; asking for them makes the toolkit do the style and size
  // work now.
  gtk_widget_get_preferred_size(w, &minima, &naturale);
  f->pronta = w;
  vdl_clear_on_destroy(w, &f->pronta);
  return G_SOURCE_REMOVE;
}

}  // namespace

void vdl_prepara_in_anticipo(VdlFinestraAnticipata& f) {
  if (f.pronta || f.attesa || !f.crea) return;
  // The idle call keeps the address of f, so f has to outlive it. A nonzero attesa stops a second
  // request from queuing another build.
  f.attesa = g_idle_add_full(G_PRIORITY_LOW, costruisci_in_anticipo, &f, nullptr);
}

GtkWidget* vdl_prendi_anticipata(VdlFinestraAnticipata& f) {
  GtkWidget* w = f.pronta;
  // Emptying pronta hands the window over, so the next call cannot give out the same one. A build
  // still waiting is not cancelled; it checks aperta when it runs.
  f.pronta = nullptr;
  return w ? w : (f.crea ? f.crea() : nullptr);
}

void vdl_move_within_screen(GtkWidget* window, int x, int y) {
  if (!window || !GTK_IS_WINDOW(window)) return;
  // Room kept for the title bar a window manager puts above the window.
  constexpr int kTitolo = 40;
  GdkRectangle area{0, 0, 0, 0};
  GdkDisplay* display = gtk_widget_get_display(window);
  // For a point outside every monitor GDK picks a nearby one, so such a position is still brought
  // into view.
  GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, x, y) : nullptr;
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  GtkRequisition size{0, 0};
  gtk_widget_get_preferred_size(window, nullptr, &size);
  int w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(window), &w, &h);
  // The default size may be unset (-1) or smaller than the content needs, so the larger of the two
  // is taken on each axis.
  w = std::max(w, size.width);
  h = std::max(h, size.height);
  // In an area 728 high starting at 0, a window 600 high asked for at y 100 counts as 640 with its
  // title bar; 740 passes the edge, so y becomes 88. Without a usable area the point is taken
  // unchanged.
  vdl::Posizione p = area.width > 0 && area.height > 0
                         ? vdl::posizione_entro(x, y, w, h + kTitolo, area.x, area.y, area.width, area.height)
                         : vdl::Posizione{x, y};
  gtk_window_move(GTK_WINDOW(window), p.x, p.y);
}

namespace {

// Room kept above and around a window for the window manager's frame.
constexpr int kCornice = 36;

// The usable area (panels left out) of the monitor the window will be on.
GdkRectangle area_di_lavoro(GtkWidget* window) {
  GdkRectangle area{0, 0, 0, 0};
  GdkDisplay* display = gtk_widget_get_display(window);
  if (!display) return area;
  GdkMonitor* monitor = nullptr;
  if (GdkWindow* gw = gtk_widget_get_window(window)) monitor = gdk_display_get_monitor_at_window(display, gw);
  if (!monitor) monitor = gdk_display_get_primary_monitor(display);
  if (!monitor && gdk_display_get_n_monitors(display) > 0) monitor = gdk_display_get_monitor(display, 0);
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  return area;
}

// The button rows of `page` (its toolbars; a toolbar alone in a frame
// brings its frame), in order.
void righe_di_pulsanti(GtkWidget* w, GtkWidget* page, std::vector<GtkWidget*>& out) {
  if (GTK_IS_TOOLBAR(w)) {
    GtkWidget* parent = gtk_widget_get_parent(w);
    out.push_back(parent && parent != page && GTK_IS_FRAME(parent) ? parent : w);
    return;
  }
  if (!GTK_IS_CONTAINER(w)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(w));
  for (GList* l = children; l; l = l->next) righe_di_pulsanti(GTK_WIDGET(l->data), page, out);
  g_list_free(children);
}

// Rebuilds `page` (a box or a bin) as its content in a scrolled window with
// its button rows outside it: below for horizontal rows, beside (before)
// for vertical ones. The widgets keep their names, packing and handlers.
void pagina_scorrevole(GtkWidget* page) {
  if (!GTK_IS_BOX(page) && !GTK_IS_BIN(page)) return;
  std::vector<GtkWidget*> righe;
  righe_di_pulsanti(page, page, righe);
  bool verticale = false;
  for (GtkWidget* r : righe) {
    GtkWidget* t = GTK_IS_TOOLBAR(r) ? r : gtk_bin_get_child(GTK_BIN(r));
    if (t && GTK_IS_ORIENTABLE(t) && gtk_orientable_get_orientation(GTK_ORIENTABLE(t)) == GTK_ORIENTATION_VERTICAL)
      verticale = true;
    g_object_ref(r);
    gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(r)), r);
  }
  GtkWidget* scorre = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scorre), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  gtk_widget_set_hexpand(scorre, TRUE);
  gtk_widget_set_vexpand(scorre, TRUE);
  GtkWidget* contenuto = nullptr;
  if (GTK_IS_BIN(page)) {
    contenuto = gtk_bin_get_child(GTK_BIN(page));
    if (contenuto) {
      g_object_ref(contenuto);
      gtk_container_remove(GTK_CONTAINER(page), contenuto);
    }
  } else {
    // The box's children move into a box like it, with their packing.
    GtkBox* box = GTK_BOX(page);
    contenuto = gtk_box_new(gtk_orientable_get_orientation(GTK_ORIENTABLE(box)), gtk_box_get_spacing(box));
    gtk_box_set_homogeneous(GTK_BOX(contenuto), gtk_box_get_homogeneous(box));
    g_object_ref_sink(contenuto);
    GList* children = gtk_container_get_children(GTK_CONTAINER(box));
    for (GList* l = children; l; l = l->next) {
      GtkWidget* c = GTK_WIDGET(l->data);
      gboolean expand = FALSE, fill = FALSE;
      guint padding = 0;
      GtkPackType pack = GTK_PACK_START;
      gtk_box_query_child_packing(box, c, &expand, &fill, &padding, &pack);
      g_object_ref(c);
      gtk_container_remove(GTK_CONTAINER(box), c);
      if (pack == GTK_PACK_START)
        gtk_box_pack_start(GTK_BOX(contenuto), c, expand, fill, padding);
      else
        gtk_box_pack_end(GTK_BOX(contenuto), c, expand, fill, padding);
      g_object_unref(c);
    }
    g_list_free(children);
    gtk_widget_show(contenuto);
  }
  if (contenuto) {
    gtk_container_add(GTK_CONTAINER(scorre), contenuto);
    g_object_unref(contenuto);
    if (GtkWidget* viewport = gtk_bin_get_child(GTK_BIN(scorre))) gtk_widget_show(viewport);
  }
  gtk_widget_show(scorre);
  GtkWidget* insieme =
      gtk_box_new(verticale ? GTK_ORIENTATION_HORIZONTAL : GTK_ORIENTATION_VERTICAL, verticale ? 0 : 2);
  if (!verticale) gtk_box_pack_start(GTK_BOX(insieme), scorre, TRUE, TRUE, 0);
  for (GtkWidget* r : righe) {
    gtk_box_pack_start(GTK_BOX(insieme), r, FALSE, FALSE, 0);
    g_object_unref(r);
  }
  if (verticale) gtk_box_pack_start(GTK_BOX(insieme), scorre, TRUE, TRUE, 0);
  gtk_widget_show(insieme);
  if (GTK_IS_BOX(page))
    gtk_box_pack_start(GTK_BOX(page), insieme, TRUE, TRUE, 0);
  else
    gtk_container_add(GTK_CONTAINER(page), insieme);
}

// The first notebook under `w`, through the bins and boxes of a single child.
GtkWidget* notebook_di(GtkWidget* w) {
  while (w) {
    if (GTK_IS_NOTEBOOK(w)) return w;
    if (!GTK_IS_BIN(w)) return nullptr;
    w = gtk_bin_get_child(GTK_BIN(w));
  }
  return nullptr;
}

void on_finestra_show(GtkWidget* window, gpointer) { vdl_adatta_allo_schermo(window); }

}  // namespace

void vdl_adatta_allo_schermo(GtkWidget* window) {
  if (!window || !GTK_IS_WINDOW(window) || g_object_get_data(G_OBJECT(window), "vdl-adattata")) return;
  GdkRectangle area = area_di_lavoro(window);
  if (area.width <= 0 || area.height <= 0) return;
  const int larghezza = std::max(200, area.width - 8);
  const int altezza = std::max(200, area.height - kCornice);
  int dw = 0, dh = 0;
  gtk_window_get_default_size(GTK_WINDOW(window), &dw, &dh);
  GtkRequisition minima{0, 0};
  gtk_widget_get_preferred_size(window, &minima, nullptr);
  // The window's own size request holds even when its content asks less.
  int rw = -1, rh = -1;
  gtk_widget_get_size_request(window, &rw, &rh);
  minima.width = std::max(minima.width, rw);
  minima.height = std::max(minima.height, rh);
  if (minima.width <= larghezza && minima.height <= altezza && dw <= larghezza && dh <= altezza) return;
  g_object_set_data(G_OBJECT(window), "vdl-adattata", GINT_TO_POINTER(1));
  {
    // The content scrolls, its button rows stay in view: every page of the
    // window's notebook, or the window's content. Also when its content asks
    // less than the screen now: texts the window fills once shown (the dose
    // figures, the lists) may make it ask more, and a window that grew past
    // the screen then would hide its buttons again.
    gtk_widget_set_size_request(window, -1, -1);
    if (GtkWidget* nb = notebook_di(window)) {
      for (int p = 0; p < gtk_notebook_get_n_pages(GTK_NOTEBOOK(nb)); ++p)
        pagina_scorrevole(gtk_notebook_get_nth_page(GTK_NOTEBOOK(nb), p));
    } else if (GtkWidget* child = gtk_bin_get_child(GTK_BIN(window))) {
      pagina_scorrevole(GTK_IS_BIN(child) && gtk_bin_get_child(GTK_BIN(child)) ? child : window);
    }
  }
  const int w = std::min(dw > 0 ? dw : minima.width, larghezza);
  const int h = std::min(dh > 0 ? dh : minima.height, altezza);
  gtk_window_set_default_size(GTK_WINDOW(window), w, h);
  gtk_window_resize(GTK_WINDOW(window), w, h);
  // Centred by the toolkit, the window's frame would start below the area's
  // middle: the frame is centred in the area instead.
  GtkWindowPosition pos = GTK_WIN_POS_NONE;
  g_object_get(window, "window-position", &pos, nullptr);
  if (pos == GTK_WIN_POS_CENTER || pos == GTK_WIN_POS_CENTER_ALWAYS || pos == GTK_WIN_POS_CENTER_ON_PARENT ||
      pos == GTK_WIN_POS_MOUSE) {
    gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_NONE);
    gtk_window_move(GTK_WINDOW(window), area.x + std::max(0, (area.width - w) / 2),
                    area.y + std::max(0, (area.height - h - kCornice) / 2));
  }
}

namespace {

constexpr char kModificheKey[] = "vdl-modifiche";

// The windows Escape does not close at once: the prescription window always
// asks, every other window asks once the user has typed into it.
bool chiede_sempre(GtkWidget* window) {
  const char* name = GTK_IS_BUILDABLE(window) ? gtk_buildable_get_name(GTK_BUILDABLE(window)) : nullptr;
  return g_strcmp0(name, "Prescrizione") == 0;
}

bool e_finestra_principale(GtkWidget* window) {
  const char* name = GTK_IS_BUILDABLE(window) ? gtk_buildable_get_name(GTK_BUILDABLE(window)) : nullptr;
  return g_strcmp0(name, "deskbase") == 0;
}

void on_chiusura_risposta(GtkDialog* dialog, gint response, gpointer data) {
  GtkWidget* window = GTK_WIDGET(data);
  gtk_widget_destroy(GTK_WIDGET(dialog));
  if (response != GTK_RESPONSE_CLOSE) return;
  gtk_window_close(GTK_WINDOW(window));
}

void chiedi_chiusura(GtkWidget* window) {
  GtkWidget* dialog =
      gtk_message_dialog_new(GTK_WINDOW(window), GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                             GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s", kChiediChiusura);
  gtk_window_set_title(GTK_WINDOW(dialog), "Chiudere la finestra?");
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Annulla", GTK_RESPONSE_CANCEL, "_Chiudi", GTK_RESPONSE_CLOSE, nullptr);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
  g_signal_connect(dialog, "response", G_CALLBACK(on_chiusura_risposta), window);
  gtk_widget_show(dialog);
}

bool tasto_che_scrive(const GdkEventKey* event) {
  if (event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK)) return false;
  return gdk_keyval_to_unicode(event->keyval) != 0 || event->keyval == GDK_KEY_BackSpace ||
         event->keyval == GDK_KEY_Delete;
}

// Keys every window shares: Escape closes it (asking first where it must),
// Ctrl+Q quits the program as the main menu's Quit does.
gboolean on_finestra_key_press(GtkWidget* window, GdkEventKey* event, gpointer) {
  if (!event) return FALSE;
  if ((event->state & GDK_CONTROL_MASK) && (event->keyval == GDK_KEY_q || event->keyval == GDK_KEY_Q)) {
    if (deskbase)
      if (GtkWidget* quit = lookup_widget(deskbase, "esci2")) {
        gtk_menu_item_activate(GTK_MENU_ITEM(quit));
        return TRUE;
      }
    return FALSE;
  }
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
  if ((event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter) &&
      !(event->state & (GDK_CONTROL_MASK | GDK_MOD1_MASK | GDK_SHIFT_MASK))) {
    // Return anywhere but on a widget that takes it is the default button.
    GtkWidget* def = gtk_window_get_default_widget(GTK_WINDOW(window));
    if (def && (!focus || !(GTK_IS_BUTTON(focus) || GTK_IS_EDITABLE(focus) || GTK_IS_TEXT_VIEW(focus) ||
                            GTK_IS_TREE_VIEW(focus) || GTK_IS_COMBO_BOX(focus) || GTK_IS_ICON_VIEW(focus)))) {
      if (GTK_IS_BUTTON(def))
        gtk_button_clicked(GTK_BUTTON(def));
      else
        gtk_widget_activate(def);
      return TRUE;
    }
    return FALSE;
  }
  if (event->keyval != GDK_KEY_Escape) {
    if (focus && GTK_IS_EDITABLE(focus) && gtk_editable_get_editable(GTK_EDITABLE(focus)) && tasto_che_scrive(event))
      g_object_set_data(G_OBJECT(window), kModificheKey, GINT_TO_POINTER(1));
    return FALSE;
  }
  if (e_finestra_principale(window)) return FALSE;
  // A list's own search box takes its Escape.
  if (focus && GTK_IS_TREE_VIEW(focus))
    if (GtkEntry* search = gtk_tree_view_get_search_entry(GTK_TREE_VIEW(focus)))
      if (gtk_widget_get_mapped(GTK_WIDGET(search))) return FALSE;
  if (chiede_sempre(window) || g_object_get_data(G_OBJECT(window), kModificheKey))
    chiedi_chiusura(window);
  else
    gtk_window_close(GTK_WINDOW(window));
  return TRUE;
}

}  // namespace

namespace {

// The entry a label of a form names: the first entry or combo box to its
// right on the same row (a picture or spacer between them is passed), or
// below it when the row holds nothing else.
GtkWidget* campo_di(GtkWidget* w) {
  if (!w) return nullptr;
  if (GTK_IS_ENTRY(w) || GTK_IS_COMBO_BOX(w) || GTK_IS_SPIN_BUTTON(w) || GTK_IS_TEXT_VIEW(w)) return w;
  if (GTK_IS_BOX(w)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
    GtkWidget* first = children ? campo_di(GTK_WIDGET(children->data)) : nullptr;
    g_list_free(children);
    return first;
  }
  return nullptr;
}

void lega_etichette(GtkWidget* w) {
  if (GTK_IS_GRID(w)) {
    GtkGrid* grid = GTK_GRID(w);
    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = children; l; l = l->next) {
      GtkWidget* c = GTK_WIDGET(l->data);
      if (!GTK_IS_LABEL(c) || gtk_label_get_mnemonic_widget(GTK_LABEL(c))) continue;
      gint left = 0, top = 0, width = 1;
      gtk_container_child_get(GTK_CONTAINER(w), c, "left-attach", &left, "top-attach", &top, "width", &width, nullptr);
      GtkWidget* campo = nullptr;
      for (int dx = 0; dx < 3 && !campo; ++dx) {
        GtkWidget* next = gtk_grid_get_child_at(grid, left + width + dx, top);
        if (!next) continue;
        if (GTK_IS_LABEL(next)) break;
        campo = campo_di(next);
      }
      if (!campo && !gtk_grid_get_child_at(grid, left + width, top))
        campo = campo_di(gtk_grid_get_child_at(grid, left, top + 1));
      if (campo) gtk_label_set_mnemonic_widget(GTK_LABEL(c), campo);
    }
    g_list_free(children);
  }
  if (GTK_IS_CONTAINER(w)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = children; l; l = l->next) lega_etichette(GTK_WIDGET(l->data));
    g_list_free(children);
  }
}

}  // namespace

const char* const kChiediChiusura =
    "Chiudere la finestra? Ci\xc3\xb2 che non \xc3\xa8 stato salvato andr\xc3\xa0 perso.";

void vdl_tasti_comuni(GtkWidget* window) {
  if (!window || !GTK_IS_WINDOW(window) || gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_TOPLEVEL)
    return;
  // The default button of each dialog: the one Return presses, and the one
  // that has the focus when the dialog opens. A deletion defaults to
  // "Annulla": Return alone never deletes.
  // A window whose first control is a choice (a list, radio buttons) keeps
  // its focus there: only its default is set.
  static const struct {
    const char* window;
    const char* button;
    bool fuoco;
  } kPredefiniti[] = {
      {"cancella", "annulla", true},
      {"cancella_pazienti", "annulla2", true},
      {"cancella_sostanze", "btt_annulla_sostanze", true},
      {"elimina_reg", "annulla_elemento", true},
      {"elimina_registro", "elimina_annulla", true},
      {"conferma_salva_pres", "conferma_salva", true},
      {"mex", "chiudi_mex", true},
      {"print_model", "Conferma_stampa", false},
      {"seleziona_medico", "esc_medici", false},
      {"Selezione", "btt_selezione", false},
      {"Selezione_modello", "uscita_modello", false},
  };
  const char* name = GTK_IS_BUILDABLE(window) ? gtk_buildable_get_name(GTK_BUILDABLE(window)) : nullptr;
  for (const auto& p : kPredefiniti) {
    if (g_strcmp0(name, p.window) != 0) continue;
    GtkWidget* button = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(window), p.button));
    if (!button || !GTK_IS_WIDGET(button)) break;
    gtk_widget_set_can_default(button, TRUE);
    gtk_window_set_default(GTK_WINDOW(window), button);
    if (p.fuoco) gtk_widget_grab_focus(button);
    break;
  }
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_finestra_key_press), nullptr);
  // Every label of a form names its entry (read out with it by a screen
  // reader; its mnemonic, when it has one, reaches it).
  lega_etichette(window);
}

void vdl_adatta_quando_mostrata(GtkWidget* window) {
  if (!window || !GTK_IS_WINDOW(window) || gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_TOPLEVEL)
    return;
  g_signal_connect(window, "show", G_CALLBACK(on_finestra_show), nullptr);
}

// Waiting idle work counts as pending too, so a window queued by vdl_prepara_in_anticipo can be
// built during this call.
void vdl_flush_events() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

namespace {

// What a list keeps with its view (object data, freed with the view).
struct ListRows {
  // Indexed by record number, while righe and testi run in parallel by row: row i shows record
  // righe[i] with text testi[i].
  std::vector<vdl::Record> records;
  std::vector<long> righe;
  std::vector<std::string> testi;
  GtkListStore* store = nullptr;  // not owned: only compared
  // Holding the reference keeps the icon's address from being reused, so comparing it with pixbuf
  // really tells whether the icon changed.
  GdkPixbuf* icona = nullptr;     // owned
  ~ListRows() {
    if (icona) g_object_unref(icona);
  }
};

constexpr const char* kListRowsKey = "vdl-list-rows";

// Beyond this many changed rows the store is refilled while detached from
// the view (one redraw) instead of changed row by row.
constexpr size_t kRigheRiempimento = 64;

ListRows* list_rows(GtkWidget* view) {
  if (!view) return nullptr;
  return static_cast<ListRows*>(g_object_get_data(G_OBJECT(view), kListRowsKey));
}

// The row's icon and text, given to the store as values it copies once (the
// varargs form copies every text twice: into a value, then into the row).
class RowValues {
 public:
  // Takes the global pixbuf as it is now, so the row icon has to be loaded before the object is
  // made; a null pixbuf gives rows without an icon.
  RowValues() {
    g_value_init(&values_[0], GDK_TYPE_PIXBUF);
    g_value_init(&values_[1], G_TYPE_STRING);
    g_value_set_object(&values_[0], pixbuf);
  }
  ~RowValues() {
    g_value_unset(&values_[0]);
    g_value_unset(&values_[1]);
  }
  // A copy would unset the same values a second time and release the icon's reference twice.
  RowValues(const RowValues&) = delete;
  RowValues& operator=(const RowValues&) = delete;

  void insert(GtkListStore* store, gint position, const std::string& text) {
    // With a length given, a zero byte inside the text also fails the check, and the text then
    // goes through the repair below.
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
      // Lends the text without copying it; the store makes its own copy on insertion.
      g_value_set_static_string(&values_[1], text.c_str());
      gtk_list_store_insert_with_valuesv(store, nullptr, position, columns_, values_, 2);
      return;
    }
    vdl::GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
    // The value still points at this buffer after it is freed on return; the next insert replaces
    // the pointer, and unsetting a static string does not touch it.
    g_value_set_static_string(&values_[1], valid.get());
    gtk_list_store_insert_with_valuesv(store, nullptr, position, columns_, values_, 2);
  }

 private:
  GValue values_[2] = {G_VALUE_INIT, G_VALUE_INIT};
  gint columns_[2] = {0, 1};
};

}  // namespace

void vdl_list_fill(GtkWidget* view, GtkListStore* store, std::vector<vdl::RegistryRow> rows,
                   std::vector<vdl::Record> records, bool cursor_first) {
  if (!view || !store || !GTK_IS_TREE_VIEW(view)) return;
  std::vector<std::string> testi;
  std::vector<long> righe;
  testi.reserve(rows.size());
  righe.reserve(rows.size());
  for (auto& row : rows) {
    // The texts are moved out of rows, so from here on testi is the place to read them.
    testi.push_back(std::move(row.text));
    righe.push_back(row.index);
  }

  GtkTreeView* tv = GTK_TREE_VIEW(view);
  GtkTreeModel* model = GTK_TREE_MODEL(store);
  ListRows* old = list_rows(view);
  // The selection is dropped while the store and the kept rows still agree; removing a selected
  // row would signal a change halfway through.
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(tv));
  // Changing single rows works only if the store still shows the kept texts with the same icon.
  // Another store, another icon or a different row count leads to a full refill.
  bool same_store = old && store == old->store && pixbuf == old->icona &&
                    gtk_tree_model_iter_n_children(model, nullptr) == static_cast<gint>(old->testi.size());
  // The change replaces `removed` rows from `first` on with `added` rows of testi. With first 2,
  // removed 0 and added 1, testi[2] is inserted at position 2.
  vdl::RowsChange change = vdl::rows_change(same_store ? old->testi : std::vector<std::string>(), testi);
  if (!same_store || change.removed + change.added > kRigheRiempimento) {
    // The view may hold the last reference, and detaching the store would then free it before it
    // is refilled.
    g_object_ref(store);
    gtk_tree_view_set_model(tv, nullptr);
    gtk_list_store_clear(store);
    RowValues values;
    for (const auto& text : testi) values.insert(store, -1, text);
    gtk_tree_view_set_model(tv, model);
    g_object_unref(store);
  } else {
    GtkTreeIter iter;
    // Each removal moves the following rows up, so the same position is removed again and again.
    // Removals come before insertions, which count positions in the shortened list.
    for (size_t i = 0; i < change.removed; ++i)
      if (gtk_tree_model_iter_nth_child(model, &iter, nullptr, static_cast<gint>(change.first)))
        gtk_list_store_remove(store, &iter);
    RowValues values;
    for (size_t i = 0; i < change.added; ++i)
      values.insert(store, static_cast<gint>(change.first + i), testi[change.first + i]);
  }

  auto* kept = new ListRows;
  kept->records = std::move(records);
  kept->testi = std::move(testi);
  kept->righe = std::move(righe);
  kept->store = store;
  kept->icona = pixbuf ? GDK_PIXBUF(g_object_ref(pixbuf)) : nullptr;
  // Replacing the data deletes the previous ListRows: `old`, and text or record pointers handed
  // out earlier for this view, are invalid from here on.
  g_object_set_data_full(G_OBJECT(view), kListRowsKey, kept, [](gpointer p) { delete static_cast<ListRows*>(p); });

  // Comes after the new ListRows is attached, since moving the cursor can run selection handlers,
  // which then read the new rows.
  if (cursor_first && !kept->testi.empty()) {
    GtkTreePath* first = gtk_tree_path_new_first();
    gtk_tree_view_set_cursor(tv, first, gtk_tree_view_get_column(tv, 1), FALSE);
    gtk_tree_path_free(first);
  }
}

long vdl_list_row_record(GtkWidget* view, long row) {
  ListRows* rows = list_rows(view);
  if (!rows || row < 0 || row >= static_cast<long>(rows->righe.size())) return -1;
  return rows->righe[static_cast<size_t>(row)];
}

const std::string* vdl_list_row_text(GtkWidget* view, long row) {
  ListRows* rows = list_rows(view);
  if (!rows || row < 0 || row >= static_cast<long>(rows->testi.size())) return nullptr;
  return &rows->testi[static_cast<size_t>(row)];
}

long vdl_list_selected_row(GtkWidget* view) {
  if (!view || !GTK_IS_TREE_VIEW(view)) return -1;
  GtkTreeModel* model = nullptr;
  GtkTreeIter iter;
  // This query does not work in multiple-selection mode, so the view must allow one selected row
  // at most.
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter)) return -1;
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  long row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return row;
}

// With no selection the row is -1, which the row lookup turns into -1 again.
long vdl_list_selected_record(GtkWidget* view) { return vdl_list_row_record(view, vdl_list_selected_row(view)); }

size_t vdl_list_rows(GtkWidget* view) {
  ListRows* rows = list_rows(view);
  return rows ? rows->righe.size() : 0;
}

// Takes a record number, not a row number; a row goes through vdl_list_row_record first.
const vdl::Record* vdl_list_record(GtkWidget* view, long index) {
  ListRows* rows = list_rows(view);
  if (!rows || index < 0 || index >= static_cast<long>(rows->records.size())) return nullptr;
  const vdl::Record& record = rows->records[static_cast<size_t>(index)];
  // An empty record stands for one that was not kept, so callers get null for it.
  return record.empty() ? nullptr : &record;
}

std::string vdl_list_cut_text(GtkWidget* view, long row) {
  if (!view || !GTK_IS_TREE_VIEW(view) || row < 0) return "";
  GtkTreeView* tv = GTK_TREE_VIEW(view);
  GtkTreeModel* model = gtk_tree_view_get_model(tv);
  GtkTreeViewColumn* names = gtk_tree_view_get_column(tv, 1);
  GtkTreeIter iter;
  if (!model || !names || !gtk_tree_model_iter_nth_child(model, &iter, nullptr, static_cast<gint>(row))) return "";
  gchar* text = nullptr;
  gtk_tree_model_get(model, &iter, 1, &text, -1);
  // The model hands out a copy of the text, freed here on each way out.
  vdl::GCharPtr owned(text);
  if (!text || !*text) return "";

  // The renderer's natural width for this row's text against the room the
  // column gives it.
  GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
  GdkRectangle area{};
  gtk_tree_view_get_cell_area(tv, path, names, &area);
  gtk_tree_path_free(path);
  // One renderer serves every row and still holds the values of the row it handled last, so this
  // row's values are loaded before measuring.
  gtk_tree_view_column_cell_set_cell_data(names, model, &iter, FALSE, FALSE);
  bool cut = false;
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(names));
  for (GList* l = cells; l; l = l->next) {
    if (!GTK_IS_CELL_RENDERER_TEXT(l->data)) continue;
    gint natural = 0;
    gtk_cell_renderer_get_preferred_width(GTK_CELL_RENDERER(l->data), view, nullptr, &natural);
    // A text 260 wide in a cell of 200 is cut. A width of 0, as before the view is laid out,
    // counts as not cut.
    cut = area.width > 0 && natural > area.width;
  }
  g_list_free(cells);
  return cut ? std::string(text) : std::string();
}

const char* const kTestoNonValido =
    "Il nome contiene caratteri non validi, mostrati come \xef\xbf\xbd: correggilo e salvalo di nuovo.";

namespace {

gboolean on_list_query_tooltip(GtkWidget* view, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip, gpointer) {
  GtkTreeView* tv = GTK_TREE_VIEW(view);
  GtkTreeModel* model = nullptr;
  GtkTreePath* path = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_view_get_tooltip_context(tv, &x, &y, keyboard, &model, &path, &iter)) return FALSE;
  const long row = gtk_tree_path_get_indices(path)[0];
  std::string text = vdl_list_cut_text(view, row);
  if (const std::string* kept = vdl_list_row_text(view, row))
    if (!g_utf8_validate(kept->data(), static_cast<gssize>(kept->size()), nullptr))
      text = (text.empty() ? std::string() : text + "\n") + kTestoNonValido;
  if (!text.empty()) {
    gtk_tooltip_set_text(tooltip, text.c_str());
    gtk_tree_view_set_tooltip_row(tv, tooltip, path);
  }
  gtk_tree_path_free(path);
  return !text.empty();
}

}  // namespace

void vdl_list_fixed_height(GtkWidget* view) {
  if (!view || !GTK_IS_TREE_VIEW(view)) return;
  GtkTreeView* tv = GTK_TREE_VIEW(view);
  // Fixed height mode requires fixed sizing on every column, so this runs before the mode is
  // switched on, and the columns must already exist.
  for (guint i = 0; i < gtk_tree_view_get_n_columns(tv); ++i)
    gtk_tree_view_column_set_sizing(gtk_tree_view_get_column(tv, static_cast<gint>(i)), GTK_TREE_VIEW_COLUMN_FIXED);
  if (GtkTreeViewColumn* names = gtk_tree_view_get_column(tv, 1)) {
    gtk_tree_view_column_set_expand(names, TRUE);
    GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(names));
    for (GList* l = cells; l; l = l->next)
      if (GTK_IS_CELL_RENDERER_TEXT(l->data)) g_object_set(l->data, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    g_list_free(cells);
  }
  gtk_tree_view_set_fixed_height_mode(tv, TRUE);
  // The mark keeps a second call on the same view from connecting the handler twice.
  if (!g_object_get_data(G_OBJECT(view), "vdl-list-tooltip")) {
    g_object_set_data(G_OBJECT(view), "vdl-list-tooltip", GINT_TO_POINTER(1));
    gtk_widget_set_has_tooltip(view, TRUE);
    g_signal_connect(view, "query-tooltip", G_CALLBACK(on_list_query_tooltip), nullptr);
  }
}
