#include "printing/consenso_window.h"

#include <cstdio>

#include "common/clock.h"
#include "common/fixed_text.h"
#include "common/raii.h"
#include "printing/consenso.h"
#include "printing/documenti.h"
#include "printing/documenti_window.h"
#include "printing/pdf_page.h"
#include "registries/medici_file.h"
#include "shell/support.h"
#include "shell/windows.h"

void apri_win_consenso(const char* nome, const char* citta, const char* indirizzo, const char* telefono) {
  vdl::GDateTimePtr now(vdl::clock_now_local());
  vdl::GCharPtr oggi(g_date_time_format(now.get(), "%d/%m/%y"));
  std::printf("Data sistema = %s\n", oggi.get());
  std::fflush(stdout);

  GtkWidget* w = create_win_consenso();
  if (!w) return;
  // `win_consenso` names the newest window while it exists; every handler
  // works on the window of its own button.
  win_consenso = w;
  vdl_clear_on_destroy(w, &win_consenso);
  setcolor(255, 255, 255, lookup_widget(w, "event_consenso"), "bg_normal");
  setcolor(255, 255, 255, lookup_widget(w, "event_base_consenso"), "bg_normal");

  text_to(w, "consenso_nome", nome);
  text_to(w, "consenso_residente", citta);
  text_to(w, "consenso_indirizzo", indirizzo);
  text_to(w, "consenso_tel", telefono);
  // Name and surname are joined with two spaces and an unset part counts as empty, so with both
  // unset the text is just the two spaces.
  std::string dr = vdl::utf8_cut(Nome_start.value_or("") + "  " + Cognome_start.value_or(""), 119);
  text_to(w, "consenso_dr", vdl::plain_text(dr).c_str());
  text_to(w, "data_consenso", oggi.get());
  gtk_widget_grab_focus(lookup_widget(w, "consenso_nato"));
  gtk_widget_show(w);
}

void on_uscita_consenso_clicked(GtkToolButton* button, gpointer) {
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(button));
  // The toplevel test is needed because GTK returns the topmost ancestor even when the button is
  // not inside a window.
  if (top && gtk_widget_is_toplevel(top)) gtk_widget_destroy(top);
}

std::optional<std::string> modello_consenso(GtkWidget* window) {
  // The page carries what the window shows: the patient's texts are the
  // window's own entries, which the user may have corrected.
  vdl::PaginaConsenso p;
  p.nome = text_from(window, "consenso_nome");
  p.nato = text_from(window, "consenso_nato");
  p.residente = text_from(window, "consenso_residente");
  p.indirizzo = text_from(window, "consenso_indirizzo");
  p.telefono = text_from(window, "consenso_tel");
  p.emergenza = text_from(window, "consenso_emer");
  p.dottore = text_from(window, "consenso_dr");
  p.data = text_from(window, "data_consenso");
  // The therapy is re-evaluated when the plan of the prescription expires.
  if (Prescrizione) p.scadenza_piano = vdl::scadenza_stampa(campi_piano());
  return vdl::pdf_consenso(p);
}

void on_stampa_consenso_clicked(GtkToolButton* button, gpointer) {
  // The lambda keeps only the button pointer, which is enough because stampa_documento runs it
  // before returning.
  stampa_documento([button] { return modello_consenso(GTK_WIDGET(button)); }, "Errore creazione file di stampa",
                   vdl::kPdfConsenso);
}

void on_consenso_informato_clicked(GtkButton* button, gpointer) {
  // The patient shown on the management page of the patients window.
  GtkWidget* w = GTK_WIDGET(button);
  // The strings are temporaries that live until this whole call ends, so the pointers hold while
  // the entries are filled and must not be kept after it.
  apri_win_consenso(text_from(w, "pv_nome").c_str(), text_from(w, "pv_citta").c_str(),
                    text_from(w, "pv_indirizzo").c_str(), text_from(w, "pv_tel").c_str());
}
