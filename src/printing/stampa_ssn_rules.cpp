#include "printing/stampa_ssn_rules.h"

#include <glib.h>

#include "common/clock.h"
#include "common/paths.h"
#include "common/raii.h"
#include "printing/document_opener.h"

namespace vdl {

std::string nome_file_ricetta_ssn() {
  GDateTimePtr now(clock_now_local());
  if (!now) return "ricetta_ssn.pdf";
  GCharPtr s(g_date_time_format(now.get(), "ricetta_ssn_%Y-%m-%d_%H-%M-%S.pdf"));
  return s ? std::string(s.get()) : std::string("ricetta_ssn.pdf");
}

std::string cartella_stampa_su_file() {
  if (g_file_test(VDL_DIR_PNG, G_FILE_TEST_IS_DIR)) return percorso_assoluto(VDL_DIR_PNG);
  return percorso_assoluto(".");
}

}  // namespace vdl
