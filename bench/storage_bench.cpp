// The scrambled file layer and the record operations over a 50 MB file of
// 1020-byte register records, beside plain stdio doing the same reads and
// writes of the same bytes in the same run:
//   reads:   read_all_records (field by field through the layer) against
//            fread of the same 60-byte fields into the same records;
//            vdl_crypto_fread of whole records against fread of them;
//   writes:  vdl_crypto_fwrite of every record against fwrite of it (no
//            sync on either side);
//   rewrite: rewrite_records (temporary file, flush, fsync, rename,
//            directory fsync) against one plain fopen/fwrite/fflush/fsync.
// The argument is the protection: 0 off (plain file), 1 on (scrambled file,
// password key active).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_scratch.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"

namespace {

// A record must be a whole number of fields: 17 * 60 = 1020. The plain reader below goes field by
// field, so a remainder would never be read and the records would drift.
constexpr size_t kRecordSize = 1020;
constexpr size_t kFields = kRecordSize / vdl::kFieldWidth;  // 17
// Integer division keeps whole records: 52,428,800 / 1020 gives 51,400, which leaves the file 800
// bytes short of 50 MiB.
constexpr size_t kRecords = 50u * 1024 * 1024 / kRecordSize;

const vdl::RecordLayout& layout() {
  static const vdl::RecordLayout l = vdl::RecordLayout::text_fields(kFields);
  return l;
}

const std::vector<vdl::Record>& records() {
  // Built on the first call and shared by the benchmarks after that, so both sides write the same
  // records.
  static const std::vector<vdl::Record> all = [] {
    std::vector<vdl::Record> out;
    out.reserve(kRecords);
    const char* sample[] = {"ROSSI",
                            "MARIO",
                            "RSSMRA80A01H501U",
                            "Via Garibaldi 12, Perugia",
                            "Bedrocan",
                            "0.50",
                            "Olio",
                            "Cannabis FM2 0,5 g/die in olio d'oliva",
                            "15/03/2026",
                            "15/06/2026",
                            "1",
                            "0"};
    for (size_t i = 0; i < kRecords; ++i) {
      vdl::Record r = vdl::empty_record(layout());
      for (size_t f = 0; f < kFields; ++f) {
        // Each record starts one sample further on, so neighbours differ: record 0 begins with
        // "ROSSI", record 1 with "MARIO", and field 16 of record 0 wraps round to sample 4.
        std::string text = sample[(i + f) % 12];
        // The index makes the first field unique. The longest sample has 38 characters, so with a
        // space and five digits it reaches 44 and still fits a 60-byte field.
        if (f == 0) text += " " + std::to_string(i);
        vdl::field_put(r, f * vdl::kFieldWidth, text.c_str());
      }
      out.push_back(std::move(r));
    }
    return out;
  }();
  return all;
}

// A scratch directory that is the working directory during the run.
vdl_bench::ScratchDir& scratch() {
  // The directory is made on the first call. The file names here are relative, so scratch() has to
  // run before anything is opened.
  static vdl_bench::ScratchDir s({"registro.bin", "registro.plain"});
  return s;
}

void set_protection(bool on) {
  // The layer's settings are not tied to a file handle, so each benchmark sets them afresh. The
  // password is set in both modes, and the two differ in the enable flag alone.
  vdl::crypto_reset();
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(on ? 1 : 0);
}

// "registro.bin" as the program would have written it, and "registro.plain"
// holding the same bytes for the plain side.
void prepare_files(bool on) {
  scratch();
  set_protection(on);
  // A failed write ends the program, since the timings after it would be of a wrong file.
  if (!vdl::rewrite_records("registro.bin", layout(), records())) std::abort();
  // Opened with plain stdio and not through the layer, so the copy takes the bytes just as they
  // lie on disk.
  FILE* in = std::fopen("registro.bin", "rb");
  FILE* out = std::fopen("registro.plain", "wb");
  // fread may return less than the buffer at the end of the file, so the copy writes the count it
  // got. A file of 52,428,000 bytes takes 49 full rounds and one of 1,047,776.
  std::vector<char> buffer(1 << 20);
  size_t got;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) std::fwrite(buffer.data(), 1, got, out);
  std::fclose(in);
  std::fclose(out);
}

// Counted from whole records, 51,400 * 1020 = 52,428,000, so the reported rate matches the bytes
// really moved.
constexpr int64_t kBytes = static_cast<int64_t>(kRecords * kRecordSize);

void BM_ReadRecords_Layer(benchmark::State& state) {
  prepare_files(state.range(0) != 0);
  for (auto _ : state) {
    // A new vector in each round puts allocating and freeing the records inside the timing, as on
    // the plain side.
    std::vector<vdl::Record> out;
    if (!vdl::read_all_records("registro.bin", layout(), out) || out.size() != kRecords) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_ReadRecords_PlainFread(benchmark::State& state) {
  prepare_files(state.range(0) != 0);
  for (auto _ : state) {
    std::vector<vdl::Record> out;
    FILE* fp = std::fopen("registro.plain", "rb");
    // The file's size gives the number of records to reserve, so push_back never has to move the
    // ones already read.
    std::fseek(fp, 0, SEEK_END);
    out.reserve(static_cast<size_t>(std::ftell(fp)) / kRecordSize);
    std::rewind(fp);
    vdl::Record r;
    for (;;) {
      // The move at the end of the previous round leaves r with unspecified contents, so it must
      // get its full length back before fread writes into it.
      r.assign(kRecordSize, '\0');
      bool whole = true;
      // Stops at the first short field. At the end of the file that is field 0 of a record that
      // does not exist, and a partly read record is dropped before push_back.
      for (size_t f = 0; f < kFields && whole; ++f)
        whole = std::fread(r.data() + f * vdl::kFieldWidth, 1, vdl::kFieldWidth, fp) == vdl::kFieldWidth;
      if (!whole) break;
      vdl::force_field_terminators(r, layout());
      out.push_back(std::move(r));
    }
    std::fclose(fp);
    if (out.size() != kRecords) std::abort();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_FreadWholeRecords_Layer(benchmark::State& state) {
  prepare_files(state.range(0) != 0);
  // One buffer serves all the rounds and no record is kept, so this pair measures reading without
  // the cost of building records.
  std::vector<char> buffer(kRecordSize);
  for (auto _ : state) {
    FILE* fp = vdl_crypto_fopen("registro.bin", "rb");
    size_t n = 0;
    while (vdl_crypto_fread(buffer.data(), 1, kRecordSize, fp) == kRecordSize) ++n;
    vdl_crypto_fclose(fp);
    if (n != kRecords) std::abort();
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_FreadWholeRecords_Plain(benchmark::State& state) {
  prepare_files(state.range(0) != 0);
  std::vector<char> buffer(kRecordSize);
  for (auto _ : state) {
    FILE* fp = std::fopen("registro.plain", "rb");
    size_t n = 0;
    while (std::fread(buffer.data(), 1, kRecordSize, fp) == kRecordSize) ++n;
    std::fclose(fp);
    if (n != kRecords) std::abort();
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_WriteRecords_Layer(benchmark::State& state) {
  scratch();
  // No file is prepared, because "wb" starts an empty one in each round.
  set_protection(state.range(0) != 0);
  for (auto _ : state) {
    FILE* fp = vdl_crypto_fopen("registro.bin", "wb");
    for (const vdl::Record& r : records())
      if (vdl_crypto_fwrite(r.data(), 1, r.size(), fp) != r.size()) std::abort();
    vdl_crypto_fclose(fp);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_WriteRecords_PlainFwrite(benchmark::State& state) {
  scratch();
  for (auto _ : state) {
    FILE* fp = std::fopen("registro.plain", "wb");
    for (const vdl::Record& r : records())
      if (std::fwrite(r.data(), 1, r.size(), fp) != r.size()) std::abort();
    // fclose hands the rest of stdio's buffer to the system, so it belongs to the timed work. The
    // data may still be in the system's cache afterwards.
    std::fclose(fp);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_AtomicRewrite(benchmark::State& state) {
  // The file exists before the first round, so each timed rewrite replaces one of the same size.
  prepare_files(state.range(0) != 0);
  for (auto _ : state)
    if (!vdl::rewrite_records("registro.bin", layout(), records())) std::abort();
  state.SetBytesProcessed(state.iterations() * kBytes);
}

void BM_PlainWriteWithFsync(benchmark::State& state) {
  scratch();
  for (auto _ : state) {
    FILE* fp = std::fopen("registro.plain", "wb");
    for (const vdl::Record& r : records())
      if (std::fwrite(r.data(), 1, r.size(), fp) != r.size()) std::abort();
    // fsync works on the descriptor and knows nothing of stdio's buffer, so the buffer has to be
    // flushed first or its last part would miss the sync.
    std::fflush(fp);
    fsync(fileno(fp));
    std::fclose(fp);
  }
  state.SetBytesProcessed(state.iterations() * kBytes);
}

}  // namespace

BENCHMARK(BM_ReadRecords_Layer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The argument is needed even with a single mode, because prepare_files takes the protection from
// state.range(0).
BENCHMARK(BM_ReadRecords_PlainFread)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadWholeRecords_Layer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FreadWholeRecords_Plain)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteRecords_Layer)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// No argument here: the plain writers never read state.range.
BENCHMARK(BM_WriteRecords_PlainFwrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AtomicRewrite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWriteWithFsync)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
