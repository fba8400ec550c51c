// Adding a raw material to a registry of 5 000 (the add itself, the sort, the
// atomic rewrite and the rows of the reloaded list), beside, in the same run:
// the plain rewrite of the same bytes (fopen/fwrite/fclose, and the same with
// fsync), and the storage layer's own atomic rewrite of them (temporary file,
// fsync, rename, directory fsync) and its reading of them, the floor under
// any add. Also the listing and the composer's search of that file.
//
// The working directory is a fresh directory under $TMPDIR (default /tmp).
#include <benchmark/benchmark.h>
#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "raw_materials_data.h"
#include "registries/sostanze_file.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"

namespace {

using vdl_bench::kRecords;

// The scratch folder of one benchmark and the files it may leave there.
struct Workdir : vdl_bench::ScratchDir {
  Workdir() : ScratchDir({"sostanze.bin", "plain.bin", "atomic.bin"}) {}
};

// 5 000 sorted raw-material records, one in four an excipient.
const std::string& registry_bytes() {
  static const std::string bytes = vdl_bench::raw_materials_bytes(4);
  return bytes;
}

void write_plain(const char* path, const std::string& bytes, bool sync) {
  FILE* fp = std::fopen(path, "wb");
  if (!fp) return;
  std::fwrite(bytes.data(), 1, bytes.size(), fp);
  if (sync) {
    std::fflush(fp);
    fsync(fileno(fp));
  }
  std::fclose(fp);
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One add: the handler's file work and the rows it lists afterwards.
size_t add_one(int i) {
  std::vector<vdl::Record> written;
  std::string name = "Nuova sostanza " + std::to_string(i);
  if (vdl::sostanza_aggiungi(name.c_str(), "0", &written) != vdl::EsitoSostanza::kSalvata) return 0;
  return vdl::sostanze_righe(written).size();
}

// Each iteration: the add, timed; then (untimed) the file is put back to 5 000
// records; then the plain rewrite of the same bytes, timed apart. The
// counters give both and their ratio.
void BM_AddRawMaterial(benchmark::State& state, bool protection) {
  Workdir dir;
  vdl::crypto_reset();
  if (protection) {
    vdl_crypto_set_password("segreta123");
    vdl_crypto_set_enabled(1);
  }
  const std::string& bytes = registry_bytes();
  std::vector<vdl::Record> records;
  for (size_t off = 0; off < bytes.size(); off += vdl::kRecordSostanza)
    records.push_back(bytes.substr(off, vdl::kRecordSostanza));
  const vdl::RecordLayout layout = vdl::RecordLayout::text_fields(2);
  double add_total = 0, plain_total = 0, synced_total = 0, atomic_total = 0;
  int i = 0;
  for (auto _ : state) {
    write_plain("sostanze.bin", bytes, false);
    auto start = std::chrono::steady_clock::now();
    size_t rows = add_one(i++);
    double add = seconds_since(start);
    if (rows != static_cast<size_t>(kRecords) + 1) {
      state.SkipWithError("the add did not list 5 001 rows");
      break;
    }
    start = std::chrono::steady_clock::now();
    write_plain("plain.bin", bytes, false);
    double plain = seconds_since(start);
    start = std::chrono::steady_clock::now();
    write_plain("plain.bin", bytes, true);
    double synced = seconds_since(start);
    start = std::chrono::steady_clock::now();
    vdl::rewrite_records("atomic.bin", layout, records);
    atomic_total += seconds_since(start);
    state.SetIterationTime(add);
    add_total += add;
    plain_total += plain;
    synced_total += synced;
  }
  double n = static_cast<double>(state.iterations());
  if (n > 0 && plain_total > 0) {
    state.counters["add_ms"] = add_total / n * 1e3;
    state.counters["plain_rewrite_ms"] = plain_total / n * 1e3;
    state.counters["plain_fsync_rewrite_ms"] = synced_total / n * 1e3;
    state.counters["ratio_to_plain"] = add_total / plain_total;
    state.counters["ratio_to_plain_fsync"] = add_total / synced_total;
    state.counters["atomic_rewrite_ms"] = atomic_total / n * 1e3;
    state.counters["ratio_to_atomic_rewrite"] = add_total / atomic_total;
  }
  vdl::crypto_reset();
}

void BM_PlainRewrite(benchmark::State& state, bool sync) {
  Workdir dir;
  const std::string& bytes = registry_bytes();
  for (auto _ : state) write_plain("plain.bin", bytes, sync);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

// The storage layer reading the 5 000 records of "sostanze.bin" (every open
// of that file checks it whole for an old scrambled copy).
void BM_StorageReadAll(benchmark::State& state) {
  Workdir dir;
  vdl::crypto_reset();
  write_plain("sostanze.bin", registry_bytes(), false);
  std::vector<vdl::Record> out;
  for (auto _ : state)
    benchmark::DoNotOptimize(vdl::read_all_records("sostanze.bin", vdl::RecordLayout::text_fields(2), out));
}

void BM_SortRewrite(benchmark::State& state) {
  Workdir dir;
  vdl::crypto_reset();
  write_plain("sostanze.bin", registry_bytes(), false);
  for (auto _ : state) benchmark::DoNotOptimize(vdl::sostanze_ordina());
}

void BM_ListFromFile(benchmark::State& state) {
  Workdir dir;
  vdl::crypto_reset();
  write_plain("sostanze.bin", registry_bytes(), false);
  for (auto _ : state) {
    auto rows = vdl::sostanze_elenco();
    if (rows.size() != static_cast<size_t>(kRecords)) state.SkipWithError("wrong row count");
    benchmark::DoNotOptimize(rows.data());
  }
}

void BM_ComposerSearch(benchmark::State& state) {
  Workdir dir;
  vdl::crypto_reset();
  write_plain("sostanze.bin", registry_bytes(), false);
  for (auto _ : state) benchmark::DoNotOptimize(vdl::sostanze_cerca("sostanze.bin", "ab").size());
}

}  // namespace

BENCHMARK_CAPTURE(BM_PlainRewrite, fwrite, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainRewrite, fwrite_fsync, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddRawMaterial, protection_off, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AddRawMaterial, protection_on, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StorageReadAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortRewrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComposerSearch)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
