// Backup and restore of a full data folder (10 000 patients, 200 doctors,
// 50 000 register records, 5 000 raw materials, the settings), beside a
// plain copy of the same files in the same run (read, write, fsync each):
//   backup:   backup_crea (tar.gz through libarchive, SHA-256 of every file,
//             the archive read back and checked, fsync, the final name);
//   restore:  ripristino_prepara (the archive read through, every member
//             written to the staging folder and fsynced, checksums compared,
//             every sensitive file decoded field by field) and
//             ripristino_applica (the swap);
//   copy:     the baseline.
// The argument is the protection: 0 off (plain files), 1 on (scrambled).
#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "backup/backup_file.h"
#include "register/registro_file.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"

namespace {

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

std::string records(size_t count, size_t fields, const char* base) {
  std::string out;
  out.reserve(count * fields * 60);
  for (size_t i = 0; i < count; ++i) {
    for (size_t f = 0; f < fields; ++f) {
      std::string field(60, '\0');
      std::string text = std::string(base) + " " + std::to_string(i) + " campo " + std::to_string(f);
      field.replace(0, text.size(), text);
      out += field;
    }
  }
  return out;
}

struct Folder {
  std::string root, dati, dest;
  long files = 0;
  uint64_t bytes = 0;
};

// The full folder, written through the layer (scrambled when `protetto`).
Folder make_folder(bool protetto) {
  Folder f;
  gchar* dir = g_dir_make_tmp("verdalis-bench-backup-XXXXXX", nullptr);
  if (!dir) std::abort();
  f.root = dir;
  g_free(dir);
  f.dati = f.root + "/dati";
  f.dest = f.root + "/dest";
  mkdir(f.dati.c_str(), 0700);
  mkdir(f.dest.c_str(), 0700);
  if (chdir(f.dati.c_str()) != 0) std::abort();
  vdl::crypto_reset();
  if (protetto) {
    vdl_crypto_set_password("password-di-prova");
    vdl_crypto_set_enabled(1);
  }
  vdl::atomic_replace("pazienti.bin", records(10000, 10, "Paziente"));
  vdl::atomic_replace("anagrafica.bin", records(200, 12, "Medico"));
  vdl::atomic_replace("default.bin", records(1, 12, "Medico"));
  std::string reg;
  reg.reserve(50000 * 1020);
  const std::string one = records(1, 17, "Ricetta");
  for (int i = 0; i < 50000; ++i) reg += one;
  vdl::atomic_replace("registro.bin", reg);
  vdl::atomic_replace("regione.bin", records(1, 1, "Umbria"));
  vdl::atomic_replace("mod_pt.bin", records(1, 1, "1"));
  vdl::atomic_replace("sostanze.bin", records(5000, 2, "Sostanza"));
  vdl::atomic_replace_plain("coordinate.bin", std::string(20, '1'));
  vdl::atomic_replace_plain("protezione_dati.cfg",
                            protetto ? "VERDALIS_PROTEZIONE_V1\n1\n" : "VERDALIS_PROTEZIONE_V1\n0\n");
  if (DIR* d = opendir(".")) {
    while (dirent* e = readdir(d)) {
      struct stat st;
      if (e->d_name[0] != '.' && stat(e->d_name, &st) == 0 && S_ISREG(st.st_mode)) {
        ++f.files;
        f.bytes += static_cast<uint64_t>(st.st_size);
      }
    }
    closedir(d);
  }
  return f;
}

void BM_Backup(benchmark::State& state) {
  Folder f = make_folder(state.range(0) == 1);
  uint64_t archive = 0;
  for (auto _ : state) {
    vdl::BackupRichiesta req;
    req.dati = f.dati;
    req.destinazione = f.dest;
    req.versione = "bench";
    vdl::BackupEsito e = vdl::backup_crea(req);
    if (!e.ok) state.SkipWithError(e.errore.c_str());
    struct stat st;
    if (stat(e.percorso.c_str(), &st) == 0) archive = static_cast<uint64_t>(st.st_size);
    unlink(e.percorso.c_str());
  }
  state.counters["files"] = static_cast<double>(f.files);
  state.counters["bytes"] = static_cast<double>(f.bytes);
  state.counters["archive_bytes"] = static_cast<double>(archive);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
  remove_tree(f.root);
}

void BM_Restore(benchmark::State& state) {
  Folder f = make_folder(state.range(0) == 1);
  vdl::BackupRichiesta req;
  req.dati = f.dati;
  req.destinazione = f.dest;
  req.versione = "bench";
  vdl::BackupEsito e = vdl::backup_crea(req);
  if (!e.ok) {
    state.SkipWithError(e.errore.c_str());
    return;
  }
  for (auto _ : state) {
    vdl::Ripristino r;
    vdl::ripristino_prepara(r, e.percorso.c_str(), f.dati.c_str());
    std::string aside;
    if (r.stato != vdl::StatoRipristino::kPronto || !vdl::ripristino_applica(r, &aside)) {
      state.SkipWithError(r.errore.c_str());
      break;
    }
    state.PauseTiming();
    remove_tree(aside);
    state.ResumeTiming();
  }
  state.counters["files"] = static_cast<double>(f.files);
  state.counters["bytes"] = static_cast<double>(f.bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
  remove_tree(f.root);
}

void BM_PlainCopy(benchmark::State& state) {
  Folder f = make_folder(state.range(0) == 1);
  std::vector<char> buf(64 * 1024);
  for (auto _ : state) {
    DIR* d = opendir(f.dati.c_str());
    while (dirent* e = readdir(d)) {
      if (e->d_name[0] == '.') continue;
      int in = open((f.dati + "/" + e->d_name).c_str(), O_RDONLY);
      int out = open((f.dest + "/" + e->d_name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      ssize_t n;
      while ((n = read(in, buf.data(), buf.size())) > 0) {
        if (write(out, buf.data(), static_cast<size_t>(n)) != n) state.SkipWithError("write");
      }
      fsync(out);
      close(in);
      close(out);
    }
    closedir(d);
  }
  state.counters["files"] = static_cast<double>(f.files);
  state.counters["bytes"] = static_cast<double>(f.bytes);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes));
  remove_tree(f.root);
}

BENCHMARK(BM_PlainCopy)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Backup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Restore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
