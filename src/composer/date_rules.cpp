#include "composer/date_rules.h"

#include <glib.h>

namespace vdl {

std::string scadenza_piano(const Giorno& oggi) {
  GDate* d = g_date_new_dmy(static_cast<GDateDay>(oggi.day), static_cast<GDateMonth>(oggi.month),
                            static_cast<GDateYear>(oggi.year));
  // g_date_add_months keeps the day where the new month has it and takes the
  // month's last day otherwise.
  g_date_add_months(d, 1);
  std::string out = std::to_string(g_date_get_day(d)) + "/" + std::to_string(g_date_get_month(d)) + "/" +
                    std::to_string(g_date_get_year(d) % 100);
  g_date_free(d);
  return out;
}

}  // namespace vdl
