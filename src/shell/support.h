// Widget support shared by every window: finding widgets by name, pictures,
// colours, filling entries, the message box and the list layouts.
#pragma once

#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "registries/registry_file.h"

// Finds the widget called `name` in the window that `widget` belongs to,
// climbing menus through their attach widget. NULL (and a warning) if absent.
GtkWidget* lookup_widget(GtkWidget* widget, const gchar* name);

// Prepends a directory to the picture search list.
void add_pixmap_directory(const gchar* directory);
// Image widget of the first directory that has the file; an empty image and a
// warning when none has it.
GtkWidget* create_pixmap(GtkWidget* widget, const gchar* filename);
// Path of the picture in the first directory that has it, or "".
std::string vdl_find_pixmap_file(const char* filename);

// Changes one colour of the widget: slots "bg_normal", "fg_normal",
// "bg_prelight", "bg_active", "fg_active", "bg_selected", "fg_selected".
// Other slot names change nothing. Earlier changes of other slots stay.
void setcolor(int r, int g, int b, GtkWidget* widget, const char* slot);

// Sets the text of the entry called `entry_name` ("" for NULL).
void text_to(GtkWidget* widget, const gchar* entry_name, const gchar* text);
// Text of the entry called `entry_name`, or of the entry inside the editable
// drop-down of that name; "" when there is neither (or `widget` is NULL).
std::string text_from(GtkWidget* widget, const gchar* entry_name);
// Text of the entry inside an editable drop-down; NULL when `widget` is not a
// container holding an entry.
const char* testo_combo_entry(GtkWidget* widget);

// Moves the window to (x, y) on the screen, or up and left as far as it
// needs to show whole (title bar included) within the usable area of that
// screen: the same place on a large screen, the bottom buttons in sight on a
// small one.
void vdl_move_within_screen(GtkWidget* window, int x, int y);
// A window larger than the usable area of its screen (panels left out, room
// kept for the title bar) is made to fit: its size is cut to the area and,
// when its content cannot shrink that far, the content of every page of its
// notebook (or the window's content) scrolls while the button rows
// (toolbars) stay outside the scrolled part, always in view. A window that
// fits keeps its size and layout. Done once per window.
void vdl_adatta_allo_schermo(GtkWidget* window);
// The same, done when the window is first shown (every toplevel of the
// program's descriptions).
void vdl_adatta_quando_mostrata(GtkWidget* window);
// Keys every toplevel shares: Escape closes the window as its close button
// does, except the main window; the prescription window, and any window the
// user has typed into, ask first (kChiediChiusura: "Annulla", the default,
// or "Chiudi"). Ctrl+Q is the main menu's Quit, from any window.
void vdl_tasti_comuni(GtkWidget* window);
extern const char* const kChiediChiusura;

// Message box: a new non-modal "Messaggio" window with a beep.
void messaggio(const gchar* text);
GtkWidget* create_mex();

// A question with the answers "Sì" and "No", asked in a modal "Domanda"
// window over the window it is about; true for "Sì". Closing the window
// answers no. Every question of the program goes through here; a test puts
// its own answerer in with `vdl_domanda_risposte` (nullptr gives the window
// back).
bool domanda(const std::string& testo);
void vdl_domanda_risposte(bool (*risposta)(const std::string& testo));
void on_chiudi_mex_clicked(GtkButton* button, gpointer user_data);

// Loads the row icon "../img/mini/<icon>" ("asl.png" when empty) into
// `pixbuf`, releasing the previous one; on failure reports on the error
// stream and leaves `pixbuf` empty.
void load_row_icon(const char* icon);

// List layouts: an icon column and a text column over a (pixbuf, text) store.
GtkListStore* make_view_all(GtkWidget* view, const gchar* icon, const gchar* title);
void make_view2(GtkWidget* view, const gchar* icon, const gchar* title);
void make_arc_view(GtkWidget* view, const gchar* icon, const gchar* title);

// The rows of a list, kept with its view: for each row the index of the
// record it shows in its file and its text as stored, and the records the
// list was loaded from. A reload changes only the rows that differ from what
// the store shows (one row for an add or a delete), then puts the cursor on
// the first row when `cursor_first` and there is one. Texts reach the store
// as valid UTF-8. `records` may be empty when the caller keeps no records.
void vdl_list_fill(GtkWidget* view, GtkListStore* store, std::vector<vdl::RegistryRow> rows,
                   std::vector<vdl::Record> records = {}, bool cursor_first = true);
// Row `row` of the list: the index of its record, -1 when there is no such
// row; its text as stored, nullptr when there is none.
long vdl_list_row_record(GtkWidget* view, long row);
const std::string* vdl_list_row_text(GtkWidget* view, long row);
// The selected row (-1 for none) and the index of its record (-1 for none).
long vdl_list_selected_row(GtkWidget* view);
long vdl_list_selected_record(GtkWidget* view);
// Number of rows of the last load.
size_t vdl_list_rows(GtkWidget* view);
// Record `index` of the file as the list was loaded, nullptr when the load
// kept no such record (a search keeps only the records it lists).
const vdl::Record* vdl_list_record(GtkWidget* view, long index);
// Every row one line of fixed height: the view takes the row height from the
// first row instead of measuring every row after a reload; the text column
// fills the width, a text too long for it ends in an ellipsis, and the
// pointer resting on such a row shows its whole text as a tooltip.
// A row whose text holds bytes that are not UTF-8 shows them as U+FFFD and
// its tooltip says so (kTestoNonValido).
void vdl_list_fixed_height(GtkWidget* view);
extern const char* const kTestoNonValido;
// The whole text of row `row` when the text column shows it cut (the view
// must be laid out); "" when it shows whole or there is no such row.
std::string vdl_list_cut_text(GtkWidget* view, long row);

// List-view globals shared by every window.
extern gchar pixmap_file[200];
extern GdkPixbuf* pixbuf;
extern GtkCellRenderer* renderer;
extern GtkTreeViewColumn* column;
extern GtkListStore* lista2;
extern GtkListStore* arc_list;
extern GtkWidget* mex;

// A window built ahead while the program waits for the user, so that opening
// it costs only what depends on the moment (its data, its dates): `crea`
// builds it and `gtk_widget_get_preferred_size` works out its styles and
// sizes, at low priority once asked, unless `aperta` says one is open (the
// next is asked for when it closes). Hidden and never realized it shows
// nowhere; a window built ahead that is destroyed is forgotten.
struct VdlFinestraAnticipata {
  GtkWidget* (*crea)();
  const int* aperta;
  GtkWidget* pronta = nullptr;
  guint attesa = 0;
};
void vdl_prepara_in_anticipo(VdlFinestraAnticipata& f);
// The window built ahead if there is one (the caller owns it from now on),
// else one built now.
GtkWidget* vdl_prendi_anticipata(VdlFinestraAnticipata& f);

// Lets the pending toolkit events run (used after building windows in tests
// and before long operations).
void vdl_flush_events();
