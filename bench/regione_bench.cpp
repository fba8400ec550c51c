// One change of the region, as every letter typed into combo_regione makes
// it (scrivi_regione: 60-byte field through the scrambled layer into a
// temporary file, flush, fsync, rename, directory fsync), beside a plain
// open/write/fsync/close of the same 60 bytes in the same run. Typing stays
// fluid while the first is within three times the second.
// The argument is the protection: 0 off, 1 on (password key active).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench_scratch.h"
#include "composer/regione_file.h"
#include "storage/crypto_file.h"

namespace {

// The scratch folder of one benchmark and the files it may leave there.
struct Scratch : vdl_bench::ScratchDir {
  Scratch() : ScratchDir({"regione.bin", "regione.plain"}) {}
};

void protection(const benchmark::State& state) {
  vdl::crypto_reset();
  if (state.range(0)) {
    vdl_crypto_set_password("segreta123");
    vdl_crypto_set_enabled(1);
  }
}

// Alternates two names so that every write really changes the file.
const char* const kTyped[] = {"Friuli-Venezia Giulia", "Friuli-Venezia Giuli"};

void BM_RegionChange(benchmark::State& state) {
  Scratch s;
  protection(state);
  size_t i = 0;
  for (auto _ : state)
    if (!vdl::scrivi_regione(kTyped[i++ & 1])) state.SkipWithError("region not written");
  vdl::crypto_reset();
}

void BM_PlainWriteFsync60(benchmark::State& state) {
  Scratch s;
  std::string field[2];
  for (int k = 0; k < 2; ++k) {
    field[k] = kTyped[k];
    field[k].resize(60, '\0');
  }
  size_t i = 0;
  for (auto _ : state) {
    int fd = open("regione.plain", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) {
      state.SkipWithError("open failed");
      break;
    }
    const std::string& f = field[i++ & 1];
    bool ok = write(fd, f.data(), f.size()) == static_cast<ssize_t>(f.size());
    ok = fsync(fd) == 0 && ok;
    ok = close(fd) == 0 && ok;
    if (!ok) state.SkipWithError("plain write failed");
  }
}

BENCHMARK(BM_RegionChange)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainWriteFsync60)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
