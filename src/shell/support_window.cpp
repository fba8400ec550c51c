#include <algorithm>
#include <cstring>
#include <utility>

#include "common/raii.h"
#include "shell/bell.h"
#include "shell/shell_rules.h"
#include "shell/support.h"
#include "shell/windows.h"

gchar pixmap_file[200];
GdkPixbuf* pixbuf = nullptr;
GtkCellRenderer* renderer = nullptr;
GtkTreeViewColumn* column = nullptr;
GtkListStore* lista2 = nullptr;
GtkListStore* arc_list = nullptr;
GtkWidget* mex = nullptr;

namespace {
GList* pixmaps_directories = nullptr;
}

GtkWidget* lookup_widget(GtkWidget* widget, const gchar* name) {
  if (!widget || !name) return nullptr;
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
  if (g_object_get_data(G_OBJECT(button), kChiave)) return;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, "* { background-image: none; }", -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(button), GTK_STYLE_PROVIDER(css),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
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
    if (s.background)
      gtk_widget_override_background_color(widget, s.state, &c);
    else
      gtk_widget_override_color(widget, s.state, &c);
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
  if (e && GTK_IS_COMBO_BOX(e) && gtk_combo_box_get_has_entry(GTK_COMBO_BOX(e))) e = gtk_bin_get_child(GTK_BIN(e));
  return e && GTK_IS_ENTRY(e) ? gtk_entry_get_text(GTK_ENTRY(e)) : "";
}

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
    owner = g_object_get_data(G_OBJECT(w), "mex_label") ? gtk_window_get_transient_for(w) : w;
  }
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
  if (top && gtk_widget_is_toplevel(top)) gtk_widget_destroy(top);
}

void load_row_icon(const char* icon) {
  std::string path = vdl::row_icon_path(icon);
  g_strlcpy(pixmap_file, path.c_str(), sizeof pixmap_file);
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

void remove_columns(GtkTreeView* view) {
  while (GtkTreeViewColumn* c = gtk_tree_view_get_column(view, 0)) gtk_tree_view_remove_column(view, c);
}

// Icon column then text column; `styled` selects the centred layout of the
// registry lists, otherwise the toolkit's defaults are kept.
void add_columns(GtkTreeView* view, const char* title, int icon_width, bool styled) {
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
  g_object_unref(store);  // the view owns it
  return store;
}

void make_view2(GtkWidget* view, const gchar* icon, const gchar* title) {
  if (!view || !GTK_IS_TREE_VIEW(view)) return;
  GtkTreeView* tv = GTK_TREE_VIEW(view);
  load_row_icon(icon);
  remove_columns(tv);
  add_columns(tv, title, 36, true);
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
  if (gtk_tree_view_get_n_columns(tv) > 0) return;
  load_row_icon(icon);
  add_columns(tv, title, 28, false);
  if (arc_list) g_object_unref(arc_list);
  arc_list = new_store(tv);  // the program keeps its own reference too
}

namespace {

gboolean costruisci_in_anticipo(gpointer data) {
  auto* f = static_cast<VdlFinestraAnticipata*>(data);
  f->attesa = 0;
  if (f->pronta || (f->aperta && *f->aperta)) return G_SOURCE_REMOVE;
  GtkWidget* w = f->crea();
  if (!w) return G_SOURCE_REMOVE;
  GtkRequisition minima, naturale;
  gtk_widget_get_preferred_size(w, &minima, &naturale);
  f->pronta = w;
  vdl_clear_on_destroy(w, &f->pronta);
  return G_SOURCE_REMOVE;
}

}  // namespace

void vdl_prepara_in_anticipo(VdlFinestraAnticipata& f) {
  if (f.pronta || f.attesa || !f.crea) return;
  f.attesa = g_idle_add_full(G_PRIORITY_LOW, costruisci_in_anticipo, &f, nullptr);
}

GtkWidget* vdl_prendi_anticipata(VdlFinestraAnticipata& f) {
  GtkWidget* w = f.pronta;
  f.pronta = nullptr;
  return w ? w : (f.crea ? f.crea() : nullptr);
}

void vdl_move_within_screen(GtkWidget* window, int x, int y) {
  if (!window || !GTK_IS_WINDOW(window)) return;
  // Room kept for the title bar a window manager puts above the window.
  constexpr int kTitolo = 40;
  GdkRectangle area{0, 0, 0, 0};
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkMonitor* monitor = display ? gdk_display_get_monitor_at_point(display, x, y) : nullptr;
  if (monitor) gdk_monitor_get_workarea(monitor, &area);
  GtkRequisition size{0, 0};
  gtk_widget_get_preferred_size(window, nullptr, &size);
  int w = 0, h = 0;
  gtk_window_get_default_size(GTK_WINDOW(window), &w, &h);
  w = std::max(w, size.width);
  h = std::max(h, size.height);
  vdl::Posizione p = area.width > 0 && area.height > 0
                         ? vdl::posizione_entro(x, y, w, h + kTitolo, area.x, area.y, area.width, area.height)
                         : vdl::Posizione{x, y};
  gtk_window_move(GTK_WINDOW(window), p.x, p.y);
}

void vdl_flush_events() {
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

namespace {

// What a list keeps with its view (object data, freed with the view).
struct ListRows {
  std::vector<vdl::Record> records;
  std::vector<long> righe;
  std::vector<std::string> testi;
  GtkListStore* store = nullptr;  // not owned: only compared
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
  RowValues() {
    g_value_init(&values_[0], GDK_TYPE_PIXBUF);
    g_value_init(&values_[1], G_TYPE_STRING);
    g_value_set_object(&values_[0], pixbuf);
  }
  ~RowValues() {
    g_value_unset(&values_[0]);
    g_value_unset(&values_[1]);
  }
  RowValues(const RowValues&) = delete;
  RowValues& operator=(const RowValues&) = delete;

  void insert(GtkListStore* store, gint position, const std::string& text) {
    if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
      g_value_set_static_string(&values_[1], text.c_str());
      gtk_list_store_insert_with_valuesv(store, nullptr, position, columns_, values_, 2);
      return;
    }
    vdl::GCharPtr valid(g_utf8_make_valid(text.data(), static_cast<gssize>(text.size())));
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
    testi.push_back(std::move(row.text));
    righe.push_back(row.index);
  }

  GtkTreeView* tv = GTK_TREE_VIEW(view);
  GtkTreeModel* model = GTK_TREE_MODEL(store);
  ListRows* old = list_rows(view);
  gtk_tree_selection_unselect_all(gtk_tree_view_get_selection(tv));
  bool same_store = old && store == old->store && pixbuf == old->icona &&
                    gtk_tree_model_iter_n_children(model, nullptr) == static_cast<gint>(old->testi.size());
  vdl::RowsChange change = vdl::rows_change(same_store ? old->testi : std::vector<std::string>(), testi);
  if (!same_store || change.removed + change.added > kRigheRiempimento) {
    g_object_ref(store);
    gtk_tree_view_set_model(tv, nullptr);
    gtk_list_store_clear(store);
    RowValues values;
    for (const auto& text : testi) values.insert(store, -1, text);
    gtk_tree_view_set_model(tv, model);
    g_object_unref(store);
  } else {
    GtkTreeIter iter;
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
  g_object_set_data_full(G_OBJECT(view), kListRowsKey, kept, [](gpointer p) { delete static_cast<ListRows*>(p); });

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
  if (!gtk_tree_selection_get_selected(gtk_tree_view_get_selection(GTK_TREE_VIEW(view)), &model, &iter)) return -1;
  GtkTreePath* path = gtk_tree_model_get_path(model, &iter);
  long row = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  return row;
}

long vdl_list_selected_record(GtkWidget* view) { return vdl_list_row_record(view, vdl_list_selected_row(view)); }

size_t vdl_list_rows(GtkWidget* view) {
  ListRows* rows = list_rows(view);
  return rows ? rows->righe.size() : 0;
}

const vdl::Record* vdl_list_record(GtkWidget* view, long index) {
  ListRows* rows = list_rows(view);
  if (!rows || index < 0 || index >= static_cast<long>(rows->records.size())) return nullptr;
  const vdl::Record& record = rows->records[static_cast<size_t>(index)];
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
  vdl::GCharPtr owned(text);
  if (!text || !*text) return "";

  // The renderer's natural width for this row's text against the room the
  // column gives it.
  GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(row), -1);
  GdkRectangle area{};
  gtk_tree_view_get_cell_area(tv, path, names, &area);
  gtk_tree_path_free(path);
  gtk_tree_view_column_cell_set_cell_data(names, model, &iter, FALSE, FALSE);
  bool cut = false;
  GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(names));
  for (GList* l = cells; l; l = l->next) {
    if (!GTK_IS_CELL_RENDERER_TEXT(l->data)) continue;
    gint natural = 0;
    gtk_cell_renderer_get_preferred_width(GTK_CELL_RENDERER(l->data), view, nullptr, &natural);
    cut = area.width > 0 && natural > area.width;
  }
  g_list_free(cells);
  return cut ? std::string(text) : std::string();
}

namespace {

gboolean on_list_query_tooltip(GtkWidget* view, gint x, gint y, gboolean keyboard, GtkTooltip* tooltip, gpointer) {
  GtkTreeView* tv = GTK_TREE_VIEW(view);
  GtkTreeModel* model = nullptr;
  GtkTreePath* path = nullptr;
  GtkTreeIter iter;
  if (!gtk_tree_view_get_tooltip_context(tv, &x, &y, keyboard, &model, &path, &iter)) return FALSE;
  std::string text = vdl_list_cut_text(view, gtk_tree_path_get_indices(path)[0]);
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
  if (!g_object_get_data(G_OBJECT(view), "vdl-list-tooltip")) {
    g_object_set_data(G_OBJECT(view), "vdl-list-tooltip", GINT_TO_POINTER(1));
    gtk_widget_set_has_tooltip(view, TRUE);
    g_signal_connect(view, "query-tooltip", G_CALLBACK(on_list_query_tooltip), nullptr);
  }
}
