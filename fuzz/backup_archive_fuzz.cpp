// The backup reader on arbitrary bytes: the archive check never crashes,
// never writes outside the folder it extracts into, and when it accepts an
// archive every file of the manifest is there with its size; the manifest
// reader on the same bytes as text reads back what it would write.
//   input: the whole content of a backup archive (or of a manifest).
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "backup/backup_file.h"
#include "fuzz_files.h"

namespace {

using fuzz_files::check;

void remove_tree(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    if (DIR* d = opendir(path.c_str())) {
      while (dirent* e = readdir(d)) {
        if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
        remove_tree(path + "/" + e->d_name);
      }
      closedir(d);
    }
    rmdir(path.c_str());
  } else {
    unlink(path.c_str());
  }
}

// Only "dati" and "png" may appear at the top of the extraction folder, and
// nothing in it is a link.
void check_tree(const std::string& path, bool top) {
  DIR* d = opendir(path.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
    if (top) check(!std::strcmp(e->d_name, "dati") || !std::strcmp(e->d_name, "png"));
    const std::string child = path + "/" + e->d_name;
    struct stat st;
    check(lstat(child.c_str(), &st) == 0);
    check(S_ISDIR(st.st_mode) || S_ISREG(st.st_mode));
    if (S_ISDIR(st.st_mode)) check_tree(child, false);
  }
  closedir(d);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_files::work_in_scratch_dir({"archivio.tar.gz"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  vdl::Manifest m;
  if (vdl::manifest_leggi(text, &m)) {
    vdl::Manifest back;
    check(vdl::manifest_leggi(vdl::manifest_formato(m), &back));
    check(back.voci.size() == m.voci.size());
    for (size_t i = 0; i < m.voci.size(); ++i) {
      check(back.voci[i].nome == m.voci[i].nome && back.voci[i].size == m.voci[i].size);
      check(vdl::backup_nome_ammesso(m.voci[i].nome));
    }
  }

  fuzz_files::write_raw("archivio.tar.gz", std::string(text));
  char templ[] = "estratto-XXXXXX";
  check(mkdtemp(templ) != nullptr);
  const std::string out = templ;
  std::string errore;
  vdl::Manifest manifest;
  const bool ok = vdl::archivio_verifica("archivio.tar.gz", out.c_str(), &manifest, &errore);
  check_tree(out, true);
  if (ok) {
    for (const vdl::ManifestVoce& v : manifest.voci) {
      struct stat st;
      check(stat((out + "/" + v.nome).c_str(), &st) == 0);
      check(static_cast<uint64_t>(st.st_size) == v.size);
    }
  } else {
    check(!errore.empty());
  }
  remove_tree(out);
  return 0;
}
