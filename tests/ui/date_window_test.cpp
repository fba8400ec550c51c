// The date entries of the prescription window and the four calendar popups.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/clock.h"
#include "composer/date_window.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "shell/bell.h"
#include "shell/openers.h"
#include "shell/support.h"
#include "shell/windows.h"
#include "support/ui_env.h"
#include "support/ui_lists.h"

using namespace vdl_test;

namespace {

// What a popup slot is: its button, its window global, its entry, the name of
// its calendar and the title of its window.
struct Slot {
  int page;  // of the notebook, where the button is
  const char* button;
  GtkWidget** window;
  const char* entry;
  const char* calendar;
  const char* title;
};
const Slot kSlots[4] = {
    {0, "btt_calendar", &window_cal, "entry_scadenza", "calendar1", "window1"},
    {2, "pp_cal_init_terapia", &window_cal2, "pp_data_init", "calendar2", "window1"},
    {2, "pp_cal_fine", &window_cal3, "pp_data_sosp", "calendar3", "window1"},
    {3, "button_data_ultima", &window_cal4, "entry_data_ultima", "calendar4", "Calendar4"},
};

// Runs the main loop until `done` holds or ten seconds have passed (a
// machine busy with other tests can take seconds to map a window).
bool pump_until(const std::function<bool()>& done) {
  const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (g_get_monotonic_time() < end) {
    if (done()) return true;
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(5000);
  }
  return done();
}

// Whether the pointer grab has ended. The toolkit drops an ended grab from
// its books only when it reads the next event the display sends after the
// ungrab (the popup's unmapping, say): on a busy display that can take longer
// than one turn of the main loop.
bool pointer_released(GdkDisplay* display) {
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  return pump_until([&] { return !gdk_display_device_is_grabbed(display, pointer); });
}

// Button releases the program has been given since the count was cleared.
int releases_seen = 0;
void main_do_event(GdkEvent* event, gpointer) { gtk_main_do_event(event); }
void count_releases(GdkEvent* event, gpointer) {
  gtk_main_do_event(event);
  if (event->type == GDK_BUTTON_RELEASE) ++releases_seen;
}
// Runs the main loop until the program has handled the release of a click
// made on the display, then for a further 300 ms: what the click was going
// to do is done by then.
void pump_past_release(const std::function<void()>& click) {
  releases_seen = 0;
  gdk_event_handler_set(count_releases, nullptr, nullptr);
  click();
  bool released = pump_until([] { return releases_seen > 0; });
  gdk_event_handler_set(main_do_event, nullptr, nullptr);
  EXPECT_TRUE(released) << "the click's release never reached the program";
  const gint64 end = g_get_monotonic_time() + 300 * 1000;
  while (g_get_monotonic_time() < end) {
    while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
    g_usleep(5000);
  }
}

// Real pointer input through the X server (XTest), as a user's.
void xdotool(const std::string& args) {
  std::string cmd = "xdotool " + args;
  gint status = 0;
  ASSERT_TRUE(g_spawn_command_line_sync(cmd.c_str(), nullptr, nullptr, &status, nullptr)) << cmd;
  ASSERT_EQ(status, 0) << cmd;
}
// Moves the pointer and waits until the display has it there.
void move_pointer(int x, int y) {
  xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
  GdkDisplay* display = gdk_display_get_default();
  GdkDevice* pointer = gdk_seat_get_pointer(gdk_display_get_default_seat(display));
  int px = -1, py = -1;
  const gint64 end = g_get_monotonic_time() + 10 * G_USEC_PER_SEC;
  while (g_get_monotonic_time() < end) {
    gdk_device_get_position(pointer, nullptr, &px, &py);
    if (px == x && py == y) break;
    g_usleep(2000);
  }
  EXPECT_EQ(px, x);
  EXPECT_EQ(py, y);
}
void click_at(int x, int y) {
  move_pointer(x, y);
  xdotool("click 1");
}

// Escape pressed in a popup; the popup closes, so no release follows.
void escape(GtkWidget* popup) {
  GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
  ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(popup)));
  ev->key.send_event = TRUE;
  ev->key.time = GDK_CURRENT_TIME;
  ev->key.keyval = GDK_KEY_Escape;
  gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
  gtk_main_do_event(ev);
  gdk_event_free(ev);
  pump();
}

struct Rect {
  int x, y, w, h;
};
Rect screen_rect(GtkWidget* widget) {
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  int ox = 0, oy = 0;
  gdk_window_get_origin(gtk_widget_get_window(top), &ox, &oy);
  int wx = 0, wy = 0;
  if (widget != top) gtk_widget_translate_coordinates(widget, top, 0, 0, &wx, &wy);
  return {ox + wx, oy + wy, gtk_widget_get_allocated_width(widget), gtk_widget_get_allocated_height(widget)};
}

// These tests move the display's one pointer and grab its seat: tests of
// other processes on the same display wait for their turn.
class PointerLock {
 public:
  PointerLock() {
    const char* display = g_getenv("DISPLAY");
    std::string path = std::string(g_get_tmp_dir()) + "/verdalis-pointer" + (display ? display : "") + ".lock";
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd_ >= 0) flock(fd_, LOCK_EX);
  }
  ~PointerLock() {
    if (fd_ >= 0) close(fd_);
  }
  PointerLock(const PointerLock&) = delete;
  PointerLock& operator=(const PointerLock&) = delete;

 private:
  int fd_ = -1;
};

class DateWindowTest : public UiTest {
 protected:
  void SetUp() override {
    lock_ = std::make_unique<PointerLock>();
    UiTest::SetUp();
    win = apri_finestra();
    ASSERT_NE(win, nullptr);
    gtk_window_present(GTK_WINDOW(win));
    pump_until([&] { return gtk_widget_get_mapped(win); });
    // Popups drop down where the pointer is: near the screen's lower right
    // corner, where no window of the tests running beside this one (centred
    // on the screen) can lie over them and take their clicks.
    move_pointer(1480, 1080);
    bells_before = vdl_bell_count();
  }

  GtkWidget* apri_finestra();

  long bells() const { return vdl_bell_count() - bells_before; }
  // Shows the notebook page that holds `widget`, as the user must to type there.
  void mostra(GtkWidget* widget) {
    GtkNotebook* nb = GTK_NOTEBOOK(W(win, "notebook4"));
    for (int p = 0; p < gtk_notebook_get_n_pages(nb); ++p)
      if (gtk_widget_is_ancestor(widget, gtk_notebook_get_nth_page(nb, p))) gtk_notebook_set_current_page(nb, p);
    pump_until([&] { return gtk_widget_get_mapped(widget); });
  }
  // A key pressed in the entry `name`, its page shown.
  void premi(const char* name, guint key) {
    mostra(entry(name));
    press_key(entry(name), key);
  }
  GtkWidget* entry(const char* name) { return W(win, name); }
  std::string text(const char* name) { return text_of(W(win, name)); }

  // Opens the popup of slot `i` with its button; the popup, or NULL.
  GtkWidget* apri_popup(int i) {
    click(W(win, kSlots[i].button));
    pump_until([&] { return *kSlots[i].window && gtk_widget_get_mapped(*kSlots[i].window); });
    return *kSlots[i].window;
  }
  static GtkCalendar* calendario(GtkWidget* popup) {
    return GTK_CALENDAR(g_object_get_data(G_OBJECT(popup), "calendar"));
  }
  // Double click on day d/m/y of the popup's calendar.
  static void doppio_clic(GtkWidget* popup, int d, int m, int y) {
    GtkCalendar* cal = calendario(popup);
    gtk_calendar_select_month(cal, m - 1, y);
    gtk_calendar_select_day(cal, d);
    g_signal_emit_by_name(cal, "day-selected-double-click");
    pump();
  }

  void TearDown() override {
    UiTest::TearDown();
    // Every ungrab reaches the display before the next test may grab.
    gdk_display_sync(gdk_display_get_default());
    lock_.reset();
  }

  std::unique_ptr<PointerLock> lock_;
  GtkWidget* win = nullptr;
  long bells_before = 0;
};

GtkWidget* DateWindowTest::apri_finestra() {
  vdl::prescription_state_reset();
  prescrizione();
  pump();
  return Prescrizione;
}

// ---------------------------------------------------------------------------
// Typed dates.

TEST_F(DateWindowTest, TypedDatesAreCheckedOnTabReturnAndKeypadEnter) {
  struct Case {
    const char* entry;
    const char* typed;
    guint key;
    const char* data_sys;  // entry_data_sys afterwards
    const char* sys2;      // entry_data_sys2
    const char* init;      // pp_data_init
    const char* presc;     // entry_data_prescrizione
    const char* prima;     // DATA_PRIMA_PRESCRIZIONE
    const char* scadenza;  // entry_scadenza
    const char* motivo;    // the start of the one message, or nothing
  } cases[] = {
      // the plan date: normalised, copied to the three others; the expiry
      // follows it (one month, the plan's duration)
      {"entry_data_sys", "311226", GDK_KEY_Tab, "31/12/2026", "31/12/2026", "31/12/2026", "31/12/2026", "15/03/26",
       "31/1/27", nullptr},
      {"entry_data_sys", "311226abc", GDK_KEY_Return, "31/12/2026", "31/12/2026", "31/12/2026", "31/12/2026",
       "15/03/26", "31/1/27", nullptr},
      {"entry_data_sys", "1/1/26", GDK_KEY_KP_Enter, "01/01/2026", "01/01/2026", "01/01/2026", "01/01/2026", "15/03/26",
       "1/2/26", nullptr},
      // the program's own forms stay as they are and are copied
      {"entry_data_sys", "05/03/2026", GDK_KEY_Tab, "05/03/2026", "05/03/2026", "05/03/2026", "05/03/2026", "15/03/26",
       "5/4/26", nullptr},
      // refused: one message saying why, and the last valid date comes back
      // into the entry and its copies
      {"entry_data_sys", "3112", GDK_KEY_Tab, "15/03/26", "15/03/26", "15/03/26", "15/03/26", "15/03/26", "15/4/26",
       "\"3112\" non \xc3\xa8 una data"},
      {"entry_data_sys", "290226", GDK_KEY_Return, "15/03/26", "15/03/26", "15/03/26", "15/03/26", "15/03/26",
       "15/4/26", "Il giorno 290226 non esiste: febbraio 2026 ha 28 giorni."},
      {"entry_data_sys", "31/02/26", GDK_KEY_Tab, "15/03/26", "15/03/26", "15/03/26", "15/03/26", "15/03/26", "15/4/26",
       "Il giorno 31/02/26 non esiste: febbraio 2026 ha 28 giorni."},
      {"entry_data_sys", "0:0326", GDK_KEY_KP_Enter, "15/03/26", "15/03/26", "15/03/26", "15/03/26", "15/03/26",
       "15/4/26", "\"0:0326\" non \xc3\xa8 una data"},
      // the prescription date: checked, copied nowhere
      {"entry_data_sys2", "311226", GDK_KEY_Tab, "15/03/26", "31/12/2026", "15/03/26", "15/03/26", "15/03/26",
       "15/4/26", nullptr},
      {"entry_data_sys2", "15/03/26", GDK_KEY_Return, "15/03/26", "15/03/26", "15/03/26", "15/03/26", "15/03/26",
       "15/4/26", nullptr},
      {"entry_data_sys2", "31/04/26", GDK_KEY_KP_Enter, "15/03/26", "15/03/26", "15/03/26", "15/03/26", "15/03/26",
       "15/4/26", "Il giorno 31/04/26 non esiste: aprile 2026 ha 30 giorni."},
      {"entry_data_sys2", "011326", GDK_KEY_Tab, "15/03/26", "15/03/26", "15/03/26", "15/03/26", "15/03/26", "15/4/26",
       "\"011326\" non \xc3\xa8 una data: il mese deve essere tra 1 e 12."},
      // the start of therapy: the first prescription's date follows it
      {"pp_data_init", "010326", GDK_KEY_Tab, "15/03/26", "15/03/26", "01/03/2026", "15/03/26", "01/03/2026", "15/4/26",
       nullptr},
      {"pp_data_init", "5/03/26", GDK_KEY_Return, "15/03/26", "15/03/26", "05/03/2026", "15/03/26", "05/03/2026",
       "15/4/26", nullptr},
      {"pp_data_init", "010125", GDK_KEY_KP_Enter, "15/03/26", "15/03/26", "15/03/26", "15/03/26", "15/03/26",
       "15/4/26", "La data 010125 non \xc3\xa8 dell'anno in corso: qui si accettano solo date del 2026."},
      // other keys check nothing
      {"entry_data_sys", "311226", GDK_KEY_Escape, "311226", "311226", "311226", "311226", "15/03/26", "15/4/26",
       nullptr},
      {"pp_data_init", "99", GDK_KEY_Left, "15/03/26", "15/03/26", "99", "15/03/26", "15/03/26", "15/4/26", nullptr},
  };
  for (const Case& c : cases) {
    // The program's own texts (written while no date entry has the focus):
    // the dates a refusal goes back to.
    gtk_widget_grab_focus(W(win, "notebook4"));
    set_text(entry("entry_data_sys"), "15/03/26");
    set_text(entry("entry_data_sys2"), "15/03/26");
    set_text(entry("pp_data_init"), "15/03/26");
    set_text(entry("entry_data_prescrizione"), "15/03/26");
    set_text(entry("entry_scadenza"), "15/4/26");
    DATA_PRIMA_PRESCRIZIONE = "15/03/26";
    mostra(entry(c.entry));
    gtk_widget_grab_focus(entry(c.entry));
    set_text(entry(c.entry), c.typed);
    long before = vdl_bell_count();
    press_key(entry(c.entry), c.key);
    pump();
    std::string where = std::string(c.entry) + " \"" + c.typed + "\" key " + gdk_keyval_name(c.key);
    EXPECT_EQ(text("entry_data_sys"), c.data_sys) << where;
    EXPECT_EQ(text("entry_data_sys2"), c.sys2) << where;
    EXPECT_EQ(text("pp_data_init"), c.init) << where;
    EXPECT_EQ(text("entry_data_prescrizione"), c.presc) << where;
    EXPECT_EQ(DATA_PRIMA_PRESCRIZIONE.str(), c.prima) << where;
    EXPECT_EQ(text("entry_scadenza"), c.scadenza) << where;
    std::vector<std::string> shown = vdl_test::messages();
    close_messages();
    pump();
    if (c.motivo) {
      ASSERT_EQ(shown.size(), 1u) << where;
      EXPECT_EQ(shown[0].rfind(c.motivo, 0), 0u) << where << ": " << shown[0];
      EXPECT_NE(shown[0].find("Resta la data precedente: 15/03/26."), std::string::npos) << shown[0];
      EXPECT_EQ(vdl_bell_count() - before, 1) << where;  // the message box's
    } else {
      EXPECT_TRUE(shown.empty()) << where << ": " << (shown.empty() ? "" : shown[0]);
      EXPECT_EQ(vdl_bell_count() - before, 0) << where;
    }
  }
}

// Leaving a date entry by a click elsewhere checks it as Return does: the
// focus moving to another widget, or a toolbar button that keeps the focus
// where it is. Going to the entry's own calendar button does not.
TEST_F(DateWindowTest, ADateLeftWithAClickIsCheckedToo) {
  struct Case {
    const char* entry;
    const char* typed;
    const char* after;  // the entry's text afterwards
    size_t messages;
  } cases[] = {
      {"entry_data_sys", "010226", "01/02/2026", 0},
      {"entry_data_sys", "31/02/26", "15/03/26", 1},
      {"pp_data_init", "31/02/26", "15/03/26", 1},
      // the entries that take any year: a day that does not exist is refused,
      // another year is not
      {"pp_data_sosp", "31/02/25", "", 1},
      {"pp_data_sosp", "28/02/25", "28/02/25", 0},
      {"entry_data_ultima", "30/02/2024", "", 1},
      {"entry_data_prescrizione", "310426", "15/03/26", 1},
  };
  for (const Case& c : cases) {
    gtk_widget_grab_focus(W(win, "notebook4"));
    set_text(entry("entry_data_sys"), "15/03/26");
    set_text(entry("pp_data_init"), "15/03/26");
    set_text(entry("entry_data_prescrizione"), "15/03/26");
    set_text(entry("pp_data_sosp"), "");
    set_text(entry("entry_data_ultima"), "");
    mostra(entry(c.entry));
    gtk_widget_grab_focus(entry(c.entry));
    set_text(entry(c.entry), c.typed);
    // The focus goes to another entry shown.
    GtkWidget* other = nullptr;
    for (const char* o : {"entry_cod", "pp_nome", "entry_data_sys2", "entry_luogo", "pp_data_init", "pp_data_sosp"})
      if (W(win, o) && gtk_widget_get_mapped(W(win, o)) && std::string(o) != c.entry) {
        other = W(win, o);
        break;
      }
    ASSERT_NE(other, nullptr) << c.entry;
    gtk_widget_grab_focus(other);
    pump();
    std::string where = std::string(c.entry) + " \"" + c.typed + "\"";
    EXPECT_EQ(text(c.entry), c.after) << where;
    EXPECT_EQ(vdl_test::messages().size(), c.messages) << where;
    close_messages();
    pump();
  }

  // A toolbar button keeps the focus in the entry: its click checks it.
  mostra(entry("entry_data_sys"));
  gtk_widget_grab_focus(entry("entry_data_sys"));
  set_text(entry("entry_data_sys"), "31/02/26");
  click(W(win, "button8"));
  pump();
  EXPECT_EQ(vdl_test::messages().size(), 1u);
  close_messages();
  pump();
  EXPECT_EQ(text("entry_data_sys"), "15/03/26");

  // The entry's own calendar button: no check, the popup writes the date.
  mostra(entry("pp_data_init"));
  gtk_widget_grab_focus(entry("pp_data_init"));
  set_text(entry("pp_data_init"), "31/02/26");
  gtk_widget_grab_focus(W(win, "pp_cal_init_terapia"));
  pump();
  EXPECT_TRUE(vdl_test::messages().empty());
  EXPECT_EQ(text("pp_data_init"), "31/02/26");
}

TEST_F(DateWindowTest, EmptyEntriesAndTheExpiryCheckNothing) {
  for (const char* name : {"entry_data_sys", "entry_data_sys2", "pp_data_init"}) {
    set_text(entry(name), "");
    for (guint key : {GDK_KEY_Return, GDK_KEY_Tab, GDK_KEY_KP_Enter}) premi(name, key);
  }
  EXPECT_EQ(bells(), 0);
  EXPECT_EQ(DATA_PRIMA_PRESCRIZIONE.str(), "15/03/26");

  // The expiry is the window's own text: Tab or Return there neither beeps
  // nor copies it over the plan date.
  set_text(entry("entry_data_sys"), "15/03/26");
  for (const char* expiry : {"15/4/26", "311226", "garbage"}) {
    gtk_entry_set_text(GTK_ENTRY(entry("entry_scadenza")), expiry);
    for (guint key : {GDK_KEY_Tab, GDK_KEY_Return, GDK_KEY_KP_Enter}) premi("entry_scadenza", key);
    EXPECT_EQ(text("entry_scadenza"), expiry);
    EXPECT_EQ(text("entry_data_sys"), "15/03/26") << expiry;
    EXPECT_EQ(text("entry_data_sys2"), "15/03/26") << expiry;
  }
  EXPECT_EQ(bells(), 0);
}

TEST_F(DateWindowTest, KeyHandlersLetTheKeyGoOn) {
  GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
  ev->key.keyval = GDK_KEY_Tab;
  ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(win)));
  set_text(entry("entry_data_sys"), "311226");
  EXPECT_FALSE(on_entry_data_sys_key_press_event(entry("entry_data_sys"), &ev->key, nullptr));
  EXPECT_EQ(text("entry_data_sys"), "31/12/2026");
  set_text(entry("entry_data_sys2"), "3112");
  EXPECT_FALSE(on_entry_data_sys2_key_press_event(entry("entry_data_sys2"), &ev->key, nullptr));
  set_text(entry("pp_data_init"), "150326");
  EXPECT_FALSE(on_pp_data_init_key_press_event(entry("pp_data_init"), &ev->key, nullptr));
  EXPECT_EQ(text("pp_data_init"), "15/03/2026");
  gdk_event_free(ev);

  // Tab pressed in the window still moves the focus on.
  mostra(entry("entry_data_sys"));
  set_text(entry("entry_data_sys"), "311226");
  gtk_widget_grab_focus(entry("entry_data_sys"));
  press_key(win, GDK_KEY_Tab);
  EXPECT_EQ(text("entry_data_sys"), "31/12/2026");
  EXPECT_NE(gtk_window_get_focus(GTK_WINDOW(win)), entry("entry_data_sys"));
}

TEST_F(DateWindowTest, CheckDateWritesOnlyWhatItAccepts) {
  GtkWidget* e = entry("entry_data_sys2");
  set_text(e, "x");
  EXPECT_EQ(check_date("311226", e), 1);
  EXPECT_EQ(text_of(e), "31/12/2026");
  EXPECT_EQ(check_date("3112", e), 0);
  EXPECT_EQ(text_of(e), "31/12/2026");
  EXPECT_EQ(check_date(nullptr, e), 0);
  EXPECT_EQ(bells(), 2);                        // one each; the key handlers add the second
  EXPECT_EQ(check_date("150326", nullptr), 1);  // no entry: nothing written
}

TEST_F(DateWindowTest, ThePlanDateIsCopiedOnEveryChange) {
  set_text(entry("entry_data_sys"), "2");
  EXPECT_EQ(text("entry_data_sys2"), "2");
  EXPECT_EQ(text("pp_data_init"), "2");
  EXPECT_EQ(text("entry_data_prescrizione"), "2");
  set_text(entry("entry_data_sys"), "");
  EXPECT_EQ(text("entry_data_sys2"), "");
  EXPECT_EQ(text("pp_data_init"), "");
  EXPECT_EQ(text("entry_data_prescrizione"), "");
  EXPECT_EQ(DATA_PRIMA_PRESCRIZIONE.str(), "15/03/26");
  EXPECT_EQ(text("entry_scadenza"), "15/4/26");
}

TEST_F(DateWindowTest, TodayButtons) {
  struct Case {
    const char* button;
    const char* entry;
  } cases[] = {{"data_sys", "entry_data_sys"},
               {"data_sys2", "entry_data_sys2"},
               {"button_data_corrente", "entry_data_prescrizione"}};
  for (const Case& c : cases) {
    for (const char* name : {"entry_data_sys", "entry_data_sys2", "entry_data_prescrizione"}) set_text(entry(name), "");
    testing::internal::CaptureStdout();
    click(W(win, c.button));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Data sistema = 15/03/26\n") << c.button;
    EXPECT_EQ(text(c.entry), "15/03/26") << c.button;
  }
  // The plan date's button fills the copies through the change.
  for (const char* name : {"entry_data_sys", "entry_data_sys2", "pp_data_init", "entry_data_prescrizione"})
    set_text(entry(name), "");
  testing::internal::CaptureStdout();
  click(W(win, "data_sys"));
  testing::internal::GetCapturedStdout();
  for (const char* name : {"entry_data_sys2", "pp_data_init", "entry_data_prescrizione"})
    EXPECT_EQ(text(name), "15/03/26") << name;
  EXPECT_EQ(bells(), 0);

  GDateTime* when = g_date_time_new_local(2028, 12, 1, 8, 0, 0);
  vdl::clock_set_fixed(when);
  g_date_time_unref(when);
  testing::internal::CaptureStdout();
  click(W(win, "data_sys2"));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Data sistema = 01/12/28\n");
  EXPECT_EQ(text("entry_data_sys2"), "01/12/28");
}

// Without the local time the today buttons write nothing and print nothing,
// and a popup does not stay open.
TEST_F(DateWindowTest, NoLocalTimeNoTodayAndNoPopup) {
  LogCatcher log;
  for (const char* name : {"entry_data_sys", "entry_data_sys2", "entry_data_prescrizione"}) set_text(entry(name), "x");
  vdl::clock_set_local_unavailable(true);
  for (const char* button : {"data_sys", "data_sys2", "button_data_corrente"}) {
    testing::internal::CaptureStdout();
    click(W(win, button));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << button;
  }
  for (const char* name : {"entry_data_sys", "entry_data_sys2", "pp_data_init", "entry_data_prescrizione"})
    EXPECT_EQ(text(name), "x") << name;

  // A typed date cannot be checked against this year: it stays, one bell.
  set_text(entry("entry_data_sys2"), "150326");
  premi("entry_data_sys2", GDK_KEY_Tab);
  EXPECT_EQ(text("entry_data_sys2"), "150326");
  EXPECT_EQ(bells(), 1);

  for (int i = 0; i < 4; ++i) {
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), kSlots[i].page);
    pump();
    click(W(win, kSlots[i].button));
    pump();
    EXPECT_EQ(*kSlots[i].window, nullptr) << i;
    EXPECT_TRUE(windows_titled(kSlots[i].title).empty()) << i;
    EXPECT_EQ(gtk_grab_get_current(), nullptr) << i;
  }
  EXPECT_EQ(ultimo_click_calendario_chiuso, 0);
  for (const std::string& m : log.warnings()) ADD_FAILURE() << "logged: " << m;
}

// ---------------------------------------------------------------------------
// Calendar popups.

TEST_F(DateWindowTest, EachPopupDropsDownAtThePointerWithItsSettings) {
  LogCatcher log;
  for (int i = 0; i < 4; ++i) {
    gtk_notebook_set_current_page(GTK_NOTEBOOK(W(win, "notebook4")), kSlots[i].page);
    pump_until([&] { return gtk_widget_get_mapped(W(win, kSlots[i].button)); });
    Rect button = screen_rect(W(win, kSlots[i].button));
    move_pointer(button.x + 5, button.y + 5);
    GtkWidget* popup = apri_popup(i);
    ASSERT_NE(popup, nullptr) << i;
    GtkWindow* w = GTK_WINDOW(popup);
    EXPECT_EQ(gtk_window_get_window_type(w), GTK_WINDOW_POPUP);
    EXPECT_STREQ(gtk_window_get_title(w), kSlots[i].title);
    EXPECT_FALSE(gtk_window_get_modal(w)) << i;
    EXPECT_FALSE(gtk_window_get_resizable(w));
    EXPECT_TRUE(gtk_window_get_accept_focus(w));
    EXPECT_EQ(gtk_window_get_skip_taskbar_hint(w), i == 0);
    EXPECT_EQ(gtk_window_get_skip_pager_hint(w), i == 0);
    EXPECT_EQ(gtk_window_get_type_hint(w) == GDK_WINDOW_TYPE_HINT_SPLASHSCREEN, i == 0);
    EXPECT_EQ(gtk_window_get_decorated(w), i == 0 || i == 2) << i;
    GtkCalendar* cal = calendario(popup);
    ASSERT_NE(cal, nullptr);
    EXPECT_EQ(GTK_WIDGET(cal), W(popup, kSlots[i].calendar));
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(popup)), GTK_WIDGET(cal));
    GtkCalendarDisplayOptions opt = gtk_calendar_get_display_options(cal);
    EXPECT_TRUE(opt & GTK_CALENDAR_SHOW_HEADING);
    EXPECT_TRUE(opt & GTK_CALENDAR_SHOW_DAY_NAMES);
    guint y = 0, m = 0, d = 0;
    gtk_calendar_get_date(cal, &y, &m, &d);
    EXPECT_EQ(y, 2026u);
    EXPECT_EQ(m, 2u);
    EXPECT_EQ(d, 15u);
    // At the pointer, holding the toolkit grab and the seat.
    Rect r = screen_rect(popup);
    EXPECT_LE(std::abs(r.x - (button.x + 5)), r.w) << i;
    EXPECT_LE(std::abs(r.y - (button.y + 5)), r.h) << i;
    EXPECT_EQ(gtk_grab_get_current(), popup);
    GdkDisplay* display = gtk_widget_get_display(popup);
    GdkSeat* seat = gdk_display_get_default_seat(display);
    EXPECT_TRUE(gdk_display_device_is_grabbed(display, gdk_seat_get_pointer(seat)));
    EXPECT_TRUE(gtk_widget_is_focus(GTK_WIDGET(cal)));
    EXPECT_EQ(gtk_window_get_transient_for(w), GTK_WINDOW(win));

    escape(popup);
    EXPECT_EQ(*kSlots[i].window, nullptr) << i;
    EXPECT_EQ(gtk_grab_get_current(), nullptr);
    EXPECT_TRUE(pointer_released(display)) << i;
    EXPECT_TRUE(windows_titled(kSlots[i].title).empty());
  }
  EXPECT_EQ(ultimo_click_calendario_chiuso, 0);
  for (const std::string& m : log.warnings()) ADD_FAILURE() << "logged: " << m;
}

TEST_F(DateWindowTest, ADoubleClickedDayGoesIntoItsEntry) {
  for (int i = 0; i < 4; ++i) {
    GtkWidget* popup = apri_popup(i);
    ASSERT_NE(popup, nullptr);
    GtkWidget* weak = popup;
    g_object_add_weak_pointer(G_OBJECT(popup), reinterpret_cast<gpointer*>(&weak));
    doppio_clic(popup, 5, 4 + i, 2026);
    // Popup 1 sets the plan's length (1 month from the plan date 15/03/26)
    // and shows the expiry that length gives.
    const char* expected[] = {"15/04/26", "5/05/26", "5/06/26", "5/07/26"};
    EXPECT_EQ(text(kSlots[i].entry), expected[i]) << i;
    EXPECT_EQ(*kSlots[i].window, nullptr) << i;
    EXPECT_EQ(weak, nullptr) << "popup " << i << " still exists";
    EXPECT_EQ(ultimo_click_calendario_chiuso, kMonotonicStart);
    ultimo_click_calendario_chiuso = 0;
  }
  GtkWidget* popup = apri_popup(0);
  doppio_clic(popup, 15, 3, 2026);
  EXPECT_EQ(text("entry_scadenza"), "15/04/26") << "at least one month";
  vdl::clock_step_monotonic_us(700000);
  popup = apri_popup(3);
  doppio_clic(popup, 31, 12, 2025);
  EXPECT_EQ(text("entry_data_ultima"), "31/12/25");
  EXPECT_EQ(bells(), 0);
}

TEST_F(DateWindowTest, AReleaseBelowTheHeadingChoosesTheDay) {
  set_text(entry("entry_data_sys"), "01/03/26");
  for (int i = 0; i < 4; ++i) {
    GtkWidget* popup = apri_popup(i);
    ASSERT_NE(popup, nullptr);
    GtkCalendar* cal = calendario(popup);
    guint chosen[3] = {0, 0, 0};
    g_signal_connect(cal, "day-selected", G_CALLBACK(+[](GtkCalendar* c, gpointer data) {
                       guint* out = static_cast<guint*>(data);
                       gtk_calendar_get_date(c, &out[0], &out[1], &out[2]);
                     }),
                     chosen);
    Rect r = screen_rect(GTK_WIDGET(cal));
    // 0.4 of the height is in the first rows of days: their last column is
    // a day of March whichever day the week starts on.
    click_at(r.x + r.w - 12, r.y + static_cast<int>(0.4 * r.h) + 1);
    ASSERT_TRUE(pump_until([&] { return *kSlots[i].window == nullptr; })) << "popup " << i << " stayed open";
    ASSERT_EQ(chosen[0], 2026u);
    EXPECT_EQ(chosen[1], 2u);
    // Popup 1: a day of the plan's own month is a plan of one month.
    std::string expected = i == 0 ? std::string("01/04/26") : std::to_string(chosen[2]) + "/03/26";
    EXPECT_EQ(text(kSlots[i].entry), expected) << i;
    EXPECT_GE(chosen[2], 1u);
    EXPECT_LE(chosen[2], 14u);
    vdl::clock_step_monotonic_us(700000);
  }
}

TEST_F(DateWindowTest, TheHeadingDoesNotChoose) {
  GtkWidget* popup = apri_popup(2);
  ASSERT_NE(popup, nullptr);
  GtkCalendar* cal = calendario(popup);
  Rect r = screen_rect(GTK_WIDGET(cal));
  set_text(entry("pp_data_sosp"), "");
  // Above 0.35 of the height (the day names): nothing chosen.
  pump_past_release([&] { click_at(r.x + r.w / 2, r.y + static_cast<int>(0.3 * r.h)); });
  EXPECT_EQ(window_cal3, popup);
  EXPECT_EQ(text("pp_data_sosp"), "");
  // The month arrow at the heading's left changes the month only.
  guint y = 0, m = 0, d = 0;
  click_at(r.x + 8, r.y + static_cast<int>(0.08 * r.h));
  pump_until([&] {
    gtk_calendar_get_date(cal, &y, &m, &d);
    return m == 1u;
  });
  EXPECT_EQ(m, 1u) << "the arrow did not go back to February";
  EXPECT_EQ(window_cal3, popup);
  EXPECT_EQ(text("pp_data_sosp"), "");
  EXPECT_EQ(ultimo_click_calendario_chiuso, 0);
}

TEST_F(DateWindowTest, OnlyTheExpiryPopupSetsTheDuration) {
  struct Case {
    const char* plan;
    int slot;
    int d, m, y;
    const char* entry_text;  // the slot's entry afterwards
    int durata;              // Durata_Piano_T afterwards, from 4
  } cases[] = {
      // the day chosen sets the length; the expiry shown is the plan date
      // plus that length (the length and the expiry are one fact)
      {"10/01/26", 0, 15, 3, 2026, "10/03/26", 2},
      {"10/01/26", 0, 15, 1, 2026, "10/02/26", 1},
      {"05/03/2026", 0, 15, 4, 2026, "05/04/26", 1},
      {"15/03/26", 0, 15, 9, 2026, "15/09/26", 6},
      {"31/01/26", 0, 15, 2, 2026, "28/02/26", 1},
      // the plan date names no day: the expiry is written, the duration stays
      {"", 0, 15, 3, 2026, "15/03/26", 4},
      {"domani", 0, 15, 3, 2026, "15/03/26", 4},
      // the other popups write their date only
      {"10/01/26", 1, 15, 6, 2025, "15/06/25", 4},
      {"10/01/26", 2, 15, 3, 2026, "15/03/26", 4},
      {"10/01/26", 3, 1, 6, 2025, "1/06/25", 4},
      {"", 3, 1, 6, 2025, "1/06/25", 4},
  };
  for (const Case& c : cases) {
    set_text(entry("entry_data_sys"), c.plan);
    set_text(entry(kSlots[c.slot].entry), "");
    Durata_Piano_T = 4;
    GtkWidget* popup = apri_popup(c.slot);
    ASSERT_NE(popup, nullptr);
    doppio_clic(popup, c.d, c.m, c.y);
    std::string where = std::string("plan \"") + c.plan + "\", popup " + std::to_string(c.slot + 1);
    EXPECT_EQ(text(kSlots[c.slot].entry), c.entry_text) << where;
    EXPECT_EQ(Durata_Piano_T, c.durata) << where;
    vdl::clock_step_monotonic_us(700000);
  }
  EXPECT_EQ(bells(), 0);
}

TEST_F(DateWindowTest, AnExpiryThePlanCannotShowIsRefused) {
  struct Case {
    int d, m, y;
  } cases[] = {{9, 1, 2026}, {11, 7, 2026}, {15, 2, 2027}};
  int boxes = 0;
  for (const Case& c : cases) {
    set_text(entry("entry_data_sys"), "10/01/26");
    gtk_entry_set_text(GTK_ENTRY(entry("entry_scadenza")), "10/2/26");
    Durata_Piano_T = 1;
    GtkWidget* popup = apri_popup(0);
    ASSERT_NE(popup, nullptr);
    long before = vdl_bell_count();
    doppio_clic(popup, c.d, c.m, c.y);
    ++boxes;
    EXPECT_EQ(window_cal, nullptr);
    EXPECT_EQ(text("entry_scadenza"), "10/2/26");
    EXPECT_EQ(Durata_Piano_T, 1);
    ASSERT_NE(mex, nullptr);
    EXPECT_EQ(text_of(W(mex, "mex_label")),
              "La scadenza del piano terapeutico deve essere compresa tra la data del piano e i sei mesi successivi.");
    EXPECT_EQ(vdl_bell_count() - before, 1);  // the message box's
    EXPECT_EQ(static_cast<int>(windows_titled("Messaggio").size()), boxes);
    vdl::clock_step_monotonic_us(700000);
  }
}

TEST_F(DateWindowTest, NoPopupWithinSevenTenthsOfASecondOfAChoice) {
  GtkWidget* popup = apri_popup(1);
  doppio_clic(popup, 2, 3, 2026);
  ASSERT_EQ(ultimo_click_calendario_chiuso, kMonotonicStart);
  vdl::clock_step_monotonic_us(699999);
  for (int i = 0; i < 4; ++i) {
    click(W(win, kSlots[i].button));
    EXPECT_EQ(*kSlots[i].window, nullptr) << i;
  }
  vdl::clock_step_monotonic_us(1);
  EXPECT_NE(apri_popup(1), nullptr);

  // Escape, focus loss and outside clicks leave the time alone: the popup
  // opens again at once.
  escape(window_cal2);
  EXPECT_EQ(window_cal2, nullptr);
  EXPECT_NE(apri_popup(1), nullptr);
  EXPECT_EQ(ultimo_click_calendario_chiuso, kMonotonicStart);
}

TEST_F(DateWindowTest, ASecondRequestReplacesThePopup) {
  GtkWidget* first = apri_popup(3);
  ASSERT_NE(first, nullptr);
  g_object_add_weak_pointer(G_OBJECT(first), reinterpret_cast<gpointer*>(&first));
  GtkWidget* second = apri_popup(3);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(window_cal4, second);
  EXPECT_EQ(windows_titled("Calendar4").size(), 1u);
  EXPECT_EQ(gtk_grab_get_current(), second);
}

TEST_F(DateWindowTest, APressOutsideThePopupClosesIt) {
  GtkWidget* popup = apri_popup(0);
  ASSERT_NE(popup, nullptr);
  Rect r = screen_rect(popup);
  // Inside: the heading between the arrows, and a day.
  pump_past_release([&] { click_at(r.x + r.w / 2, r.y + 8); });
  EXPECT_EQ(window_cal, popup);
  // Outside, on the prescription window, and outside the program.
  Rect w = screen_rect(win);
  click_at(w.x + 20, w.y + w.h / 2);
  EXPECT_TRUE(pump_until([] { return window_cal == nullptr; }));
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  move_pointer(1480, 1080);
  ASSERT_NE(apri_popup(0), nullptr);
  click_at(5, 5);
  EXPECT_TRUE(pump_until([] { return window_cal == nullptr; }));
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_EQ(ultimo_click_calendario_chiuso, 0);
  EXPECT_EQ(text("entry_scadenza"), "15/4/26");
}

TEST_F(DateWindowTest, FocusLossClosesOnlyWithThePointerOutside) {
  GtkWidget* popup = apri_popup(1);
  ASSERT_NE(popup, nullptr);
  Rect r = screen_rect(popup);
  auto focus_out = [&] {
    GdkEvent* ev = gdk_event_new(GDK_FOCUS_CHANGE);
    ev->focus_change.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(popup)));
    ev->focus_change.send_event = TRUE;
    ev->focus_change.in = FALSE;
    gtk_widget_send_focus_change(popup, ev);
    gdk_event_free(ev);
    pump();
  };
  move_pointer(r.x + r.w / 2, r.y + r.h / 2);
  focus_out();
  EXPECT_EQ(window_cal2, popup);
  move_pointer(r.x + r.w - 1, r.y + r.h - 1);  // the last pixel inside
  focus_out();
  EXPECT_EQ(window_cal2, popup);
  move_pointer(r.x + r.w, r.y + r.h / 2);  // the right edge is outside
  focus_out();
  EXPECT_EQ(window_cal2, nullptr);
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_EQ(ultimo_click_calendario_chiuso, 0);
}

TEST_F(DateWindowTest, ALostGrabClosesThePopup) {
  GtkWidget* popup = apri_popup(3);
  ASSERT_NE(popup, nullptr);
  // Another window takes the seat.
  GtkWidget* thief = gtk_window_new(GTK_WINDOW_POPUP);
  gtk_window_move(GTK_WINDOW(thief), 0, 0);
  gtk_widget_show(thief);
  pump();
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(thief));
  ASSERT_EQ(gdk_seat_grab(seat, gtk_widget_get_window(thief), GDK_SEAT_CAPABILITY_ALL, TRUE, nullptr, nullptr, nullptr,
                          nullptr),
            GDK_GRAB_SUCCESS);
  // The toolkit notices with the next pointer event.
  Rect r = screen_rect(win);
  move_pointer(r.x + 20, r.y + 20);
  EXPECT_TRUE(pump_until([] { return window_cal4 == nullptr; }));
  EXPECT_EQ(ultimo_click_calendario_chiuso, 0);
  gdk_seat_ungrab(seat);
  gtk_widget_destroy(thief);
}

TEST_F(DateWindowTest, ClosingTheWindowClosesItsPopup) {
  GtkWidget* popup = apri_popup(0);
  ASSERT_NE(popup, nullptr);
  g_object_add_weak_pointer(G_OBJECT(popup), reinterpret_cast<gpointer*>(&popup));
  click(W(win, "exit_piano_t"));
  win = nullptr;
  EXPECT_EQ(Prescrizione, nullptr);
  EXPECT_EQ(popup, nullptr);
  EXPECT_EQ(window_cal, nullptr);
  EXPECT_EQ(gtk_grab_get_current(), nullptr);
  EXPECT_TRUE(pointer_released(gdk_display_get_default()));
}

TEST_F(DateWindowTest, TheMessageBoxRingsThroughTheOneBell) {
  messaggio("Prova");
  EXPECT_EQ(bells(), 1);
  messaggio("Prova");
  EXPECT_EQ(bells(), 2);
}

}  // namespace

namespace {
// The window closed with the pointer over it and opened again: its popups
// open as before.
TEST_F(DateWindowTest, PopupsOpenAgainInAReopenedWindow) {
  for (int round = 0; round < 2; ++round) {
    GtkWidget* popup = apri_popup(0);
    ASSERT_NE(popup, nullptr) << round;
    escape(popup);
    EXPECT_EQ(window_cal, nullptr);
    click(W(win, "exit_piano_t"));
    ASSERT_EQ(Prescrizione, nullptr);
    win = apri_finestra();
    ASSERT_NE(win, nullptr);
    gtk_window_present(GTK_WINDOW(win));
    pump_until([&] { return gtk_widget_get_mapped(win); });
  }
  EXPECT_NE(apri_popup(0), nullptr);
}
}  // namespace
