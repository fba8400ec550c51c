// Helpers shared by the storage tests: hexadecimal texts, the expected
// scrambled bytes, and a fixture that starts every test from the layer's
// initial state in a fresh working directory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "build_config.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/temp_dir.h"

namespace storage_test {

inline std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

inline std::string unhex(const std::string& text) {
  std::string out;
  for (size_t i = 0; i + 1 < text.size(); i += 2) out += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
  return out;
}

inline std::string builtin_key() { return VERDALIS_BUILTIN_KEY; }

// The active key as the layer holds it (32 bytes, or the 29-byte built-in key).
inline std::string active_key() {
  return std::string(reinterpret_cast<const char*>(vdl_crypto_key), vdl_crypto_key_len ? 32 : 29);
}

// `plain` XOR key[(pos + i) mod key length].
inline std::string xor_at(const std::string& plain, size_t pos, const std::string& key) {
  std::string out = plain;
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(out[i] ^ key[(pos + i) % key.size()]);
  return out;
}

// Writes `bytes` at the start of `path` through the layer with `mode`.
inline bool layer_write(const std::string& path, const std::string& bytes, const char* mode = "wb") {
  FILE* fp = vdl_crypto_fopen(path.c_str(), mode);
  if (!fp) return false;
  bool ok = vdl_crypto_fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  return vdl_crypto_fclose(fp) == 0 && ok;
}

// Reads `length` bytes at `pos` of `path` through the layer, in one read.
inline std::string layer_read(const std::string& path, long pos, size_t length) {
  FILE* fp = vdl_crypto_fopen(path.c_str(), "rb");
  if (!fp) return "<no file>";
  std::string out(length, '\0');
  std::fseek(fp, pos, SEEK_SET);
  size_t got = vdl_crypto_fread(out.data(), 1, length, fp);
  vdl_crypto_fclose(fp);
  out.resize(got);
  return out;
}

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::crypto_reset();
    vdl::io::io_reset();
  }
  void TearDown() override {
    vdl::io::io_reset();
    vdl::crypto_reset();
  }
  vdl_test::TempWorkdir dir;
};

}  // namespace storage_test
