// The file work every registry shares, over a fixed record layout: reading
// all records, keeping the valid ones in order, listing them with a filter,
// searching one field, changing one record and deleting one record. Every
// rewrite is atomic (through the storage layer); nothing here knows which
// registry it serves: the layout, the validity rule, the order and the text
// shown come from the caller.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "storage/record_file.h"

namespace vdl {

// One registry file: its name and the record layout.
struct RegistryFile {
  const char* path;
  RecordLayout layout;
};

using RecordTest = std::function<bool(const Record&)>;
using RecordLess = std::function<bool(const Record&, const Record&)>;
using RecordText = std::function<std::string(const Record&)>;
// Puts a kept record, in place, into the form it is written back in.
using RecordClean = std::function<void(Record&)>;

// A row of a list: the text shown and the index of the record in the file.
struct RegistryRow {
  long index;
  std::string text;
};

// True when the text of the field is non-empty: the listing rule of the
// doctors and the patients (every name is listed, accented or not; a name
// with bytes that are not UTF-8 is shown with U+FFFD in their place).
bool field_has_text(const Record& record, size_t offset, size_t width = kFieldWidth);

// True when the text of the field is non-empty and every byte of it lies in
// printable ASCII, 0x20 to 0x7E (the rule of the raw materials' names).
bool field_is_printable_ascii(const Record& record, size_t offset, size_t width = kFieldWidth);

// Orders by the text of one field, byte by byte (unsigned bytes, so capital
// letters before small ones; a text before a longer one that begins with it).
RecordLess order_by_field_bytes(size_t offset, size_t width = kFieldWidth);
// Same, with the ASCII letters folded to lower case first.
RecordLess order_by_field_folded(size_t offset, size_t width = kFieldWidth);

// Number of whole records, from the file's size (the layer keeps sizes), so
// without the layer's checks on opening, which read the whole file.
long registry_record_count(const RegistryFile& file);

// Every whole record of the file in order (terminators forced); empty for a
// missing or unreadable file.
std::vector<Record> registry_read_all(const RegistryFile& file);
// Same, true only when every whole record was read (a missing file holds
// none); the operations that rewrite a file use it, so a read that stops
// early never makes the rewrite lose the records it did not reach.
bool registry_read_complete(const RegistryFile& file, std::vector<Record>& out);

// Same, telling also whether a record came back with a field the layer could
// not decode (storage's ReadCheck): such records must not be written back.
ReadCheck registry_read_checked(const RegistryFile& file, std::vector<Record>& out);

// The strict read every rewrite makes first: every whole record, each field
// decoded on its own as the layer decodes it. kComplete only when the file is
// missing, or is a regular file read to its end whose every field decodes
// under the keys in force (a field that comes back as zeros must be zeros as
// stored under one of them); kUndecodable when one does not (saved under
// another password, or damaged); kPartial when it is not a regular file or
// cannot be read. `tail`, when given, receives the bytes after the last whole
// record, as stored. Files the layer never scrambles (the raw materials) are
// only read in full. The backup of the data folder uses it too.
ReadCheck registry_read_strict(const RegistryFile& file, std::vector<Record>& out, std::string* tail = nullptr);

// The safety copy a rewrite keeps before it drops an incomplete last record:
// "<name>.bak" beside the file ("pazienti.bin" -> "pazienti.bak").
std::string registry_copy_path(const char* path);

// What a window opening on the file tells the user ("" when the file is
// missing or whole and readable): that it is not a regular file, cannot be
// decoded with the password in force, or ends with an incomplete record.
std::string registry_state_notice(const RegistryFile& file);

// Whether the file may be replaced: the strict read before a rewrite, with
// its notice (a torn last record is kept in the copy first).
bool registry_may_rewrite(const RegistryFile& file);

// What the last rewrite of a registry file (sort, insert, replace, delete)
// has to tell the user, taken once: why it refused the file ("... non
// leggibile con la password attuale ...", "... non è un file regolare ..."),
// or that it kept the incomplete last record in the copy. "" when nothing.
std::string registry_take_notice();

struct SortRule {
  // Records that stay in the file; empty: every record stays.
  RecordTest keep;
  // The form a kept record is written in; empty: as read.
  RecordClean clean;
  RecordLess less;
  // Fewer records than this in the file: nothing is done.
  long min_records = 1;
};

enum class SortOutcome {
  kTooFew,     // missing file or fewer than min_records records: untouched
  kNoneKept,   // no record passed `keep`: untouched
  kRewritten,  // the file now holds the kept records in order
  kInOrder,    // the file held exactly those records in that order: not rewritten
  kFailed,     // the file could not be read in full or rewritten: untouched
};

// Reads the file (strictly: registry_read_strict), keeps the records that
// pass the rule, sorts them stably (records that compare equal keep their
// order) and rewrites the file atomically. `sorted`, when given, receives the records as written (or, when
// the file is left untouched, nothing).
SortOutcome registry_sort(const RegistryFile& file, const SortRule& rule, std::vector<Record>* sorted = nullptr);

// The records the rule keeps, in its order, as registry_sort writes them
// (sorted stably, and only when they are not in order already).
std::vector<Record> registry_ordered(std::vector<Record> records, const SortRule& rule);
// The records as registry_insert writes them once `record` is added:
// registry_ordered, with `record` after every record equal to it.
std::vector<Record> registry_with_record(std::vector<Record> records, const Record& record, const SortRule& rule);

// How a list's rows change from `before` to `after`: the rows from `first`
// on, `removed` of them, give way to `added` new ones; the rows before and
// after that stretch stay as they are. A list updated this way changes as
// little as possible (one row for an add or a delete).
struct RowsChange {
  size_t first;
  size_t removed;
  size_t added;
};
RowsChange rows_change(const std::vector<std::string>& before, const std::vector<std::string>& after);

// Adds `record` to the file's records and writes them all back in the rule's
// order in one atomic rewrite, so the file never holds the new record out of
// order or misaligned after an incomplete tail (kept first in the copy, see
// registry_take_notice); records the rule drops are dropped too. The rule's min_records only decides whether the
// records are sorted. False, file untouched, when the file cannot be read in full or written. `written` receives the
// records as written.
bool registry_insert(const RegistryFile& file, const Record& record, const SortRule& rule,
                     std::vector<Record>* written = nullptr);

// The rows of `records` that pass `listable`, in order, with their index.
std::vector<RegistryRow> registry_rows(const std::vector<Record>& records, const RecordTest& listable,
                                       const RecordText& text);
// Same, read from the file.
std::vector<RegistryRow> registry_list(const RegistryFile& file, const RecordTest& listable, const RecordText& text);

// The records whose field at `offset` contains `query` under the search test
// of every search box (Mystrcasestr: case and accents folded, first 59 bytes), in
// file order, at most `limit` of them. The row text is the field's text. An
// empty query finds nothing.
std::vector<RegistryRow> registry_search(const RegistryFile& file, size_t offset, const char* query,
                                         size_t limit = 10000, size_t width = kFieldWidth);
// Same, over records already read.
std::vector<RegistryRow> registry_search_records(const std::vector<Record>& records, size_t offset, const char* query,
                                                 size_t limit = 10000, size_t width = kFieldWidth);

// Replaces record `index` and rewrites the file atomically; with a rule, the
// records are written in the rule's order in that same rewrite (min_records
// deciding whether they are sorted). False (file untouched) when the index is
// not below the record count, the file cannot be read in full or the write
// fails. `written` receives the records as written.
bool registry_replace(const RegistryFile& file, long index, const Record& record, const SortRule* rule = nullptr,
                      std::vector<Record>* written = nullptr);

// Removes record `index` (a fresh temporary file renamed over the file). False (file untouched)
// when the index is not below the record count, the file cannot be read in
// full or the write fails. `written` receives the records now in the file.
bool registry_delete(const RegistryFile& file, long index, std::vector<Record>* written = nullptr);

}  // namespace vdl
