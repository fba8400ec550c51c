#include "printing/stampa_ricetta.h"

#include <memory>

#include "common/raii.h"
#include "composer/composizione.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_window.h"
#include "printing/documenti_window.h"
#include "printing/impostazioni_stampa.h"
#include "printing/modello_prescrizione.h"
#include "printing/ricetta_ssn.h"
#include "printing/stampa_ssn_rules.h"
#include "shell/support.h"
#include "shell/windows.h"

namespace {

// What one SSN print drew. Owned by the handler that runs the operation,
// so it goes exactly once, after the operation has returned, also after a
// cancel or an error.
struct RecordStampaSsn {
  // The composition taken at the click: the dialog runs on, and the page is
  // drawn from this alone whatever the window holds by then.
  vdl::Composizione composizione;
  vdl::PaginaSsn pagina;
  vdl::Ritagli ritagli;  // what the page had to cut or replace
};

}  // namespace

void draw_page(GtkPrintOperation*, GtkPrintContext* context, gint, gpointer record) {
  auto* r = static_cast<RecordStampaSsn*>(record);
  if (!r || !context) return;
  r->pagina = vdl::pagina_ssn(r->composizione);
  PangoLayout* layout = gtk_print_context_create_pango_layout(context);
  // The operation draws from the paper's corner (full page); the page's
  // origin is the corner plus the margin the stored positions count from,
  // and the texts keep within the paper less that margin on every side.
  cairo_t* cr = gtk_print_context_get_cairo_context(context);
  cairo_save(cr);
  cairo_translate(cr, vdl::kOrigineSsnMm, vdl::kOrigineSsnMm);
  vdl::disegna_pagina_ssn(cr, layout, r->pagina, gtk_print_context_get_width(context) - 2 * vdl::kOrigineSsnMm,
                          gtk_print_context_get_height(context) - 2 * vdl::kOrigineSsnMm, &r->ritagli);
  cairo_restore(cr);
  g_object_unref(layout);
}

namespace {

// "request-page-setup": the form is printed upright on whatever paper.
void pagina_verticale(GtkPrintOperation*, GtkPrintContext*, gint, GtkPageSetup* setup, gpointer) {
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
}

}  // namespace

void end_print(GtkPrintOperation*, GtkPrintContext*, gpointer record) {
  // Only what the page used goes here; the record stays its owner's.
  if (auto* r = static_cast<RecordStampaSsn*>(record)) r->pagina = vdl::PaginaSsn{};
}

GtkPrintOperationResult stampa_ricetta_ssn(GtkPrintOperationAction action, const char* export_filename) {
  return stampa_ricetta_ssn(vdl::composizione_della_finestra(), action, export_filename);
}

GtkPrintOperationResult stampa_ricetta_ssn(const vdl::Composizione& c, GtkPrintOperationAction action,
                                           const char* export_filename) {
  auto record = std::make_unique<RecordStampaSsn>();
  record->composizione = c;
  GtkPrintOperation* op = gtk_print_operation_new();
  gtk_print_operation_set_n_pages(op, 1);
  gtk_print_operation_set_unit(op, GTK_UNIT_MM);
  // The same page on every printer and in the export: laid out from the
  // paper's corner, on A4 unless another paper was chosen and kept.
  gtk_print_operation_set_use_full_page(op, TRUE);
  gtk_print_operation_set_job_name(op, "Ricetta SSN");
  // The paper can be chosen in the dialog; the form stays upright.
  gtk_print_operation_set_embed_page_setup(op, TRUE);
  g_signal_connect(op, "request-page-setup", G_CALLBACK(pagina_verticale), nullptr);
  vdl::GObjectPtr<GtkPrintSettings> settings(impostazioni_stampa_leggi());
  gtk_print_operation_set_print_settings(op, settings.get());
  vdl::GObjectPtr<GtkPageSetup> setup(pagina_stampa_ssn(settings.get()));
  gtk_print_operation_set_default_page_setup(op, setup.get());
  if (action == GTK_PRINT_OPERATION_ACTION_EXPORT && export_filename)
    gtk_print_operation_set_export_filename(op, export_filename);
  g_signal_connect(op, "draw-page", G_CALLBACK(draw_page), record.get());
  g_signal_connect(op, "end-print", G_CALLBACK(end_print), record.get());
  GError* err = nullptr;
  GtkWindow* parent = Prescrizione && GTK_IS_WINDOW(Prescrizione) ? GTK_WINDOW(Prescrizione) : nullptr;
  GtkPrintOperationResult res = gtk_print_operation_run(op, action, parent, &err);
  if (err) {
    g_printerr("%s\n", err->message);
    g_error_free(err);
  }
  // The printer, tray and paper chosen are kept for the next print (an
  // export chose nothing).
  if (res == GTK_PRINT_OPERATION_RESULT_APPLY && action != GTK_PRINT_OPERATION_ACTION_EXPORT) {
    vdl::GObjectPtr<GtkPrintSettings> scelte(gtk_print_settings_copy(gtk_print_operation_get_print_settings(op)));
    // The paper of the page printed (the dialog's page setup, when the user
    // changed it there).
    if (GtkPageSetup* usata = gtk_print_operation_get_default_page_setup(op))
      gtk_print_settings_set_paper_size(scelte.get(), gtk_page_setup_get_paper_size(usata));
    impostazioni_stampa_salva(scelte.get());
  }
  g_object_unref(op);
  std::string avviso = vdl::messaggio_ritagli(record->ritagli);
  if (!avviso.empty()) messaggio(avviso.c_str());
  return res;
}

void on_stampa_ricetta_clicked(GtkToolButton*, gpointer) {
  const std::optional<vdl::Composizione> c = composizione_da_stampare();
  if (!c) return;
  // Once: the page now counts from the paper's corner on every printer, so a
  // position set for one printer may sit elsewhere on another.
  if (!avviso_posizione_dato()) {
    segna_avviso_posizione_dato();
    messaggio(kAvvisoPosizione);
  }
  stampa_ricetta_ssn(*c, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, nullptr);
}

std::optional<std::string> modello_prescrizione() {
  return vdl::modello_prescrizione(vdl::composizione_della_finestra());
}

void on_stampa_prescrizione_clicked(GtkToolButton*, gpointer) {
  stampa_composizione([](const vdl::Composizione& c) { return vdl::modello_prescrizione(c); },
                      "Errore creazione prescrizione");
}
