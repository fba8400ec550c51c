#include "common/paths.h"

#include <glib.h>

#include "build_config.h"
#include "common/raii.h"

namespace vdl::paths {

namespace {

bool impostata(const char* v) { return v && *v; }

std::string unisci(const std::string& a, const char* b) {
  GCharPtr p(g_build_filename(a.c_str(), b, nullptr));
  return p.get();
}

// `path` made absolute against `cwd` and without "." or ".." steps.
std::string assoluta(const char* path, const std::string& cwd) {
  GCharPtr p(g_canonicalize_filename(path, cwd.empty() ? nullptr : cwd.c_str()));
  return p.get();
}

bool ha_immagini(const std::string& dir) { return g_file_test(unisci(dir, kImg).c_str(), G_FILE_TEST_IS_DIR); }

}  // namespace

std::string img(const std::string& name) { return std::string(VDL_DIR_IMG "/") + name; }
std::string mini(const std::string& name) { return std::string(VDL_DIR_MINI "/") + name; }
std::string png(const std::string& name) { return std::string(VDL_DIR_PNG "/") + name; }
std::string pdf(const std::string& name) { return std::string(VDL_DIR_PDF "/") + name; }

std::string cartella_dati(const char* verdalis_data_home, const char* xdg_data_home, const char* home,
                          const std::string& cwd) {
  if (impostata(verdalis_data_home)) return unisci(assoluta(verdalis_data_home, cwd), "verdalis");
  if (impostata(xdg_data_home) && g_path_is_absolute(xdg_data_home))
    return unisci(assoluta(xdg_data_home, cwd), "verdalis");
  if (impostata(home) && g_path_is_absolute(home)) {
    GCharPtr p(g_build_filename(home, ".local", "share", "verdalis", nullptr));
    return assoluta(p.get(), cwd);
  }
  return {};
}

bool cartella_predefinita(const std::string& cartella, const char* verdalis_data_home, const char* home) {
  if (impostata(verdalis_data_home) || !impostata(home) || !g_path_is_absolute(home) || cartella.empty()) return false;
  GCharPtr p(g_build_filename(home, ".local", "share", "verdalis", nullptr));
  return assoluta(p.get(), "/") == assoluta(cartella.c_str(), "/");
}

std::string cartella_condivisa(const std::string& exe) {
  if (!exe.empty()) {
    GCharPtr dir(g_path_get_dirname(exe.c_str()));
    std::string installata = assoluta(unisci(dir.get(), "../share/verdalis").c_str(), "/");
    if (ha_immagini(installata)) return installata;
    if (ha_immagini(dir.get())) return dir.get();
  }
  std::string prefisso = std::string(VERDALIS_INSTALL_DATADIR) + "/verdalis";
  if (ha_immagini(prefisso)) return prefisso;
  return {};
}

std::string eseguibile() {
  GCharPtr exe(g_file_read_link("/proc/self/exe", nullptr));
  return exe ? std::string(exe.get()) : std::string();
}

}  // namespace vdl::paths
