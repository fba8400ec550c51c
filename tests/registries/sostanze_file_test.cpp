/*
 * Tests the file of substances, whose 120-byte records hold a 60-byte name and a 60-byte flag, by
 * comparing exact bytes on disk. A test typically writes raw records into a temporary directory,
 * runs a sort, search, add, change or delete, and reads the file back. Adding, changing and
 * deleting rewrite the file in byte order of the names, so an index is valid only until the next
 * such call. The search also fills the global tables ELM_FOUND and INDEX_FOUND, which outlive a
 * call, as do the encryption settings and injected faults; the fixture therefore resets shared
 * state before each test.
 */
#include "registries/sostanze_file.h"

#include <glib/gstdio.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "registries/materie_prime.h"
#include "shell/shell_rules.h"
#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "support/temp_dir.h"

using vdl_test::TempWorkdir;

namespace {

// The 120 bytes of a record exactly as they are meant to be on disk.
std::string raw(const std::string& name, const std::string& flag) {
  // Both texts are cut at 60 bytes, so a long name cannot spill into the flag and the record stays
  // at 120 bytes. A text of exactly 60 bytes fills its field and leaves no terminator.
  std::string r(120, '\0');
  r.replace(0, std::min<size_t>(name.size(), 60), name.substr(0, 60));
  r.replace(60, std::min<size_t>(flag.size(), 60), flag.substr(0, 60));
  return r;
}

// Reads whole records only: the condition off + 120 <= size skips an incomplete tail. c_str() ends
// each name at its first NUL and so hides any bytes behind it.
std::vector<std::string> names_in(const std::string& bytes) {
  std::vector<std::string> out;
  for (size_t off = 0; off + 120 <= bytes.size(); off += 120) out.push_back(bytes.substr(off, 60).c_str());
  return out;
}

// The faults are cleared again in TearDown, so a test that ends early on a failed ASSERT does not
// leave one armed.
class SostanzeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vdl::crypto_reset();
    vdl::io::io_reset();
    vdl::materie_prime_reset_state();
  }
  void TearDown() override { vdl::io::io_reset(); }
  TempWorkdir env;
};

TEST_F(SostanzeFileTest, NamesAreOrderedByByteValue) {
  // In byte order all capitals come before all small letters: "Zinco" (0x5A) sorts before "a"
  // (0x61). An order that ignored case would put "a" first.
  env.write("sostanze.bin",
            raw("acqua", "1") + raw("Zinco", "0") + raw("Amido", "1") + raw("Zafferano", "0") + raw("a", "0"));
  ordina_sostanze();
  EXPECT_EQ(names_in(env.read("sostanze.bin")),
            (std::vector<std::string>{"Amido", "Zafferano", "Zinco", "a", "acqua"}));
  // The flags travel with their names.
  EXPECT_EQ(env.read("sostanze.bin"),
            raw("Amido", "1") + raw("Zafferano", "0") + raw("Zinco", "0") + raw("a", "0") + raw("acqua", "1"));
  std::vector<vdl::RegistryRow> rows = vdl::sostanze_elenco();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].text, "Amido");
  EXPECT_EQ(rows[2].text, "Zinco");
  EXPECT_EQ(rows[3].text, "a");
}

// The exchange sort the file order is defined by: pass p compares the pairs
// 0..n-2-p and swaps only when the first name is strictly greater.
std::vector<std::string> exchange_sorted(std::vector<std::string> recs) {
  // Writing p + 1 < size() instead of p < size() - 1 keeps an empty list from wrapping the
  // unsigned size around to a huge number.
  for (size_t p = 0; p + 1 < recs.size(); ++p)
    for (size_t i = 0; i + 1 < recs.size() - p; ++i)
      if (std::string(recs[i].c_str()) > std::string(recs[i + 1].c_str())) std::swap(recs[i], recs[i + 1]);
  return recs;
}

TEST_F(SostanzeFileTest, SortGivesTheSameBytesAsTheExchangeSortWithManyEqualNames) {
  std::mt19937 rng(7);
  // The pool mixes case variants, a name with a trailing space and names that begin with another
  // one, so "Olio", "Olio " and "Olio di semi" must be kept apart and in that order.
  const char* pool[] = {"Olio", "olio", "Olio ", "Cera", "Cera d'api", "Z", "a", "0", "Olio di semi"};
  std::vector<std::string> recs;
  std::string bytes;
  for (int i = 0; i < 400; ++i) {
    // The flag field tells the equal names apart: "1" or "0" plus the
    // position, so any reordering of equal names shows.
    std::string rec = raw(pool[rng() % 9], std::to_string(i % 2) + "#" + std::to_string(i));
    recs.push_back(rec);
    bytes += rec;
  }
  env.write("sostanze.bin", bytes);
  // The tags are printable, so the sort keeps them as flags: record 5 carries "1#5". Comparing
  // whole files therefore checks the order of equal names as well as the names.
  EXPECT_EQ(vdl::sostanze_ordina(), vdl::SortOutcome::kRewritten);
  std::string expected;
  for (const auto& r : exchange_sorted(recs)) expected += r;
  EXPECT_EQ(env.read("sostanze.bin"), expected);
}

TEST_F(SostanzeFileTest, InvalidRecordsAreDroppedWhileAValidOneRemains) {
  std::string garbage_after_nul = raw("Beta", "1");
  garbage_after_nul.replace(10, 5, "XXXXX");  // bytes after the terminator
  std::string no_nul(120, 'Q');               // a 60-byte name with no NUL reads as its first 59
  // Seven records and 50 stray bytes. The accented name, the empty one, the one with a tab and the
  // one ending in 0x7F go, and so does the tail; Beta, Alfa and the run of Q remain and are
  // sorted.
  env.write("sostanze.bin", raw("Caff\xC3\xA8", "0") + garbage_after_nul + raw("", "1") + raw("Tab\tgel", "0") +
                                raw("Alfa", "0") + no_nul + raw("Gamma\x7F", "1") + std::string(50, 'x'));
  EXPECT_EQ(vdl::sostanze_ordina(), vdl::SortOutcome::kRewritten);
  // Zero-filled slots: only the names (and the flags that are valid) survive.
  EXPECT_EQ(env.read("sostanze.bin"),
            raw("Alfa", "0") + raw("Beta", "1") + raw(std::string(59, 'Q'), std::string(59, 'Q')));
}

TEST_F(SostanzeFileTest, FileIsLeftAloneWhenNoRecordIsValidOrItIsShort) {
  // Two invalid records with a tail, a file one byte short of a record, and a single accented
  // name. Where nothing valid would remain the sort must not write, or it would empty the file.
  const std::string cases[] = {
      raw("Caff\xC3\xA8", "1") + raw("", "0") + std::string(7, 'z'),
      std::string(119, 'a'),
      raw("\xC3\x80mido", "1"),
  };
  for (const auto& bytes : cases) {
    env.write("sostanze.bin", bytes);
    ordina_sostanze();
    EXPECT_EQ(env.read("sostanze.bin"), bytes);
    EXPECT_TRUE(vdl::sostanze_elenco().empty());
  }
  std::remove(env.path("sostanze.bin").c_str());
  // A missing file is reported like one with too few records, and the sort must not create it.
  EXPECT_EQ(vdl::sostanze_ordina(), vdl::SortOutcome::kTooFew);
  EXPECT_FALSE(env.exists("sostanze.bin"));
}

// A file that is replaced by renaming another over it takes on that file's inode, so an unchanged
// number shows that no such replacement took place. Returns 0 when the file cannot be examined.
ino_t inode_of(const std::string& path) {
  GStatBuf st;
  return g_stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

TEST_F(SostanzeFileTest, AFileAlreadyInOrderIsNotWrittenAgain) {
  const std::string sorted = raw("Alfa", "1") + raw("Beta", "0");
  env.write("sostanze.bin", sorted);
  ino_t before = inode_of(env.path("sostanze.bin"));
  std::vector<vdl::Record> records;
  // The records are handed back even when nothing is written, so a caller can use them whatever
  // the outcome.
  EXPECT_EQ(vdl::sostanze_ordina(vdl::kFileSostanze, &records), vdl::SortOutcome::kInOrder);
  EXPECT_EQ(records.size(), 2u);
  EXPECT_EQ(inode_of(env.path("sostanze.bin")), before);
  EXPECT_EQ(env.read("sostanze.bin"), sorted);
  // In order but with bytes to clean, or a stray tail: written.
  std::string dirty = sorted;
  // Byte 100 is the 41st byte of the flag field, far behind the terminator of "1". The record
  // reads the same, but its bytes are not the zero-filled form the sort writes.
  dirty[100] = 'x';  // after the flag's terminator
  // Being in order is not enough to skip the write: both variants hold the right names in the
  // right order and must still be rewritten to the clean 240 bytes.
  for (const std::string& bytes : {dirty, sorted + "xyz"}) {
    env.write("sostanze.bin", bytes);
    EXPECT_EQ(vdl::sostanze_ordina(), vdl::SortOutcome::kRewritten);
    EXPECT_EQ(env.read("sostanze.bin"), sorted);
  }
}

TEST_F(SostanzeFileTest, InvalidOrEmptyFlagsReadAsZeroAndAreEmptiedBySort) {
  // Reading and sorting treat a bad flag differently: it reads as "0" but is stored as an empty
  // field. "01" counts as an excipient like "1", while "2" is kept as it is and does not.
  struct Case {
    std::string flag;
    std::string read_as;
    std::string stored_after_sort;
    bool excipient;
  } cases[] = {
      {"1", "1", "1", true},    {"0", "0", "0", false},   {"", "0", "", false},   {"\xC3\xA8", "0", "", false},
      {"\x01", "0", "", false}, {"01", "01", "01", true}, {"2", "2", "2", false},
  };
  for (const auto& c : cases) {
    vdl::Sostanza s = vdl::sostanza_da_record(raw("Nome", c.flag));
    EXPECT_EQ(s.eccipiente, c.read_as) << c.flag;
    EXPECT_EQ(s.is_eccipiente(), c.excipient) << c.flag;
    env.write("sostanze.bin", raw("Nome", c.flag));
    ordina_sostanze();
    EXPECT_EQ(env.read("sostanze.bin"), raw("Nome", c.stored_after_sort)) << c.flag;
  }
  // A record whose name is not printable ASCII gives an empty name when it is read.
  EXPECT_EQ(vdl::sostanza_da_record(raw("Caff\xC3\xA8", "1")).nome, "");
}

TEST_F(SostanzeFileTest, NamesTheSortWouldDropAreRefused) {
  // A null message marks a name that must be accepted.
  struct Case {
    const char* name;
    const char* message;
  } cases[] = {
      {"", vdl::kMessaggioNomeVuoto},
      {"Caff\xC3\xA8", vdl::kMessaggioNomeNonValido},
      {"Olio\tdi oliva", vdl::kMessaggioNomeNonValido},
      // The accent is past the 59 bytes that would be stored: refused all
      // the same rather than cut away unseen.
      {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\xC3\xA8", vdl::kMessaggioNomeNonValido},
      {"Olio di oliva", nullptr},
      {" ", nullptr},
      {"~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./ 0123456789", nullptr},
  };
  env.write("sostanze.bin", raw("Base", "0"));
  for (const auto& c : cases) {
    // Both sides are const char*, so this compares pointers: the function has to return the
    // message constant itself, not a copy of its text.
    EXPECT_EQ(vdl::sostanza_nome_rifiutato(c.name), c.message) << c.name;
    vdl::EsitoSostanza esito = vdl::sostanza_aggiungi(c.name, "0");
    if (c.message) {
      EXPECT_EQ(esito, vdl::EsitoSostanza::kNomeRifiutato);
      // Index 0 exists throughout the loop, so the refusal here can only come from the name.
      EXPECT_EQ(vdl::sostanza_modifica(0, c.name, true), vdl::EsitoSostanza::kNomeRifiutato);
    } else {
      EXPECT_EQ(esito, vdl::EsitoSostanza::kSalvata);
    }
  }
  // A null name gets the message for an empty one.
  EXPECT_EQ(vdl::sostanza_nome_rifiutato(nullptr), vdl::kMessaggioNomeVuoto);
  // Only the accepted names were written, each once, in order.
  EXPECT_EQ(names_in(env.read("sostanze.bin")),
            (std::vector<std::string>{" ", "Base", "Olio di oliva", "~!@#$%^&*()_+{}|:\"<>?`-=[]\\;',./ 0123456789"}));
  EXPECT_EQ(std::string(vdl::kMessaggioNomeNonValido),
            "Nome non valido: usa solo lettere senza accenti, cifre, spazi\ne segni di punteggiatura (caratteri ASCII "
            "stampabili).");
}

TEST_F(SostanzeFileTest, AddChangeAndDeleteKeepTheFileSorted) {
  std::vector<vdl::Record> written;
  EXPECT_EQ(vdl::sostanza_aggiungi("olio", "1", &written), vdl::EsitoSostanza::kSalvata);
  EXPECT_EQ(vdl::sostanza_aggiungi("Burro di cacao", "0", &written), vdl::EsitoSostanza::kSalvata);
  // A plain ASCII name that is too long is accepted and cut: of the 70 letters 59 are stored, and
  // the last byte of the field stays the terminator.
  EXPECT_EQ(vdl::sostanza_aggiungi(std::string(70, 'M').c_str(), "0", &written), vdl::EsitoSostanza::kSalvata);
  EXPECT_EQ(env.read("sostanze.bin"), raw("Burro di cacao", "0") + raw(std::string(59, 'M'), "0") + raw("olio", "1"));
  // The records handed back are the file's.
  std::string joined;
  for (const auto& r : written) joined += r;
  EXPECT_EQ(joined, env.read("sostanze.bin"));

  // Record 2 is "olio". Its new name sorts first, so it moves to index 0 and pushes the others
  // back; the indices used below follow this new order.
  EXPECT_EQ(vdl::sostanza_modifica(2, "Amido", false), vdl::EsitoSostanza::kSalvata);
  EXPECT_EQ(env.read("sostanze.bin"), raw("Amido", "0") + raw("Burro di cacao", "0") + raw(std::string(59, 'M'), "0"));
  // Three records are stored, so 3 is just past the end. A bad index is reported apart from a
  // refused name or a file error.
  EXPECT_EQ(vdl::sostanza_modifica(3, "Zeta", false), vdl::EsitoSostanza::kNessunRecord);
  EXPECT_EQ(vdl::sostanza_modifica(-1, "Zeta", false), vdl::EsitoSostanza::kNessunRecord);

  EXPECT_EQ(vdl::sostanza_elimina(1), vdl::EsitoSostanza::kSalvata);
  EXPECT_EQ(env.read("sostanze.bin"), raw("Amido", "0") + raw(std::string(59, 'M'), "0"));
  EXPECT_FALSE(env.exists("sostanze.tmp"));
  EXPECT_EQ(vdl::sostanza_elimina(2), vdl::EsitoSostanza::kNessunRecord);
  // The same index works twice because the second record moves to position 0 once the first is
  // gone.
  EXPECT_EQ(vdl::sostanza_elimina(0), vdl::EsitoSostanza::kSalvata);
  EXPECT_EQ(vdl::sostanza_elimina(0), vdl::EsitoSostanza::kSalvata);
  // Deleting the only record leaves an existing, empty file.
  EXPECT_TRUE(env.exists("sostanze.bin"));
  EXPECT_EQ(env.read("sostanze.bin"), "");
  EXPECT_EQ(vdl::sostanza_elimina(0), vdl::EsitoSostanza::kNessunRecord);
}

TEST_F(SostanzeFileTest, AFailingWriteAnywhereNeverLosesStoredRecords) {
  const std::string before = raw("Alfa", "0") + raw("Beta", "1") + raw("Gamma", "0");
  // Each operation is kept as a function so that it can be run again for every failure point, next
  // to the complete file it should leave behind.
  struct Op {
    const char* what;
    std::function<vdl::EsitoSostanza()> run;
    std::string after;
  } ops[] = {
      {"add", [] { return vdl::sostanza_aggiungi("Amido", "1"); },
       raw("Alfa", "0") + raw("Amido", "1") + raw("Beta", "1") + raw("Gamma", "0")},
      {"change", [] { return vdl::sostanza_modifica(1, "Delta", false); },
       raw("Alfa", "0") + raw("Delta", "0") + raw("Gamma", "0")},
      {"delete", [] { return vdl::sostanza_elimina(0); }, raw("Beta", "1") + raw("Gamma", "0")},
  };
  for (const auto& op : ops) {
    int refused = 0;
    for (long n = 1; n < 40; ++n) {
      // The file is restored in each round, since an earlier round may have completed the change.
      env.write("sostanze.bin", before);
      vdl::io::io_fail_nth(n, 28 /* ENOSPC */, true);
      vdl::EsitoSostanza esito = op.run();
      bool fired = vdl::io::io_fault_fired();
      vdl::io::io_reset();
      std::string now = env.read("sostanze.bin");
      // The file must hold either the old records or the new ones in full; a mixture or a
      // shortened file fails here. A fault that hits a step after the change may still leave the
      // new content.
      EXPECT_TRUE(now == before || now == op.after) << op.what << " failing at operation " << n;
      // A reported file error promises more: the old content is intact, so the user can try again
      // without a duplicate or a second deletion.
      if (esito == vdl::EsitoSostanza::kErroreFile) {
        EXPECT_EQ(now, before) << op.what << " at " << n;
        ++refused;
      }
      // No fault fired, so the operation has fewer than n steps and ran undisturbed. It must then
      // have done its whole job, and higher values of n are not needed.
      if (!fired) {
        EXPECT_EQ(now, op.after) << op.what;
        break;
      }
    }
    // The faults did reach the change itself, not only the sort after it.
    EXPECT_GT(refused, 0) << op.what;
  }
}

TEST_F(SostanzeFileTest, AddingAfterAnIncompleteTailStoresAWholeRecord) {
  // An append would put the new record after the stray bytes, across two
  // record slots; the rewrite drops the tail and keeps every record whole.
  env.write("sostanze.bin", raw("Zeta", "0") + raw("Alfa", "1") + std::string(10, 'x'));
  // The ten stray bytes follow two whole records, so an appended record would start at byte 250
  // instead of 240 and be read out of step.
  std::vector<vdl::Record> written;
  EXPECT_EQ(vdl::sostanza_aggiungi("Beta", "0", &written), vdl::EsitoSostanza::kSalvata);
  EXPECT_EQ(env.read("sostanze.bin"), raw("Alfa", "1") + raw("Beta", "0") + raw("Zeta", "0"));
  ASSERT_EQ(written.size(), 3u);
  EXPECT_EQ(written[1], raw("Beta", "0"));
  // Into a missing file, and into one whose records are all invalid.
  std::remove(env.path("sostanze.bin").c_str());
  // A null flag is stored as "0".
  EXPECT_EQ(vdl::sostanza_aggiungi("Olio", nullptr), vdl::EsitoSostanza::kSalvata);
  EXPECT_EQ(env.read("sostanze.bin"), raw("Olio", "0"));
  // Sorting alone leaves a file of invalid records untouched, but once a valid record is added
  // they are dropped, because something valid now remains.
  env.write("sostanze.bin", raw("", "1") + raw("Caff\xC3\xA8", "1"));
  EXPECT_EQ(vdl::sostanza_aggiungi("Olio", "1"), vdl::EsitoSostanza::kSalvata);
  EXPECT_EQ(env.read("sostanze.bin"), raw("Olio", "1"));
}

TEST_F(SostanzeFileTest, ProtectionOnStillWritesThePlainFile) {
  // The password and switch are on, as in the test of the protected patients' file, but this file
  // must still hold readable records.
  vdl_crypto_set_password("segreta123");
  vdl_crypto_set_enabled(1);
  EXPECT_EQ(vdl::sostanza_aggiungi("Olio", "1"), vdl::EsitoSostanza::kSalvata);
  EXPECT_EQ(vdl::sostanza_aggiungi("Cera", "0"), vdl::EsitoSostanza::kSalvata);
  EXPECT_EQ(env.read("sostanze.bin"), raw("Cera", "0") + raw("Olio", "1"));
}

// The length runs from 1 to 40 and the alphabet is printable ASCII, so a name is neither refused
// nor cut and can be compared with the file as it is. The - 1 leaves out the NUL that ends the
// array.
std::string random_name(std::mt19937& rng) {
  static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 -'";
  std::string s;
  size_t len = 1 + rng() % 40;
  for (size_t i = 0; i < len; ++i) s += alphabet[rng() % (sizeof(alphabet) - 1)];
  return s;
}

TEST_F(SostanzeFileTest, FiveThousandRecordsSortListAndSearchCorrectly) {
  std::mt19937 rng(2026);
  std::vector<std::string> valid;
  std::string bytes;
  for (int i = 0; i < 5000; ++i) {
    // Indices 0, 97, up to 4947 give 52 accented names. The sort must drop them, which leaves 4948
    // records.
    if (i % 97 == 0) {
      bytes += raw("Caff\xC3\xA8 " + std::to_string(i), "1");  // dropped by the sort
      continue;
    }
    std::string name = random_name(rng);
    valid.push_back(name);
    bytes += raw(name, (i % 3 == 0) ? "1" : "0");
  }
  env.write("sostanze.bin", bytes);
  ordina_sostanze();
  std::vector<std::string> expected = valid;
  // std::string compares chars as unsigned bytes, the same order the file uses.
  std::stable_sort(expected.begin(), expected.end());
  EXPECT_EQ(names_in(env.read("sostanze.bin")), expected);

  std::vector<vdl::RegistryRow> rows = vdl::sostanze_elenco();
  ASSERT_EQ(rows.size(), expected.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    // All invalid records are gone after the sort, so here row i is also record i.
    EXPECT_EQ(rows[i].index, static_cast<long>(i));
    EXPECT_EQ(rows[i].text, expected[i]);
  }

  for (const char* query : {"ab", "Q", "x y", "zz", "0", "nessunacorrispondenzaqui"}) {
    std::vector<vdl::RegistryRow> found = vdl::sostanze_cerca("sostanze.bin", query);
    // The expected indices come from a plain scan that folds names and query to upper case. They
    // are in file order, which the search must keep too.
    std::vector<long> want;
    std::string q = query;
    for (auto& c : q) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t i = 0; i < expected.size(); ++i) {
      std::string up = expected[i];
      for (auto& c : up) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (up.find(q) != std::string::npos) want.push_back(static_cast<long>(i));
    }
    ASSERT_EQ(found.size(), want.size()) << query;
    for (size_t k = 0; k < found.size(); ++k) {
      EXPECT_EQ(found[k].index, want[k]) << query;
      EXPECT_EQ(ELM_FOUND[k], expected[static_cast<size_t>(want[k])]) << query;
      EXPECT_EQ(INDEX_FOUND[k], std::to_string(want[k])) << query;
    }
    // The slot after the last match must be empty, so a reader of the tables can stop there. At
    // most 4948 records can match, so this index is inside the tables.
    EXPECT_EQ(ELM_FOUND[found.size()], "") << query;
    EXPECT_EQ(INDEX_FOUND[found.size()], "") << query;
  }
}

TEST_F(SostanzeFileTest, SearchTablesGiveEachRowsRecordIndexAndEmptyTheRest) {
  // The search does not apply the listing rule: an accented name is found.
  env.write("sostanze.bin", raw("Olio di oliva", "0") + raw("CERA", "0") + raw("Caff\xC3\xA8 OLIO", "1") +
                                raw("olio di semi", "1") + raw("", "0"));
  // Old text is put into the first ten slots and the very last one, so the check below shows that
  // a search clears the whole table and not only the slots next to its matches.
  for (size_t k = 0; k < 10; ++k) ELM_FOUND[k] = INDEX_FOUND[k] = "vecchio";
  ELM_FOUND[kSlotsRicerca - 1] = INDEX_FOUND[kSlotsRicerca - 1] = "vecchio";
  std::vector<vdl::RegistryRow> rows = vdl::sostanze_cerca("sostanze.bin", "oLi");
  ASSERT_EQ(rows.size(), 3u);
  // The tables hold the record index as text. Match 1 is record 2 because "CERA", record 1, does
  // not match.
  EXPECT_EQ(INDEX_FOUND[0], "0");
  EXPECT_EQ(INDEX_FOUND[1], "2");
  EXPECT_EQ(INDEX_FOUND[2], "3");
  EXPECT_EQ(ELM_FOUND[1], "Caff\xC3\xA8 OLIO");
  for (size_t k = 3; k < kSlotsRicerca; ++k) ASSERT_EQ(ELM_FOUND[k] + INDEX_FOUND[k], "") << k;

  // An empty query, or an empty file, touches nothing.
  ELM_FOUND[0] = "resta";
  EXPECT_TRUE(vdl::sostanze_cerca("sostanze.bin", "").empty());
  EXPECT_TRUE(vdl::sostanze_cerca("sostanze.bin", nullptr).empty());
  env.write("vuoto.bin", "");
  EXPECT_TRUE(vdl::sostanze_cerca("vuoto.bin", "o").empty());
  EXPECT_TRUE(vdl::sostanze_cerca("manca.bin", "o").empty());
  EXPECT_EQ(ELM_FOUND[0], "resta");
}

TEST_F(SostanzeFileTest, SearchRecordsAtMostTenThousandMatches) {
  std::string bytes;
  // The records are searched in the order written, without a sort, so record i is "olio i". Three
  // more match than the tables can hold.
  for (int i = 0; i < 10003; ++i) bytes += raw("olio " + std::to_string(i), "0");
  env.write("sostanze.bin", bytes);
  std::vector<vdl::RegistryRow> rows = vdl::sostanze_cerca("sostanze.bin", "OLIO");
  ASSERT_EQ(rows.size(), kSlotsRicerca);
  // The first 10000 matches are kept and the last three left out. The last slot is filled too, so
  // a full table has no empty slot to mark its end.
  EXPECT_EQ(INDEX_FOUND[kSlotsRicerca - 1], "9999");
  EXPECT_EQ(ELM_FOUND[kSlotsRicerca - 1], "olio 9999");
}

}  // namespace
