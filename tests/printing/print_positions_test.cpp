/*
 * Checks the stored positions of the four print blocks: how their files are read, what stands in
 * for a missing value, and how a save behaves when a call fails. A file holds two ten-byte text
 * fields; leggi_posizione gives them as x and y texts, while posizione_stampa turns them into
 * millimetres and fills the gaps. The stepping of a position in its entry is tested apart, on text
 * alone.
 */
#include "printing/print_positions.h"

#include <gtest/gtest.h>

#include <string>

#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/temp_dir.h"

namespace {

using vdl::BloccoStampa;

// Builds the twenty bytes of a position file: campi("130", "-4") puts "130" at byte 0 and "-4" at
// byte 10, with zeros in between. The texts overwrite the zeros in place, so the length stays 20
// as long as each fits its field.
std::string campi(const std::string& a, const std::string& b) {
  std::string out(20, '\0');
  out.replace(0, a.size(), a);
  out.replace(10, b.size(), b);
  return out;
}

class PrintPositionsTest : public ::testing::Test {
 protected:
  void TearDown() override {
    vdl::io::io_reset();
    vdl::crypto_reset();
  }
  vdl_test::TempWorkdir env;
};

TEST_F(PrintPositionsTest, NoFilesGiveThePrintFallbacks) {
  struct Case {
    BloccoStampa b;
    int x, y;
  } cases[] = {{BloccoStampa::Timbro, 138, 75},
               {BloccoStampa::Testo, 30, 30},
               {BloccoStampa::Data, 92, 87},
               {BloccoStampa::Asp, 45, 150}};
  for (const auto& c : cases) {
    vdl::PuntoMm p = vdl::posizione_stampa(c.b);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
    // Reading the texts does not apply the fallback: a missing file stays visible as two empty
    // fields.
    vdl::TestiPosizione t = vdl::leggi_posizione(c.b);
    EXPECT_EQ(t.x, "");
    EXPECT_EQ(t.y, "");
  }
}

TEST_F(PrintPositionsTest, WindowDefaultsDifferFromThePrintFallbacks) {
  struct Case {
    BloccoStampa b;
    int x, y;
  } cases[] = {{BloccoStampa::Timbro, 130, 68},
               {BloccoStampa::Testo, 10, 50},
               {BloccoStampa::Data, 100, 81},
               {BloccoStampa::Asp, 110, 36}};
  for (const auto& c : cases) {
    EXPECT_EQ(vdl::default_finestra(c.b).x, c.x);
    EXPECT_EQ(vdl::default_finestra(c.b).y, c.y);
  }
}

TEST_F(PrintPositionsTest, AnEmptyFieldFallsBackAloneAndAspStoresYFirst) {
  env.write("coordinate.bin", campi("", "70"));
  // This block keeps y in the first field, so "36" is its y and "110" its x; leggi_campi gives the
  // fields in file order.
  env.write("coordinate_asp.bin", campi("36", "110"));
  vdl::PuntoMm timbro = vdl::posizione_stampa(BloccoStampa::Timbro);
  EXPECT_EQ(timbro.x, 138);
  EXPECT_EQ(timbro.y, 70);
  vdl::PuntoMm asp = vdl::posizione_stampa(BloccoStampa::Asp);
  EXPECT_EQ(asp.x, 110);
  EXPECT_EQ(asp.y, 36);
  EXPECT_EQ(vdl::leggi_campi(BloccoStampa::Asp).primo, "36");
}

// Leading blanks and a sign are accepted, then digits up to the first other character; with no
// digit there the value is 0, not the fallback.
TEST_F(PrintPositionsTest, FieldsAreReadByTheDecimalPrefixRuleOnNineCharacters) {
  struct Case {
    std::string field;
    int value;
  } cases[] = {
      {"12", 12},
      {"  -7", -7},
      {"+5", 5},
      {"12mm", 12},
      {"x12", 0},
      {"-", 0},
      {"1234567890", 123456789},  // the tenth character is never read
      {"999999999", 999999999},
      {"-99999999", -99999999},
  };
  for (const auto& c : cases) EXPECT_EQ(vdl::valore_campo(c.field), c.value) << c.field;
  // A file whose first field fills all ten bytes: still 9 characters read.
  std::string bytes = std::string("1234567890") + campi("", "5").substr(10);
  env.write("coordinate_testo.bin", bytes);
  EXPECT_EQ(vdl::leggi_posizione(BloccoStampa::Testo).x, "123456789");
  EXPECT_EQ(vdl::posizione_stampa(BloccoStampa::Testo).x, 123456789);
  EXPECT_EQ(vdl::posizione_stampa(BloccoStampa::Testo).y, 5);
}

TEST_F(PrintPositionsTest, SavingWritesTwentyBytesInTheFileOrder) {
  ASSERT_TRUE(vdl::salva_posizione(BloccoStampa::Asp, "110", "36"));
  // The length is given because the text contains zeros. The literal is split before "110" because
  // digits right after \0 would be read as part of the octal escape.
  EXPECT_EQ(env.read("coordinate_asp.bin"), std::string("36\0\0\0\0\0\0\0\0"
                                                        "110\0\0\0\0\0\0\0",
                                                        20));
  ASSERT_TRUE(vdl::salva_posizione(BloccoStampa::Timbro, "130", "-4"));
  EXPECT_EQ(env.read("coordinate.bin"), campi("130", "-4"));
  // An over-long text keeps 9 bytes and its terminator.
  ASSERT_TRUE(vdl::salva_posizione(BloccoStampa::Testo, "12345678901234", ""));
  EXPECT_EQ(env.read("coordinate_testo.bin"), campi("123456789", ""));
}

// Whatever call fails, the file holds the old position or the new one, and
// the save says which.
TEST_F(PrintPositionsTest, AFailedSaveKeepsTheOldFile) {
  const std::string vecchio = campi("100", "81"), nuovo = campi("5", "6");
  int failures = 0;
  for (long n = 1; n <= 10; ++n) {
    // Puts the old position back with no fault armed, so each round starts from the same file.
    ASSERT_TRUE(vdl::salva_posizione(BloccoStampa::Data, "100", "81"));
    vdl::io::io_fail_nth(n);
    bool ok = vdl::salva_posizione(BloccoStampa::Data, "5", "6");
    bool fired = vdl::io::io_fault_fired();
    vdl::io::io_reset();
    std::string now = env.read("coordinate_data.bin");
    // A fault may strike and the save still succeed, so only refused saves are counted; the final
    // check makes sure there was at least one.
    if (fired && !ok) ++failures;
    EXPECT_EQ(now, ok ? nuovo : vecchio) << "fault at " << n;
  }
  EXPECT_GT(failures, 0);
}

// A step that would not fit the entry leaves the value alone: "-999" minus 1 needs five characters
// where four are shown. Longer input is first held at the nine-character limits, so
// "-123456789012" counts as -99999999 and plus 1 gives "-99999998".
TEST(PassoPosizione, StepsReadThePrefixAndStopAtWhatTheEntryShows) {
  struct Case {
    std::string text;
    int delta, max_chars;
    std::string out;
  } cases[] = {
      {"", +1, 4, "1"},
      {"", -1, 4, "-1"},
      {"abc", +1, 4, "1"},
      {"12", -1, 4, "11"},
      {"0", -1, 4, "-1"},
      {" 7x", +1, 4, "8"},
      {"9999", +1, 4, "9999"},  // "10000" would be cut to "1000" by the entry
      {"-999", -1, 4, "-999"},
      {"9998", +1, 4, "9999"},
      {"999999999", +1, 9, "999999999"},
      {"-99999999", -1, 9, "-99999999"},
      {"123456789012345678901234", -1, 9, "999999998"},  // an unlimited entry: saturated, not wrapped
      {"-123456789012", +1, 9, "-99999998"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vdl::passo_posizione(c.text, c.delta, c.max_chars), c.out) << c.text << " " << c.delta;
}

}  // namespace
