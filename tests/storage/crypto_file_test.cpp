#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "storage/crypto_file.h"
#include "storage/crypto_internal.h"
#include "storage/record_file.h"
#include "storage/reference_decoder.h"
#include "storage/storage_test_util.h"

namespace {

using storage_test::active_key;
using storage_test::builtin_key;
using storage_test::hex;
using storage_test::layer_read;
using storage_test::layer_write;
using storage_test::unhex;
using storage_test::xor_at;

class CryptoFile : public storage_test::StorageTest {};

// A slot is in use exactly while its stream pointer is set, so the count needs no other
// bookkeeping.
int used_slots() {
  int used = 0;
  for (const VdlOpenFile& slot : vdl_open_files) used += slot.fp != nullptr;
  return used;
}

// Password and flag are changed first so that the reset has something to undo. vdl_crypto_key_len
// is no byte count: it reads 0 here although the built-in key has 29 bytes.
TEST_F(CryptoFile, StartsWithTheBuiltInKeyAndProtectionOff) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  vdl::crypto_reset();
  EXPECT_EQ(active_key(), builtin_key());
  EXPECT_EQ(builtin_key().size(), 29u);
  EXPECT_EQ(vdl_crypto_key_len, 0);
  EXPECT_EQ(vdl_crypto_uses_password, 0);
  EXPECT_EQ(vdl_crypto_enabled, 0);
}

TEST_F(CryptoFile, KeyDerivationKnownAnswers) {
  struct Case {
    const char* password;
    const char* key_hex;
  };
  const Case cases[] = {
      {"password", "f98200adb67cf6840cfe9993977460de1aaee0ffbfafbc994d1217bd664bfb49"},
      {"segreta123", "112da945cde8043b0ce37598624d7cb4c7996994e2f254a3ade97710fe5f1a2a"},
  };
  for (const Case& c : cases) {
    vdl_crypto_set_password(c.password);
    EXPECT_EQ(hex(active_key()), c.key_hex) << c.password;
    EXPECT_EQ(vdl_crypto_key_len, 1) << c.password;
    EXPECT_EQ(vdl_crypto_uses_password, 1) << c.password;
  }
}

TEST_F(CryptoFile, EmptyPasswordEqualsNoPassword) {
  const char* empties[] = {"", nullptr};
  for (const char* empty : empties) {
    // A real password goes in first; otherwise the built-in key could be in force simply because
    // nothing had replaced it.
    vdl_crypto_set_password("password");
    vdl_crypto_set_password(empty);
    EXPECT_EQ(active_key(), builtin_key());
    EXPECT_EQ(vdl_crypto_key_len, 0);
    EXPECT_EQ(vdl_crypto_uses_password, 0);
  }
}

TEST_F(CryptoFile, EnabledFlagIsZeroOrOne) {
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {7, 1}, {-1, 1}, {0, 0}};
  for (auto [flag, expected] : cases) {
    vdl_crypto_set_enabled(flag);
    EXPECT_EQ(vdl_crypto_enabled, expected) << flag;
  }
}

TEST_F(CryptoFile, SensitiveNamesByBaseName) {
  // The whole base name must match, after the last slash or backslash. "pazienti.bin/" leaves an
  // empty base name and "xpazienti.bin" is a different one, so neither is sensitive, while the
  // .tmp twin of a sensitive file is.
  const std::pair<const char*, bool> cases[] = {
      {"pazienti.bin", true},
      {"pazienti.tmp", true},
      {"anagrafica.bin", true},
      {"anagrafica.tmp", true},
      {"default.bin", true},
      {"registro.bin", true},
      {"registro.tmp", true},
      {"regione.bin", true},
      {"mod_pt.bin", true},
      {"dati/pazienti.bin", true},
      {"c:\\dati\\registro.bin", true},
      {"sostanze.bin", false},
      {"sostanze.tmp", false},
      {"coordinate.bin", false},
      {"pazienti.bin.bak", false},
      {"xpazienti.bin", false},
      {"pazienti.bin/", false},
      {"", false},
  };
  for (auto [path, sensitive] : cases) EXPECT_EQ(vdl::crypto_is_sensitive_name(path), sensitive) << path;
  EXPECT_FALSE(vdl::crypto_is_sensitive_name(nullptr));
}

TEST_F(CryptoFile, ScramblingKnownAnswerAtOffset100) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  const std::string plain = std::string("ROSSI MARIO") + std::string(9, '\0');
  FILE* fp = vdl_crypto_fopen("pazienti.bin", "wb");
  ASSERT_NE(fp, nullptr);
  ASSERT_EQ(std::fseek(fp, 100, SEEK_SET), 0);
  ASSERT_EQ(vdl_crypto_fwrite(plain.data(), 1, plain.size(), fp), plain.size());
  ASSERT_EQ(vdl_crypto_fclose(fp), 0);
  std::string raw = dir.read("pazienti.bin");
  ASSERT_EQ(raw.size(), 120u);
  // The key byte is picked by file position modulo the key length: 100 % 32 = 4, so 'R' (0x52)
  // meets the fifth byte of the key, 0xcd, and gives 0x9f. Starting from the first key byte
  // instead would make every later read at this offset fail.
  EXPECT_EQ(hex(raw.substr(100)), "9fa7576845c338d9300433b4c7996994e2f254a3");
  EXPECT_EQ(layer_read("pazienti.bin", 100, 20), plain);
}

TEST_F(CryptoFile, WriteReturnsItemCount) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  FILE* fp = vdl_crypto_fopen("registro.bin", "wb");
  ASSERT_NE(fp, nullptr);
  const char data[60] = "BIANCHI";
  EXPECT_EQ(vdl_crypto_fwrite(data, 20, 3, fp), 3u);
  EXPECT_EQ(vdl_crypto_fwrite(data, 0, 3, fp), 0u);
  EXPECT_EQ(vdl_crypto_fwrite(data, 20, 0, fp), 0u);
  vdl_crypto_fclose(fp);
  // Only the 60 bytes of the first call are in the file: 3 items of 20. The two calls with a zero
  // size or count added nothing.
  EXPECT_EQ(dir.read("registro.bin"), xor_at(std::string(data, 60), 0, active_key()));
}

TEST_F(CryptoFile, LongWritesAreScrambledByPositionThroughout) {
  // Longer than the layer's internal stretches, starting at an odd offset.
  vdl_crypto_set_password("password");
  vdl_crypto_set_enabled(1);
  std::string plain;
  for (int i = 0; i < 10007; ++i) plain += static_cast<char>('A' + i % 26);
  FILE* fp = vdl_crypto_fopen("registro.bin", "wb");
  ASSERT_NE(fp, nullptr);
  std::fseek(fp, 13, SEEK_SET);
  ASSERT_EQ(vdl_crypto_fwrite(plain.data(), 1, plain.size(), fp), plain.size());
  vdl_crypto_fclose(fp);
  // Byte i must use key position 13 + i all the way through. A stretch that started again from key
  // position 0 would show here, unless it happened to begin at a multiple of the 32-byte key
  // length.
  EXPECT_EQ(dir.read("registro.bin").substr(13), xor_at(plain, 13, active_key()));
  EXPECT_EQ(layer_read("registro.bin", 13, plain.size()), plain);
}

TEST_F(CryptoFile, AppendScramblesAtTheEndWhateverThePosition) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  const std::string old(50, 'x');
  const std::string added = "VERDI LUCA, VIA ROMA";
  const long positions[] = {0, 7, 50};
  const char* modes[] = {"a+b", "ab"};
  for (const char* mode : modes) {
    for (long pos : positions) {
      dir.write("anagrafica.bin", old);
      FILE* fp = vdl_crypto_fopen("anagrafica.bin", mode);
      ASSERT_NE(fp, nullptr);
      // In append mode the C library writes at the end whatever the seek says, so the layer cannot
      // trust the current position. The key must start at 50, the old length (50 % 32 = 18), for
      // all three positions, and the 50 old bytes stay plain.
      std::fseek(fp, pos, SEEK_SET);
      ASSERT_EQ(vdl_crypto_fwrite(added.data(), 1, added.size(), fp), added.size());
      vdl_crypto_fclose(fp);
      EXPECT_EQ(dir.read("anagrafica.bin"), old + xor_at(added, 50, active_key())) << mode << " at " << pos;
    }
  }
}

TEST_F(CryptoFile, SomeFilesAreNeverScrambled) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  const std::string plain = std::string("100.0     200.0     ") + std::string(100, 'z');
  const char* names[] = {"coordinate.bin", "sostanze.bin", "sostanze.tmp", "coordinate_asp.bin", "altro.dat"};
  for (const char* name : names) {
    ASSERT_TRUE(layer_write(name, plain)) << name;
    EXPECT_EQ(dir.read(name), plain) << name;
    // Appending goes through its own choice of position, so it is checked apart from plain
    // writing: the file must hold the text twice, untouched.
    ASSERT_TRUE(layer_write(name, plain, "a+b")) << name;
    EXPECT_EQ(dir.read(name), plain + plain) << name;
  }
}

TEST_F(CryptoFile, NothingIsScrambledWhileProtectionIsOff) {
  // Setting a password changes the key but does not turn protection on; no call here sets the
  // flag, so the bytes go out as they are.
  vdl_crypto_set_password("segreta123");
  const std::string plain = "ROSSI MARIO";
  ASSERT_TRUE(layer_write("pazienti.bin", plain));
  EXPECT_EQ(dir.read("pazienti.bin"), plain);
}

TEST_F(CryptoFile, PlainSensitiveFileReadsBackUnchangedAfterPasswordIsSet) {
  std::string record(600, '\0');
  std::memcpy(&record[0], "ROSSI", 5);
  std::memcpy(&record[60], "MARIO", 5);
  std::memcpy(&record[120], "RSSMRA80A01H501U", 16);
  std::memcpy(&record[180], "Via dei Mille 12, Perugia", 25);
  ASSERT_TRUE(layer_write("pazienti.bin", record));
  const char* passwords[] = {"segreta123", "password"};
  for (const char* password : passwords) {
    vdl_crypto_set_password(password);
    vdl_crypto_set_enabled(1);
    // Each field is read by itself because the decoding is chosen per read. "ROSSI" with 55 zeros
    // scores 100 + 50 * 55 / 60 = 145 as it stands, and the empty fields score 150, the highest
    // possible, so the plain bytes win over any decoding under the password.
    for (size_t field = 0; field < 10; ++field)
      EXPECT_EQ(layer_read("pazienti.bin", static_cast<long>(field * 60), 60), record.substr(field * 60, 60))
          << password << " field " << field;
  }
}

TEST_F(CryptoFile, FilesOfEveryKeyReadBack) {
  // Written with protection on, under the built-in key (no password) or a
  // password; read back field by field under the password.
  std::string record(120, '\0');
  std::memcpy(&record[0], "Cannabis FM2", 12);
  std::memcpy(&record[60], "Farmalabor srl", 14);
  const char* writers[] = {nullptr, "segreta123"};
  for (const char* writer : writers) {
    vdl_crypto_set_password(writer);
    vdl_crypto_set_enabled(1);
    ASSERT_TRUE(layer_write("registro.bin", record));
    // Makes sure the record really was scrambled, also with no password, where the built-in key is
    // used. Otherwise the reads below would succeed on plain bytes and prove nothing.
    ASSERT_NE(dir.read("registro.bin"), record);
    vdl_crypto_set_password("segreta123");
    EXPECT_EQ(layer_read("registro.bin", 0, 60), record.substr(0, 60)) << (writer ? writer : "built-in");
    EXPECT_EQ(layer_read("registro.bin", 60, 60), record.substr(60, 60)) << (writer ? writer : "built-in");
  }
}

TEST_F(CryptoFile, ReadingNeverChangesTheFile) {
  vdl_crypto_set_password("password");
  vdl_crypto_set_enabled(1);
  const std::string plain = std::string("BIANCHI") + std::string(53, '\0');
  ASSERT_TRUE(layer_write("default.bin", plain));
  const std::string raw = dir.read("default.bin");
  EXPECT_EQ(layer_read("default.bin", 0, 60), plain);
  vdl_crypto_set_password("un'altra");
  // The result is ignored on purpose: under another password the field need not come back. What
  // counts is that a read with the wrong key leaves the file bytes alone.
  layer_read("default.bin", 0, 60);
  EXPECT_EQ(dir.read("default.bin"), raw);
}

TEST_F(CryptoFile, ScoreKnownAnswers) {
  struct Case {
    std::string bytes;
    int score;
  };
  // The score is 100 * text bytes / length plus 50 * zero bytes / length, zeros counting as text
  // too. Each division drops its remainder separately: 10 zeros in 30 give 33 + 16 = 49, not 50.
  // The range is 0 to 150.
  const Case cases[] = {
      {std::string(30, 'a'), 100},
      {"Il medico prescrive 0.5 g/die", 100},
      {std::string(30, '\0'), 150},
      {std::string(15, '\0') + std::string(15, 'x'), 125},
      {std::string(10, '\0') + std::string(20, '\x01'), 49},  // 33 + 16
      {"a\tb\nc\rd", 100},
      {std::string(30, '\x7f'), 0},
      {std::string(30, '\x85'), 0},                         // C1 controls are not printable
      {std::string(2, '\0') + std::string(1, '\x1b'), 99},  // 66 + 33
  };
  for (const Case& c : cases)
    EXPECT_EQ(vdl_crypto_plaintext_score(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()),
              c.score)
        << hex(c.bytes);
  EXPECT_EQ(vdl_crypto_plaintext_score(nullptr, 30), 0);
  EXPECT_EQ(vdl_crypto_plaintext_score(reinterpret_cast<const unsigned char*>("abc"), 0), 0);
}

TEST_F(CryptoFile, ScoreOfHighBytesFollowsTheLocale) {
  // In a UTF-8 locale the bytes 0xA0-0xFF stand for printable Latin-1 code
  // points; 0x80-0x9F are controls. The score is the same in every UTF-8
  // locale the program runs under.
  const std::string saved = std::setlocale(LC_CTYPE, nullptr);
  const std::string accented = "caff\xc3\xa8 perch\xc3\xa9 \xc3\xa0";  // "caffè perché à"
  const char* locales[] = {"C.UTF-8", "it_IT.UTF-8"};
  for (const char* locale : locales) {
    if (!std::setlocale(LC_CTYPE, locale)) {
      ADD_FAILURE() << "locale " << locale << " missing";
      continue;
    }
    auto score = [](const std::string& s) {
      return vdl_crypto_plaintext_score(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    EXPECT_EQ(score(accented), 100) << locale;
    // Only the 20 bytes 0xA0 of the 40 are printable, and there are no zeros: 100 * 20 / 40 = 50.
    EXPECT_EQ(score(std::string(20, '\xa0') + std::string(20, '\x9f')), 50) << locale;
    EXPECT_EQ(score(std::string(30, '\xff')), 100) << locale;
  }
  std::setlocale(LC_CTYPE, "C");
  const std::string high(30, '\xe0');
  EXPECT_EQ(vdl_crypto_plaintext_score(reinterpret_cast<const unsigned char*>(high.data()), high.size()), 0);
  std::setlocale(LC_CTYPE, saved.c_str());
}

TEST_F(CryptoFile, ScoreOfEveryByteValueMatchesTheClassification) {
  // Long buffers take the fast path; every byte value at every phase must
  // count as the character classification says.
  std::string all;
  // Since 7 is odd, b * 7 + round runs through all 256 byte values once in each round, and adding
  // the round moves each value to another place. The lengths tried below lie just under, at and
  // just over 16 and 64, where a block-wise loop would change over to its remainder.
  for (int round = 0; round < 5; ++round)
    for (int b = 0; b < 256; ++b) all += static_cast<char>((b * 7 + round) & 0xFF);
  for (size_t len : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{63}, size_t{64}, size_t{65}, all.size()}) {
    size_t zero = 0, ok = 0;
    for (size_t i = 0; i < len; ++i) {
      unsigned b = static_cast<unsigned char>(all[i]);
      // Bytes from 128 up are looked up as wide code points, not as pieces of UTF-8 sequences.
      // Both this count and the layer follow the locale in force, so the test fixes none.
      bool printable = b < 128 ? std::isprint(static_cast<int>(b)) : std::iswprint(static_cast<wint_t>(b));
      zero += b == 0;
      ok += b == 0 || b == 9 || b == 10 || b == 13 || printable;
    }
    int expected = static_cast<int>(100 * ok / len + 50 * zero / len);
    EXPECT_EQ(vdl_crypto_plaintext_score(reinterpret_cast<const unsigned char*>(all.data()), len), expected) << len;
  }
}

// Plain-text bytes in a UTF-8 locale (zero aside), and the others.
bool plain_ok(unsigned char v) { return (v >= 0x20 && v <= 0x7E) || v >= 0xA0 || v == 9 || v == 10 || v == 13; }
// plain_ok is false for zero, so zero has to be ruled out here: in the score it counts as text and
// earns extra points.
bool plain_bad(unsigned char v) { return v != 0 && !plain_ok(v); }

// Runs the test body under a UTF-8 locale's character classes.
class Utf8Classes {
 public:
  // The old locale name is copied in the initialiser, before the body switches to the new one. The
  // destructor puts it back even when an ASSERT leaves the test early, so the character classes do
  // not leak into later tests.
  Utf8Classes() : saved_(std::setlocale(LC_CTYPE, nullptr)) { ok_ = std::setlocale(LC_CTYPE, "C.UTF-8") != nullptr; }
  ~Utf8Classes() { std::setlocale(LC_CTYPE, saved_.c_str()); }
  bool ok() const { return ok_; }

 private:
  std::string saved_;
  bool ok_ = false;
};

// The four candidates the reader forms for the byte at position q.
std::vector<unsigned char> candidates(unsigned char x, size_t q, const std::string& k, const std::string& b) {
  // The order is part of the contract, because ties go to the lower index: 0 as read, 1 without
  // the active key, 2 without both keys, 3 without the built-in key. Each key wraps at its own
  // length, so q is a file position and not an index into the buffer.
  auto kq = static_cast<unsigned char>(k[q % k.size()]);
  auto bq = static_cast<unsigned char>(b[q % b.size()]);
  return {x, static_cast<unsigned char>(x ^ kq), static_cast<unsigned char>(x ^ kq ^ bq),
          static_cast<unsigned char>(x ^ bq)};
}

// Finds a byte for position q whose four candidates satisfy `want`.
bool find_byte(size_t q, const std::function<bool(int, unsigned char)>& want, unsigned char& out) {
  // Tries all 256 values and takes the lowest for which the four candidates satisfy the want
  // together. On failure `out` is left untouched, so the caller must look at the result first.
  for (int x = 0; x < 256; ++x) {
    auto c = candidates(static_cast<unsigned char>(x), q, active_key(), builtin_key());
    bool all = true;
    for (int i = 0; i < 4 && all; ++i) all = want(i, c[i]);
    if (all) {
      out = static_cast<unsigned char>(x);
      return true;
    }
  }
  return false;
}

int score(const std::string& s) {
  return vdl_crypto_plaintext_score(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

using Want = std::function<bool(int, unsigned char)>;

// Builds bytes for positions pos .. pos+wants.size()-1 so that each position
// meets one of the wants (each want used once): a bipartite matching of
// wants to positions, since which bytes can meet a want depends on the key
// bytes at that position. Tries later starting positions until one works.
bool build_bytes(const std::vector<Want>& wants, long& pos, std::string& out) {
  const size_t n = wants.size();
  for (pos = 0; pos < 200; ++pos) {
    // An entry of -1 means that no byte can meet that want at that position; byte values are 0 to
    // 255, so the two cannot be confused.
    std::vector<std::vector<int>> byte_for(n, std::vector<int>(n, -1));  // [want][position]
    for (size_t w = 0; w < n; ++w)
      for (size_t q = 0; q < n; ++q) {
        unsigned char x;
        if (find_byte(static_cast<size_t>(pos) + q, wants[w], x)) byte_for[w][q] = x;
      }
    std::vector<int> owner(n, -1);  // want matched to each position
    // Finds a position for want w, moving earlier wants if it must. If want 0 holds position 0 and
    // want 1 fits nowhere else, want 0 is asked to move to, say, position 1, and want 1 then takes
    // position 0. `seen` stops the recursion from trying a position twice in one search.
    std::function<bool(size_t, std::vector<bool>&)> augment = [&](size_t w, std::vector<bool>& seen) {
      for (size_t q = 0; q < n; ++q) {
        if (byte_for[w][q] < 0 || seen[q]) continue;
        seen[q] = true;
        if (owner[q] < 0 || augment(static_cast<size_t>(owner[q]), seen)) {
          owner[q] = static_cast<int>(w);
          return true;
        }
      }
      return false;
    };
    bool complete = true;
    for (size_t w = 0; w < n && complete; ++w) {
      // Starts empty for each want: positions visited for an earlier one may be free to change
      // hands now.
      std::vector<bool> seen(n, false);
      complete = augment(w, seen);
    }
    if (!complete) continue;
    out.assign(n, '\0');
    // As many wants as positions were matched, so each position has an owner here and none is
    // still -1.
    for (size_t q = 0; q < n; ++q) out[q] = static_cast<char>(byte_for[static_cast<size_t>(owner[q])][q]);
    return true;
  }
  return false;
}

// Candidate `which` of `data` read at `pos`.
std::string candidate_of(const std::string& data, long pos, int which) {
  std::string c = data;
  for (size_t j = 0; j < c.size(); ++j)
    c[j] = static_cast<char>(candidates(static_cast<unsigned char>(data[j]), static_cast<size_t>(pos) + j, active_key(),
                                        builtin_key())[which]);
  return c;
}

// Places `data` at `pos` of `name` (plain bytes, outside the layer).
void place(vdl_test::TempWorkdir& dir, const char* name, long pos, const std::string& data) {
  // The filler pushes the data to file offset `pos`, the position the bytes were built for. At
  // another offset other key bytes would apply and the scores would no longer hold.
  dir.write(name, std::string(static_cast<size_t>(pos), 'p') + data);
}

// Wants for `n` bytes in which candidate c has zeros[c] zero bytes and
// bad[c] bytes that are not plain text, all its other bytes plain text; each
// such byte is special in one candidate only.
std::vector<Want> wants_for(size_t n, const int (&zeros)[4], const int (&bad)[4]) {
  // The special bytes together must not exceed n, as the list is only filled up, never cut. With
  // one zero and five bad bytes per candidate, 24 of 30 are special and 6 are filler. The lambdas
  // capture c by value because the loop goes on changing it.
  std::vector<Want> wants;
  for (int c = 0; c < 4; ++c) {
    for (int k = 0; k < zeros[c]; ++k)
      wants.push_back([c](int i, unsigned char v) { return i == c ? v == 0 : plain_ok(v) && v != 0; });
    for (int k = 0; k < bad[c]; ++k)
      wants.push_back([c](int i, unsigned char v) { return i == c ? plain_bad(v) : plain_ok(v) && v != 0; });
  }
  while (wants.size() < n) wants.push_back([](int, unsigned char v) { return plain_ok(v) && v != 0; });
  return wants;
}

// Repeats the layer's two separate integer divisions, so it must not be folded into one. Zeros are
// part of n - bad as well as of the second term.
int expected_score(size_t n, int zeros, int bad) {
  return static_cast<int>(100 * (n - static_cast<size_t>(bad)) / n + 50 * static_cast<size_t>(zeros) / n);
}

TEST_F(CryptoFile, BufferScoring84InEveryCandidateReadsAsZeros) {
  // 30 bytes, in each candidate one zero byte and 5 that are not plain text:
  // 83 + 1 = 84, one short of the threshold.
  Utf8Classes utf8;
  ASSERT_TRUE(utf8.ok());
  // Only the password is needed: the bytes are put in the file by hand, so the writing side and
  // its flag take no part.
  vdl_crypto_set_password("segreta123");
  ASSERT_EQ(expected_score(30, 1, 5), 84);
  long pos = 0;
  std::string data;
  ASSERT_TRUE(build_bytes(wants_for(30, {1, 1, 1, 1}, {5, 5, 5, 5}), pos, data));
  // Checks the constructed bytes before the layer reads them, so that a failure further down
  // points at the choice of candidate and not at the construction.
  for (int i = 0; i < 4; ++i) ASSERT_EQ(score(candidate_of(data, pos, i)), 84) << "candidate " << i;
  place(dir, "pazienti.bin", pos, data);
  EXPECT_EQ(layer_read("pazienti.bin", pos, 30), std::string(30, '\0'));
  // Files that are not sensitive are never decoded.
  place(dir, "coordinate.bin", pos, data);
  EXPECT_EQ(layer_read("coordinate.bin", pos, 30), data);

  // One candidate at exactly 85 (3 zeros, 6 others: 80 + 5) is read.
  ASSERT_EQ(expected_score(30, 3, 6), 85);
  for (int winner = 0; winner < 4; ++winner) {
    int zeros[4] = {1, 1, 1, 1};
    int bad[4] = {5, 5, 5, 5};
    // The winner's 9 special bytes and 6 for each of the others make 27 of 30. The others stay at
    // 84, so an earlier candidate below the threshold must not keep a later one from being chosen.
    zeros[winner] = 3;
    bad[winner] = 6;
    ASSERT_TRUE(build_bytes(wants_for(30, zeros, bad), pos, data)) << winner;
    ASSERT_EQ(score(candidate_of(data, pos, winner)), 85) << winner;
    place(dir, "pazienti.bin", pos, data);
    EXPECT_EQ(layer_read("pazienti.bin", pos, 30), candidate_of(data, pos, winner)) << winner;
  }
}

TEST_F(CryptoFile, StrictlyGreaterScoreWinsAndTiesKeepTheEarlier) {
  Utf8Classes utf8;
  ASSERT_TRUE(utf8.ok());
  vdl_crypto_set_password("password");
  struct Case {
    int zeros[4];
    int bad[4];
    int winner;
  };
  const Case cases[] = {
      {{0, 0, 0, 0}, {0, 0, 0, 0}, 0},  // all 100: the bytes as read
      {{0, 1, 0, 0}, {0, 0, 0, 0}, 0},  // one zero in 60 adds nothing: still a tie
      {{0, 2, 0, 0}, {0, 0, 0, 0}, 1},  // 101
      {{0, 2, 2, 0}, {0, 0, 0, 0}, 1},  // 101 twice: the earlier
      {{0, 0, 2, 4}, {0, 0, 0, 0}, 3},  // 101 < 103
      {{0, 0, 0, 0}, {3, 4, 1, 2}, 2},  // 95, 93, 98, 96
      {{0, 0, 0, 0}, {1, 0, 0, 0}, 1},  // 98 against 100
  };
  for (const Case& c : cases) {
    long pos = 0;
    std::string data;
    ASSERT_TRUE(build_bytes(wants_for(60, c.zeros, c.bad), pos, data)) << c.winner;
    for (int i = 0; i < 4; ++i)
      ASSERT_EQ(score(candidate_of(data, pos, i)), expected_score(60, c.zeros[i], c.bad[i])) << i;
    // The position found by build_bytes differs from case to case, so the same value has to be
    // used for placing, reading and forming the expected candidate.
    place(dir, "anagrafica.bin", pos, data);
    EXPECT_EQ(layer_read("anagrafica.bin", pos, 60), candidate_of(data, pos, c.winner)) << c.winner;
  }
}

TEST_F(CryptoFile, WithoutPasswordOnlyTheBuiltInCandidateIsTried) {
  // Scrambled under a password, read with none: neither plain nor built-in
  // decoding looks like text, so the field reads as zeros.
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  const std::string plain = std::string("ROSSI MARIO") + std::string(49, '\0');
  ASSERT_TRUE(layer_write("pazienti.bin", plain));
  const std::string raw = dir.read("pazienti.bin");
  // With no password the active key is the built-in key, so the four candidates shrink to two: the
  // bytes as read, and the bytes without the built-in key.
  vdl_crypto_set_password(nullptr);
  ASSERT_LT(std::max(score(raw), score(xor_at(raw, 0, builtin_key()))), 85);
  EXPECT_EQ(layer_read("pazienti.bin", 0, 60), std::string(60, '\0'));
}

TEST_F(CryptoFile, DecodingMatchesTheStraightforwardAlgorithm) {
  // Random stretches of text, scrambled text, zeros and noise, read at random
  // positions under every key state: the layer gives what four full
  // candidate copies give.
  std::mt19937 random(20240611);
  const char* passwords[] = {nullptr, "segreta123", "password", "x"};
  const std::string text = "Olio di cannabis FM2 0,5 g/die \xc3\xa8 \t\n";
  for (int round = 0; round < 4000; ++round) {
    vdl_crypto_set_password(passwords[round % 4]);
    size_t n = random() % 300;
    if (round % 50 == 0) n = 5000 + random() % 5000;
    long pos = static_cast<long>(random() % 2000);
    std::string raw(n, '\0');
    int kind = static_cast<int>(random() % 5);
    for (size_t i = 0; i < n; ++i) {
      unsigned r = static_cast<unsigned>(random());
      raw[i] = kind == 0 ? static_cast<char>(r) : (r % 3 == 0) ? '\0' : text[r % text.size()];
    }
    if (kind == 2) raw = xor_at(raw, static_cast<size_t>(pos), active_key());
    if (kind == 3) raw = xor_at(raw, static_cast<size_t>(pos), builtin_key());
    if (kind == 4)
      raw = xor_at(xor_at(raw, static_cast<size_t>(pos), active_key()), static_cast<size_t>(pos), builtin_key());
    std::string got = raw;
    vdl::crypto_decode(reinterpret_cast<unsigned char*>(got.data()), got.size(), pos);
    const std::string want = storage_reference::decode(raw, pos);
    ASSERT_EQ(got, want) << "round " << round << " n " << n << " pos " << pos;
    // Told any decoding as the previous read's, the result is the same: the
    // right guess is taken only when no other decoding could score more.
    for (int hint = -1; hint <= 3; ++hint) {
      std::string hinted = raw;
      vdl::crypto_decode_hinted(reinterpret_cast<unsigned char*>(hinted.data()), hinted.size(), pos, hint);
      ASSERT_EQ(hinted, want) << "round " << round << " hint " << hint << " n " << n << " pos " << pos;
    }
    ASSERT_EQ(score(raw), storage_reference::score(reinterpret_cast<const unsigned char*>(raw.data()), n));
  }
}

std::string scrambled_sostanze(size_t size) {
  std::string plain(size, '\0');
  for (size_t i = 0; i < size; i += 120) {
    std::string name = "Bedrocan " + std::to_string(i / 120);
    // The copy is limited to what is left of the last record: with size 250 the third record
    // starts at 240 and has 10 bytes, just enough for "Bedrocan 2".
    std::memcpy(&plain[i], name.data(), std::min(name.size(), size - i));
  }
  return xor_at(plain, 0, builtin_key());
}

TEST_F(CryptoFile, OldScrambledSostanzeIsConvertedOnce) {
  struct Case {
    size_t size;
    const char* mode;
    bool converted;
  };
  // The file is rewritten only if it is opened for reading alone, consists of whole 120-byte
  // records (250 leaves 10 over) and is not too large: 8738 records are converted and 8739 are
  // not, two sizes on either side of 1 MiB.
  const Case cases[] = {
      {240, "rb", true},     {120, "r", true},    {250, "rb", false},  {1048680, "rb", false},
      {1048560, "rb", true}, {240, "r+b", false}, {240, "a+b", false}, {240, "rb+", false},
  };
  for (const Case& c : cases) {
    const std::string scrambled = scrambled_sostanze(c.size);
    // XOR with the same key from the same offset undoes itself, so the helper's scrambled bytes
    // give back the plain text.
    const std::string plain = xor_at(scrambled, 0, builtin_key());
    dir.write("sostanze.bin", scrambled);
    FILE* fp = vdl_crypto_fopen("sostanze.bin", c.mode);
    ASSERT_NE(fp, nullptr) << c.size;
    // The handle reads plain text either way.
    std::string field(60, '\0');
    ASSERT_EQ(vdl_crypto_fread(field.data(), 1, 60, fp), 60u);
    EXPECT_EQ(field, plain.substr(0, 60)) << c.size << " " << c.mode;
    vdl_crypto_fclose(fp);
    EXPECT_EQ(dir.read("sostanze.bin") == plain, c.converted) << c.size << " " << c.mode;
    if (!c.converted) {
      EXPECT_EQ(dir.read("sostanze.bin"), scrambled) << c.size << " " << c.mode;
    }
  }
}

TEST_F(CryptoFile, PlainSostanzeIsLeftAlone) {
  // Three whole records opened with "rb" meet the conditions on size and mode, so only the content
  // can keep this file from being converted.
  std::string plain = xor_at(scrambled_sostanze(360), 0, builtin_key());
  dir.write("sostanze.bin", plain);
  FILE* fp = vdl_crypto_fopen("sostanze.bin", "rb");
  ASSERT_NE(fp, nullptr);
  vdl_crypto_fclose(fp);
  EXPECT_EQ(dir.read("sostanze.bin"), plain);
  // Only "sostanze.bin" is converted.
  dir.write("altro.bin", scrambled_sostanze(240));
  fp = vdl_crypto_fopen("altro.bin", "rb");
  ASSERT_NE(fp, nullptr);
  vdl_crypto_fclose(fp);
  EXPECT_EQ(dir.read("altro.bin"), scrambled_sostanze(240));
}

TEST_F(CryptoFile, OpenFailureReturnsNullAndRecordsNothing) {
  EXPECT_EQ(vdl_crypto_fopen("manca/pazienti.bin", "rb"), nullptr);
  EXPECT_EQ(vdl_crypto_fopen("pazienti.bin", "rb"), nullptr);
  EXPECT_EQ(vdl_crypto_fopen(nullptr, "rb"), nullptr);
  EXPECT_EQ(vdl_crypto_fopen("pazienti.bin", nullptr), nullptr);
  EXPECT_EQ(used_slots(), 0);
}

TEST_F(CryptoFile, SlotsLiveFromOpenToClose) {
  FILE* a = vdl_crypto_fopen("pazienti.bin", "wb");
  FILE* b = vdl_crypto_fopen("coordinate.bin", "wb");
  ASSERT_TRUE(a && b);
  // A file that is not sensitive takes a slot too, which is why the table can fill up without any
  // scrambled file.
  EXPECT_EQ(used_slots(), 2);
  EXPECT_EQ(vdl_crypto_fclose(a), 0);
  EXPECT_EQ(used_slots(), 1);
  EXPECT_EQ(vdl_crypto_fclose(b), 0);
  EXPECT_EQ(used_slots(), 0);
  EXPECT_EQ(vdl_crypto_fclose(nullptr), EOF);
  // A stream opened outside the layer is simply closed.
  FILE* plain = std::fopen("altro.bin", "wb");
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(vdl_crypto_fclose(plain), 0);
}

TEST_F(CryptoFile, SensitiveFileIsRefusedWhenNoSlotIsFree) {
  // A sensitive file without a slot would be written in plain form.
  std::vector<FILE*> open;
  for (int i = 0; i < kVdlOpenFileSlots; ++i) {
    FILE* fp = vdl_crypto_fopen(("coordinate" + std::to_string(i) + ".bin").c_str(), "wb");
    ASSERT_NE(fp, nullptr) << i;
    open.push_back(fp);
  }
  EXPECT_EQ(used_slots(), kVdlOpenFileSlots);
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  EXPECT_EQ(vdl_crypto_fopen("pazienti.bin", "wb"), nullptr);
  // Refused like a sensitive file although its name does not count as one, whereas the ordinary
  // file opened next is let through without a slot and written as it is.
  EXPECT_EQ(vdl_crypto_fopen("sostanze.bin", "wb"), nullptr);
  FILE* extra = vdl_crypto_fopen("coordinate_extra.bin", "wb");
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(vdl_crypto_fwrite("12", 1, 2, extra), 2u);
  EXPECT_EQ(vdl_crypto_fclose(extra), 0);
  EXPECT_EQ(dir.read("coordinate_extra.bin"), "12");
  for (FILE* fp : open) vdl_crypto_fclose(fp);
  EXPECT_EQ(used_slots(), 0);
  // Shows that the refusal was not lasting: once the slots are given back the same name opens
  // again and its bytes are scrambled.
  ASSERT_TRUE(layer_write("pazienti.bin", "ROSSI"));
  EXPECT_EQ(dir.read("pazienti.bin"), xor_at("ROSSI", 0, active_key()));
}

TEST_F(CryptoFile, StaleSlotOfAHandleClosedOutsideTheLayerIsForgotten) {
  // A handle closed behind the layer's back can come back from the C library
  // for another file: the new file's name decides, not the stale slot.
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  FILE* fp = std::fopen("coordinate.bin", "wb");
  ASSERT_NE(fp, nullptr);
  ASSERT_TRUE(vdl::crypto_adopt(fp, "pazienti.bin", "wb"));
  // The second call stands for the reused handle. It must replace the slot and not add another,
  // hence the count of 1; if the sensitive name were still found for this stream, "100" would
  // reach the file scrambled.
  ASSERT_TRUE(vdl::crypto_adopt(fp, "coordinate.bin", "wb"));
  EXPECT_EQ(used_slots(), 1);
  EXPECT_EQ(vdl_crypto_fwrite("100", 1, 3, fp), 3u);
  vdl_crypto_fclose(fp);
  EXPECT_EQ(dir.read("coordinate.bin"), "100");
}

}  // namespace

namespace {

// What every reader of the layer hands back for `stored`, field by field
// (`widths` repeated over the whole records, then the tail in one piece),
// as the straightforward decoder gives it for each read on its own.
std::string reference_by_fields(const std::string& stored, const std::vector<size_t>& widths, size_t record) {
  std::string out;
  size_t pos = 0;
  while (pos + record <= stored.size())
    for (size_t w : widths) {
      out += storage_reference::decode(stored.substr(pos, w), static_cast<long>(pos));
      pos += w;
    }
  if (pos < stored.size()) out += storage_reference::decode(stored.substr(pos), static_cast<long>(pos));
  return out;
}

}  // namespace

TEST_F(CryptoFile, ReadsThatFollowTheirFilesDecodingGiveWhatEachReadAloneGives) {
  // The readers carry the decoding of one read over to the next. Files as
  // the program writes them — a registry under each key state, a register
  // whose entries were appended plain, under the built-in key and under two
  // passwords, and the same files damaged (bytes flipped in a field, a torn
  // last record) — must read exactly as the straightforward decoder reads
  // each field alone, under the key states the program reads them with.
  const std::string text = "Olio di cannabis FM2 0,5 g/die \xc3\xa8 ROSSI MARIO via Roma 12";
  const vdl::RecordLayout registry = vdl::RecordLayout::text_fields(12);
  const vdl::RecordLayout entry = vdl::RecordLayout::text_fields(17);
  auto records_of = [&](const vdl::RecordLayout& layout, int count, int seed) {
    std::vector<vdl::Record> out;
    std::mt19937 random(static_cast<unsigned>(seed));
    for (int r = 0; r < count; ++r) {
      vdl::Record rec = vdl::empty_record(layout);
      for (size_t f = 0; f < layout.field_widths.size(); ++f) {
        // Empty, short, and full fields (59 bytes of text, no padding); the
        // first field of a batch is empty, where a file's encoding changes.
        size_t len = (random() % 3 == 0 || (r == 0 && f == 0)) ? 0 : (random() % 4 == 0) ? 59 : random() % 40;
        std::string value;
        for (size_t i = 0; i < len; ++i) value += text[(random() + i) % text.size()];
        vdl::field_put(rec, f * vdl::kFieldWidth, value.c_str());
      }
      out.push_back(rec);
    }
    return out;
  };
  struct KeyState {
    const char* password;
    int enabled;
  };
  const KeyState states[] = {{nullptr, 0}, {nullptr, 1}, {"segreta123", 1}, {"password", 1}};
  struct Case {
    std::string name;
    const char* file;
    const vdl::RecordLayout* layout;
    std::string stored;
  };
  std::vector<Case> cases;
  for (const KeyState& s : states) {
    vdl::crypto_reset();
    vdl_crypto_set_password(s.password);
    vdl_crypto_set_enabled(s.enabled);
    ASSERT_TRUE(vdl::rewrite_records("pazienti.bin", registry, records_of(registry, 40, s.enabled * 7 + 1)));
    cases.push_back({std::string("registry ") + (s.password ? s.password : "-") + (s.enabled ? " on" : " off"),
                     "pazienti.bin", &registry, dir.read("pazienti.bin")});
  }
  ::unlink("registro.bin");
  int seed = 100;
  for (int round = 0; round < 3; ++round)
    for (const KeyState& s : states) {
      vdl::crypto_reset();
      vdl_crypto_set_password(s.password);
      vdl_crypto_set_enabled(s.enabled);
      for (const vdl::Record& r : records_of(entry, 3, ++seed))
        ASSERT_TRUE(vdl::append_record("registro.bin", entry, r));
    }
  cases.push_back({"mixed register", "registro.bin", &entry, dir.read("registro.bin")});
  const size_t n_clean = cases.size();
  for (size_t c = 0; c < n_clean; ++c) {
    std::string flipped = cases[c].stored;
    for (size_t i = 70; i < flipped.size(); i += 997) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    for (size_t i = 125; i < 160 && i < flipped.size(); ++i) flipped[i] = static_cast<char>(0xFF);
    cases.push_back({cases[c].name + ", bytes flipped", cases[c].file, cases[c].layout, flipped});
    std::string torn = cases[c].stored.substr(0, cases[c].stored.size() - cases[c].layout->record_size / 2);
    cases.push_back({cases[c].name + ", torn", cases[c].file, cases[c].layout, torn});
  }
  for (const Case& c : cases)
    for (const KeyState& s : states) {
      SCOPED_TRACE(c.name + " read with " + (s.password ? s.password : "no password"));
      vdl::crypto_reset();
      vdl_crypto_set_password(s.password);
      vdl_crypto_set_enabled(s.enabled);
      dir.write(c.file, c.stored);
      const std::vector<size_t>& widths = c.layout->field_widths;
      const size_t size = c.layout->record_size;
      const std::string want = reference_by_fields(c.stored, widths, size);
      const size_t whole = c.stored.size() / size * size;

      std::string by_fields;
      vdl::read_whole_by_fields(c.file, *c.layout, by_fields);
      EXPECT_EQ(by_fields, want);

      std::vector<vdl::Record> records;
      vdl::read_all_records_checked(c.file, *c.layout, records);
      std::string joined;
      for (const vdl::Record& r : records) joined += r;
      std::string forced = want.substr(0, whole);
      for (size_t at = vdl::kFieldWidth - 1; at < forced.size(); at += vdl::kFieldWidth) forced[at] = '\0';
      EXPECT_EQ(joined, forced);
      ASSERT_TRUE(vdl::read_all_records(c.file, *c.layout, records));
      joined.clear();
      for (const vdl::Record& r : records) joined += r;
      EXPECT_EQ(joined, forced);

      std::vector<std::string> names;
      ASSERT_TRUE(vdl::read_field_of_all(c.file, size, 60, 60, names));
      ASSERT_EQ(names.size(), whole / size);
      for (size_t r = 0; r < names.size(); ++r) EXPECT_EQ(names[r], vdl::field_get(forced, r * size + 60)) << r;

      // Whole entries in one read each, as the register's own readers do.
      FILE* fp = vdl_crypto_fopen(c.file, "rb");
      ASSERT_NE(fp, nullptr);
      std::string buffer(size, '\0');
      for (size_t pos = 0; pos + size <= c.stored.size(); pos += size) {
        ASSERT_EQ(vdl_crypto_fread(buffer.data(), 1, size, fp), size);
        EXPECT_EQ(buffer, storage_reference::decode(c.stored.substr(pos, size), static_cast<long>(pos))) << pos;
      }
      vdl_crypto_fclose(fp);
    }
}
