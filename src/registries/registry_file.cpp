#include "registries/registry_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <glib/gstdio.h>
#include <sys/stat.h>

#include "shell/shell_rules.h"
#include "storage/atomic_file.h"
#include "storage/crypto_file.h"

namespace vdl {
namespace {

// Text of a field as a view into the record: up to the first NUL, never past
// width-1 (the reader forces the last byte, but records built in memory may
// not have it).
std::string_view field_view(const Record& record, size_t offset, size_t width) {
  if (offset >= record.size() || width == 0) return {};
  size_t room = std::min(width - 1, record.size() - offset);
  const char* start = record.data() + offset;
  const void* nul = std::memchr(start, '\0', room);
  size_t len = nul ? static_cast<size_t>(static_cast<const char*>(nul) - start) : room;
  return std::string_view(start, len);
}

unsigned char fold(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c; }

}  // namespace

bool field_has_text(const Record& record, size_t offset, size_t width) {
  return !field_view(record, offset, width).empty();
}

bool field_is_printable_ascii(const Record& record, size_t offset, size_t width) {
  std::string_view text = field_view(record, offset, width);
  if (text.empty()) return false;
  for (char ch : text) {
    auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c > 0x7E) return false;
  }
  return true;
}

RecordLess order_by_field_bytes(size_t offset, size_t width) {
  return [offset, width](const Record& a, const Record& b) {
    // std::string_view compares as unsigned char through char_traits<char>.
    return field_view(a, offset, width) < field_view(b, offset, width);
  };
}

RecordLess order_by_field_folded(size_t offset, size_t width) {
  return [offset, width](const Record& a, const Record& b) {
    std::string_view x = field_view(a, offset, width);
    std::string_view y = field_view(b, offset, width);
    size_t n = std::min(x.size(), y.size());
    for (size_t i = 0; i < n; ++i) {
      unsigned char cx = fold(static_cast<unsigned char>(x[i]));
      unsigned char cy = fold(static_cast<unsigned char>(y[i]));
      if (cx != cy) return cx < cy;
    }
    return x.size() < y.size();
  };
}

namespace {

// Every whole record of the file, from one read of the whole content (the
// layer decodes it in one pass) cut into records: the same records as
// reading them field by field, at the cost of one read. False when the file
// exists but cannot be read; a missing file holds no record.
bool read_records(const RegistryFile& file, std::vector<Record>& out) {
  out.clear();
  const size_t size = file.layout.record_size;
  if (!file.path || size == 0) return false;
  std::string bytes;
  if (!read_whole(file.path, bytes)) {
    GStatBuf st;
    return g_stat(file.path, &st) != 0 && errno == ENOENT;
  }
  out.reserve(bytes.size() / size);
  for (size_t off = 0; off + size <= bytes.size(); off += size) {
    out.emplace_back(bytes, off, size);
    force_field_terminators(out.back(), file.layout);
  }
  return true;
}

// Replaces the file with `records` in one atomic write of their bytes (the
// layer scrambles by position, so the file is the same as written record by
// record, with one call instead of one per field).
bool write_records(const RegistryFile& file, const std::vector<Record>& records) {
  std::string bytes;
  bytes.reserve(records.size() * file.layout.record_size);
  for (const Record& r : records) {
    if (r.size() != file.layout.record_size) return false;
    bytes += r;
  }
  return atomic_replace(file.path, bytes);
}

}  // namespace

std::vector<Record> registry_read_all(const RegistryFile& file) {
  std::vector<Record> records;
  if (!read_records(file, records)) records.clear();
  return records;
}

long registry_record_count(const RegistryFile& file) {
  GStatBuf st;
  if (file.layout.record_size == 0 || g_stat(file.path, &st) != 0 || st.st_size <= 0) return 0;
  return static_cast<long>(static_cast<unsigned long long>(st.st_size) / file.layout.record_size);
}

bool registry_read_complete(const RegistryFile& file, std::vector<Record>& out) {
  out.clear();
  long count = registry_record_count(file);
  if (!read_records(file, out)) return false;
  return static_cast<long>(out.size()) == count;
}

ReadCheck registry_read_checked(const RegistryFile& file, std::vector<Record>& out) {
  ReadCheck check = read_all_records_checked(file.path, file.layout, out);
  if (check != ReadCheck::kPartial && static_cast<long>(out.size()) != registry_record_count(file))
    return ReadCheck::kPartial;
  return check;
}

ReadCheck registry_read_strict(const RegistryFile& file, std::vector<Record>& out, std::string* tail) {
  out.clear();
  if (tail) tail->clear();
  const size_t size = file.layout.record_size;
  if (!file.path || size == 0) return ReadCheck::kPartial;
  struct stat st;
  if (::lstat(file.path, &st) != 0) return errno == ENOENT ? ReadCheck::kComplete : ReadCheck::kPartial;
  if (!S_ISREG(st.st_mode)) return ReadCheck::kPartial;
  std::string bytes;
  ReadCheck check = ReadCheck::kComplete;
  if (crypto_is_sensitive_name(file.path))
    check = read_whole_by_fields(file.path, file.layout, bytes);
  else if (!read_whole(file.path, bytes))
    check = ReadCheck::kPartial;
  if (check == ReadCheck::kPartial) return check;
  // A file that changed size under the read is not what was counted.
  if (static_cast<unsigned long long>(bytes.size()) != static_cast<unsigned long long>(st.st_size) &&
      crypto_is_sensitive_name(file.path))
    return ReadCheck::kPartial;
  out.reserve(bytes.size() / size);
  size_t off = 0;
  for (; off + size <= bytes.size(); off += size) {
    out.emplace_back(bytes, off, size);
    force_field_terminators(out.back(), file.layout);
  }
  if (tail) tail->assign(bytes, off, std::string::npos);
  return check;
}

std::string registry_copy_path(const char* path) {
  std::string p = path ? path : "";
  size_t slash = p.find_last_of('/');
  size_t dot = p.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return p + ".bak";
  return p.substr(0, dot) + ".bak";
}

namespace {

std::string g_notice;

std::string base_of(const char* path) {
  const char* slash = path ? std::strrchr(path, '/') : nullptr;
  return slash ? slash + 1 : (path ? path : "");
}

// The strict read before a rewrite. False, with the reason in the notice,
// when the file must not be rewritten from what was read; a torn last
// record is first kept, with the whole file as stored, in the copy.
// Why a file read strictly cannot be rewritten ("" when it can).
std::string refusal(const RegistryFile& file, ReadCheck check) {
  const std::string name = base_of(file.path);
  switch (check) {
    case ReadCheck::kComplete:
      break;
    case ReadCheck::kUndecodable:
      return "Archivio " + name +
             " non leggibile con la password attuale (salvato con un'altra password o danneggiato): "
             "nessun record è stato modificato";
    case ReadCheck::kPartial: {
      struct stat st;
      if (file.path && ::lstat(file.path, &st) == 0 && !S_ISREG(st.st_mode))
        return name + " non è un file regolare: l'archivio non viene letto né modificato";
      return "Archivio " + name + " non leggibile: nessun record è stato modificato";
    }
  }
  return {};
}

bool read_for_rewrite(const RegistryFile& file, std::vector<Record>& out) {
  g_notice.clear();
  std::string tail;
  const std::string name = base_of(file.path);
  g_notice = refusal(file, registry_read_strict(file, out, &tail));
  if (!g_notice.empty()) return false;
  if (!tail.empty()) {
    const std::string copy = registry_copy_path(file.path);
    if (!keep_stored_copy(file.path, copy.c_str())) {
      g_notice = "Archivio " + name +
                 " con un record incompleto: impossibile salvarne una copia, "
                 "nessun record è stato modificato";
      return false;
    }
    g_notice =
        "L'archivio " + name + " conteneva un record incompleto: copia del file precedente in " + base_of(copy.c_str());
  }
  return true;
}

}  // namespace

std::string registry_state_notice(const RegistryFile& file) {
  std::vector<Record> records;
  std::string tail;
  std::string text = refusal(file, registry_read_strict(file, records, &tail));
  if (text.empty() && !tail.empty())
    text = "L'archivio " + base_of(file.path) +
           " termina con un record incompleto: alla prossima modifica il file attuale sarà conservato in " +
           base_of(registry_copy_path(file.path).c_str());
  return text;
}

bool registry_may_rewrite(const RegistryFile& file) {
  std::vector<Record> records;
  return read_for_rewrite(file, records);
}

std::string registry_take_notice() {
  std::string notice;
  notice.swap(g_notice);
  return notice;
}

namespace {

// The records the rule keeps, in the form they are written, in its order
// (stable: the same order as an exchange sort that swaps only strictly
// greater neighbours). A file is normally sorted already: that is checked in
// one pass before sorting.
std::vector<Record> apply_rule(std::vector<Record> records, const SortRule& rule, bool sort) {
  std::vector<Record> kept;
  kept.reserve(records.size());
  for (Record& r : records) {
    if (rule.keep && !rule.keep(r)) continue;
    if (rule.clean) rule.clean(r);
    kept.push_back(std::move(r));
  }
  if (sort && rule.less && !std::is_sorted(kept.begin(), kept.end(), rule.less))
    std::stable_sort(kept.begin(), kept.end(), rule.less);
  return kept;
}

}  // namespace

SortOutcome registry_sort(const RegistryFile& file, const SortRule& rule, std::vector<Record>* sorted) {
  if (sorted) sorted->clear();
  long min_records = std::max(1L, rule.min_records);
  if (registry_record_count(file) < min_records) return SortOutcome::kTooFew;
  std::vector<Record> records;
  if (!read_for_rewrite(file, records)) return SortOutcome::kFailed;
  if (static_cast<long>(records.size()) < min_records) return SortOutcome::kTooFew;
  GStatBuf st;
  bool whole = g_stat(file.path, &st) == 0 &&
               static_cast<unsigned long long>(st.st_size) == records.size() * file.layout.record_size;
  std::vector<Record> before = whole ? records : std::vector<Record>();
  std::vector<Record> kept = apply_rule(std::move(records), rule, true);
  if (kept.empty()) return SortOutcome::kNoneKept;
  // Writing the same bytes again would change nothing but the disk's wear.
  SortOutcome outcome = SortOutcome::kInOrder;
  if (!whole || kept != before) {
    if (!write_records(file, kept)) return SortOutcome::kFailed;
    outcome = SortOutcome::kRewritten;
  }
  if (sorted) *sorted = std::move(kept);
  return outcome;
}

std::vector<Record> registry_ordered(std::vector<Record> records, const SortRule& rule) {
  bool sort = static_cast<long>(records.size()) >= std::max(1L, rule.min_records);
  return apply_rule(std::move(records), rule, sort);
}

std::vector<Record> registry_with_record(std::vector<Record> records, const Record& record, const SortRule& rule) {
  bool sort = static_cast<long>(records.size()) + 1 >= std::max(1L, rule.min_records);
  std::vector<Record> kept = apply_rule(std::move(records), rule, sort);
  Record added = record;
  if (!rule.keep || rule.keep(added)) {
    if (rule.clean) rule.clean(added);
    // Appending and then sorting stably puts the new record after every
    // record equal to it: the same place as here.
    auto at = (sort && rule.less) ? std::upper_bound(kept.begin(), kept.end(), added, rule.less) : kept.end();
    kept.insert(at, std::move(added));
  }
  return kept;
}

bool registry_insert(const RegistryFile& file, const Record& record, const SortRule& rule,
                     std::vector<Record>* written) {
  if (written) written->clear();
  if (record.size() != file.layout.record_size) return false;
  std::vector<Record> records;
  if (!read_for_rewrite(file, records)) return false;
  std::vector<Record> kept = registry_with_record(std::move(records), record, rule);
  if (!write_records(file, kept)) return false;
  if (written) *written = std::move(kept);
  return true;
}

RowsChange rows_change(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  size_t shorter = std::min(before.size(), after.size());
  size_t head = 0;
  while (head < shorter && before[head] == after[head]) ++head;
  size_t tail = 0;
  while (tail < shorter - head && before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) ++tail;
  return {head, before.size() - head - tail, after.size() - head - tail};
}

std::vector<RegistryRow> registry_rows(const std::vector<Record>& records, const RecordTest& listable,
                                       const RecordText& text) {
  std::vector<RegistryRow> rows;
  rows.reserve(records.size());
  for (size_t i = 0; i < records.size(); ++i) {
    if (listable && !listable(records[i])) continue;
    rows.push_back({static_cast<long>(i), text(records[i])});
  }
  return rows;
}

std::vector<RegistryRow> registry_list(const RegistryFile& file, const RecordTest& listable, const RecordText& text) {
  return registry_rows(registry_read_all(file), listable, text);
}

std::vector<RegistryRow> registry_search(const RegistryFile& file, size_t offset, const char* query, size_t limit,
                                         size_t width) {
  if (!query || !query[0]) return {};
  return registry_search_records(registry_read_all(file), offset, query, limit, width);
}

std::vector<RegistryRow> registry_search_records(const std::vector<Record>& records, size_t offset, const char* query,
                                                 size_t limit, size_t width) {
  std::vector<RegistryRow> rows;
  if (!query || !query[0]) return rows;
  const Ricerca ricerca(query);
  for (size_t i = 0; i < records.size() && rows.size() < limit; ++i) {
    std::string name(field_view(records[i], offset, width));
    if (ricerca.trova_in(name.c_str())) rows.push_back({static_cast<long>(i), std::move(name)});
  }
  return rows;
}

bool registry_replace(const RegistryFile& file, long index, const Record& record, const SortRule* rule,
                      std::vector<Record>* written) {
  if (written) written->clear();
  if (index < 0 || record.size() != file.layout.record_size) return false;
  std::vector<Record> records;
  if (!read_for_rewrite(file, records)) return false;
  if (index >= static_cast<long>(records.size())) return false;
  records[static_cast<size_t>(index)] = record;
  if (rule) {
    bool sort = static_cast<long>(records.size()) >= std::max(1L, rule->min_records);
    records = apply_rule(std::move(records), *rule, sort);
  }
  if (!write_records(file, records)) return false;
  if (written) *written = std::move(records);
  return true;
}

bool registry_delete(const RegistryFile& file, long index, std::vector<Record>* written) {
  if (written) written->clear();
  if (index < 0 || index >= registry_record_count(file)) return false;
  std::vector<Record> records;
  if (!read_for_rewrite(file, records) || index >= static_cast<long>(records.size())) return false;
  records.erase(records.begin() + index);
  std::string bytes;
  bytes.reserve(records.size() * file.layout.record_size);
  for (const Record& r : records) bytes += r;
  // Through a fresh temporary file, renamed over the file once it is
  // complete.
  bool ok = atomic_write(file.path, true, kModeAsFopen, [&](FILE* fp) {
    return vdl_crypto_fwrite(bytes.data(), 1, bytes.size(), fp) == bytes.size();
  });
  if (ok && written) *written = std::move(records);
  return ok;
}

}  // namespace vdl
