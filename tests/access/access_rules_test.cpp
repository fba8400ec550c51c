/*
 * Pins down the text forms and calculations behind access control: a protection switch, a user
 * record with salt and hash, and the cleaning and wiping of typed text. The parsers run through
 * tables of inputs, while the formatters are checked byte for byte and then fed back to the
 * parsers. The hash and salt tests compare against fixed numbers, so a change of algorithm shows
 * up even if it is consistent with itself. The tests share no state and can run in any order.
 */
#include "access/access_rules.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using vdl::AccessConfig;
using vdl::ProtezioneSetting;

// Makes control characters visible in failure messages: a line feed prints as a backslash and an
// n, so rows that differ only in line ends can be told apart.
std::string escaped(const char* text) {
  gchar* e = g_strescape(text, nullptr);
  std::string out = e;
  // GLib allocated the escaped text, so g_free releases it; out already holds its own copy.
  g_free(e);
  return out;
}

struct ProtezioneCase {
  const char* text;
  ProtezioneSetting expected;
};

// A number other than zero means on, so -1 and 7xyz both give on. A second line without a digit is
// malformed, not off: "si" must not pass for a zero.
TEST(ParseProtezione, Table) {
  const ProtezioneCase cases[] = {
      {"VERDALIS_PROTEZIONE_V1\n1\n", ProtezioneSetting::on},
      {"VERDALIS_PROTEZIONE_V1\n0\n", ProtezioneSetting::off},
      {"VERDALIS_PROTEZIONE_V1\n1", ProtezioneSetting::on},  // no final line feed
      {"VERDALIS_PROTEZIONE_V1\n0", ProtezioneSetting::off},
      {"VERDALIS_PROTEZIONE_V1\n  7xyz\n", ProtezioneSetting::on},  // read as atoi does
      {"VERDALIS_PROTEZIONE_V1\n-1\n", ProtezioneSetting::on},
      {"VERDALIS_PROTEZIONE_V1\n+0\n", ProtezioneSetting::off},
      {"VERDALIS_PROTEZIONE_V1\n0001\n", ProtezioneSetting::on},
      {"VERDALIS_PROTEZIONE_V1\n000\n", ProtezioneSetting::off},
      {"VERDALIS_PROTEZIONE_V1\n99999999999999999999999\n", ProtezioneSetting::on},
      // Extra content after the second line does not matter.
      {"VERDALIS_PROTEZIONE_V1\n0\n1\nancora\n", ProtezioneSetting::off},
      {"VERDALIS_PROTEZIONE_V1\n1\nqualcosa\naltro", ProtezioneSetting::on},
      // Malformed: wrong or missing tag, missing or empty second line, no digit.
      {"", ProtezioneSetting::malformed},
      {"VERDALIS_PROTEZIONE_V1", ProtezioneSetting::malformed},
      {"VERDALIS_PROTEZIONE_V1\n", ProtezioneSetting::malformed},
      {"VERDALIS_PROTEZIONE_V1\n\n1\n", ProtezioneSetting::malformed},
      {"VERDALIS_PROTEZIONE_V1\nsi\n", ProtezioneSetting::malformed},
      {"VERDALIS_PROTEZIONE_V2\n1\n", ProtezioneSetting::malformed},
      {"verdalis_protezione_v1\n1\n", ProtezioneSetting::malformed},
      {" VERDALIS_PROTEZIONE_V1\n1\n", ProtezioneSetting::malformed},
      {"VERDALIS_PROTEZIONE_V1 \n1\n", ProtezioneSetting::malformed},
      {"VERDALIS_PROTEZIONE_V1\r\n1\r\n", ProtezioneSetting::malformed},
      {"1\nVERDALIS_PROTEZIONE_V1\n", ProtezioneSetting::malformed},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vdl::parse_protezione(c.text), c.expected) << "text: \"" << escaped(c.text) << "\"";
}

TEST(ParseProtezione, EmbeddedNulIsNotPartOfTheTag) {
  // The length 26 is 22 for the tag, then the NUL, a line feed, the digit and a line feed. Without
  // it the string would end at the NUL and the test would see a bare tag.
  std::string text("VERDALIS_PROTEZIONE_V1\0\n1\n", 26);
  EXPECT_EQ(vdl::parse_protezione(text), ProtezioneSetting::malformed);
}

TEST(FormatProtezione, ExactBytesAndRoundTrip) {
  EXPECT_EQ(vdl::format_protezione(true), "VERDALIS_PROTEZIONE_V1\n1\n");
  EXPECT_EQ(vdl::format_protezione(false), "VERDALIS_PROTEZIONE_V1\n0\n");
  EXPECT_EQ(vdl::parse_protezione(vdl::format_protezione(true)), ProtezioneSetting::on);
  EXPECT_EQ(vdl::parse_protezione(vdl::format_protezione(false)), ProtezioneSetting::off);
}

// Rows with valid false carry a null user, which the loop never compares because it moves on
// first.
struct AccessCase {
  const char* text;
  bool valid;
  const char* user;
  uint64_t salt;
  uint64_t hash;
};

// Four pieces are needed, but the last may be empty: "12zz34" followed by an empty line gives salt
// 0x12 and hash 0. Unlike the protection number, leading blanks are not skipped, so " 5" reads as
// 0, and "0x10" stops at the x.
TEST(ParseAccess, Table) {
  const AccessCase cases[] = {
      {"VERDALIS_ACCESS_V1\ndottore\n0123456789abcdef\nfedcba9876543210\n", true, "dottore", 0x0123456789abcdefull,
       0xfedcba9876543210ull},
      // The final line feed does not matter.
      {"VERDALIS_ACCESS_V1\ndottore\n0000000000000001\nd5587ac10d454dee", true, "dottore", 1, 0xd5587ac10d454deeull},
      // Upper-case digits and short numbers read as hexadecimal.
      {"VERDALIS_ACCESS_V1\nRossi Mario\nABC\n1F\n", true, "Rossi Mario", 0xabc, 0x1f},
      // Reading stops at the first non-digit; none at all reads as 0.
      {"VERDALIS_ACCESS_V1\nu\n12zz34\n\n", true, "u", 0x12, 0},
      {"VERDALIS_ACCESS_V1\nu\n0x10\n 5\n", true, "u", 0, 0},
      // More than 16 digits saturate.
      {"VERDALIS_ACCESS_V1\nu\n123456789abcdef01\n1\n", true, "u", UINT64_MAX, 1},
      // Extra lines end up in the fourth piece, after the hash digits.
      {"VERDALIS_ACCESS_V1\nu\n2\n3\naltro\nancora\n", true, "u", 2, 3},
      // An empty user line still makes a valid file.
      {"VERDALIS_ACCESS_V1\n\n2\n3\n", true, "", 2, 3},
      // Invalid: missing lines, wrong tag, blanks around the tag.
      {"", false, nullptr, 0, 0},
      {"VERDALIS_ACCESS_V1\n", false, nullptr, 0, 0},
      {"VERDALIS_ACCESS_V1\ndottore\n", false, nullptr, 0, 0},
      {"VERDALIS_ACCESS_V1\ndottore\n0000000000000001", false, nullptr, 0, 0},
      {"VERDALIS_ACCESS_V2\ndottore\n1\n2\n", false, nullptr, 0, 0},
      {"VERDALIS_ACCESS_V1 \ndottore\n1\n2\n", false, nullptr, 0, 0},
      {"VERDALIS_ACCESS_V1\r\ndottore\r\n1\r\n2\r\n", false, nullptr, 0, 0},
      {"VERDALIS_PROTEZIONE_V1\n1\n2\n3\n", false, nullptr, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(escaped(c.text));
    // The output pointer is optional; without it the verdict must be the same.
    EXPECT_EQ(vdl::parse_access(c.text, nullptr), c.valid);
    AccessConfig out;
    // Values found in no row, so a parser that writes before it has accepted the whole text is
    // noticed.
    out.user = "prima";
    out.salt = 77;
    out.hash = 88;
    ASSERT_EQ(vdl::parse_access(c.text, &out), c.valid);
    if (!c.valid) {
      // An invalid file fills nothing.
      EXPECT_EQ(out.user, "prima");
      EXPECT_EQ(out.salt, 77u);
      continue;
    }
    EXPECT_EQ(out.user, c.user);
    EXPECT_EQ(out.salt, c.salt);
    EXPECT_EQ(out.hash, c.hash);
  }
}

TEST(FormatAccess, SixteenLowerCaseDigitsWithLeadingZeros) {
  AccessConfig c;
  c.user = "dottore";
  c.salt = 1;
  c.hash = 0xD5587AC10D454DEEull;
  EXPECT_EQ(vdl::format_access(c), "VERDALIS_ACCESS_V1\ndottore\n0000000000000001\nd5587ac10d454dee\n");
  // The other extreme: the largest salt fills all sixteen digits and a zero hash is still padded
  // to sixteen. The round trip below uses this pair.
  c.salt = UINT64_MAX;
  c.hash = 0;
  EXPECT_EQ(vdl::format_access(c), "VERDALIS_ACCESS_V1\ndottore\nffffffffffffffff\n0000000000000000\n");
  AccessConfig back;
  ASSERT_TRUE(vdl::parse_access(vdl::format_access(c), &back));
  EXPECT_EQ(back.user, c.user);
  EXPECT_EQ(back.salt, c.salt);
  EXPECT_EQ(back.hash, c.hash);
}

// The mix is passed explicitly, so the answer does not depend on the build setting. Stored hashes
// stop matching if this value changes.
TEST(PasswordHash, KnownAnswer) {
  EXPECT_EQ(vdl::password_hash(1, "dottore", "segreta123", 0x0123456789ABCDEFull), 0xd5587ac10d454deeull);
}

// One argument changes at a time against the same base, so a failure names the input that was
// ignored.
TEST(PasswordHash, EveryInputTakesPart) {
  const uint64_t m = 0x0123456789ABCDEFull;
  const uint64_t base = vdl::password_hash(1, "dottore", "segreta123", m);
  EXPECT_NE(vdl::password_hash(2, "dottore", "segreta123", m), base);
  EXPECT_NE(vdl::password_hash(1, "Dottore", "segreta123", m), base);
  EXPECT_NE(vdl::password_hash(1, "dottore", "segreta124", m), base);
  // Holds only while kHashMix differs from m.
  EXPECT_NE(vdl::password_hash(1, "dottore", "segreta123", vdl::kHashMix), base);
  // The ':' between user and password keeps "ab" + "c" apart from "a" + "bc".
  EXPECT_NE(vdl::password_hash(1, "ab", "c", m), vdl::password_hash(1, "a", "bc", m));
  // The default mix is the build setting.
  EXPECT_EQ(vdl::password_hash(1, "dottore", "segreta123"),
            vdl::password_hash(1, "dottore", "segreta123", VERDALIS_HASH_MIX));
}

// The whole seconds are shifted left by 32 bits and XORed with the microseconds. Here 1773566430
// is 0x69b679de and the time is 0x00064d0c9d0d95c0, so the upper half is 0x69b679de ^ 0x00064d0c =
// 0x69b034d2 and the lower half stays 0x9d0d95c0.
TEST(Salt, TimeXorSecondsShiftedLeft) {
  // 2026-03-15 09:20:30.123456 UTC, worked out by hand.
  EXPECT_EQ(vdl::salt_from_time(1773566430123456ll), 0x69b034d29d0d95c0ull);
  // One second later both halves move: the upper ends in d3 instead of d2, and the lower grows by
  // 1000000.
  EXPECT_EQ(vdl::salt_from_time(1773566431123456ll), 0x69b034d39d1cd800ull);
  EXPECT_EQ(vdl::salt_from_time(999999), 999999u);  // under a second: the time itself
  EXPECT_NE(vdl::salt_from_time(1773566430123456ll), vdl::salt_from_time(1773566430123457ll));
}

TEST(Trim, BlanksAroundGoInsideStay) {
  const std::pair<const char*, const char*> cases[] = {
      {"  segreta123  ", "segreta123"}, {"\tuno due\n", "uno due"}, {"   ", ""}, {"", ""}, {"x", "x"},
      {" \r\n\f\ty z ", "y z"},
  };
  for (const auto& [in, out] : cases) {
    // trim_blanks changes its argument in place, so the literal is copied first.
    std::string s = in;
    vdl::trim_blanks(s);
    EXPECT_EQ(s, out) << in;
  }
}

TEST(NormalizeUser, ControlCharactersBecomeSpacesThenTrimmed) {
  EXPECT_EQ(vdl::normalize_user("  dottore  "), "dottore");
  // The user takes one line of the access text. A line feed kept here would push "Mario" into the
  // place of the salt.
  EXPECT_EQ(vdl::normalize_user("Rossi\nMario"), "Rossi Mario");
  EXPECT_EQ(vdl::normalize_user("a\tb\r"), "a b");
  EXPECT_EQ(vdl::normalize_user("\n\n"), "");
  // Where char is signed these bytes are negative (0xC3 is -61), so a plain "less than 32" test
  // would take them for control characters.
  EXPECT_EQ(vdl::normalize_user("Caffè"), "Caffè");  // UTF-8 bytes are kept
}

TEST(SecretText, TrimsInPlaceAndWipesItsBuffer) {
  vdl::SecretText s("  segreta123  ");
  const char* buffer = s.c_str();
  // Measured before trimming: 14 bytes, not the 10 that remain, so the last loop also covers what
  // the trim could leave behind the new end.
  const size_t span = std::strlen(buffer);
  s.trim();
  EXPECT_EQ(s.view(), "segreta123");
  EXPECT_EQ(s.c_str(), buffer);  // same buffer: no copy made
  s.wipe();
  EXPECT_TRUE(s.empty());
  for (size_t i = 0; i < span; ++i) EXPECT_EQ(buffer[i], '\0') << i;
}

// At 200 characters the text is well past the inline room short strings usually get.
TEST(SecretText, LongTextsAreWipedToo) {
  std::string typed(200, 'k');
  vdl::SecretText s(typed.c_str());
  const char* buffer = s.c_str();
  s.wipe();
  for (size_t i = 0; i < typed.size(); ++i) ASSERT_EQ(buffer[i], '\0') << i;
  vdl::SecretText none(nullptr);
  EXPECT_TRUE(none.empty());
}

// The texts differ only in the eighth and last character, so the comparison has to reach the end.
TEST(SecretText, Comparison) {
  vdl::SecretText a("abcdefgh"), b("abcdefgh"), c("abcdefgi");
  EXPECT_TRUE(a == b);
  EXPECT_TRUE(a != c);
}

}  // namespace
