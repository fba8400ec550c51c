#include <glib.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "common/raii.h"
#include "printing/impostazioni_stampa.h"
#include "printing/stampa_ssn_rules.h"

namespace {

// Not one of the toolkit's keys: the backends leave it alone.
constexpr const char* kChiaveAvviso = "verdalis-avviso-posizione";

// The kept choices that must not carry over to the next form.
void applica_valori_fissi(GtkPrintSettings* s) {
  gtk_print_settings_set_n_copies(s, 1);
  gtk_print_settings_set_print_pages(s, GTK_PRINT_PAGES_ALL);
  gtk_print_settings_set(s, GTK_PRINT_SETTINGS_PAGE_RANGES, nullptr);
  gtk_print_settings_set_page_set(s, GTK_PAGE_SET_ALL);
  gtk_print_settings_set_scale(s, 100.0);
  gtk_print_settings_set_number_up(s, 1);
  gtk_print_settings_set(s, "cups-number-up", nullptr);
  gtk_print_settings_set(s, "cups-copies", nullptr);
  gtk_print_settings_set_reverse(s, FALSE);
  gtk_print_settings_set_orientation(s, GTK_PAGE_ORIENTATION_PORTRAIT);
  // "Stampa su file" offers its own folder and a new name each time.
  std::string path = vdl::cartella_stampa_su_file() + "/" + vdl::nome_file_ricetta_ssn();
  vdl::GCharPtr uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  gtk_print_settings_set(s, GTK_PRINT_SETTINGS_OUTPUT_URI, uri.get());
  gtk_print_settings_set(s, GTK_PRINT_SETTINGS_OUTPUT_DIR, nullptr);
  gtk_print_settings_set(s, GTK_PRINT_SETTINGS_OUTPUT_BASENAME, nullptr);
}

// The kept settings as they are in the file; nullptr when there is none or
// it cannot be read.
GtkPrintSettings* leggi_file() {
  GStatBuf st;
  if (g_lstat(vdl::kFileImpostazioniStampa, &st) != 0) return nullptr;
  if (!S_ISREG(st.st_mode)) {
    std::fprintf(stderr, "%s non è un file: impostazioni di stampa predefinite\n", vdl::kFileImpostazioniStampa);
    return nullptr;
  }
  GError* raw = nullptr;
  GtkPrintSettings* s = gtk_print_settings_new_from_file(vdl::kFileImpostazioniStampa, &raw);
  vdl::GErrorPtr err(raw);
  if (!s) {
    std::fprintf(stderr, "%s illeggibile (%s): impostazioni di stampa predefinite\n", vdl::kFileImpostazioniStampa,
                 err && err->message ? err->message : "");
    return nullptr;
  }
  return s;
}

bool scrivi_file(GtkPrintSettings* s) {
  vdl::GObjectPtr<GtkPrintSettings> copia(gtk_print_settings_copy(s));
  applica_valori_fissi(copia.get());
  // The file chosen last time is not kept: it is set afresh before each print.
  gtk_print_settings_set(copia.get(), GTK_PRINT_SETTINGS_OUTPUT_URI, nullptr);
  GKeyFile* kf = g_key_file_new();
  gtk_print_settings_to_key_file(copia.get(), kf, nullptr);
  gsize len = 0;
  vdl::GCharPtr data(g_key_file_to_data(kf, &len, nullptr));
  g_key_file_free(kf);
  GError* raw = nullptr;
  // Written beside the old file and renamed over it, 0600 from the start.
  gboolean ok = data && g_file_set_contents_full(vdl::kFileImpostazioniStampa, data.get(), static_cast<gssize>(len),
                                                 G_FILE_SET_CONTENTS_CONSISTENT, 0600, &raw);
  vdl::GErrorPtr err(raw);
  if (!ok)
    std::fprintf(stderr, "Impossibile salvare %s: %s\n", vdl::kFileImpostazioniStampa,
                 err && err->message ? err->message : "");
  return ok;
}

}  // namespace

GtkPrintSettings* impostazioni_stampa_leggi() {
  GtkPrintSettings* s = leggi_file();
  if (!s) s = gtk_print_settings_new();
  applica_valori_fissi(s);
  return s;
}

bool impostazioni_stampa_salva(GtkPrintSettings* settings) {
  if (!settings) return false;
  // The reminder's mark stays whatever the dialog handed back.
  vdl::GObjectPtr<GtkPrintSettings> s(gtk_print_settings_copy(settings));
  if (avviso_posizione_dato()) gtk_print_settings_set_bool(s.get(), kChiaveAvviso, TRUE);
  return scrivi_file(s.get());
}

GtkPageSetup* pagina_stampa_ssn(GtkPrintSettings* settings) {
  GtkPageSetup* setup = gtk_page_setup_new();
  GtkPaperSize* paper = settings ? gtk_print_settings_get_paper_size(settings) : nullptr;
  if (!paper) paper = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size_and_default_margins(setup, paper);
  gtk_page_setup_set_orientation(setup, GTK_PAGE_ORIENTATION_PORTRAIT);
  gtk_paper_size_free(paper);
  return setup;
}

bool avviso_posizione_dato() {
  vdl::GObjectPtr<GtkPrintSettings> s(leggi_file());
  return s && gtk_print_settings_get_bool(s.get(), kChiaveAvviso);
}

void segna_avviso_posizione_dato() {
  vdl::GObjectPtr<GtkPrintSettings> s(leggi_file());
  if (!s) s.reset(gtk_print_settings_new());
  gtk_print_settings_set_bool(s.get(), kChiaveAvviso, TRUE);
  scrivi_file(s.get());
}
