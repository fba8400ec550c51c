// Fixed-size text buffer: holds at most N-1 bytes plus the terminator and cuts
// longer text on assignment at a UTF-8 character boundary, never inside a
// character.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace vdl {

// Length of the longest prefix of `text` (at most `limit` bytes) that does not
// end inside a UTF-8 character. Bytes that are not valid UTF-8 count as single
// characters, so arbitrary bytes are cut exactly at the limit.
size_t utf8_cut_length(const char* text, size_t length, size_t limit);
// `text` cut to its first utf8_cut_length bytes.
std::string utf8_cut(std::string text, size_t limit);

template <size_t N>
class FixedText {
  static_assert(N >= 1, "room for the terminator");

 public:
  FixedText() { buf_[0] = '\0'; }
  FixedText(std::string_view s) { assign(s); }  // NOLINT: implicit on purpose
  FixedText& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  FixedText& operator=(const char* s) {
    assign(s ? std::string_view(s) : std::string_view());
    return *this;
  }

  void assign(std::string_view s) {
    size_t n = utf8_cut_length(s.data(), s.size(), N - 1);
    if (n) std::memmove(buf_, s.data(), n);
    std::memset(buf_ + n, 0, N - n);
  }
  // Appends as much of `s` as fits, cut at a character boundary.
  void append(std::string_view s) {
    size_t used = size();
    size_t n = utf8_cut_length(s.data(), s.size(), N - 1 - used);
    if (n) std::memcpy(buf_ + used, s.data(), n);
    buf_[used + n] = '\0';
  }
  void clear() { std::memset(buf_, 0, N); }

  const char* c_str() const { return buf_; }
  char* data() { return buf_; }
  size_t size() const { return std::strlen(buf_); }
  bool empty() const { return buf_[0] == '\0'; }
  static constexpr size_t capacity() { return N; }
  std::string str() const { return std::string(buf_); }
  operator std::string_view() const { return std::string_view(buf_); }  // NOLINT
  bool operator==(std::string_view s) const { return std::string_view(buf_) == s; }
  bool operator!=(std::string_view s) const { return !(*this == s); }

 private:
  char buf_[N];
};

}  // namespace vdl
