#include "support/ui_env.h"

#include <glib.h>
#include <glib/gstdio.h>

#include "common/clock.h"
#include "composer/arithmetic.h"
#include "composer/prescription_state.h"
#include "printing/document_opener.h"
#include "shell/support.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"

namespace vdl_test {

namespace {
bool g_risposta_domande = true;
std::vector<std::string> g_domande;
bool rispondi(const std::string& testo) {
  g_domande.push_back(testo);
  return g_risposta_domande;
}
}  // namespace

std::vector<std::string>& domande_poste() { return g_domande; }
void risposta_domande(bool si) { g_risposta_domande = si; }

void composizione_pronta() {
  ricetta.forma = "Estratto oleoso";
  Global_ff = "Estratto oleoso";
  Ricetta_sostanze_count = 1;
  Ricetta_sostanze_nome[0] = "Bedrocan";
  Ricetta_sostanze_quantita[0] = "1";
  aggiorna_sostanze_ricetta();
  ricetta.nome_eccipiente = "Olio di oliva";
  ricetta.quantita_eccipiente = "10";
  Global_ecp = "Olio di oliva";
  Eccipiente_aggiunto = 1;
  Salva_prescrizione = 1;
  Paziente_scelto = 1;
}

void UiTest::SetUp() {
  // Questions are answered here (yes unless a test says otherwise) and kept.
  g_domande.clear();
  g_risposta_domande = true;
  vdl_domanda_risposte(rispondi);
  // Files start unscrambled under the built-in key, with no injected fault.
  vdl::crypto_reset();
  vdl::io::io_reset();
  env = std::make_unique<TempWorkdir>();
  GDateTime* when = g_date_time_new_local(kYear, kMonth, kDay, kHour, kMinute, kSecond);
  vdl::clock_set_fixed(when);
  g_date_time_unref(when);
  vdl::clock_set_monotonic_us(kMonotonicStart);

  // Fake document opener: records the path it is given and returns at once.
  std::string bin = env->root() + "/bin";
  g_mkdir_with_parents(bin.c_str(), 0700);
  std::string script = bin + "/xdg-open";
  write_file(script, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" + env->root() + "/opened.txt\"\n");
  g_chmod(script.c_str(), 0755);
  const char* path = g_getenv("PATH");
  std::string new_path = bin + ":" + (path ? path : "/usr/bin:/bin");
  g_setenv("PATH", new_path.c_str(), TRUE);
}

void UiTest::TearDown() {
  // No fault injected by the test reaches the windows' closing.
  vdl::io::io_reset();
  // Close whatever the test left open before its working tree goes.
  GList* tops = gtk_window_list_toplevels();
  // The list holds bare pointers, and destroying one window may destroy another further on. The
  // extra reference keeps each entry valid until the list is freed below.
  for (GList* l = tops; l; l = l->next) g_object_ref(l->data);
  // The toolkit's own tooltip window stays: the toolkit keeps using it.
  for (GList* l = tops; l; l = l->next)
    if (g_strcmp0(G_OBJECT_TYPE_NAME(l->data), "GtkTooltipWindow") != 0) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free_full(tops, g_object_unref);
  pump();
  vdl::clock_set_fixed(nullptr);
  vdl::clock_set_local_unavailable(false);
  vdl::clock_set_monotonic_us(-1);
  env.reset();
}

std::vector<std::string> UiTest::opened_paths() const {
  const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (vdl::document_opener_running() > 0 && g_get_monotonic_time() < end) {
    g_main_context_iteration(nullptr, FALSE);
    g_usleep(2000);
  }
  return opened_paths_so_far();
}

std::vector<std::string> UiTest::opened_paths_so_far() const {
  std::vector<std::string> out;
  gchar** lines = g_strsplit(read_file(env->root() + "/opened.txt").c_str(), "\n", -1);
  const std::string work = env->work() + "/", root = env->root() + "/";
  for (gchar** l = lines; *l; ++l) {
    if (!**l) continue;
    // The opener always gets the whole path; named here as from the
    // working directory, as the program names its documents.
    std::string p = *l;
    EXPECT_TRUE(g_path_is_absolute(p.c_str())) << "the opener got a relative path: " << p;
    if (p.rfind(work, 0) == 0)
      p.erase(0, work.size());
    else if (p.rfind(root, 0) == 0)
      p = "../" + p.substr(root.size());
    out.push_back(p);
  }
  g_strfreev(lines);
  return out;
}

void pump() {
  // Draining the queue once can miss events that arrive just afterwards, so it is drained three
  // times with a millisecond between.
  for (int i = 0; i < 3; ++i) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(1000);
  }
}

GtkWidget* W(GtkWidget* win, const char* name) {
  // Finds widgets by the name they were attached to the window under. A missing one is a non-fatal
  // failure, so the test goes on with null, which click, press_key, set_text and text_of accept.
  GtkWidget* w = win ? static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(win), name)) : nullptr;
  EXPECT_NE(w, nullptr) << "widget " << name << " not found";
  return w;
}

void click(GtkWidget* button) {
  if (!button) return;
  // A GtkToolButton is not a GtkButton, so it needs its own branch and gets the signal by name.
  if (GTK_IS_TOOL_BUTTON(button))
    g_signal_emit_by_name(button, "clicked");
  else if (GTK_IS_BUTTON(button))
    gtk_button_clicked(GTK_BUTTON(button));
  else
    gtk_widget_activate(button);
  pump();
}

gboolean press_key(GtkWidget* widget, guint keyval, GdkModifierType state) {
  if (!widget) return FALSE;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (top && !gtk_widget_get_realized(top)) gtk_widget_realize(top);
  if (!gtk_widget_get_realized(widget)) gtk_widget_realize(widget);
  GdkWindow* window = gtk_widget_get_window(widget);
  GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
  // gdk_event_free drops a reference on the window, so the event must own one.
  ev->key.window = window ? GDK_WINDOW(g_object_ref(window)) : nullptr;
  ev->key.send_event = TRUE;
  ev->key.time = GDK_CURRENT_TIME;
  ev->key.keyval = keyval;
  ev->key.state = state;
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = gdk_display_get_default_seat(display);
  // GTK warns about key events that carry no device.
  gdk_event_set_device(ev, gdk_seat_get_keyboard(seat));
  GdkKeymapKey* keys = nullptr;
  gint n = 0;
  // Takes the first key that produces keyval; the code stays 0 when the keymap has none.
  if (gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), keyval, &keys, &n) && n > 0)
    ev->key.hardware_keycode = static_cast<guint16>(keys[0].keycode);
  g_free(keys);
  // The key may close the widget's window: keep the widget alive meanwhile,
  // and send the release only while it is still on screen.
  g_object_ref(widget);
  gboolean handled = gtk_widget_event(widget, ev);
  if (gtk_widget_get_realized(widget)) {
    // The copy takes its own window reference, so both events are freed separately.
    GdkEvent* rel = gdk_event_copy(ev);
    rel->type = GDK_KEY_RELEASE;
    gtk_widget_event(widget, rel);
    gdk_event_free(rel);
  }
  gdk_event_free(ev);
  g_object_unref(widget);
  pump();
  // Reports whether the press was handled; the result of the release is not looked at.
  return handled;
}

void set_text(GtkWidget* entry, const char* text) {
  if (!entry) return;
  gtk_entry_set_text(GTK_ENTRY(entry), text);
  pump();
}

std::string text_of(GtkWidget* w) {
  if (!w) return {};
  if (GTK_IS_ENTRY(w)) return gtk_entry_get_text(GTK_ENTRY(w));
  if (GTK_IS_LABEL(w)) return gtk_label_get_text(GTK_LABEL(w));
  return {};
}

GdkRGBA background_of(GtkWidget* w) {
  GdkRGBA c{};
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  gtk_style_context_get_background_color(gtk_widget_get_style_context(w), GTK_STATE_FLAG_NORMAL, &c);
  G_GNUC_END_IGNORE_DEPRECATIONS
  return c;
}

std::vector<int> painted_at(GtkWidget* w, int x, int y) {
  // A resize still queued is done first: a widget is drawn only once laid out.
  pump();
  GtkAllocation a;
  gtk_widget_get_allocation(w, &a);
  if (x < 0) x += a.width;
  if (y < 0) y += a.height;
  if (x < 0 || y < 0 || x >= a.width || y >= a.height) return {};
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, a.width, a.height);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  gtk_widget_draw(w, cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  const unsigned char* px = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s) + x * 4;
  std::vector<int> rgb = {px[2], px[1], px[0]};
  cairo_surface_destroy(s);
  return rgb;
}

std::vector<GtkWidget*> windows_titled(const char* title) {
  std::vector<GtkWidget*> out;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next) {
    GtkWindow* w = GTK_WINDOW(l->data);
    const char* t = gtk_window_get_title(w);
    if (t && g_strcmp0(t, title) == 0 && gtk_widget_get_visible(GTK_WIDGET(w))) out.push_back(GTK_WIDGET(w));
  }
  g_list_free(tops);
  return out;
}

std::vector<GtkWidget*> hidden_windows_titled(const char* title) {
  std::vector<GtkWidget*> out;
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next) {
    GtkWidget* w = GTK_WIDGET(l->data);
    if (g_strcmp0(gtk_window_get_title(GTK_WINDOW(w)), title) == 0 && !gtk_widget_get_visible(w) &&
        !gtk_widget_get_realized(w))
      out.push_back(w);
  }
  g_list_free(tops);
  return out;
}

LogCatcher::LogCatcher() {
  // Handlers set for a domain win over the default one, so "Gtk" and "GLib" get their own below,
  // and this one takes what no domain handler claims.
  old_func_ = g_log_set_default_handler(&LogCatcher::handler, this);
  auto levels = GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO | G_LOG_LEVEL_CRITICAL);
  gtk_handler_ = g_log_set_handler("Gtk", levels, &LogCatcher::handler, this);
  glib_handler_ = g_log_set_handler("GLib", levels, &LogCatcher::handler, this);
}

LogCatcher::~LogCatcher() {
  g_log_set_default_handler(old_func_, old_data_);
  g_log_remove_handler("Gtk", gtk_handler_);
  g_log_remove_handler("GLib", glib_handler_);
}

bool LogCatcher::contains(const std::string& fragment) const {
  for (const auto& m : messages_)
    if (m.find(fragment) != std::string::npos) return true;
  return false;
}

// Adds one entry to each of the two vectors, which must stay the same length: warnings() pairs
// them by index.
void LogCatcher::handler(const gchar*, GLogLevelFlags level, const gchar* message, gpointer self) {
  static_cast<LogCatcher*>(self)->messages_.emplace_back(message ? message : "");
  static_cast<LogCatcher*>(self)->levels_.push_back(level);
}

std::vector<std::string> LogCatcher::warnings() const {
  std::vector<std::string> out;
  for (size_t i = 0; i < messages_.size(); ++i)
    if (levels_[i] & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) out.push_back(messages_[i]);
  return out;
}

}  // namespace vdl_test
