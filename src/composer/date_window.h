// The date entries of the prescription window and its four calendar popups.
//
// Popup slots 1..4 (window_cal ... window_cal4, shell/windows.h) write into
// entry_scadenza, pp_data_init, pp_data_sosp and entry_data_ultima. A popup
// drops down at the mouse pointer, holds the toolkit grab and a seat grab so
// that Escape and clicks anywhere reach it, and closes on a chosen day,
// Escape, focus loss with the pointer outside it, a press outside it, or a
// new request on its slot. Closing the prescription window closes it too.
#pragma once

#include <gtk/gtk.h>

// 1 when `text` is accepted as a date of this year (the entry `entry` then
// holds the date in its normal form), 0 with one bell when refused.
int check_date(const char* text, GtkWidget* entry);

// Makes every date entry of the prescription window `window` checked however
// it is left: Return, Tab, the focus moving elsewhere in the window, or a
// click on a button that keeps the focus where it is (the toolbars'). Going
// to the entry's own today or calendar button, or to a button that closes
// the window, checks nothing. A refused date shows one message saying why
// and goes back to the entry's last valid date; an accepted one moves what
// depends on it (the plan date: the expiry and the three copies; the start
// of therapy: the first prescription's date).
void vdl_prepara_date(GtkWidget* window);

// The handlers of the date entries and their buttons are declared with the
// window's others in composer/prescrizione_handlers.h.

// The popups.
GtkWidget* create_window_cal();
GtkWidget* create_window_cal2();
GtkWidget* create_window_cal3();
GtkWidget* create_window_cal4();
// Wires a freshly built popup; `slot` is the slot's global, handed to every
// close handler.
void prepara_window_cal_popup(GtkWidget* window, GtkWidget* calendar, GtkWidget** slot);
// Closes the popup that holds `widget`, releasing its grabs. Callers clear
// the slot.
void chiudi_window_cal(GtkWidget* widget);
gboolean on_calendar_popup_button_release_event(GtkWidget* widget, GdkEventButton* event, gpointer slot_number);
void on_calendar1_day_selected_double_click(GtkCalendar* calendar, gpointer data);
void on_calendar2_day_selected_double_click(GtkCalendar* calendar, gpointer data);
void on_calendar3_day_selected_double_click(GtkCalendar* calendar, gpointer data);
void on_calendar4_day_selected_double_click(GtkCalendar* calendar, gpointer data);
gboolean on_window_cal_key_press_event(GtkWidget* widget, GdkEventKey* event, gpointer slot);
gboolean on_window_cal_focus_out_event(GtkWidget* widget, GdkEventFocus* event, gpointer slot);
gboolean on_window_cal_button_press_event(GtkWidget* widget, GdkEventButton* event, gpointer slot);
