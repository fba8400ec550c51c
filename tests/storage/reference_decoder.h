// The reader's decoding written the plain way: four full candidate copies,
// per-byte key positions, the character classification called per byte.
// Tests and fuzzers compare the layer against it.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "build_config.h"
#include "storage/crypto_file.h"

namespace storage_reference {

inline int score(const unsigned char* data, size_t n) {
  if (!data || n == 0) return 0;
  size_t zeros = 0, text = 0;
  for (size_t i = 0; i < n; ++i) {
    unsigned b = data[i];
    if (b == 0) {
      ++zeros;
      continue;
    }
    bool printable = b < 128 ? std::isprint(static_cast<int>(b)) != 0 : std::iswprint(static_cast<wint_t>(b)) != 0;
    if (printable || b == 9 || b == 10 || b == 13) ++text;
  }
  return static_cast<int>(100 * (zeros + text) / n + 50 * zeros / n);
}

// What the caller's buffer holds after reading `raw` at file position `pos`
// of a sensitive file.
inline std::string decode(const std::string& raw, long pos) {
  size_t n = raw.size();
  if (n == 0) return raw;
  const auto* key = vdl_crypto_key;
  size_t len = vdl_crypto_key_len ? 32 : 29;
  const char* builtin = VERDALIS_BUILTIN_KEY;
  size_t p = pos < 0 ? 0 : static_cast<size_t>(pos);
  std::vector<std::string> candidates(4, raw);
  std::vector<bool> present = {true, vdl_crypto_uses_password == 1, vdl_crypto_uses_password == 1, true};
  for (size_t i = 0; i < n; ++i) {
    size_t q = p + i;
    candidates[1][i] = static_cast<char>(raw[i] ^ key[q % len]);
    candidates[2][i] = static_cast<char>(raw[i] ^ key[q % len] ^ builtin[q % 29]);
    candidates[3][i] = static_cast<char>(raw[i] ^ builtin[q % 29]);
  }
  int best = -1;
  size_t which = 0;
  for (size_t c = 0; c < 4; ++c) {
    if (!present[c]) continue;
    int s = score(reinterpret_cast<const unsigned char*>(candidates[c].data()), n);
    if (s > best) best = s, which = c;
  }
  return best >= 85 ? candidates[which] : std::string(n, '\0');
}

}  // namespace storage_reference
