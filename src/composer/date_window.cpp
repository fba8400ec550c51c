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

// These three tables, and kEntries in giorno_scelto, share one index from 0 to 3, so their rows
// must stay in the same order.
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
  // When today's date cannot be obtained the year cannot be checked, so the text is refused like a
  // bad date.
  std::optional<vdl::Giorno> oggi = vdl::data_di_oggi();
  std::optional<std::string> out;
  if (oggi) out = vdl::controlla_data(text, *oggi);
  if (!out) vdl_bell();
  return out;
}

void set_entry(GtkWidget* entry, const std::string& text) {
  if (!entry || !GTK_IS_ENTRY(entry)) return;
  // An equal text is not set again, so the entry emits no needless "changed" signal and keeps its
  // cursor position.
  if (text != gtk_entry_get_text(GTK_ENTRY(entry))) gtk_entry_set_text(GTK_ENTRY(entry), text.c_str());
}

// The plan date goes on to the prescription date and the two pilot pages.
void copia_data_piano(GtkWidget* any, const char* text) {
  text_to(any, "entry_data_sys2", text);
  text_to(any, "pp_data_init", text);
  text_to(any, "entry_data_prescrizione", text);
}

// The date entries checked when they are left, each with the button beside
// it (going to that button checks nothing: it writes the date itself) and
// its rule: only this year's days, or any day that exists.
struct DataControllata {
  const char* entry;
  const char* bottone;
  bool anno_corrente;
};
const DataControllata kDate[] = {
    {"entry_data_sys", "data_sys", true},
    {"entry_data_sys2", "data_sys2", true},
    {"pp_data_init", "pp_cal_init_terapia", true},
    {"pp_data_sosp", "pp_cal_fine", false},
    {"entry_data_ultima", "button_data_ultima", false},
    {"entry_data_prescrizione", "button_data_corrente", false},
};
// The buttons that close the window: leaving a date for them checks nothing.
const char* const kChiusura[] = {"exit_piano_t", "exit_prescrizione", "pp1_exit", "pp2_exit"};

constexpr char kValidaKey[] = "vdl-data-valida";
constexpr char kRegolaKey[] = "vdl-data-regola";
constexpr char kFinestraKey[] = "vdl-date-controllate";

const char* nome_di(GtkWidget* w) {
  return w && GTK_IS_BUILDABLE(w) ? gtk_buildable_get_name(GTK_BUILDABLE(w)) : nullptr;
}

const DataControllata* regola_di(GtkWidget* entry) {
  return entry ? static_cast<const DataControllata*>(g_object_get_data(G_OBJECT(entry), kRegolaKey)) : nullptr;
}

std::string valida_di(GtkWidget* entry) {
  const char* t = static_cast<const char*>(g_object_get_data(G_OBJECT(entry), kValidaKey));
  return t ? t : "";
}

void ricorda_valida(GtkWidget* entry, const std::string& text) {
  g_object_set_data_full(G_OBJECT(entry), kValidaKey, g_strdup(text.c_str()), g_free);
}

// What an accepted date changes beyond its entry: the plan date moves the
// expiry (same duration) and, through its changed handler, its three copies;
// the start of therapy is the first prescription's date.
void applica_dipendenze(GtkWidget* entry, const DataControllata& d, const std::string& text) {
  if (text.empty()) return;
  if (g_strcmp0(d.entry, "entry_data_sys") == 0) {
    if (std::optional<vdl::Giorno> g = vdl::leggi_data(text.c_str()))
      text_to(entry, "entry_scadenza",
              vdl::testo_scadenza(vdl::aggiungi_mesi(*g, Durata_Piano_T < 1 ? 1 : Durata_Piano_T)).c_str());
  } else if (g_strcmp0(d.entry, "pp_data_init") == 0) {
    DATA_PRIMA_PRESCRIZIONE = text;
  }
}

// Checks the date entry as it is left. Accepted: the entry holds the date
// in its form and everything that depends on it follows. Refused: the entry
// goes back to its last valid date and one message says why.
bool controlla_uscita(GtkWidget* entry) {
  const DataControllata* d = regola_di(entry);
  if (!d || !GTK_IS_ENTRY(entry)) return true;
  const std::string typed = gtk_entry_get_text(GTK_ENTRY(entry));
  std::optional<vdl::Giorno> oggi = vdl::data_di_oggi();
  if (!oggi) {
    // Without today's date nothing can be checked: the text stays, one bell.
    if (!typed.empty()) vdl_bell();
    return typed.empty();
  }
  vdl::VerificaData v = vdl::verifica_data(typed.c_str(), *oggi, d->anno_corrente);
  if (v.testo) {
    set_entry(entry, *v.testo);
    ricorda_valida(entry, *v.testo);
    applica_dipendenze(entry, *d, *v.testo);
    return true;
  }
  const std::string precedente = valida_di(entry);
  set_entry(entry, precedente);
  applica_dipendenze(entry, *d, precedente);
  messaggio(vdl::messaggio_data_rifiutata(v.motivo, precedente).c_str());
  return false;
}

bool chiude_o_scrive(GtkWidget* entry, GtkWidget* verso) {
  const DataControllata* d = regola_di(entry);
  for (GtkWidget* w = verso; w; w = gtk_widget_get_parent(w)) {
    const char* name = nome_di(w);
    if (!name) continue;
    if (d && g_strcmp0(name, d->bottone) == 0) return true;
    for (const char* c : kChiusura)
      if (g_strcmp0(name, c) == 0) return true;
    if (GTK_IS_WINDOW(w)) break;
  }
  return false;
}

// The focus moves inside the window: the date entry it leaves is checked,
// unless it goes to that entry's own button, to nothing (the window is
// closing) or the window is being destroyed.
void on_set_focus(GtkWindow* window, GtkWidget* verso, gpointer) {
  GtkWidget* da = gtk_window_get_focus(window);
  if (!da || da == verso || !verso || !regola_di(da)) return;
  if (gtk_widget_in_destruction(GTK_WIDGET(window)) || chiude_o_scrive(da, verso)) return;
  controlla_uscita(da);
}

// A button that does not take the focus (the toolbars' buttons) leaves the
// date entry focused: its click checks that entry first.
gboolean on_button_clicked_hook(GSignalInvocationHint*, guint n, const GValue* values, gpointer) {
  if (n < 1) return TRUE;
  GtkWidget* button = GTK_WIDGET(g_value_get_object(&values[0]));
  GtkWidget* top = button ? gtk_widget_get_toplevel(button) : nullptr;
  if (!top || !GTK_IS_WINDOW(top) || !g_object_get_data(G_OBJECT(top), kFinestraKey)) return TRUE;
  if (gtk_widget_in_destruction(top)) return TRUE;
  GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(top));
  if (!focus || focus == button || !regola_di(focus) || chiude_o_scrive(focus, button)) return TRUE;
  controlla_uscita(focus);
  return TRUE;
}

// A text the program writes (or a check accepts) is the date a refusal goes
// back to; what the user types into the focused entry is not, until checked.
void on_data_changed(GtkEditable* editable, gpointer) {
  GtkWidget* entry = GTK_WIDGET(editable);
  const DataControllata* d = regola_di(entry);
  if (!d || gtk_widget_is_focus(entry)) return;
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry));
  std::optional<vdl::Giorno> oggi = vdl::data_di_oggi();
  if (!oggi) return;
  vdl::VerificaData v = vdl::verifica_data(text, *oggi, d->anno_corrente);
  if (v.testo) ricorda_valida(entry, text);
}

// The key handlers: Return, Tab and keypad Enter check the entry.
void controlla_al_tasto(GtkWidget* widget, const GdkEventKey* event) {
  if (!is_confirm_key(event) || !widget || !GTK_IS_ENTRY(widget)) return;
  const char* text = gtk_entry_get_text(GTK_ENTRY(widget));
  if (!text || !*text) return;
  if (regola_di(widget)) {
    controlla_uscita(widget);
    return;
  }
}

// Returns false and leaves the entry as it was when today's date cannot be obtained.
bool scrivi_oggi(GtkWidget* any, const char* entry_name) {
  std::optional<vdl::Giorno> oggi = vdl::data_di_oggi();
  if (!oggi) return false;
  std::string text = vdl::testo_data_oggi(*oggi);
  text_to(any, entry_name, text.c_str());
  std::printf("Data sistema = %s\n", text.c_str());
  std::fflush(stdout);
  return true;
}

// Empties the slot before destroying the window, so a handler that runs during the destruction
// finds no popup to close a second time.
void chiudi_slot(GtkWidget** slot) {
  if (!slot || !*slot) return;
  GtkWidget* w = *slot;
  *slot = nullptr;
  chiudi_window_cal(w);
}

// The window the popup writes into: the window whose button opened it.
GtkWidget* finestra_di(GtkWidget* popup) {
  // Reads the transient parent set in apri_popup, so it must be called while the popup still
  // exists. Without a parent the prescription window is used.
  GtkWindow* owner = popup && GTK_IS_WINDOW(popup) ? gtk_window_get_transient_for(GTK_WINDOW(popup)) : nullptr;
  return owner ? GTK_WIDGET(owner) : Prescrizione;
}

// Tests root coordinates against the window's rectangle; the right and bottom edges are outside.
// With origin 100 and width 50, x from 100 up to but not including 150 is inside.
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
  // Destroying the window can itself break the grab; closing again from here would destroy it
  // twice.
  if (gtk_widget_in_destruction(window)) return FALSE;
  g_object_set_data(G_OBJECT(window), kGrabKey, nullptr);
  GtkWidget** s = static_cast<GtkWidget**>(slot);
  // The slot may already hold a newer popup, or none. It is emptied only when it still points to
  // this window; otherwise the window alone is closed.
  if (s && *s == window)
    chiudi_slot(s);
  else
    chiudi_window_cal(window);
  return TRUE;
}

// The window must already be shown, since a seat grab fails on a window that is not viewable. If
// the seat grab cannot be had, the popup stays open with the toolkit grab alone.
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
  // Zero means that no day has been chosen yet, so the first opening is never held back. Otherwise
  // a click 500000 microseconds after a choice is ignored and one after 800000 opens the popup.
  if (ultimo_click_calendario_chiuso != 0 &&
      vdl::clock_monotonic_us() - ultimo_click_calendario_chiuso < kRiaperturaMinimaUs)
    return;
  GtkWidget** slot = kSlots[index];
  // A slot holds one popup at a time: the old one goes before its pointer is overwritten.
  chiudi_slot(slot);
  // Without the local time there is no today to show: no popup is built.
  std::optional<vdl::Giorno> oggi = vdl::data_di_oggi();
  if (!oggi) return;

  GtkWidget* window = kBuilders[index]();
  if (!window) return;
  *slot = window;
  vdl_clear_on_destroy(window, slot);
  // For a button outside any window, gtk_widget_get_toplevel returns its topmost ancestor, which
  // need not be a window; hence the two further checks.
  GtkWidget* owner = button ? gtk_widget_get_toplevel(GTK_WIDGET(button)) : nullptr;
  if (owner && GTK_IS_WINDOW(owner) && gtk_widget_is_toplevel(owner)) {
    // Closing the window the popup belongs to closes the popup.
    gtk_window_set_transient_for(GTK_WINDOW(window), GTK_WINDOW(owner));
    gtk_window_set_destroy_with_parent(GTK_WINDOW(window), TRUE);
  }
  GtkWidget* calendar = lookup_widget(window, kCalendari[index]);
  // Wired before the calendar is tested, since the function accepts a null calendar.
  prepara_window_cal_popup(window, calendar, slot);

  // A popup without its calendar offers nothing to choose, so it is closed before it is shown or
  // grabs anything.
  if (!calendar) {
    chiudi_slot(slot);
    return;
  }
  // GtkCalendar counts months from 0, so March is passed as 2. The month is set before the day so
  // that the day is selected in the right month.
  gtk_calendar_select_month(GTK_CALENDAR(calendar), static_cast<guint>(oggi->month - 1),
                            static_cast<guint>(oggi->year));
  gtk_calendar_select_day(GTK_CALENDAR(calendar), static_cast<guint>(oggi->day));
  // The handler receives the slot number 1..4, not the index, so a missing value, read as 0, can
  // be told apart from the first popup.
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

// Unlike the key handlers, this checks an empty text as well and refuses it; a null text is also
// refused.
int check_date(const char* text, GtkWidget* entry) {
  std::optional<std::string> accepted = controlla(text);
  if (!accepted) return 0;
  set_entry(entry, *accepted);
  return 1;
}

gboolean on_entry_data_sys_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  // The expiry is written by the window and by popup 1 only; keys there
  // check nothing and copy nothing.
  if (g_strcmp0(nome_di(widget), "entry_scadenza") == 0) return FALSE;
  controlla_al_tasto(widget, event);
  return FALSE;
}

gboolean on_entry_data_sys2_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  controlla_al_tasto(widget, event);
  return FALSE;
}

gboolean on_pp_data_init_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer) {
  controlla_al_tasto(widget, event);
  return FALSE;
}

void vdl_prepara_date(GtkWidget* window) {
  if (!window || !GTK_IS_WINDOW(window)) return;
  static gulong hook = 0;
  if (!hook)
    hook = g_signal_add_emission_hook(g_signal_lookup("clicked", GTK_TYPE_BUTTON), 0, on_button_clicked_hook, nullptr,
                                      nullptr);
  g_object_set_data(G_OBJECT(window), kFinestraKey, GINT_TO_POINTER(1));
  g_signal_connect(window, "set-focus", G_CALLBACK(on_set_focus), nullptr);
  for (const DataControllata& d : kDate) {
    GtkWidget* entry = lookup_widget(window, d.entry);
    if (!entry || !GTK_IS_ENTRY(entry)) continue;
    g_object_set_data(G_OBJECT(entry), kRegolaKey, const_cast<DataControllata*>(&d));
    ricorda_valida(entry, gtk_entry_get_text(GTK_ENTRY(entry)));
    g_signal_connect(entry, "changed", G_CALLBACK(on_data_changed), nullptr);
  }
}

// Copies the text as it stands, without a check, so half-typed dates and an emptied entry reach
// the other fields too.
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
  // Kept on the window so that the press handler, which receives only the slot, can find the
  // calendar.
  g_object_set_data(G_OBJECT(window), "calendar", calendar);
  gtk_widget_add_events(window, GDK_BUTTON_PRESS_MASK | GDK_KEY_PRESS_MASK | GDK_FOCUS_CHANGE_MASK);
  // The slot travels as its address, not its content, so each handler sees what the slot holds
  // when the event arrives.
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_window_cal_key_press_event), slot);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_window_cal_focus_out_event), slot);
  g_signal_connect(window, "button-press-event", G_CALLBACK(on_window_cal_button_press_event), slot);
  g_signal_connect(window, "grab-broken-event", G_CALLBACK(on_popup_grab_broken), slot);
  g_signal_connect(window, "destroy", G_CALLBACK(on_popup_destroy), nullptr);
  if (calendar) {
    gtk_widget_add_events(calendar, GDK_BUTTON_RELEASE_MASK | GDK_KEY_PRESS_MASK);
    // The calendar can hold the focus and receives keys before the window does, so Escape is
    // watched on both.
    g_signal_connect(calendar, "key-press-event", G_CALLBACK(on_window_cal_key_press_event), slot);
  }
}

// Accepts any widget inside the popup and works on its toplevel. It does not touch the slot, so a
// caller whose slot still points here goes through chiudi_slot.
void chiudi_window_cal(GtkWidget* widget) {
  if (!widget) return;
  GtkWidget* top = gtk_widget_get_toplevel(widget);
  if (!top || !GTK_IS_WIDGET(top)) return;
  // Removes the toolkit grab only if this window holds the current one, leaving another window's
  // grab alone.
  if (gtk_grab_get_current() == top) gtk_grab_remove(top);
  libera_grab_seat(top);
  gtk_widget_destroy(top);
}

gboolean on_calendar_popup_button_release_event(GtkWidget* widget, GdkEventButton* event, gpointer slot_number) {
  if (!widget || !event || event->button != 1) return FALSE;
  // Slot numbers 1..4 become 0..3; the zero of a missing value becomes -1 and is ignored.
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
    // A widget without its own window reports its parent's, so its offset inside that window has
    // to be added.
    if (!gtk_widget_get_has_window(widget)) {
      GtkAllocation a;
      gtk_widget_get_allocation(widget, &a);
      cy += a.y;
    }
    // Goes through root coordinates: y 25 in a window whose origin is at 340, with the calendar's
    // top at 300, gives 65.
    y = event->y + wy - cy;
  }
  // In a calendar 200 pixels high the limit is 70: a release at 60 is left to the calendar's own
  // arrows, one at 80 chooses the day.
  if (y < kAltezzaIntestazione * gtk_widget_get_allocated_height(widget)) return FALSE;
  giorno_scelto(GTK_CALENDAR(widget), index);
  return TRUE;
}

// The double-click handlers pass the index 0..3 directly and skip the height test of the release
// handler.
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
  // Focus can be lost while the pointer is still over the popup, and that must not close it. When
  // no pointer device is found, the popup closes.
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
  // The grab brings presses from elsewhere to this handler, so root coordinates decide whether the
  // press fell inside.
  if (dentro_popup(popup, event->x_root, event->y_root)) return FALSE;
  GtkWidget* calendar = static_cast<GtkWidget*>(g_object_get_data(G_OBJECT(popup), "calendar"));
  if (calendar) {
    // A press that belongs to the calendar is let through even if the popup's rectangle did not
    // contain it: first by target widget, then by the calendar window's own rectangle.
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
  // TRUE ends the handling here, so the press that closes the popup does nothing more in it.
  return TRUE;
}
