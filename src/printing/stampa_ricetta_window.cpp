#include "printing/stampa_ricetta.h"

#include <memory>

#include "composer/composizione.h"
#include "composer/prescription_state.h"
#include "composer/prescrizione_window.h"
#include "printing/documenti_window.h"
#include "printing/modello_prescrizione.h"
#include "printing/ricetta_ssn.h"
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
  vdl::disegna_pagina_ssn(gtk_print_context_get_cairo_context(context), layout, r->pagina,
                          gtk_print_context_get_width(context), gtk_print_context_get_height(context), &r->ritagli);
  g_object_unref(layout);
}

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
  if (action == GTK_PRINT_OPERATION_ACTION_EXPORT) {
    GtkPageSetup* setup = gtk_page_setup_new();
    GtkPaperSize* a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
    gtk_page_setup_set_paper_size_and_default_margins(setup, a4);
    gtk_paper_size_free(a4);
    gtk_print_operation_set_default_page_setup(op, setup);
    g_object_unref(setup);
    if (export_filename) gtk_print_operation_set_export_filename(op, export_filename);
  }
  g_signal_connect(op, "draw-page", G_CALLBACK(draw_page), record.get());
  g_signal_connect(op, "end-print", G_CALLBACK(end_print), record.get());
  GError* err = nullptr;
  GtkWindow* parent = Prescrizione && GTK_IS_WINDOW(Prescrizione) ? GTK_WINDOW(Prescrizione) : nullptr;
  GtkPrintOperationResult res = gtk_print_operation_run(op, action, parent, &err);
  if (err) {
    g_printerr("%s\n", err->message);
    g_error_free(err);
  }
  // The settings chosen in the dialog are not kept for the next print.
  g_object_unref(op);
  std::string avviso = vdl::messaggio_ritagli(record->ritagli);
  if (!avviso.empty()) messaggio(avviso.c_str());
  return res;
}

void on_stampa_ricetta_clicked(GtkToolButton*, gpointer) {
  const std::optional<vdl::Composizione> c = composizione_da_stampare();
  if (!c) return;
  stampa_ricetta_ssn(*c, GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, nullptr);
}

std::optional<std::string> modello_prescrizione() {
  return vdl::modello_prescrizione(vdl::composizione_della_finestra());
}

void on_stampa_prescrizione_clicked(GtkToolButton*, gpointer) {
  stampa_composizione([](const vdl::Composizione& c) { return vdl::modello_prescrizione(c); },
                      "Errore creazione prescrizione");
}
