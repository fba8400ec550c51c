// The prescription register at 50 000 records (5 000 patients, 10 entries
// each), protection off (arg 0) and on (arg 1):
//   - Baseline_ReadRewrite: the storage layer's read of every record plus its
//     atomic rewrite of the same records, the floor under a save that lands
//     mid-register;
//   - Save_Mid: a save whose record sorts among the others (one rewrite);
//   - Baseline_Read and Save_Last: the read alone, and a save whose record
//     sorts last (an append after the read);
//   - Baseline_CopyReadRewrite and Upgrade: a raw copy of the old file, the
//     read of its 780-byte records and the rewrite of them widened, beside
//     the upgrade itself (which keeps the copy in registro.bak).
// Each iteration starts from the same file, put back untimed.
//
// The working directory is a fresh directory under $TMPDIR (default /tmp).
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "register/registro_file.h"
#include "storage/atomic_file.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "storage/record_file.h"

namespace {

constexpr int kPatients = 5000;
constexpr int kPerPatient = 10;

// The scratch folder of one benchmark and the files it may leave there.
struct Workdir : vdl_bench::ScratchDir {
  Workdir() : ScratchDir({"registro.bin", "registro.bak", "registro.tmp", "copia.bin"}) {}
};

void put(std::string& r, size_t at, const std::string& text) { r.replace(at, text.size(), text); }

std::string paziente(int p) {
  char name[64];
  std::snprintf(name, sizeof name, "Paziente %05d Cod. %05d", p, p);
  return name;
}

// Entry `e` of patient `p`, current form.
std::string corrente(int p, int e) {
  std::string r(1020, '\0');
  put(r, 0, paziente(p));
  put(r, 60, "ASP Palermo");
  put(r, 120, "Via Roma " + std::to_string(p));
  put(r, 180, "Bedrocan + Bediol");
  put(r, 480, "1.50");
  put(r, 540, "Olio di oliva ml 10");
  put(r, 600, "Estratto oleoso");
  put(r, 660, "Romano-Hazekamp");
  put(r, 720, "1 goccia " + std::to_string(e % 3 + 1) + " volte al giorno");
  put(r, 780, "orale");
  put(r, 840, "15/03/2026");
  put(r, 900, "Uno");
  put(r, 960, "01/02/2026");
  return r;
}

std::string vecchio(int p, int e) {
  std::string c = corrente(p, e);
  return c.substr(0, 240) + c.substr(480);
}

const std::string& plain_current() {
  static const std::string bytes = [] {
    std::string out;
    out.reserve(size_t{kPatients} * kPerPatient * 1020);
    for (int p = 0; p < kPatients; ++p)
      for (int e = 0; e < kPerPatient; ++e) out += corrente(p, e);
    return out;
  }();
  return bytes;
}

const std::string& plain_old() {
  static const std::string bytes = [] {
    std::string out;
    out.reserve(size_t{kPatients} * kPerPatient * 780);
    for (int p = 0; p < kPatients; ++p)
      for (int e = 0; e < kPerPatient; ++e) out += vecchio(p, e);
    return out;
  }();
  return bytes;
}

void protection(int on) {
  vdl::crypto_reset();
  if (on) {
    vdl_crypto_set_password("segreta123");
    vdl_crypto_set_enabled(1);
  }
}

// Stores `plain` as "registro.bin" through the layer (scrambled when on).
void store(const std::string& plain) {
  g_unlink("registro.bak");
  if (!vdl::atomic_replace("registro.bin", plain)) std::fprintf(stderr, "cannot write registro.bin\n");
}

std::string raw(const char* path) {
  gchar* data = nullptr;
  gsize len = 0;
  std::string out;
  if (g_file_get_contents(path, &data, &len, nullptr)) out.assign(data, len);
  g_free(data);
  return out;
}

void Baseline_ReadRewrite(benchmark::State& state) {
  Workdir dir;
  protection(static_cast<int>(state.range(0)));
  store(plain_current());
  for (auto _ : state) {
    std::vector<vdl::Record> records;
    vdl::read_all_records("registro.bin", vdl::registro_layout(), records);
    bool ok = vdl::rewrite_records("registro.bin", vdl::registro_layout(), records);
    benchmark::DoNotOptimize(ok);
  }
}

void Save_Mid(benchmark::State& state) {
  Workdir dir;
  protection(static_cast<int>(state.range(0)));
  store(plain_current());
  const std::string record = corrente(kPatients / 2, 99);
  for (auto _ : state) {
    vdl::EsitoRegistro e = vdl::registro_salva("registro.bin", record);
    if (e != vdl::EsitoRegistro::kFatto) state.SkipWithError("save failed");
    state.PauseTiming();
    store(plain_current());
    state.ResumeTiming();
  }
}

void Baseline_Read(benchmark::State& state) {
  Workdir dir;
  protection(static_cast<int>(state.range(0)));
  store(plain_current());
  for (auto _ : state) {
    std::vector<vdl::Record> records;
    vdl::read_all_records("registro.bin", vdl::registro_layout(), records);
    benchmark::DoNotOptimize(records.data());
  }
}

void Save_Last(benchmark::State& state) {
  Workdir dir;
  protection(static_cast<int>(state.range(0)));
  store(plain_current());
  const std::string record = corrente(kPatients + 1, 0);
  for (auto _ : state) {
    vdl::EsitoRegistro e = vdl::registro_salva("registro.bin", record);
    if (e != vdl::EsitoRegistro::kFatto) state.SkipWithError("save failed");
    state.PauseTiming();
    if (truncate("registro.bin", static_cast<off_t>(plain_current().size())) != 0) state.SkipWithError("truncate");
    state.ResumeTiming();
  }
}

void Baseline_CopyReadRewrite(benchmark::State& state) {
  Workdir dir;
  protection(static_cast<int>(state.range(0)));
  store(plain_old());
  for (auto _ : state) {
    std::string bytes = raw("registro.bin");
    bool ok = vdl::atomic_write("copia.bin", false, 0600, [&](FILE* fp) {
      return vdl::io::write(bytes.data(), 1, bytes.size(), fp) == bytes.size();
    });
    std::vector<vdl::Record> records;
    vdl::read_all_records("registro.bin", vdl::registro_layout_vecchio(), records);
    for (vdl::Record& r : records) r = vdl::registro_allarga(r);
    ok = vdl::rewrite_records("registro.bin", vdl::registro_layout(), records) && ok;
    benchmark::DoNotOptimize(ok);
    state.PauseTiming();
    store(plain_old());
    state.ResumeTiming();
  }
}

void Upgrade(benchmark::State& state) {
  Workdir dir;
  protection(static_cast<int>(state.range(0)));
  store(plain_old());
  for (auto _ : state) {
    vdl::EsitoRegistro e = vdl::converti_registro_esteso("registro.bin");
    if (e != vdl::EsitoRegistro::kFatto) state.SkipWithError("upgrade failed");
    state.PauseTiming();
    store(plain_old());
    state.ResumeTiming();
  }
}

BENCHMARK(Baseline_ReadRewrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Save_Mid)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_Read)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Save_Last)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Baseline_CopyReadRewrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(Upgrade)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
