// Arbitrary bytes as a data file, read by every record reader through the
// scrambled layer. Every field must come back as the layer's decoding of its
// own bytes, with its last byte forced to NUL, and nothing may crash.
//   input: 1 byte file name, 1 byte key state, then the file's bytes.
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"
#include "storage/reference_decoder.h"

namespace {

using fuzz_files::check;
using fuzz_files::kPasswords;
using fuzz_files::read_raw;
using fuzz_files::write_raw;

const char* const kNames[] = {"pazienti.bin", "sostanze.bin",   "registro.bin", "anagrafica.bin",
                              "default.bin",  "coordinate.bin", "regione.bin",  "mod_pt.bin"};

// What the layer returns for `length` stored bytes at `pos`.
std::string expected(const char* name, const std::string& stored, size_t pos, size_t length) {
  std::string raw = stored.substr(pos, length);
  bool decoded = vdl::crypto_is_sensitive_name(name) || std::strcmp(name, "sostanze.bin") == 0;
  return decoded ? storage_reference::decode(raw, static_cast<long>(pos)) : raw;
}

void check_layout(const char* name, const vdl::RecordLayout& layout) {
  std::vector<vdl::Record> records;
  check(vdl::read_all_records(name, layout, records));
  // The first open of "sostanze.bin" may have converted it: compare with
  // the bytes as they are now.
  const std::string stored = read_raw(name);
  check(records.size() == stored.size() / layout.record_size);
  check(static_cast<long>(records.size()) == vdl::record_count(name, layout.record_size));
  for (size_t r = 0; r < records.size(); ++r) {
    check(records[r].size() == layout.record_size);
    size_t offset = 0;
    for (size_t w : layout.field_widths) {
      std::string want = expected(name, stored, r * layout.record_size + offset, w);
      want[w - 1] = '\0';
      check(records[r].compare(offset, w, want) == 0);
      check(vdl::field_get(records[r], offset, w).size() < w);
      offset += w;
    }
  }
  if (!records.empty()) {
    vdl::Record one;
    check(vdl::read_record(name, layout, static_cast<long>(records.size() - 1), one));
    check(one == records.back());
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_files::work_in_scratch_dir({std::begin(kNames), std::end(kNames)});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const char* name = kNames[data[0] % (sizeof(kNames) / sizeof(kNames[0]))];
  uint8_t state = data[1];
  vdl::crypto_reset();
  vdl_crypto_set_password(kPasswords[state & 3]);
  vdl_crypto_set_enabled((state >> 2) & 1);
  for (const char* other : kNames) unlink(other);
  write_raw(name, std::string(reinterpret_cast<const char*>(data + 2), size - 2));

  const vdl::RecordLayout layouts[] = {
      vdl::RecordLayout::text_fields(1),      vdl::RecordLayout::text_fields(2),  vdl::RecordLayout::text_fields(10),
      vdl::RecordLayout::text_fields(12),     vdl::RecordLayout::text_fields(17), vdl::RecordLayout{20, {10, 10}},
      vdl::RecordLayout{780, {60, 120, 600}},
  };
  for (const vdl::RecordLayout& layout : layouts) check_layout(name, layout);

  std::string whole;
  check(vdl::read_whole(name, whole));
  const std::string stored = read_raw(name);
  check(whole == expected(name, stored, 0, stored.size()));
  return 0;
}
