// What every window test shares: a fresh working tree, a fixed clock, a fake
// document opener first on PATH, and small ways to act on widgets.
#pragma once

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace vdl_test {

// Fixed "now" of the window tests: 15 March 2026, 10:20:30 local time.
constexpr int kYear = 2026, kMonth = 3, kDay = 15, kHour = 10, kMinute = 20, kSecond = 30;
// Fixed monotonic time of the window tests (microseconds); tests step it with
// vdl::clock_step_monotonic_us.
constexpr long long kMonotonicStart = 5000000000LL;

// Each test starts with the record files unscrambled under the built-in key
// and no injected file fault (storage/io_seam.h); a fault the test injects is
// cleared before its windows close.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Paths the fake opener was given, in order, each checked to be absolute
  // and given as from the working directory ("../png/x.pdf" for
  // <root>/png/x.pdf). The opener is started without waiting for it, so
  // this first runs the main loop until every opener started has ended
  // (ten seconds at most): a busy machine may not have run it yet.
  std::vector<std::string> opened_paths() const;
  // The same, read at once, for a test whose opener is still held on purpose.
  std::vector<std::string> opened_paths_so_far() const;

  std::unique_ptr<TempWorkdir> env;
};

// The questions the program asked (`domanda`) since the test began, and
// the answer the test gives them (yes unless it says otherwise).
std::vector<std::string>& domande_poste();
void risposta_domande(bool si);

// The prescription state of a complete composition, as the window leaves it
// once the doctor has composed it: 1 g of Bedrocan (the one substance added)
// in 10 ml of olive oil (the excipient that closed it), the oil extract,
// ready, its patient chosen. The patient's own texts are the caller's.
void composizione_pronta();

// Runs pending toolkit events.
void pump();
// Widget `name` of the window `win`; fails the test when missing.
GtkWidget* W(GtkWidget* win, const char* name);
// Clicks a button or tool button.
void click(GtkWidget* button);
// Sends a key press (and release) to a widget, realising its window first.
gboolean press_key(GtkWidget* widget, guint keyval, GdkModifierType state = GdkModifierType(0));
void set_text(GtkWidget* entry, const char* text);
std::string text_of(GtkWidget* entry_or_label);
// Every toplevel window currently shown whose title is `title`.
std::vector<GtkWidget*> windows_titled(const char* title);
// The background colour the widget's style gives its normal state (the one
// `setcolor` changes).
GdkRGBA background_of(GtkWidget* w);
// The colour widget `w` paints at (x, y) of itself (negative: counted from
// its right or bottom edge), 0-255, once its pending layout is done; empty
// for a point outside it.
std::vector<int> painted_at(GtkWidget* w, int x, int y);
// Every toplevel window titled `title` that has never been shown nor realized
// (a window built ahead).
std::vector<GtkWidget*> hidden_windows_titled(const char* title);

// Records the log messages (warnings and the like) of its lifetime.
class LogCatcher {
 public:
  LogCatcher();
  ~LogCatcher();
  const std::vector<std::string>& messages() const { return messages_; }
  // The messages of level warning or worse (criticals included): what the
  // toolkit reports as a fault, without its informational and debug lines.
  std::vector<std::string> warnings() const;
  bool contains(const std::string& fragment) const;

 private:
  static void handler(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer self);
  std::vector<std::string> messages_;
  std::vector<GLogLevelFlags> levels_;
  GLogFunc old_func_ = nullptr;
  gpointer old_data_ = nullptr;
  guint gtk_handler_ = 0;
  guint glib_handler_ = 0;
};

}  // namespace vdl_test
