#include "ui/builder.h"

#include <cstring>
#include <string>

#include "build_config.h"
#include "common/raii.h"
#include "shell/support.h"

namespace {

std::vector<const VdlWindowDef*>& registry() {
  static std::vector<const VdlWindowDef*> defs;
  return defs;
}

bool is_bare_picture_name(const char* file) { return file && file[0] && file[0] != '/' && !std::strchr(file, '/'); }

// GtkImage loads its "file" while the description is parsed, relative to the
// working directory, and forgets the name when that fails; so bare picture
// names are turned into their paths in the pixmap directories before parsing.
// A picture no directory has is dropped from the description: an empty image.
std::string resolve_picture_names(const std::string& xml) {
  static const std::string open_tag = "<property name=\"file\">";
  static const std::string close_tag = "</property>";
  std::string out;
  size_t pos = 0;
  for (;;) {
    size_t start = xml.find(open_tag, pos);
    if (start == std::string::npos) break;
    size_t name_at = start + open_tag.size();
    size_t end = xml.find(close_tag, name_at);
    if (end == std::string::npos) break;
    std::string file = xml.substr(name_at, end - name_at);
    out.append(xml, pos, start - pos);
    if (!is_bare_picture_name(file.c_str())) {
      out.append(xml, start, end + close_tag.size() - start);
    } else {
      std::string path = vdl_find_pixmap_file(file.c_str());
      if (path.empty()) {
        g_warning("Couldn't find pixmap file: %s", file.c_str());
      } else {
        vdl::GCharPtr escaped(g_markup_escape_text(path.c_str(), -1));
        out += open_tag + escaped.get() + close_tag;
      }
    }
    pos = end + close_tag.size();
  }
  out.append(xml, pos, std::string::npos);
  return out;
}

// The program's own icon for every window: its pictures compiled into the
// binary (the same files installed in the icon theme), set once as the
// default icon list; no icon-theme lookup, which cost about a quarter of
// the main window's build. The theme's icon by name only if the pictures
// are missing.
void icona_del_programma_una_volta() {
  static bool fatto = false;
  if (fatto) return;
  fatto = true;
  GList* icone = nullptr;
  for (const char* size : {"256", "128", "64", "48"}) {
    std::string risorsa = std::string("/it/verdalis/icona/") + size + ".png";
    if (GdkPixbuf* p = gdk_pixbuf_new_from_resource(risorsa.c_str(), nullptr)) icone = g_list_prepend(icone, p);
  }
  if (!icone) {
    gtk_window_set_default_icon_name(kIconaProgramma);
    return;
  }
  gtk_window_set_default_icon_name(nullptr);
  gtk_window_set_default_icon_list(icone);
  g_list_free_full(icone, g_object_unref);
}

}  // namespace

const char* const kIconaProgramma = VERDALIS_APP_ID;

void vdl_ui_icona_programma() { icona_del_programma_una_volta(); }

VdlWindowRegistrar::VdlWindowRegistrar(const VdlWindowDef* def) { registry().push_back(def); }

const std::vector<const VdlWindowDef*>& vdl_ui_window_defs() { return registry(); }

GtkWidget* vdl_ui_build(const VdlWindowDef& def) {
  icona_del_programma_una_volta();
  vdl::GObjectPtr<GtkBuilder> builder(gtk_builder_new());
  for (size_t i = 0; i < def.n_callbacks; ++i)
    gtk_builder_add_callback_symbol(builder.get(), def.callbacks[i].name, def.callbacks[i].func);

  std::string resource = std::string("/it/verdalis/ui/") + def.ui_file;
  GError* raw = nullptr;
  GBytes* bytes = g_resources_lookup_data(resource.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, &raw);
  std::string xml;
  if (bytes) {
    gsize size = 0;
    const char* data = static_cast<const char*>(g_bytes_get_data(bytes, &size));
    xml = resolve_picture_names(std::string(data, size));
    g_bytes_unref(bytes);
  }
  if (!bytes || !gtk_builder_add_from_string(builder.get(), xml.c_str(), xml.size(), &raw)) {
    vdl::GErrorPtr err(raw);
    g_critical("Cannot build %s: %s", def.ui_file, err ? err->message : "?");
    return nullptr;
  }

  GObject* top_obj = gtk_builder_get_object(builder.get(), def.toplevel);
  if (!top_obj || !GTK_IS_WIDGET(top_obj)) {
    g_critical("Window %s has no toplevel %s", def.ui_file, def.toplevel);
    return nullptr;
  }
  GtkWidget* top = GTK_WIDGET(top_obj);

  GSList* objects = gtk_builder_get_objects(builder.get());
  // The toplevel keeps one reference to every named widget; the references go
  // when the toplevel is finalised.
  for (GSList* l = objects; l; l = l->next) {
    GObject* obj = G_OBJECT(l->data);
    if (!GTK_IS_WIDGET(obj) && !GTK_IS_ADJUSTMENT(obj) && !GTK_IS_TREE_MODEL(obj) && !GTK_IS_ACCEL_GROUP(obj) &&
        !GTK_IS_SIZE_GROUP(obj))
      continue;
    const char* name = GTK_IS_BUILDABLE(obj) ? gtk_buildable_get_name(GTK_BUILDABLE(obj))
                                             : static_cast<const char*>(g_object_get_data(obj, "gtk-builder-name"));
    if (!name || g_str_has_prefix(name, "___object_")) continue;
    if (obj == top_obj) {
      g_object_set_data(top_obj, name, top_obj);
      continue;
    }
    g_object_set_data_full(top_obj, name, g_object_ref(obj), g_object_unref);
  }
  g_slist_free(objects);

  gtk_builder_connect_signals(builder.get(), nullptr);
  // Every window fits the screen it is shown on.
  vdl_adatta_quando_mostrata(top);
  vdl_tasti_comuni(top);
  // A GtkWindow belongs to the toolkit's list of toplevels, so it outlives the
  // builder; the caller destroys it.
  return top;
}
