// Every file-changing operation of the storage code, with each of its system
// calls failing in turn (once, or from then on as a full disk does): the
// file must hold either all the old records or all the new ones, the result
// must say which, and no temporary file may be left behind.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "storage/crypto_file.h"
#include "storage/io_seam.h"
#include "storage/record_file.h"
#include "storage/storage_test_util.h"

namespace {

using storage_test::active_key;
using storage_test::builtin_key;
using storage_test::xor_at;
using vdl::Record;
using vdl::RecordLayout;

// A directory that can't be opened gives an empty set, just as an empty one does. The names are
// all gathered before returning, so a caller can delete files while walking the result.
std::set<std::string> files_in(const std::string& dir) {
  std::set<std::string> names;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// Builds a 600-byte record of ten 60-byte fields: the first three are filled, the other seven stay
// zero. The size has to agree with kPatients, or the expected bytes would not fall on whole
// records.
Record patient(const std::string& surname, const std::string& name) {
  Record r(600, '\0');
  vdl::field_put(r, 0, surname.c_str());
  vdl::field_put(r, 60, name.c_str());
  vdl::field_put(r, 120, "Via Garibaldi 3");
  return r;
}

std::string joined(const std::vector<Record>& records) {
  std::string out;
  for (const Record& r : records) out += r;
  return out;
}

// One operation with its accepted outcomes. The run function is called once per fault position,
// each time on a freshly restored file, so it must be repeatable. Most of the lambdas capture
// locals of the test by reference, so a Scenario must not outlive the test body.
struct Scenario {
  const char* name;
  const char* file;
  std::string old_bytes;                // as stored before the operation
  std::function<bool()> run;            // the operation
  std::vector<std::string> new_bytes;   // acceptable stored bytes after a success
  std::vector<std::string> kept_bytes;  // acceptable stored bytes after a failure ("" = old)
  std::set<std::string> may_remain;     // other files allowed afterwards
};

class FaultInjection : public storage_test::StorageTest, public ::testing::WithParamInterface<bool> {
 protected:
  // The password is set in both modes, and stored() takes its key from active_key(), so expected
  // bytes can be built only after this has run.
  void SetUp() override {
    StorageTest::SetUp();
    vdl_crypto_set_password("segreta123");
    vdl_crypto_set_enabled(GetParam() ? 1 : 0);
  }
  // The stored form of `plain` written from offset 0 of a sensitive file.
  std::string stored(const std::string& plain) const { return GetParam() ? xor_at(plain, 0, active_key()) : plain; }

  // Fails operation 1, then 2, and so on, until a run finishes without reaching the failing one.
  // With five operations to fail, n = 1 to 5 each hit one, and n = 6 is the clean run that ends
  // the loop.
  void run_every_fault(const Scenario& s, bool sticky) {
    bool clean_run = false;
    for (long n = 1; n < 200 && !clean_run; ++n) {
      for (const std::string& f : files_in(dir.work())) std::remove(dir.path(f).c_str());
      // Empty old_bytes mean an empty file, unless the scenario's name contains "missing": then no
      // file is written at all. Renaming such a scenario therefore changes its starting state.
      if (!s.old_bytes.empty() || std::string(s.name).find("missing") == std::string::npos)
        dir.write(s.file, s.old_bytes);
      // Odd positions fail with ENOSPC and even ones with EIO, so both kinds of error are met
      // within one sweep.
      vdl::io::io_fail_nth(n, n % 2 ? ENOSPC : EIO, sticky);
      bool ok = s.run();
      // Asked before io_reset, so that the answer is about this run. The reset in turn comes
      // before the file is read back, so the checks don't run with a fault still armed.
      bool fired = vdl::io::io_fault_fired();
      vdl::io::io_reset();
      std::string after = dir.read(s.file);
      std::string where = std::string(s.name) + (sticky ? ", failing from operation " : ", failing operation ") +
                          std::to_string(n) + (GetParam() ? ", protection on" : ", protection off");
      // With no fault met, the operation has no excuse to fail. When a fault did fire, either
      // result is accepted, as long as the stored bytes agree with it.
      if (!fired) {
        clean_run = true;
        EXPECT_TRUE(ok) << where;
      }
      if (ok) {
        EXPECT_TRUE(std::find(s.new_bytes.begin(), s.new_bytes.end(), after) != s.new_bytes.end()) << where;
      } else {
        // An empty list stands for old_bytes alone. A list holding one empty string is different:
        // it accepts only empty content, as the append to a missing file needs.
        std::vector<std::string> kept = s.kept_bytes.empty() ? std::vector<std::string>{s.old_bytes} : s.kept_bytes;
        EXPECT_TRUE(std::find(kept.begin(), kept.end(), after) != kept.end()) << where;
      }
      std::set<std::string> allowed = s.may_remain;
      // The target itself may always be there. Any other name, such as the pazienti.tmp given to
      // delete_record, counts as left behind unless may_remain lists it.
      allowed.insert(s.file);
      for (const std::string& f : files_in(dir.work())) EXPECT_TRUE(allowed.count(f)) << where << ": left " << f;
    }
    // Fails when all 199 positions met a fault, since the sweep then never saw the operation
    // finish undisturbed and may have left later calls untested.
    EXPECT_TRUE(clean_run) << s.name;
  }

  // A single failure lets the calls after it work again, while the sticky one also hits whatever
  // the operation does to recover.
  void run_both(const Scenario& s) {
    run_every_fault(s, false);
    run_every_fault(s, true);
  }
};

const RecordLayout kPatients = RecordLayout::text_fields(10);

TEST_P(FaultInjection, Rewrite) {
  const std::vector<Record> old_records = {patient("ROSSI", "MARIO"), patient("VERDI", "LUCA")};
  const std::vector<Record> new_records = {patient("BIANCHI", "ANNA"), patient("ROSSI", "MARIO"),
                                           patient("VERDI", "LUCA"), patient("ZANI", "PIA")};
  Scenario s{"rewrite",
             "pazienti.bin",
             stored(joined(old_records)),
             [&] { return vdl::rewrite_records("pazienti.bin", kPatients, new_records); },
             {stored(joined(new_records))},
             {},
             {}};
  run_both(s);
  // A larger file, written in several stretches.
  std::vector<Record> many;
  // Forty records make 24000 bytes, against 1200 in the old file. The list must be filled before
  // run_both, because the lambda refers to it and does not copy it.
  for (int i = 0; i < 40; ++i) many.push_back(patient("PAZIENTE " + std::to_string(i), "X"));
  s.run = [&] { return vdl::rewrite_records("pazienti.bin", kPatients, many); };
  s.new_bytes = {stored(joined(many))};
  run_both(s);
}

TEST_P(FaultInjection, Append) {
  const std::vector<Record> old_records = {patient("ROSSI", "MARIO"), patient("VERDI", "LUCA")};
  const Record added = patient("BIANCHI", "ANNA");
  const char* modes[] = {"a+b", "ab"};
  // Both modes must give the same result: the two old records followed by the new one, 1800 bytes
  // in all.
  for (const char* mode : modes) {
    Scenario s{"append",
               "pazienti.bin",
               stored(joined(old_records)),
               [&] { return vdl::append_record("pazienti.bin", kPatients, added, mode); },
               {stored(joined(old_records) + added)},
               {},
               {}};
    run_both(s);
  }
  // Into a file that is not there yet: afterwards it is absent or whole.
  Scenario missing{"append to a missing file",
                   "pazienti.bin",
                   "",
                   [&] { return vdl::append_record("pazienti.bin", kPatients, added); },
                   {stored(added)},
                   {""},
                   {}};
  run_both(missing);
}

TEST_P(FaultInjection, Delete) {
  const std::vector<Record> old_records = {patient("BIANCHI", "ANNA"), patient("ROSSI", "MARIO"),
                                           patient("VERDI", "LUCA")};
  Scenario s{"delete",
             "pazienti.bin",
             stored(joined(old_records)),
             [&] { return vdl::delete_record("pazienti.bin", kPatients, 1); },
             {stored(old_records[0] + old_records[2])},
             {},
             {}};
  run_both(s);
  Scenario only{"delete the only record",
                "pazienti.bin",
                stored(old_records[0]),
                [&] { return vdl::delete_record("pazienti.bin", kPatients, 0); },
                {""},
                {},
                {}};
  run_both(only);
}

TEST_P(FaultInjection, Update) {
  const std::vector<Record> old_records = {patient("BIANCHI", "ANNA"), patient("ROSSI", "MARIO"),
                                           patient("VERDI", "LUCA")};
  const Record changed = patient("ROSSI", "MARIO LUIGI");
  // The changed record has the same length as the old one, so only bytes 600 to 1199 may differ
  // and both neighbours must come through untouched.
  Scenario s{"update",
             "pazienti.bin",
             stored(joined(old_records)),
             [&] { return vdl::update_record("pazienti.bin", kPatients, 1, changed); },
             {stored(old_records[0] + changed + old_records[2])},
             {},
             {}};
  run_both(s);
}

TEST_P(FaultInjection, ReplaceWholeFile) {
  // Both values are padded to 60 bytes (6 + 54 and 7 + 53). The zeros are added as a separate
  // string because a literal alone would end at its first zero.
  const std::string old_region = std::string("Umbria") + std::string(54, '\0');
  const std::string new_region = std::string("Toscana") + std::string(53, '\0');
  Scenario layered{"replace",
                   "regione.bin",
                   stored(old_region),
                   [&] { return vdl::atomic_replace("regione.bin", new_region); },
                   {stored(new_region)},
                   {},
                   {}};
  run_both(layered);
  // These expected bytes don't go through stored(): the plain variant must write them as given,
  // even with protection on.
  Scenario plain{"plain replace",
                 "verdalis_access.cfg",
                 "utente=a\n",
                 [] { return vdl::atomic_replace_plain("verdalis_access.cfg", "utente=b\n", 0600); },
                 {"utente=b\n"},
                 {},
                 {}};
  run_both(plain);
}

TEST_P(FaultInjection, SostanzeConversion) {
  std::string plain(240, '\0');
  vdl::field_put(plain.data(), "Bedrocan");
  vdl::field_put(plain.data() + 60, "Farmalabor");
  vdl::field_put(plain.data() + 120, "Bediol");
  // Scrambled with the built-in key in both modes, whatever password SetUp has set.
  const std::string scrambled = xor_at(plain, 0, builtin_key());
  // Here a read is the operation that may change the file. It can succeed with the file converted
  // or still scrambled, so both forms are accepted after success, but a failed read must leave the
  // scrambled bytes.
  Scenario s{"conversion of sostanze.bin",
             "sostanze.bin",
             scrambled,
             [&] {
               std::vector<Record> records;
               // Reads the same records whether or not the conversion went through.
               return vdl::read_all_records("sostanze.bin", RecordLayout::text_fields(2), records) &&
                      records == std::vector<Record>{plain.substr(0, 120), plain.substr(120)};
             },
             {plain, scrambled},
             {scrambled},
             {}};
  run_both(s);
}

// Bool() supplies false and true, and the lambda turns them into the test name endings Off and On.
INSTANTIATE_TEST_SUITE_P(Protection, FaultInjection, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace
