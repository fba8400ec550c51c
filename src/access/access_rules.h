// Access protection, the parts that need no window: the two configuration
// files' formats, the password hash, the salt, and the handling of the texts
// typed into the access window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "build_config.h"

namespace vdl {

constexpr const char kProtezioneFile[] = "protezione_dati.cfg";
constexpr const char kAccessFile[] = "verdalis_access.cfg";
constexpr const char kProtezioneTag[] = "VERDALIS_PROTEZIONE_V1";
constexpr const char kAccessTag[] = "VERDALIS_ACCESS_V1";
constexpr size_t kMinPasswordBytes = 8;
constexpr int kHashRounds = 4096;
constexpr uint64_t kHashMix = VERDALIS_HASH_MIX;

// What "protezione_dati.cfg" says.
enum class ProtezioneSetting {
  off,        // the tag and a line whose integer value is 0
  on,         // the tag and a line whose integer value is nonzero
  malformed,  // anything else: no tag, no second line, no digit in it
};

// Reads the text of "protezione_dati.cfg": split at line feeds into at most
// three pieces; the first must be the tag, the second an integer (read as
// atoi does: leading blanks, optional sign, digits).
ProtezioneSetting parse_protezione(std::string_view text);
// The file's content: tag, line feed, "1" or "0", line feed.
std::string format_protezione(bool on);

struct AccessConfig {
  std::string user;
  uint64_t salt = 0;
  uint64_t hash = 0;
};

// Reads the text of "verdalis_access.cfg": split at line feeds into at most
// four pieces; valid when the first is exactly the tag and the other three
// exist. The salt and the hash are read as hexadecimal up to the first
// character that is not a hexadecimal digit. `out` may be null.
bool parse_access(std::string_view text, AccessConfig* out);
// Tag, user, salt and hash (16 lower-case hexadecimal digits each), each line
// ending with a line feed.
std::string format_access(const AccessConfig& config);
// Leading hexadecimal digits of `text` as a number (0 when there are none;
// saturates at 2^64-1 like strtoull).
uint64_t parse_hex_prefix(std::string_view text);

// The password hash: 4096 rounds of FNV-1a-style mixing over
// "user:password", starting from salt XOR mix.
uint64_t password_hash(uint64_t salt, std::string_view user, std::string_view password, uint64_t mix = kHashMix);
// Salt from a time in microseconds: the time XOR (its whole seconds << 32).
uint64_t salt_from_time(int64_t time_us);

// Leading and trailing ASCII white space removed, in place.
void trim_blanks(std::string& text);
// The user name as the program stores and compares it: control characters
// (a pasted line break, a tab) become spaces, then the blanks around it go.
// A line break inside the name would otherwise split the access file.
std::string normalize_user(std::string_view typed);

// Clears `length` bytes so that the compiler cannot drop the stores.
void secure_clear(void* data, size_t length);

// A text that holds a secret (a password or its repetition). Its bytes, and
// any slack of its buffer, are cleared when it is wiped or destroyed. It
// never reallocates after construction, so no copy is left behind.
class SecretText {
 public:
  SecretText() = default;
  explicit SecretText(const char* text);
  ~SecretText();
  SecretText(const SecretText&) = delete;
  SecretText& operator=(const SecretText&) = delete;

  // Removes the blanks around the text, in place.
  void trim();
  void wipe();
  const char* c_str() const { return text_.c_str(); }
  std::string_view view() const { return text_; }
  size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  bool operator==(const SecretText& other) const { return text_ == other.text_; }
  bool operator!=(const SecretText& other) const { return !(*this == other); }

 private:
  std::string text_;
};

}  // namespace vdl
