#include "storage/crypto_file.h"

#include <cctype>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <cwctype>
#include <string>
#include <vector>

#include "build_config.h"
#include "storage/atomic_file.h"
#include "storage/crypto_internal.h"
#include "storage/io_seam.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

static_assert(sizeof(VERDALIS_BUILTIN_KEY) == 30, "the built-in key is 29 characters long");

unsigned char vdl_crypto_key[32] = VERDALIS_BUILTIN_KEY;
unsigned char vdl_crypto_key_len = 0;
unsigned char vdl_crypto_uses_password = 0;
int vdl_crypto_enabled = 0;
VdlOpenFile vdl_open_files[kVdlOpenFileSlots];

namespace {

constexpr size_t kBuiltinLen = 29;
constexpr size_t kPasswordKeyLen = 32;
const unsigned char* builtin_key() { return reinterpret_cast<const unsigned char*>(VERDALIS_BUILTIN_KEY); }

// Longest stretch handled with one pass over the repeated key streams.
constexpr size_t kChunk = 4096;
// Stretch after which a losing candidate may be abandoned. Short reads (a
// text field) are scored in one go: the zero-byte ceiling of the first pass
// already rules out most losers, and checking costs more than it saves.
constexpr size_t kStep = 64;
constexpr size_t kShortRead = 256;

// The active key and the built-in key repeated over kChunk bytes from every
// starting phase: stream[phase + i] == key[(phase + i) mod L].
struct KeyStreams {
  unsigned char key[32] = {};
  unsigned char key_len_flag = 0xFF;  // not built yet
  size_t active_len = 0;
  unsigned char active[kChunk + kPasswordKeyLen];
  unsigned char builtin[kChunk + kBuiltinLen];
  bool builtin_ready = false;
  // Zero bytes in one period of the active key, of the built-in key and of
  // the two together (their periods: active_len, 29, and the least common
  // multiple of both).
  size_t zeros_a = 0, zeros_b = 0, zeros_ab = 0;
  size_t period_ab = 1;
};
KeyStreams g_streams;

void fill_stream(unsigned char* out, size_t out_len, const unsigned char* key, size_t len) {
  for (size_t i = 0; i < out_len; ++i) out[i] = key[i % len];
}

// The globals may be set directly, so the streams follow the key bytes.
// While a read batch is open the key and the locale cannot change (the
// program is single-threaded and the batch calls nothing outside the layer),
// so the checks below are made once for the whole batch.
int g_batch_depth = 0;

KeyStreams& streams() {
  KeyStreams& s = g_streams;
  if (g_batch_depth > 0 && s.builtin_ready && s.key_len_flag != 0xFF) return s;
  if (!s.builtin_ready) {
    fill_stream(s.builtin, sizeof(s.builtin), builtin_key(), kBuiltinLen);
    s.builtin_ready = true;
  }
  if (s.key_len_flag != vdl_crypto_key_len || std::memcmp(s.key, vdl_crypto_key, sizeof(s.key)) != 0) {
    std::memcpy(s.key, vdl_crypto_key, sizeof(s.key));
    s.key_len_flag = vdl_crypto_key_len;
    s.active_len = vdl_crypto_key_len ? kPasswordKeyLen : kBuiltinLen;
    fill_stream(s.active, sizeof(s.active), s.key, s.active_len);
    s.zeros_a = s.zeros_b = s.zeros_ab = 0;
    for (size_t i = 0; i < s.active_len; ++i) s.zeros_a += s.key[i] == 0;
    for (size_t i = 0; i < kBuiltinLen; ++i) s.zeros_b += builtin_key()[i] == 0;
    s.period_ab = s.active_len == kBuiltinLen ? kBuiltinLen : s.active_len * kBuiltinLen;
    for (size_t i = 0; i < s.period_ab; ++i)
      s.zeros_ab += (s.key[i % s.active_len] ^ builtin_key()[i % kBuiltinLen]) == 0;
  }
  return s;
}

// Which bytes count as plain text: zero, tab, line feed, carriage return, and
// the printable characters of the current locale (a byte of 128 or more is
// taken as the code point of the same number). Worked out once per locale.
enum class Shape { kTable, kAscii, kAsciiAndHigh };
struct TextClasses {
  std::string locale;
  bool ready = false;
  unsigned char ok[256];
  Shape shape = Shape::kTable;
};
TextClasses g_classes;

bool ascii_ok(unsigned b) { return b == 0 || b == 9 || b == 10 || b == 13 || (b >= 0x20 && b <= 0x7E); }

const TextClasses& text_classes() {
  if (g_batch_depth > 0 && g_classes.ready) return g_classes;
  const char* name = std::setlocale(LC_CTYPE, nullptr);
  if (!name) name = "";
  TextClasses& c = g_classes;
  if (c.ready && std::strcmp(c.locale.c_str(), name) == 0) return c;
  c.locale = name;
  bool same_ascii = true;
  bool same_high = true;
  for (unsigned b = 0; b < 256; ++b) {
    bool printable = b < 128 ? std::isprint(static_cast<int>(b)) != 0 : std::iswprint(static_cast<wint_t>(b)) != 0;
    bool ok = b == 0 || b == 9 || b == 10 || b == 13 || printable;
    c.ok[b] = ok ? 1 : 0;
    if (ok != ascii_ok(b)) same_ascii = false;
    if (ok != (ascii_ok(b) || b >= 0xA0)) same_high = false;
  }
  c.shape = same_ascii ? Shape::kAscii : same_high ? Shape::kAsciiAndHigh : Shape::kTable;
  c.ready = true;
  return c;
}

#if defined(__SSE2__)
// tail_mask(k): 16 bytes whose first k are 0 and the others 0xFF, to leave
// out lanes already counted.
alignas(16) const unsigned char kTailMask[32] = {0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
                                                 0,    0,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
inline __m128i tail_mask(size_t counted) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(kTailMask + 16 - counted));
}

// The bytes `TextClasses::ok` counts, 16 at a time, for the shapes without a
// table: zero, tab, line feed, carriage return, 0x20..0x7E, and with `high`
// 0xA0 and above.
struct PlainLanes {
  explicit PlainLanes(bool with_high) : high(with_high) {}
  // All ones in the lanes of `v` that count; `z` is v's zero lanes.
  __attribute__((always_inline)) __m128i ok(__m128i v, __m128i z) const {
    __m128i t = _mm_sub_epi8(v, c20);
    __m128i ok = _mm_cmpeq_epi8(_mm_min_epu8(t, c5e), t);  // 0x20..0x7E
    __m128i u = _mm_sub_epi8(v, c09);
    ok = _mm_or_si128(ok, _mm_cmpeq_epi8(_mm_min_epu8(u, c01), u));  // 9, 10
    ok = _mm_or_si128(ok, _mm_cmpeq_epi8(v, c0d));
    ok = _mm_or_si128(ok, z);
    if (high) ok = _mm_or_si128(ok, _mm_cmpeq_epi8(_mm_max_epu8(v, ca0), v));
    return ok;
  }
  const __m128i c20 = _mm_set1_epi8(0x20);
  const __m128i c5e = _mm_set1_epi8(0x5E);
  const __m128i ca0 = _mm_set1_epi8(static_cast<char>(0xA0));
  const __m128i c09 = _mm_set1_epi8(9);
  const __m128i c01 = _mm_set1_epi8(1);
  const __m128i c0d = _mm_set1_epi8(13);
  const bool high;
};

// The sum of the 16 byte lanes of `acc`.
__attribute__((always_inline)) inline uint64_t lane_sum(__m128i acc) {
  __m128i sum = _mm_sad_epu8(acc, _mm_setzero_si128());
  return static_cast<uint64_t>(_mm_cvtsi128_si64(sum)) +
         static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sum, sum)));
}
#endif

struct Counts {
  uint64_t ok = 0;    // zero bytes plus plain-text bytes
  uint64_t zero = 0;  // zero bytes
};

// Counts the bytes of data[i] ^ ka[i] ^ kb[i] (a key stream may be absent).
template <bool kUseA, bool kUseB>
void count_block(const unsigned char* data, const unsigned char* ka, const unsigned char* kb, size_t len,
                 const TextClasses& classes, Counts& counts) {
  size_t i = 0;
#if defined(__SSE2__)
  if (classes.shape != Shape::kTable) {
    const PlainLanes plain(classes.shape == Shape::kAsciiAndHigh);
    const __m128i zero = _mm_setzero_si128();
    // Per-lane tallies (each match subtracts -1), summed before a lane can
    // pass 255.
    __m128i acc_ok = zero;
    __m128i acc_zero = zero;
    int pending = 0;
    auto drain = [&]() __attribute__((always_inline)) {
      counts.ok += lane_sum(acc_ok);
      counts.zero += lane_sum(acc_zero);
      acc_ok = zero;
      acc_zero = zero;
      pending = 0;
    };
    for (; i + 16 <= len; i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
      if (kUseA) v = _mm_xor_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(ka + i)));
      if (kUseB) v = _mm_xor_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kb + i)));
      __m128i z = _mm_cmpeq_epi8(v, zero);
      __m128i ok = plain.ok(v, z);
      acc_ok = _mm_sub_epi8(acc_ok, ok);
      acc_zero = _mm_sub_epi8(acc_zero, z);
      if (++pending == 255) drain();
    }
    if (i < len && len >= 16) {
      // The last bytes: the 16 ending at `len`, without the lanes counted
      // already.
      size_t start = len - 16;
      size_t counted = i - start;
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start));
      if (kUseA) v = _mm_xor_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(ka + start)));
      if (kUseB) v = _mm_xor_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kb + start)));
      __m128i fresh = tail_mask(counted);
      __m128i z = _mm_cmpeq_epi8(v, zero);
      __m128i ok = plain.ok(v, z);
      acc_ok = _mm_sub_epi8(acc_ok, _mm_and_si128(ok, fresh));
      acc_zero = _mm_sub_epi8(acc_zero, _mm_and_si128(z, fresh));
      ++pending;
      i = len;
    }
    if (pending) drain();
  }
#endif
  for (; i < len; ++i) {
    unsigned char v = data[i];
    if (kUseA) v = static_cast<unsigned char>(v ^ ka[i]);
    if (kUseB) v = static_cast<unsigned char>(v ^ kb[i]);
    counts.ok += classes.ok[v];
    counts.zero += v == 0;
  }
}

int score_of(const Counts& c, uint64_t n) {
  // The same quotients; 32-bit division when the products fit, as it is
  // much cheaper than 64-bit division.
  if (n <= 0xFFFFFFFFu / 100)
    return static_cast<int>(static_cast<uint32_t>(100 * c.ok) / static_cast<uint32_t>(n) +
                            static_cast<uint32_t>(50 * c.zero) / static_cast<uint32_t>(n));
  return static_cast<int>(100 * c.ok / n + 50 * c.zero / n);
}

// Phase of file position q in a key of `len` bytes (32 or 29), without a
// division by a value only known at run time.
inline size_t key_phase(uint64_t q, size_t len) {
  return len == kPasswordKeyLen ? static_cast<size_t>(q % kPasswordKeyLen) : static_cast<size_t>(q % kBuiltinLen);
}

// Score of candidate `which` (0 as read, 1 active key, 2 active and built-in
// key, 3 built-in key) of n bytes read at `pos`; -1 as soon as it cannot
// score more than `best` any more.
template <bool kUseA, bool kUseB>
int score_candidate(const unsigned char* data, size_t n, uint64_t pos, int best, const TextClasses& classes,
                    const KeyStreams& keys) {
  Counts counts;
  const size_t step = n <= kShortRead ? n : kStep;
  for (size_t base = 0; base < n; base += kChunk) {
    // Key phases once per chunk; the streams run kChunk bytes past them.
    const size_t end = n - base < kChunk ? n : base + kChunk;
    const unsigned char* ka = kUseA ? keys.active + key_phase(pos + base, keys.active_len) : nullptr;
    const unsigned char* kb = kUseB ? keys.builtin + key_phase(pos + base, kBuiltinLen) : nullptr;
    for (size_t done = base; done < end;) {
      // Without a rival to beat, the whole chunk in one go; otherwise a step,
      // taking the last bytes along rather than leaving fewer than 16.
      size_t len = end - done;
      if (best >= 0 && len >= step + 16) len = step;
      count_block<kUseA, kUseB>(data + done, kUseA ? ka + (done - base) : nullptr, kUseB ? kb + (done - base) : nullptr,
                                len, classes, counts);
      done += len;
      if (best >= 0) {
        // Even if every byte left were zero, the score could not pass `best`:
        // floor(100a/n) + floor(50b/n) <= (100a + 50b)/n < best + 1.
        uint64_t rest = n - done;
        if (100 * (counts.ok + rest) + 50 * (counts.zero + rest) < static_cast<uint64_t>(best + 1) * n) return -1;
      }
    }
  }
  return score_of(counts, n);
}

// One pass over the bytes as read: their counts, and how many bytes equal the
// key byte of each other candidate (those are that candidate's zero bytes).
// A candidate scores at most 100 + floor(50 * zeros / n), which settles most
// reads without scoring the other candidates at all.
struct FirstPass {
  Counts as_read;
  uint64_t zeros[4] = {0, 0, 0, 0};  // zero bytes of candidates 1-3
};

FirstPass first_pass(const unsigned char* data, size_t n, uint64_t pos, bool with_password, const TextClasses& classes,
                     const KeyStreams& keys) {
  FirstPass r;
  for (size_t base = 0; base < n; base += kChunk) {
    const size_t len = n - base < kChunk ? n - base : kChunk;
    const unsigned char* d = data + base;
    const unsigned char* ka = keys.active + key_phase(pos + base, keys.active_len);
    const unsigned char* kb = keys.builtin + key_phase(pos + base, kBuiltinLen);
    size_t i = 0;
#if defined(__SSE2__)
    if (classes.shape != Shape::kTable && len >= 16) {
      const PlainLanes plain(classes.shape == Shape::kAsciiAndHigh);
      const __m128i zero = _mm_setzero_si128();
      __m128i acc_ok = zero, acc_z0 = zero, acc_z1 = zero, acc_z2 = zero, acc_z3 = zero;
      int pending = 0;
      auto drain = [&]() __attribute__((always_inline)) {
        r.as_read.ok += lane_sum(acc_ok);
        r.as_read.zero += lane_sum(acc_z0);
        r.zeros[1] += lane_sum(acc_z1);
        r.zeros[2] += lane_sum(acc_z2);
        r.zeros[3] += lane_sum(acc_z3);
        acc_ok = acc_z0 = acc_z1 = acc_z2 = acc_z3 = zero;
        pending = 0;
      };
      auto tally = [&](size_t at, __m128i fresh) __attribute__((always_inline)) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + at));
        __m128i z = _mm_cmpeq_epi8(v, zero);
        __m128i ok = plain.ok(v, z);
        acc_ok = _mm_sub_epi8(acc_ok, _mm_and_si128(ok, fresh));
        acc_z0 = _mm_sub_epi8(acc_z0, _mm_and_si128(z, fresh));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kb + at));
        acc_z3 = _mm_sub_epi8(acc_z3, _mm_and_si128(_mm_cmpeq_epi8(v, b), fresh));
        if (with_password) {
          __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ka + at));
          acc_z1 = _mm_sub_epi8(acc_z1, _mm_and_si128(_mm_cmpeq_epi8(v, a), fresh));
          acc_z2 = _mm_sub_epi8(acc_z2, _mm_and_si128(_mm_cmpeq_epi8(v, _mm_xor_si128(a, b)), fresh));
        }
        if (++pending == 255) drain();
      };
      const __m128i all = _mm_set1_epi8(static_cast<char>(0xFF));
      for (; i + 16 <= len; i += 16) tally(i, all);
      if (i < len) {
        // The last bytes: the 16 ending at `len`, without the lanes counted
        // already.
        size_t start = len - 16;
        tally(start, tail_mask(i - start));
        i = len;
      }
      drain();
    }
#endif
    for (; i < len; ++i) {
      unsigned char v = d[i];
      r.as_read.ok += classes.ok[v];
      r.as_read.zero += v == 0;
      r.zeros[3] += v == kb[i];
      if (with_password) {
        r.zeros[1] += v == ka[i];
        r.zeros[2] += v == (ka[i] ^ kb[i]);
      }
    }
  }
  return r;
}

// The most candidate `which` can score, from its zero bytes alone.
int score_ceiling(const FirstPass& first, int which, uint64_t n) {
  return 100 + static_cast<int>(50 * first.zeros[which] / n);
}

// out[i] = in[i] ^ ka[i] ^ kb[i] (a key stream may be absent).
void xor_block(unsigned char* out, const unsigned char* in, const unsigned char* ka, const unsigned char* kb,
               size_t len) {
  size_t i = 0;
#if defined(__SSE2__)
  for (; i + 16 <= len; i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
    if (ka) v = _mm_xor_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(ka + i)));
    if (kb) v = _mm_xor_si128(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kb + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
#endif
  for (; i < len; ++i) {
    unsigned char v = in[i];
    if (ka) v = static_cast<unsigned char>(v ^ ka[i]);
    if (kb) v = static_cast<unsigned char>(v ^ kb[i]);
    out[i] = v;
  }
}

// Applies candidate `which` to n bytes at `pos`, in place.
void apply_candidate(unsigned char* data, size_t n, uint64_t pos, int which, const KeyStreams& keys) {
  if (which == 0) return;
  bool use_a = which == 1 || which == 2;
  bool use_b = which == 2 || which == 3;
  for (size_t done = 0; done < n;) {
    size_t len = n - done < kChunk ? n - done : kChunk;
    uint64_t q = pos + done;
    xor_block(data + done, data + done, use_a ? keys.active + key_phase(q, keys.active_len) : nullptr,
              use_b ? keys.builtin + key_phase(q, kBuiltinLen) : nullptr, len);
    done += len;
  }
}

const char* base_name(const char* path) {
  const char* base = path;
  for (const char* p = path; *p; ++p)
    if (*p == '/' || *p == '\\') base = p + 1;
  return base;
}

bool is_sostanze_name(const char* path) { return path && std::strcmp(base_name(path), "sostanze.bin") == 0; }

VdlOpenFile* find_slot(FILE* fp) {
  if (!fp) return nullptr;
  for (VdlOpenFile& slot : vdl_open_files)
    if (slot.fp == fp) return &slot;
  return nullptr;
}

// Records `fp`. A stream whose bytes the layer must change (sensitive files,
// "sostanze.bin") cannot do without a slot: false when none is free. Other
// streams behave as plain files either way.
bool record_stream(FILE* fp, const char* logical_path, const char* mode) {
  // A handle closed behind the layer's back may come back from the C library
  // for another file; its stale slot must not decide for the new one.
  for (VdlOpenFile& slot : vdl_open_files)
    if (slot.fp == fp) slot = VdlOpenFile{};
  VdlOpenFile entry{};
  entry.fp = fp;
  entry.is_sostanze = is_sostanze_name(logical_path) ? 1 : 0;
  entry.is_sensitive = vdl::crypto_is_sensitive_name(logical_path) ? 1 : 0;
  entry.is_append = mode && std::strchr(mode, 'a') ? 1 : 0;
  entry.choice = -1;
  for (VdlOpenFile& slot : vdl_open_files) {
    if (!slot.fp) {
      slot = entry;
      return true;
    }
  }
  return !(entry.is_sostanze || entry.is_sensitive);
}

bool read_only_mode(const char* mode) {
  return std::strchr(mode, 'r') && !std::strchr(mode, 'w') && !std::strchr(mode, 'a') && !std::strchr(mode, '+');
}

// An older raw-materials file was scrambled with the built-in key: turn it,
// once, into plain form. The new content replaces the file atomically and the
// returned stream reads it; on any failure the file and `fp` stay as they were.
constexpr int kMaxScore = 150;

FILE* convert_old_sostanze(FILE* fp, const char* path, const char* mode) {
  if (std::fseek(fp, 0, SEEK_END) != 0) return fp;
  long size = std::ftell(fp);
  std::rewind(fp);
  if (size < 1 || size > 1048576 || size % 120 != 0) return fp;
  std::vector<unsigned char> bytes(static_cast<size_t>(size));
  size_t got = std::fread(bytes.data(), 1, bytes.size(), fp);
  std::rewind(fp);
  if (got != bytes.size()) return fp;
  int before = vdl_crypto_plaintext_score(bytes.data(), bytes.size());
  // No score exceeds 150: a file that already scores 130 or more (every plain
  // file of raw materials, mostly NUL padding) cannot be bettered by 20.
  if (before + 20 >= kMaxScore) return fp;
  std::vector<unsigned char> plain(bytes.size());
  for (size_t i = 0; i < plain.size(); ++i)
    plain[i] = static_cast<unsigned char>(bytes[i] ^ builtin_key()[i % kBuiltinLen]);
  int after = vdl_crypto_plaintext_score(plain.data(), plain.size());
  if (after <= before + 20) return fp;
  bool written = vdl::atomic_write(path, false, vdl::kModeAsFopen, [&](FILE* out) {
    return vdl::io::write(plain.data(), 1, plain.size(), out) == plain.size();
  });
  if (!written) return fp;
  // The old stream still reads the replaced file: read the new one instead.
  FILE* fresh = vdl::io::open(path, mode);
  if (!fresh) return fp;
  VdlOpenFile* slot = find_slot(fp);
  std::fclose(fp);
  for (VdlOpenFile& stale : vdl_open_files)
    if (stale.fp == fresh) stale = VdlOpenFile{};
  if (slot) slot->fp = fresh;
  return fresh;
}

}  // namespace

void vdl_crypto_set_password(const char* password) {
  if (!password || !*password) {
    std::memset(vdl_crypto_key, 0, sizeof(vdl_crypto_key));
    std::memcpy(vdl_crypto_key, builtin_key(), kBuiltinLen);
    vdl_crypto_key_len = 0;
    vdl_crypto_uses_password = 0;
    return;
  }
  const uint64_t prime = 0x01000193u;
  uint64_t h = 0x811C9DC5u;
  size_t length = std::strlen(password);
  for (size_t i = 0; i < length; ++i) {
    h ^= static_cast<unsigned char>(password[i]);
    h *= prime;
    h ^= h >> 13;
  }
  uint64_t n = length;
  for (size_t i = 0; i < kPasswordKeyLen; ++i) {
    h ^= n % 256;
    h *= prime;
    h ^= h >> 13;
    vdl_crypto_key[i] = static_cast<unsigned char>(h & 0xFF);
    ++n;
  }
  vdl_crypto_key_len = 1;
  vdl_crypto_uses_password = 1;
}

void vdl_crypto_set_enabled(int flag) { vdl_crypto_enabled = flag ? 1 : 0; }

FILE* vdl_crypto_fopen(const char* path, const char* mode) {
  if (!path || !mode) {
    errno = EINVAL;
    return nullptr;
  }
  FILE* fp = vdl::io::open(path, mode);
  if (!fp) return nullptr;
  if (!record_stream(fp, path, mode)) {
    std::fclose(fp);
    errno = EMFILE;
    return nullptr;
  }
  if (is_sostanze_name(path) && read_only_mode(mode)) fp = convert_old_sostanze(fp, path, mode);
  // Every read asks the stream for its position. A stream that has never
  // been positioned answers with a system call each time; once positioned
  // (here at 0, where it already is) the C library keeps track itself.
  if (!std::strchr(mode, 'a')) std::fseek(fp, 0, SEEK_SET);
  return fp;
}

size_t vdl_crypto_fread(void* buffer, size_t size, size_t count, FILE* fp) {
  if (!fp || !buffer) return 0;
  return vdl::crypto_fread_at(buffer, size, count, fp, std::ftell(fp));
}

size_t vdl_crypto_fwrite(const void* data, size_t size, size_t count, FILE* fp) {
  if (!fp) return 0;
  if (size != 0 && count > SIZE_MAX / size) return 0;
  size_t n = size * count;
  VdlOpenFile* slot = n ? find_slot(fp) : nullptr;
  if (n == 0 || !vdl_crypto_enabled || !slot || slot->is_sostanze || !slot->is_sensitive)
    return vdl::io::write(data, size, count, fp);
  if (!data) return 0;
  if (slot->is_append) std::fseek(fp, 0, SEEK_END);
  long at = std::ftell(fp);
  uint64_t pos = at < 0 ? 0 : static_cast<uint64_t>(at);
  const KeyStreams& keys = streams();
  const auto* in = static_cast<const unsigned char*>(data);
  unsigned char chunk[kChunk];
  size_t written = 0;
  while (written < n) {
    size_t len = n - written < kChunk ? n - written : kChunk;
    xor_block(chunk, in + written, keys.active + key_phase(pos + written, keys.active_len), nullptr, len);
    size_t put = vdl::io::write(chunk, 1, len, fp);
    written += put;
    if (put != len) break;
  }
  return written / size;
}

int vdl_crypto_fclose(FILE* fp) {
  if (!fp) return EOF;
  if (VdlOpenFile* slot = find_slot(fp)) *slot = VdlOpenFile{};
  return vdl::io::close(fp);
}

int vdl_crypto_plaintext_score(const unsigned char* data, size_t length) {
  if (!data || length == 0) return 0;
  Counts counts;
  const TextClasses& classes = text_classes();
  for (size_t done = 0; done < length; done += kChunk) {
    size_t len = length - done < kChunk ? length - done : kChunk;
    count_block<false, false>(data + done, nullptr, nullptr, len, classes, counts);
  }
  return score_of(counts, length);
}

namespace {

// The full decoding: every candidate scored; the one applied (or -1 when the
// bytes were cleared to zeros).
int decode_full(unsigned char* data, size_t n, uint64_t p, const KeyStreams& keys, const TextClasses& classes) {
  const bool with_password = vdl_crypto_uses_password == 1;
  const FirstPass first = first_pass(data, n, p, with_password, classes, keys);
  int best = score_of(first.as_read, n);
  int which = 0;
  if (with_password) {
    if (score_ceiling(first, 1, n) > best) {
      int s = score_candidate<true, false>(data, n, p, best, classes, keys);
      if (s > best) best = s, which = 1;
    }
    if (score_ceiling(first, 2, n) > best) {
      int s = score_candidate<true, true>(data, n, p, best, classes, keys);
      if (s > best) best = s, which = 2;
    }
  }
  if (score_ceiling(first, 3, n) > best) {
    int s = score_candidate<false, true>(data, n, p, best, classes, keys);
    if (s > best) best = s, which = 3;
  }
  if (best >= 85) {
    apply_candidate(data, n, p, which, keys);
    return which;
  }
  std::memset(data, 0, n);
  return -1;
}

// Applies candidate `which` to n bytes at `pos` in place, counting the bytes
// of the result as the score does, in the same pass.
Counts apply_and_count(unsigned char* data, size_t n, uint64_t pos, int which, const TextClasses& classes,
                       const KeyStreams& keys) {
  Counts r;
  const bool use_a = which == 1 || which == 2;
  const bool use_b = which == 2 || which == 3;
  for (size_t base = 0; base < n; base += kChunk) {
    const size_t len = n - base < kChunk ? n - base : kChunk;
    unsigned char* d = data + base;
    const unsigned char* ka = keys.active + key_phase(pos + base, keys.active_len);
    const unsigned char* kb = keys.builtin + key_phase(pos + base, kBuiltinLen);
    size_t i = 0;
#if defined(__SSE2__)
    if (classes.shape != Shape::kTable && len >= 16) {
      const PlainLanes plain(classes.shape == Shape::kAsciiAndHigh);
      const __m128i zero = _mm_setzero_si128();
      const __m128i all = _mm_set1_epi8(static_cast<char>(0xFF));
      const __m128i mask_a = use_a ? all : zero;
      const __m128i mask_b = use_b ? all : zero;
      __m128i acc_ok = zero, acc_z = zero;
      int pending = 0;
      auto drain = [&]() __attribute__((always_inline)) {
        r.ok += lane_sum(acc_ok);
        r.zero += lane_sum(acc_z);
        acc_ok = acc_z = zero;
        pending = 0;
      };
      // The last 16 bytes as read, before the loop below changes them: the
      // lanes past the last whole 16 are counted from them at the end (the
      // lanes before are stored again with the same decoded bytes).
      const size_t last = len - 16;
      const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + last));
      auto tally = [&](size_t at, __m128i raw, __m128i fresh) __attribute__((always_inline)) {
        __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(ka + at)), mask_a);
        __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kb + at)), mask_b);
        __m128i v = _mm_xor_si128(raw, _mm_xor_si128(a, b));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + at), v);
        __m128i z = _mm_cmpeq_epi8(v, zero);
        acc_ok = _mm_sub_epi8(acc_ok, _mm_and_si128(plain.ok(v, z), fresh));
        acc_z = _mm_sub_epi8(acc_z, _mm_and_si128(z, fresh));
        if (++pending == 255) drain();
      };
      for (; i + 16 <= len; i += 16) tally(i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i)), all);
      if (i < len) {
        tally(last, tail, tail_mask(i - last));
        i = len;
      }
      drain();
    }
#endif
    for (; i < len; ++i) {
      unsigned char v = d[i];
      if (use_a) v = static_cast<unsigned char>(v ^ ka[i]);
      if (use_b) v = static_cast<unsigned char>(v ^ kb[i]);
      d[i] = v;
      r.ok += classes.ok[v];
      r.zero += v == 0;
    }
  }
  return r;
}

// How many of n bytes at `pos` equal the byte of each key stream there: the
// active key (0), the built-in key (1) and both (2).
void count_matches(const unsigned char* data, size_t n, uint64_t pos, bool with_password, const KeyStreams& keys,
                   uint64_t out[3]) {
  out[0] = out[1] = out[2] = 0;
  for (size_t base = 0; base < n; base += kChunk) {
    const size_t len = n - base < kChunk ? n - base : kChunk;
    const unsigned char* d = data + base;
    const unsigned char* ka = keys.active + key_phase(pos + base, keys.active_len);
    const unsigned char* kb = keys.builtin + key_phase(pos + base, kBuiltinLen);
    size_t i = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128i acc_a = zero, acc_b = zero, acc_ab = zero;
    int pending = 0;
    auto drain = [&]() __attribute__((always_inline)) {
      out[0] += lane_sum(acc_a);
      out[1] += lane_sum(acc_b);
      out[2] += lane_sum(acc_ab);
      acc_a = acc_b = acc_ab = zero;
      pending = 0;
    };
    for (; i + 16 <= len; i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
      __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(ka + i));
      __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kb + i));
      acc_b = _mm_sub_epi8(acc_b, _mm_cmpeq_epi8(v, b));
      if (with_password) {
        acc_a = _mm_sub_epi8(acc_a, _mm_cmpeq_epi8(v, a));
        acc_ab = _mm_sub_epi8(acc_ab, _mm_cmpeq_epi8(v, _mm_xor_si128(a, b)));
      }
      if (++pending == 255) drain();
    }
    drain();
#endif
    for (; i < len; ++i) {
      out[1] += d[i] == kb[i];
      if (with_password) {
        out[0] += d[i] == ka[i];
        out[2] += d[i] == (ka[i] ^ kb[i]);
      }
    }
  }
}

// At most how many zero bytes another decoding can have, when the decoding
// tried has `zero` of them in n bytes. The other decoding is the tried one
// XOR a key stream (`stream`: 0 active key, 1 built-in key, 2 both), so it
// is zero only where the tried one equals that stream's byte: never where
// the tried one is zero, unless the stream's byte is zero too.
uint64_t other_zeros_bound(int stream, size_t n, uint64_t zero, const KeyStreams& keys) {
  size_t zeros = stream == 0 ? keys.zeros_a : stream == 1 ? keys.zeros_b : keys.zeros_ab;
  size_t period = stream == 0 ? keys.active_len : stream == 1 ? kBuiltinLen : keys.period_ab;
  if (zeros == 0) return n - zero;
  uint64_t bound = n - zero + static_cast<uint64_t>(zeros) * (n / period + 1);
  return bound < n ? bound : n;
}

}  // namespace

namespace vdl {

int crypto_decode_hinted(unsigned char* data, size_t n, long pos, int hint) {
  if (!data || n == 0) return hint;
  const uint64_t p = pos < 0 ? 0 : static_cast<uint64_t>(pos);
  const KeyStreams& keys = streams();
  const TextClasses& classes = text_classes();
  const bool with_password = vdl_crypto_uses_password == 1;
  if (hint == 0 || hint == 3 || (with_password && (hint == 1 || hint == 2))) {
    // As read: one pass gives the counts and every key stream's matches (the
    // other decodings' zero bytes). Otherwise the hint is applied and counted
    // in one pass, and the matches bounded first, counted only if needed.
    Counts counts;
    uint64_t exact[3] = {0, 0, 0};
    if (hint == 0) {
      const FirstPass first = first_pass(data, n, p, with_password, classes, keys);
      counts = first.as_read;
      exact[0] = first.zeros[1];
      exact[1] = first.zeros[3];
      exact[2] = first.zeros[2];
    } else {
      counts = apply_and_count(data, n, p, hint, classes, keys);
    }
    const int score = score_of(counts, n);
    // The key stream that tells every other decoding from the hint (index
    // order 0 as read, 1 A, 2 A^B, 3 B; streams 0 A, 1 B, 2 A^B).
    static const int kStream[4][4] = {{-1, 0, 2, 1}, {0, -1, 1, 2}, {2, 1, -1, 0}, {1, 2, 0, -1}};
    // Whether the hint beats every other decoding when each has at most
    // zeros_of(stream) zero bytes.
    auto beats_all = [&](auto zeros_of) {
      if (score < 85) return false;
      for (int other = 0; other < 4; ++other) {
        if (other == hint || (!with_password && (other == 1 || other == 2))) continue;
        // No decoding scores more than c = 100 + floor(50 * zeros / n). The
        // full scoring keeps the first of equal scores, so an earlier
        // decoding must be beaten, a later one only equalled: score >= c
        // exactly when 50 * zeros < (score - 99) * n, and score > c when
        // 50 * zeros < (score - 100) * n (no division on every read).
        const int margin = score - (other < hint ? 100 : 99);
        if (margin <= 0 || 50 * zeros_of(kStream[hint][other]) >= static_cast<uint64_t>(margin) * n) return false;
      }
      return true;
    };
    bool wins = hint == 0 ? beats_all([&](int stream) { return exact[stream]; })
                          : beats_all([&](int stream) { return other_zeros_bound(stream, n, counts.zero, keys); });
    if (!wins && hint != 0 && score >= 85) {
      // The bound is loose where the bytes are mostly text: count the other
      // decodings' zero bytes exactly.
      uint64_t matches[3];
      count_matches(data, n, p, with_password, keys, matches);
      wins = beats_all([&](int stream) { return matches[stream]; });
    }
    if (wins) return hint;
    apply_candidate(data, n, p, hint, keys);  // back to the bytes as read
  }
  const int which = decode_full(data, n, p, keys, classes);
  return which < 0 ? hint : which;
}

void crypto_decode(unsigned char* data, size_t n, long pos) {
  if (!data || n == 0) return;
  decode_full(data, n, pos < 0 ? 0 : static_cast<uint64_t>(pos), streams(), text_classes());
}

bool crypto_is_sensitive_name(const char* path) {
  if (!path) return false;
  static const char* const kSensitive[] = {
      "pazienti.bin", "pazienti.tmp", "anagrafica.bin",      "anagrafica.tmp",     "default.bin",
      "registro.bin", "registro.tmp", "registro.bak",        "pazienti.bak",       "anagrafica.bak",
      "regione.bin",  "mod_pt.bin",   "raccolta_pilota.bin", "raccolta_pilota.bak"};
  const char* base = base_name(path);
  for (const char* name : kSensitive)
    if (std::strcmp(base, name) == 0) return true;
  return false;
}

bool crypto_zeros_under_known_key(const unsigned char* raw, size_t n, long pos) {
  if (!raw) return n == 0;
  const uint64_t p = pos < 0 ? 0 : static_cast<uint64_t>(pos);
  const size_t key_len = vdl_crypto_key_len ? kPasswordKeyLen : kBuiltinLen;
  auto all = [&](auto key_byte) {
    for (size_t q = 0; q < n; ++q)
      if (raw[q] != key_byte(p + q)) return false;
    return true;
  };
  if (all([](uint64_t) { return 0; })) return true;
  if (vdl_crypto_uses_password == 1) {
    if (all([&](uint64_t q) { return vdl_crypto_key[q % key_len]; })) return true;
    if (all([&](uint64_t q) { return vdl_crypto_key[q % key_len] ^ builtin_key()[q % kBuiltinLen]; })) return true;
  }
  return all([&](uint64_t q) { return builtin_key()[q % kBuiltinLen]; });
}

bool crypto_stream_coded(FILE* fp) {
  VdlOpenFile* slot = find_slot(fp);
  return slot && (slot->is_sostanze || slot->is_sensitive);
}

size_t crypto_fread_at(void* buffer, size_t size, size_t count, FILE* fp, long pos) {
  if (!fp || !buffer) return 0;
  size_t items = std::fread(buffer, size, count, fp);
  size_t n = items * size;
  if (n == 0) return items;
  VdlOpenFile* slot = find_slot(fp);
  if (!slot || !(slot->is_sostanze || slot->is_sensitive)) return items;
  slot->choice = static_cast<signed char>(
      crypto_decode_hinted(static_cast<unsigned char*>(buffer), n, pos < 0 ? 0 : pos, slot->choice));
  return items;
}

CryptoReadBatch::CryptoReadBatch() {
  streams();
  text_classes();
  ++g_batch_depth;
}

CryptoReadBatch::~CryptoReadBatch() { --g_batch_depth; }

bool crypto_adopt(FILE* fp, const char* logical_path, const char* mode) {
  return fp && record_stream(fp, logical_path, mode);
}

void crypto_reset() {
  vdl_crypto_set_password(nullptr);
  vdl_crypto_enabled = 0;
  for (VdlOpenFile& slot : vdl_open_files) slot = VdlOpenFile{};
}

}  // namespace vdl
