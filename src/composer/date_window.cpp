#include "composer/date_window.h"

#include <cstdio>
#include <optional>
#include <string>

#include "common/clock.h"
#include "composer/date_rules.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_handlers.h"
#include "shell/bell.h"
#include "shell/support.h"
#include "shell/windows.h"

namespace {

// A popup may not open again this soon after a day was chosen, so that the
// click that chose the day cannot reopen it.
constexpr int64_t kRiaperturaMinimaUs = 700000;
// Releases in the calendar's upper part (heading, month and year arrows) do
// not choose a day.
constexpr double kAltezzaIntestazione = 0.35;

GtkWidget** const kSlots[4] = {&window_cal, &window_cal2, &window_cal3, &window_cal4};
GtkWidget* (*const kBuilders[4])() = {create_window_cal, create_window_cal2, create_window_cal3, create_window_cal4};
const char* const kCalendari[4] = {"calendar1", "calendar2", "calendar3", "calendar4"};

const char kGrabKey[] = "vdl-seat-grab";

bool is_confirm_key(const GdkEventKey* event) {
  return event &&
         (event->keyval == GDK_KEY_Tab || event->keyval == GDK_KEY_Return || event->keyval == GDK_KEY_KP_Enter);
}

// The normalised text of an accepted date, or nothing (one bell).
std::optional<std::string> controlla(const char* text) {
  std::optional<vdl::Giorno> oggi = vdl::data_di_oggi();
  std::optional<std::string> out;
  if (oggi) out = vdl::controlla_data(text, *oggi);
  if (!out) vdl_bell();
  return out;
}

void set_entry(GtkWidget* entry, const std::string& text) {
  if (!entry || !GTK_IS_ENTRY(entry)) return;
  if (text != gtk_entry_get_text(GTK_ENTRY(entry))) gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
}

// The plan date goes on to the prescription date and the two pilot pages.
void copia_data_piano(GtkWidget* any, const char* text) {
  text_to(any, "entry_data_sys2", text);
  text_to(any, "pp_data_init", text);
  text_to(any, "entry_data_prescrizione", text);
}

// The entry's text when the key is one that confirms a non-empty date.
std::optional<std::string> testo_da_controllare(GtkWidget* widget, const GdkEventKey* event) {
  if (!is_confirm_key(event) || !widget || !GTK_IS_ENTRY(widget)) return std::nullopt;
  const char* text = gtk_entry_get_text(GTK_ENTRY(widget));
  if (!text || !*text) return std::nullopt;
  return std::string(text);
}

// The date a confirming key accepts in the entry `widget`, normalised and
// written back into it. A refused date rings once more after the check's
// own bell and gives nothing.
std::optional<std::string> data_confermata(GtkWidget* widget, const GdkEventKey* event) {
  std::optional<std::string> text = testo_da_controllare(widget, event);
  if (!text) return std::nullopt;
  std::optional<std::string> accepted = controlla(text->c_str());
  if (!accepted) {
    vdl_bell();
    return std::nullopt;
  }
  set_entry(widget, *accepted);
  return accepted;
}

bool scrivi_oggi(GtkWidget* any, const char* entry_name) {
  std::optional<vdl::Giorno> oggi = vdl::data_di_oggi();
  if (!oggi) return false;
  std::string text = vdl::testo_data_oggi(*oggi);
  text_to(any, entry_name, text.c_str());
  std::printf("Data sistema = %s\n", text.c_str());
  std::fflush(stdout);
  return true;
}

void chiudi_slot(GtkWidget** slot) {
  if (!slot || !*slot) return;
  GtkWidget* w = *slot;
  *slot = nullptr;
  chiudi_window_cal(w);
}

// The window the popup writes into: the window whose button opened it.
GtkWidget* finestra_di(GtkWidget* popup) {
  GtkWindow* owner = popup && GTK_IS_WINDOW(popup) ? gtk_window_get_transient_for(GTK_WINDOW(popup)) : nullptr;
  return owner ? GTK_WIDGET(owner) : Prescrizione;
}

bool dentro(GdkWindow* window, int width, int height, double x_root, double y_root) {
  if (!window) return false;
  int ox = 0, oy = 0;
  gdk_window_get_origin(window, &ox, &oy);
  return x_root >= ox && x_root < ox + width && y_root >= oy && y_root < oy + height;
}

bool dentro_popup(GtkWidget* popup, double x_root, double y_root) {
  return dentro(gtk_widget_get_window(popup), gtk_widget_get_allocated_width(popup),
                gtk_widget_get_allocated_height(popup), x_root, y_root);
}

void libera_grab_seat(GtkWidget* window) {
  if (!window || !g_object_get_data(G_OBJECT(window), kGrabKey)) return;
  g_object_set_data(G_OBJECT(window), kGrabKey, nullptr);
  if (GdkDisplay* display = gtk_widget_get_display(window))
    if (GdkSeat* seat = gdk_display_get_default_seat(display)) gdk_seat_ungrab(seat);
}

void on_popup_destroy(GtkWidget* window, gpointer) { libera_grab_seat(window); }

gboolean on_popup_grab_broken(GtkWidget* window, GdkEventGrabBroken* event, gpointer slot) {
  // A new grab on this same window takes nothing away.
  if (event && event->grab_window && event->grab_window == gtk_widget_get_window(window)) return FALSE;
  if (gtk_widget_in_destruction(window)) return FALSE;
  g_object_set_data(G_OBJECT(window), kGrabKey, nullptr);
  GtkWidget** s = static_cast<GtkWidget**>(slot);
  if (s && *s == window)
    chiudi_slot(s);
  else
    chiudi_window_cal(window);
  return TRUE;
}

void prendi_grab(GtkWidget* window) {
  gtk_grab_add(window);
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  GdkDisplay* display = gtk_widget_get_display(window);
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  if (!gdk_window || !seat) return;
  GdkGrabStatus status = gdk_seat_grab(
      seat, gdk_window, GdkSeatCapabilities(GDK_SEAT_CAPABILITY_ALL_POINTING | GDK_SEAT_CAPABILITY_KEYBOARD), TRUE,
      nullptr, nullptr, nullptr, nullptr);
  if (status == GDK_GRAB_SUCCESS) g_object_set_data(G_OBJECT(window), kGrabKey, GINT_TO_POINTER(1));
}

void apri_popup(GtkButton* button, int index) {
  if (ultimo_click_calendario_chiuso != 0 &&
      vdl::clock_monotonic_us() - ultimo_click_calendario_chiuso < kRiaperturaMinimaUs)
    return;
  GtkWidget** slot = kSlots[index];
  chiudi_slot(slot);
  // Without the local time there is no today to show: no popup is built.
  std::optional<vdl::Giorno> oggi = vdl::data_di_oggi();
  if (!oggi) return;

  GtkWidget* window = kBuilders[index]();
  if (!window) return;
  *slot = window;
  vdl_clear_on_destroy(window, slot);
  GtkWidget* owner = button ? gtk_widget_get_toplevel(GTK_WIDGET(button)) : nullptr;
  if (owner && GTK_IS_WINDOW(owner) && gtk_widget_is_toplevel(owner)) {
    // Closing the window the popup belongs to closes the popup.
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(owner));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
  }
  GtkWidget* calendar = lookup_widget(window, kCalendari[index]);
  prepara_window_cal_popup(window, calendar, slot);

  if (!calendar) {
    chiudi_slot(slot);
    return;
  }
  gtk_calendar_select_month(GTK_CALENDAR(calendar), static_cast<guint>(oggi->month - 1),
                            static_cast<guint>(oggi->year));
  gtk_calendar_select_day(GTK_CALENDAR(calendar), static_cast<guint>(oggi->day));
  g_signal_connect(calendar, "button-release-event", G_CALLBACK(on_calendar_popup_button_release_event),
                   GINT_TO_POINTER(index + 1));

  gtk_widget_show_all(window);
  gtk_widget_grab_focus(calendar);
  prendi_grab(window);
}

// A day chosen in popup `index`.
void giorno_scelto(GtkCalendar* calendar, int index) {
  GtkWidget* popup = gtk_widget_get_toplevel(GTK_WIDGET(calendar));
  GtkWidget* owner = finestra_di(popup);
  guint y = 0, m = 0, d = 0;
  gtk_calendar_get_date(calendar, &y, &m, &d);
  const vdl::Giorno scelto{static_cast<int>(d), static_cast<int>(m) + 1, static_cast<int>(y)};
  std::string text = vdl::testo_data_popup(scelto);

  bool fuori_intervallo = false;
  if (index == 0) {
    // Only the plan's expiry sets the plan's duration.
    const std::string plan_text = text_from(owner, "entry_data_sys");
    vdl::DurataPiano durata = vdl::durata_piano(plan_text.c_str(), scelto);
    switch (durata.esito) {
      case vdl::DurataPiano::Esito::kMesi:
        // The length and the expiry are one fact: the day chosen sets the
        // length, and the expiry shown is the plan date plus that length.
        Durata_Piano_T = durata.mesi;
        if (auto fine = vdl::scadenza_da_durata(plan_text.c_str(), durata.mesi)) text = vdl::testo_data_oggi(*fine);
        break;
      case vdl::DurataPiano::Esito::kFuoriIntervallo:
        fuori_intervallo = true;
        break;
      case vdl::DurataPiano::Esito::kDataPianoIlleggibile:
        break;
    }
  }
  static const char* const kEntries[4] = {"entry_scadenza", "pp_data_init", "pp_data_sosp", "entry_data_ultima"};
  if (!fuori_intervallo && owner) text_to(owner, kEntries[index], text.c_str());

  ultimo_click_calendario_chiuso = vdl::clock_monotonic_us();
  GtkWidget** slot = kSlots[index];
  if (*slot == popup)
    chiudi_slot(slot);
  else
    chiudi_window_cal(popup);
  if (fuori_intervallo) messaggio(vdl::kMessaggioScadenzaFuoriIntervallo);
}

}  // namespace

int check_date(const char* text, GtkWidget* entry) {
  std::optional<std::string> accepted = controlla(text);
  if (!accepted) return 0;
  set_entry(entry, *accepted);
  return 1;
}

gboolean on_entry_data_sys_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  // The expiry is written by the window and by popup 1 only; keys there
  // check nothing and copy nothing.
  if (widget && GTK_IS_BUILDABLE(widget) &&
      g_strcmp0(gtk_buildable_get_name(GTK_BUILDABLE(widget)), "entry_scadenza") == 0)
    return FALSE;
  if (std::optional<std::string> accepted = data_confermata(widget, event)) copia_data_piano(widget, accepted->c_str());
  return FALSE;
}

gboolean on_entry_data_sys2_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  data_confermata(widget, event);
  return FALSE;
}

gboolean on_pp_data_init_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  if (std::optional<std::string> accepted = data_confermata(widget, event)) DATA_PRIMA_PRESCRIZIONE = *accepted;
  return FALSE;
}

void on_entry_data_sys_changed(GtkEditable* editable, gpointer) {
  if (!editable || !GTK_IS_ENTRY(editable)) return;
  const char* text = gtk_entry_get_text(GTK_ENTRY(editable));
  copia_data_piano(GTK_WIDGET(editable), text ? text : "");
}

void on_data_sys_clicked(GtkButton* button, gpointer) { scrivi_oggi(GTK_WIDGET(button), "entry_data_sys"); }

void on_data_sys2_clicked(GtkButton* button, gpointer) { scrivi_oggi(GTK_WIDGET(button), "entry_data_sys2"); }

void on_button_data_corrente_clicked(GtkButton* button, gpointer) {
  scrivi_oggi(GTK_WIDGET(button), "entry_data_prescrizione");
}

void on_btt_calendar_clicked(GtkButton* button, gpointer) { apri_popup(button, 0); }
void on_pp_cal_init_terapia_clicked(GtkButton* button, gpointer) { apri_popup(button, 1); }
void on_pp_cal_fine_clicked(GtkButton* button, gpointer) { apri_popup(button, 2); }
void on_button_data_ultima_clicked(GtkButton* button, gpointer) { apri_popup(button, 3); }

void prepara_window_cal_popup(GtkWidget* window, GtkWidget* calendar, GtkWidget** slot) {
  if (!window || !GTK_IS_WINDOW(window)) return;
  gtk_window_set_modal(GTK_WINDOW(window), FALSE);
  g_object_set_data(G_OBJECT(window), "calendar", calendar);
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_window_cal_key_press_event), slot);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_window_cal_focus_out_event), slot);
  g_signal_connect(window, "button-press-event", G_CALLBACK(on_window_cal_button_press_event), slot);
  g_signal_connect(window, "grab-broken-event", G_CALLBACK(on_popup_grab_broken), slot);
  g_signal_connect(window, "destroy", G_CALLBACK(on_popup_destroy), nullptr);
  if (calendar) {
    gtk_widget_add_events(calendar, GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK);
    g_signal_connect(calendar, "key-press-event", G_CALLBACK(on_window_cal_key_press_event), slot);
  }
}

void chiudi_window_cal(GtkWidget* widget) {
  if (!widget) return;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (!top || !GTK_IS_WIDGET(top)) return;
  if (gtk_grab_get_current() == top) gtk_grab_remove(top);
  libera_grab_seat(top);
  gtk_widget_destroy(top);
}

gboolean on_calendar_popup_button_release_event(GtkWidget* widget, GdkEventButton* event, gpointer slot_number) {
  if (!widget || !event || event->button != 1) return FALSE;
  int index = GPOINTER_TO_INT(slot_number) - 1;
  if (index < 0 || index > 3) return FALSE;
  // The pointer's height within the calendar, whichever of its windows got
  // the release.
  double y = event->y;
  if (event->window) {
    int wx = 0, wy = 0;
    gdk_window_get_origin(event->window, &wx, &wy);
    int cx = 0, cy = 0;
    GdkWindow* own = gtk_widget_get_window(widget);
    if (own) gdk_window_get_origin(own, &cx, &cy);
    if (!gtk_widget_get_has_window(widget)) {
      GtkAllocation a;
      gtk_widget_get_allocation(widget, &a);
      cy += a.y;
    }
    y = event->y + wy - cy;
  }
  if (y < kAltezzaIntestazione * gtk_widget_get_allocated_height(widget)) return FALSE;
  giorno_scelto(GTK_CALENDAR(widget), index);
  return TRUE;
}

void on_calendar1_day_selected_double_click(GtkCalendar* calendar, gpointer) { giorno_scelto(calendar, 0); }
void on_calendar2_day_selected_double_click(GtkCalendar* calendar, gpointer) { giorno_scelto(calendar, 1); }
void on_calendar3_day_selected_double_click(GtkCalendar* calendar, gpointer) { giorno_scelto(calendar, 2); }
void on_calendar4_day_selected_double_click(GtkCalendar* calendar, gpointer) { giorno_scelto(calendar, 3); }

gboolean on_window_cal_key_press_event(GtkWidget*, GdkEventKey* event, gpointer slot) {
  if (!event || event->keyval != GDK_KEY_Escape) return FALSE;
  chiudi_slot(static_cast<GtkWidget**>(slot));
  return TRUE;
}

gboolean on_window_cal_focus_out_event(GtkWidget* widget, GdkEventFocus*, gpointer slot) {
  GtkWidget* popup = gtk_widget_get_toplevel(widget);
  GdkDisplay* display = gtk_widget_get_display(popup);
  GdkSeat* seat = display ? gdk_display_get_default_seat(display) : nullptr;
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  if (pointer) {
    int x = 0, y = 0;
    gdk_device_get_position(pointer, nullptr, &x, &y);
    if (dentro_popup(popup, x, y)) return FALSE;
  }
  GtkWidget** s = static_cast<GtkWidget**>(slot);
  if (s && *s == popup)
    chiudi_slot(s);
  else
    chiudi_window_cal(popup);
  return FALSE;
}

gboolean on_window_cal_button_press_event(GtkWidget* widget, GdkEventButton* event, gpointer slot) {
  if (!event) return FALSE;
  GtkWidget* popup = gtk_widget_get_toplevel(widget);
  if (dentro_popup(popup, event->x_root, event->y_root)) return FALSE;
  GtkWidget* calendar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(popup), "calendar"));
  if (calendar) {
    GtkWidget* target = gtk_get_event_widget(reinterpret_cast<GdkEvent*>(event));
    if (target && (target == calendar || gtk_widget_is_ancestor(target, calendar))) return FALSE;
    GdkWindow* own = gtk_widget_get_window(calendar);
    if (own && dentro(own, gdk_window_get_width(own), gdk_window_get_height(own), event->x_root, event->y_root))
      return FALSE;
  }
  GtkWidget** s = static_cast<GtkWidget**>(slot);
  if (s && *s == popup)
    chiudi_slot(s);
  else
    chiudi_window_cal(popup);
  return TRUE;
}
