// The scrambled layer's decoder and plain-text score against the
// straightforward algorithm (also when told which decoding the previous
// read used), on arbitrary bytes read at arbitrary positions
// under every key state and under a UTF-8 and the "C" character classes.
//   input: 2 bytes file position, 1 byte key state, then the bytes read.
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_files.h"
#include "storage/crypto_file.h"
#include "storage/crypto_internal.h"
#include "storage/reference_decoder.h"

namespace {

using fuzz_files::check;

const char* const kPasswords[] = {nullptr, "segreta123", "password", "\xc3\xa8"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  long pos = static_cast<long>(data[0] | (data[1] << 8));
  uint8_t state = data[2];
  const std::string raw(reinterpret_cast<const char*>(data + 3), size - 3);

  static int current_locale = -1;
  int locale = (state >> 2) & 1;
  if (locale != current_locale) {
    std::setlocale(LC_CTYPE, locale ? "C" : "C.UTF-8");
    current_locale = locale;
  }
  vdl_crypto_set_password(kPasswords[state & 3]);

  std::string got = raw;
  vdl::crypto_decode(reinterpret_cast<unsigned char*>(got.data()), got.size(), pos);
  const std::string want = storage_reference::decode(raw, pos);
  check(got == want);
  // Whatever decoding the previous read used, the result is the same.
  for (int hint = -1; hint <= 3; ++hint) {
    std::string hinted = raw;
    int next = vdl::crypto_decode_hinted(reinterpret_cast<unsigned char*>(hinted.data()), hinted.size(), pos, hint);
    check(hinted == want);
    check(next >= -1 && next <= 3);
  }
  const auto* bytes = reinterpret_cast<const unsigned char*>(raw.data());
  int score = vdl_crypto_plaintext_score(bytes, raw.size());
  check(score == storage_reference::score(bytes, raw.size()));
  check(score >= 0 && score <= 150);
  return 0;
}
