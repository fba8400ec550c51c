/*
 * Finds the program's fonts.conf from the path of the running binary, merges it into the current
 * fontconfig configuration and makes Pango's font map notice the change. font_config_startup joins
 * the two steps and turns a failure of either into a warning and false, so the caller can carry on
 * with the system's rules.
 */
#include "shell/startup_fonts.h"

#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include "build_config.h"
#include "common/raii.h"

namespace vdl {

std::string font_config_path(const std::string& exe) {
  std::string bin_dir;
  if (!exe.empty()) {
    GCharPtr dir(g_path_get_dirname(exe.c_str()));
    bin_dir = dir.get();
  }
  // Without a binary path the first two entries are empty and get skipped, which leaves the
  // install prefix.
  std::string candidates[] = {
      bin_dir.empty() ? std::string() : bin_dir + "/../share/verdalis/fonts.conf",
      bin_dir.empty() ? std::string() : bin_dir + "/fonts.conf",
      std::string(VERDALIS_INSTALL_DATADIR) + "/verdalis/fonts.conf",
  };
  for (const std::string& c : candidates)
    if (!c.empty() && g_file_test(c.c_str(), G_FILE_TEST_IS_REGULAR)) return c;
  return {};
}

bool font_config_add(const char* path) {
  if (!path || !*path || !g_file_test(path, G_FILE_TEST_IS_REGULAR)) return false;
  FcConfig* current = FcConfigGetCurrent();  // loads the configuration in force on first use
  if (!current) return false;
  if (!FcConfigParseAndLoad(current, reinterpret_cast<const FcChar8*>(path), FcTrue)) return false;
  // A font map that already answered questions keeps its own caches: have
  // it start again from the configuration as it now is.
  PangoFontMap* map = pango_cairo_font_map_get_default();
  if (map && PANGO_IS_FC_FONT_MAP(map)) pango_fc_font_map_config_changed(PANGO_FC_FONT_MAP(map));
  return true;
}

bool font_config_startup() {
  // The link gives the binary's full path whatever the working directory; a failed read gives
  // null, passed on as "".
  GCharPtr exe(g_file_read_link("/proc/self/exe", nullptr));
  std::string path = font_config_path(exe ? exe.get() : "");
  if (path.empty()) {
    g_warning("fonts.conf not found: \"Arial\" is left to the system's font rules");
    return false;
  }
  if (!font_config_add(path.c_str())) {
    g_warning("Cannot add the font rules of %s", path.c_str());
    return false;
  }
  return true;
}

}  // namespace vdl
