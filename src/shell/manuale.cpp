#include "shell/manuale.h"

#include <glib.h>
#include "common/paths.h"

namespace vdl {

const char* const kPercorsiManuale[2] = {paths::kManuale, VDL_DIR_PDF "/Manuale_Verdalis.pdf"};

std::optional<std::string> trova_manuale() {
  for (const char* percorso : kPercorsiManuale)
    if (g_file_test(percorso, G_FILE_TEST_IS_REGULAR)) return std::string(percorso);
  return std::nullopt;
}

}  // namespace vdl
