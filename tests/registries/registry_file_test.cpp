// The registry file mechanism on layouts other than the raw materials': a
// 600-byte patients-like file (ten fields, name order with the ASCII letters
// folded, no record dropped, sorted only from two records on) and a 720-byte
// doctors-like file listed as "first name surname".
#include "registries/registry_file.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/temp_dir.h"

using vdl_test::TempWorkdir;

namespace {

// A record of `n` 60-byte fields: the given texts, then empty fields.
std::string raw(size_t n, std::vector<std::string> fields) {
  // The NUL fill leaves each short text terminated and the unused fields empty. Field i starts at
  // byte i * 60, so the second text lands at byte 60. A text must stay within 59 bytes to keep its
  // terminator, and there must be at most `n` of them.
  std::string r(n * 60, '\0');
  for (size_t i = 0; i < fields.size(); ++i) r.replace(i * 60, fields[i].size(), fields[i]);
  return r;
}
// A 600-byte record. The code goes to the seventh field, at byte 360, which the sort rule does not
// look at, so tests use it as a tag to tell records with equal names apart.
std::string paziente(const std::string& name, const std::string& code = "") {
  return raw(10, {name, "Via Roma 1", "Palermo", "PA", "90100", "091", code});
}

vdl::RegistryFile pazienti_file() { return {"pazienti.bin", vdl::RecordLayout::text_fields(10)}; }
vdl::RegistryFile medici_file() { return {"anagrafica.bin", vdl::RecordLayout::text_fields(12)}; }

// The rule compares the name field alone, so records whose names differ only in case count as
// equal and must keep their file order. With min_records at 2, a file of one record is not sorted.
vdl::SortRule patients_rule() {
  vdl::SortRule rule;
  rule.less = vdl::order_by_field_folded(0);
  rule.min_records = 2;
  return rule;
}

bool listable(const vdl::Record& r) { return vdl::field_has_text(r, 0); }
std::string name_of(const vdl::Record& r) { return vdl::field_get(r, 0); }

// The encryption settings and the injected I/O faults live outside the fixture, so both are reset
// before each test; otherwise a password or a pending fault from one test would change the next
// one.
class RegistryFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::crypto_reset();
    vdl::io::io_reset();
  }
  TempWorkdir env;
};

// The codes 1 to 7 record the starting positions. The three spellings of "bianchi" carry 2, 4 and
// 5 and must come out in that sequence, which only a stable sort on the folded name gives.
TEST_F(RegistryFileTest, FoldedOrderKeepsEqualNamesInTheirOrderAndPutsNonAsciiLast) {
  env.write("pazienti.bin", paziente("\xC3\xA1vila", "1") + paziente("bianchi", "2") + paziente("Zeta", "3") +
                                paziente("Bianchi", "4") + paziente("BIANCHI", "5") + paziente("bianc", "6") +
                                paziente("", "7"));
  EXPECT_EQ(vdl::registry_sort(pazienti_file(), patients_rule()), vdl::SortOutcome::kRewritten);
  // Nothing is dropped; empty first, the shorter text before the longer one
  // that begins with it, equal folded names in file order, the non-ASCII byte
  // after every ASCII letter.
  EXPECT_EQ(env.read("pazienti.bin"), paziente("", "7") + paziente("bianc", "6") + paziente("bianchi", "2") +
                                          paziente("Bianchi", "4") + paziente("BIANCHI", "5") + paziente("Zeta", "3") +
                                          paziente("\xC3\xA1vila", "1"));
}

// Checks the sort against a plain exchange sort written here, so the expected bytes do not depend
// on the code under test. With 300 records and ten names there are many ties, and the loop number
// stored as the code exposes a swapped tie.
TEST_F(RegistryFileTest, FoldedOrderMatchesTheExchangeSortOnRandomNames) {
  std::mt19937 rng(11);
  // '[', '_' and '`' lie between 'Z' and 'a' in ASCII. Folded to lower case, "[x" sorts before
  // "abate" (0x5B against 0x61); folded to upper case it would sort after "ABATE", so these names
  // pin the direction of the folding.
  const char* pool[] = {"rossi", "Rossi", "ROSSI", "Rossini", "ross", "[x", "_y", "`z", "Abate", "abate"};
  std::vector<std::string> recs;
  std::string bytes;
  for (int i = 0; i < 300; ++i) {
    recs.push_back(paziente(pool[rng() % 10], std::to_string(i)));
    bytes += recs.back();
  }
  env.write("pazienti.bin", bytes);
  ASSERT_EQ(vdl::registry_sort(pazienti_file(), patients_rule()), vdl::SortOutcome::kRewritten);
  auto greater = [](const std::string& a, const std::string& b) {
    // Going through c_str() cuts the 60-byte field at its first NUL, so the padding takes no part
    // in the comparison.
    std::string x = a.substr(0, 60).c_str(), y = b.substr(0, 60).c_str();
    // tolower is undefined for negative values other than EOF, so the char passes through unsigned
    // char first.
    for (auto& c : x) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (auto& c : y) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return x > y;
  };
  // Each pass moves the greatest remaining name to the end, so pass p can stop p pairs earlier.
  // Only strictly greater neighbours are swapped, which keeps ties in file order.
  for (size_t p = 0; p + 1 < recs.size(); ++p)
    for (size_t i = 0; i + 1 < recs.size() - p; ++i)
      if (greater(recs[i], recs[i + 1])) std::swap(recs[i], recs[i + 1]);
  std::string expected;
  for (const auto& r : recs) expected += r;
  EXPECT_EQ(env.read("pazienti.bin"), expected);
}

TEST_F(RegistryFileTest, FewerRecordsThanTheRuleAsksLeaveTheFileAlone) {
  // One whole record plus 30 stray bytes: 630 bytes that count as one record. Below the minimum
  // nothing is written, so even the stray tail must still be there afterwards.
  std::string one = paziente("zeta") + std::string(30, '\x01');
  env.write("pazienti.bin", one);
  EXPECT_EQ(vdl::registry_sort(pazienti_file(), patients_rule()), vdl::SortOutcome::kTooFew);
  EXPECT_EQ(env.read("pazienti.bin"), one);
  // Two records: sorted, the incomplete tail is gone.
  env.write("pazienti.bin", paziente("zeta") + paziente("alfa") + std::string(30, '\x01'));
  EXPECT_EQ(vdl::registry_sort(pazienti_file(), patients_rule()), vdl::SortOutcome::kRewritten);
  EXPECT_EQ(env.read("pazienti.bin"), paziente("alfa") + paziente("zeta"));
}

TEST_F(RegistryFileTest, ListingShowsEveryNamedRecordAccentedOrNotAndKeepsEachRowsRecordIndex) {
  env.write("pazienti.bin", paziente("ANNA BIANCHI") +
                                paziente("N\xC3\x93"
                                         "E") +
                                paziente("") + paziente("MARCO VERDI") + paziente("TAB\tX") +
                                paziente("BAD \xFF BYTE") + paziente("ROSSI MARIO"));
  std::vector<vdl::RegistryRow> rows = vdl::registry_list(pazienti_file(), listable, name_of);
  // Only the empty name is left out: accents, a tab and bytes that are not
  // UTF-8 are listed (the list shows those with U+FFFD).
  std::vector<long> indices;
  for (const auto& r : rows) indices.push_back(r.index);
  EXPECT_EQ(indices, (std::vector<long>{0, 1, 3, 4, 5, 6}));
  EXPECT_EQ(rows[1].text,
            "N\xC3\x93"
            "E");
  EXPECT_EQ(rows[2].text, "MARCO VERDI");
  // The search folds accents and case both ways.
  const std::string queries[] = {"N\xC3\x93" + std::string("E"), "NOE", "n\xC3\xB3" + std::string("e")};
  for (const std::string& qs : queries) {
    const char* q = qs.c_str();
    rows = vdl::registry_search(pazienti_file(), 0, q);
    ASSERT_EQ(rows.size(), 1u) << q;
    EXPECT_EQ(rows[0].index, 1) << q;
  }
}

TEST_F(RegistryFileTest, SearchFindsTheFragmentInAnyCaseAndGivesRecordIndices) {
  env.write("pazienti.bin",
            paziente("ANNA BIANCHI") + paziente("DEROSSI ANNA") + paziente("MARCO VERDI") + paziente("ROSSI MARIO"));
  // The fragment may sit anywhere in the field: "ross" matches inside "DEROSSI" as well as at the
  // start of "ROSSI".
  std::vector<vdl::RegistryRow> rows = vdl::registry_search(pazienti_file(), 0, "ross");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "DEROSSI ANNA");
  EXPECT_EQ(rows[0].index, 1);
  EXPECT_EQ(rows[1].text, "ROSSI MARIO");
  EXPECT_EQ(rows[1].index, 3);
  // Another field, and the limit of the search table.
  EXPECT_EQ(vdl::registry_search(pazienti_file(), 120, "paLERmo").size(), 4u);
  // All four names contain an 'a' in some case, so the limit of 3 is what cuts the result. The
  // field argument is a byte offset: 120 above is the third field, the town.
  EXPECT_EQ(vdl::registry_search(pazienti_file(), 0, "a", 3).size(), 3u);
  // An empty fragment gives no rows, although as a substring it would match every name.
  EXPECT_TRUE(vdl::registry_search(pazienti_file(), 0, "").empty());
  EXPECT_TRUE(vdl::registry_search(pazienti_file(), 0, "zz").empty());
}

TEST_F(RegistryFileTest, TenThousandPatientsSortListAndSearch) {
  std::mt19937 rng(3);
  std::string bytes;
  for (int i = 0; i < 10000; ++i) {
    std::string name;
    // Twelve letters of mixed case, so the order depends on the folding. The expectations below
    // are worked out from the generated records, not from fixed values.
    for (int k = 0; k < 12; ++k) name += static_cast<char>((rng() % 2 ? 'a' : 'A') + rng() % 26);
    bytes += paziente(name, std::to_string(i));
  }
  env.write("pazienti.bin", bytes);
  std::vector<vdl::Record> sorted;
  ASSERT_EQ(vdl::registry_sort(pazienti_file(), patients_rule(), &sorted), vdl::SortOutcome::kRewritten);
  ASSERT_EQ(sorted.size(), 10000u);
  auto less = vdl::order_by_field_folded(0);
  // Checks neighbours only: no record may be less than the one before it. Equal names are allowed,
  // which is why the test is "not less" and not "greater".
  for (size_t i = 1; i < sorted.size(); ++i) ASSERT_FALSE(less(sorted[i], sorted[i - 1])) << i;
  std::vector<vdl::RegistryRow> rows = vdl::registry_list(pazienti_file(), listable, name_of);
  ASSERT_EQ(rows.size(), 10000u);
  EXPECT_EQ(rows[9999].text, name_of(sorted[9999]));
  std::vector<vdl::RegistryRow> found = vdl::registry_search(pazienti_file(), 0, "qq");
  size_t expected = 0;
  // Counts the matches independently, by folding both sides to upper case, and then uses each
  // row's index to look up the record it claims to come from.
  for (const auto& r : sorted) {
    std::string up = name_of(r);
    for (auto& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (up.find("QQ") != std::string::npos) ++expected;
  }
  EXPECT_EQ(found.size(), expected);
  for (const auto& row : found) EXPECT_EQ(row.text, name_of(sorted[static_cast<size_t>(row.index)]));
}

TEST_F(RegistryFileTest, DoctorsAreListedAsFirstNameAndSurnameAndSortedByFirstNameAlone) {
  // "Anna" and "anna" are equal once folded, so they keep their file order, Zeta before Bea. If
  // the surname took part in the order, "anna Bea" would come first.
  env.write("anagrafica.bin", raw(12, {"Bruno", "Alfa"}) + raw(12, {"Anna", "Zeta"}) + raw(12, {"anna", "Bea"}));
  vdl::SortRule rule;
  rule.less = vdl::order_by_field_folded(0);
  rule.min_records = 2;
  ASSERT_EQ(vdl::registry_sort(medici_file(), rule), vdl::SortOutcome::kRewritten);
  // The row text is whatever the callback builds, here from the fields at bytes 0 and 60, so one
  // row can join several fields.
  std::vector<vdl::RegistryRow> rows = vdl::registry_list(
      medici_file(), listable, [](const vdl::Record& r) { return vdl::field_get(r, 0) + " " + vdl::field_get(r, 60); });
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].text, "Anna Zeta");
  EXPECT_EQ(rows[1].text, "anna Bea");
  EXPECT_EQ(rows[2].text, "Bruno Alfa");
}

TEST_F(RegistryFileTest, ReplaceAndDeleteChangeOneRecordOrNothing) {
  const std::string before = paziente("A") + paziente("B") + paziente("C");
  env.write("pazienti.bin", before);
  // With three records the valid indices are 0 to 2, so 3 is the first one past the end. The four
  // refused calls share one check of the file bytes below.
  EXPECT_FALSE(vdl::registry_replace(pazienti_file(), 3, paziente("X")));
  EXPECT_FALSE(vdl::registry_replace(pazienti_file(), -1, paziente("X")));
  EXPECT_FALSE(vdl::registry_replace(pazienti_file(), 0, std::string(120, 'x')));  // wrong size
  EXPECT_FALSE(vdl::registry_delete(pazienti_file(), 3));
  EXPECT_EQ(env.read("pazienti.bin"), before);
  // Without a sort rule the record is replaced where it stands: "X" stays between "A" and "C"
  // although it would sort last.
  EXPECT_TRUE(vdl::registry_replace(pazienti_file(), 1, paziente("X")));
  EXPECT_EQ(env.read("pazienti.bin"), paziente("A") + paziente("X") + paziente("C"));
  EXPECT_TRUE(vdl::registry_delete(pazienti_file(), 0));
  EXPECT_EQ(env.read("pazienti.bin"), paziente("X") + paziente("C"));
  EXPECT_FALSE(env.exists("pazienti.tmp"));
}

TEST_F(RegistryFileTest, InsertWritesTheNewRecordInOrderInOneRewrite) {
  // Into an empty file: one record. Then each insertion sorts.
  std::vector<vdl::Record> written;
  // The rule's minimum of two does not block an insertion: the first record is stored although
  // there is nothing to sort.
  ASSERT_TRUE(vdl::registry_insert(pazienti_file(), paziente("rossi mario"), patients_rule(), &written));
  EXPECT_EQ(env.read("pazienti.bin"), paziente("rossi mario"));
  ASSERT_TRUE(vdl::registry_insert(pazienti_file(), paziente("BIANCHI ANNA"), patients_rule(), &written));
  // This name equals "rossi mario" once folded. The new record must go after the one already
  // stored, and the code "2" shows which is which.
  ASSERT_TRUE(vdl::registry_insert(pazienti_file(), paziente("Rossi Mario", "2"), patients_rule(), &written));
  const std::string expected = paziente("BIANCHI ANNA") + paziente("rossi mario") + paziente("Rossi Mario", "2");
  EXPECT_EQ(env.read("pazienti.bin"), expected);
  std::string joined;
  // The output vector receives the whole file as written, not just the new record, so a caller can
  // refresh its list without reading the file again.
  for (const auto& r : written) joined += r;
  EXPECT_EQ(joined, expected);
  EXPECT_FALSE(vdl::registry_insert(pazienti_file(), std::string(120, 'x'), patients_rule()));
  // A failing write leaves the file as it was, whichever step fails.
  for (long n = 1; n < 30; ++n) {
    // Fails the n-th I/O operation with error 28, a full disk. Raising n by one each round moves
    // the failure through the steps of the insertion.
    vdl::io::io_fail_nth(n, 28, true);
    bool ok = vdl::registry_insert(pazienti_file(), paziente("CARLO"), patients_rule());
    // The flag is read before the reset, and the fault is cleared before the file is checked, so
    // the check itself cannot run into it.
    bool fired = vdl::io::io_fault_fired();
    vdl::io::io_reset();
    // An insertion that succeeded has added "CARLO", so the old content is put back; each round
    // then starts from the same three records.
    if (ok) {
      env.write("pazienti.bin", expected);
    } else {
      EXPECT_EQ(env.read("pazienti.bin"), expected) << n;
    }
    // If the fault did not fire, the insertion needs fewer than n operations and larger values
    // would test nothing new. The bound of 30 only stops the loop from running on.
    if (!fired) break;
  }
  // With a rule, a replacement is written in order in the same rewrite.
  vdl::SortRule rule = patients_rule();
  // Record 0 is "BIANCHI ANNA". Its replacement "zeta" belongs last, so the two other records move
  // up one place.
  ASSERT_TRUE(vdl::registry_replace(pazienti_file(), 0, paziente("zeta"), &rule, &written));
  EXPECT_EQ(env.read("pazienti.bin"), paziente("rossi mario") + paziente("Rossi Mario", "2") + paziente("zeta"));
  EXPECT_EQ(written.size(), 3u);
}

TEST_F(RegistryFileTest, SensitiveFilesStayScrambledThroughSortAndDelete) {
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  std::vector<vdl::Record> recs = {paziente("ZETA ROSSI"), paziente("ANNA BIANCHI"), paziente("MARCO VERDI")};
  // Writes the records in the given order with protection on, so the sort has to decode them
  // before it can compare names.
  ASSERT_TRUE(vdl::rewrite_records("pazienti.bin", pazienti_file().layout, recs));
  ASSERT_EQ(vdl::registry_sort(pazienti_file(), patients_rule()), vdl::SortOutcome::kRewritten);
  // After the sort the order is ANNA, MARCO, ZETA, so index 1 removes MARCO and leaves two
  // records: 2 * 600 = 1200 bytes, the same size as unprotected ones.
  ASSERT_TRUE(vdl::registry_delete(pazienti_file(), 1));
  std::string disk = env.read("pazienti.bin");
  EXPECT_EQ(disk.size(), 1200u);
  EXPECT_EQ(disk.find("ANNA"), std::string::npos);
  EXPECT_EQ(disk.find("ZETA"), std::string::npos);
  std::vector<vdl::RegistryRow> rows = vdl::registry_list(pazienti_file(), listable, name_of);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, "ANNA BIANCHI");
  EXPECT_EQ(rows[1].text, "ZETA ROSSI");
}

TEST(RowsChange, FindsTheSmallestChangedStretch) {
  using V = std::vector<std::string>;
  // `first` is the index where the two lists start to differ, `removed` counts rows taken from
  // `before` there, and `added` counts rows taken from `after`. With equal lists `first` is the
  // list length.
  struct Case {
    V before, after;
    size_t first, removed, added;
  } cases[] = {
      {{}, {}, 0, 0, 0},
      {{}, {"a", "b"}, 0, 0, 2},
      {{"a", "b"}, {}, 0, 2, 0},
      {{"a", "c"}, {"a", "b", "c"}, 1, 0, 1},       // an add
      {{"a", "b", "c"}, {"a", "c"}, 1, 1, 0},       // a delete
      {{"a", "b", "c"}, {"b", "c", "z"}, 0, 3, 3},  // a row moved from first to last: the stretch between
      {{"a", "b", "c"}, {"a", "b", "c"}, 3, 0, 0},  // nothing
      {{"x", "x", "x"}, {"x", "x", "x", "x"}, 3, 0, 1},
      {{"a", "b"}, {"c", "d"}, 0, 2, 2},
      {{"a", "c", "d"}, {"a", "b", "d"}, 1, 1, 1},  // a change in place
  };
  for (const auto& c : cases) {
    vdl::RowsChange ch = vdl::rows_change(c.before, c.after);
    EXPECT_EQ(ch.first, c.first);
    EXPECT_EQ(ch.removed, c.removed);
    EXPECT_EQ(ch.added, c.added);
    // Applying it gives `after`.
    V got(c.before.begin(), c.before.begin() + static_cast<long>(ch.first));
    // Rebuilds `after` as unchanged head, added rows, unchanged tail. For {a, c, d} to {a, b, d}
    // with 1, 1, 1 this is "a", then "b", then "d".
    got.insert(got.end(), c.after.begin() + static_cast<long>(ch.first),
               c.after.begin() + static_cast<long>(ch.first + ch.added));
    // The tail starts after the removed rows of `before`. In the case of three "x" growing to
    // four, head and tail must not both claim the same row: the head takes all three and the tail
    // is empty.
    got.insert(got.end(), c.before.begin() + static_cast<long>(ch.first + ch.removed), c.before.end());
    EXPECT_EQ(got, c.after);
  }
}

TEST_F(RegistryFileTest, FieldIsPrintableAsciiRule) {
  struct Case {
    std::string text;
    bool ok;
  } cases[] = {{"Olio", true},  {" ", true},     {"~", true},          {"", false},
               {"\x1F", false}, {"\x7F", false}, {"a\xC3\xA8", false}, {std::string(59, 'a'), true}};
  for (const auto& c : cases) {
    EXPECT_EQ(vdl::field_is_printable_ascii(raw(2, {c.text}), 0), c.ok) << c.text;
    // The listing rule of doctors and patients asks only for a name.
    EXPECT_EQ(vdl::field_has_text(raw(2, {c.text}), 0), !c.text.empty()) << c.text;
  }
  // Bytes after the terminator, and the forced last byte, do not count.
  std::string r = raw(2, {"ok"});
  r[5] = '\xFF';
  EXPECT_TRUE(vdl::field_is_printable_ascii(r, 0));
  std::string full(120, 'a');
  full[59] = '\xFF';
  EXPECT_TRUE(vdl::field_is_printable_ascii(full, 0));
}

}  // namespace
