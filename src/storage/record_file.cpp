#include "storage/record_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/fixed_text.h"
#include "storage/atomic_file.h"
#include "storage/crypto_file.h"
#include "storage/crypto_internal.h"
#include "storage/io_seam.h"

namespace vdl {
namespace {

// A layout is usable when its fields fill the record exactly (no fields: the
// record is read in one piece and nothing is forced).
bool layout_ok(const RecordLayout& layout) {
  if (layout.record_size == 0) return false;
  if (layout.field_widths.empty()) return true;
  // Widths 20 and 30 fit a record size of 50 but not 51. A zero width is refused because such a
  // field has no byte for its terminator.
  size_t sum = 0;
  for (size_t w : layout.field_widths) {
    if (w == 0) return false;
    sum += w;
  }
  return sum == layout.record_size;
}

// One record of another size would shift all that follow it in the file, so the whole list is
// checked before a write starts.
bool records_ok(const RecordLayout& layout, const std::vector<Record>& records) {
  for (const Record& r : records)
    if (r.size() != layout.record_size) return false;
  return true;
}

// Reads one record at `pos` (the stream's position), field by field, each
// field with its own read; `pos` moves past the bytes read.
bool read_one(FILE* fp, const RecordLayout& layout, Record& out, long& pos) {
  // Sets the full size again on each call, which also makes a record usable after the caller has
  // moved it away.
  out.assign(layout.record_size, '\0');
  if (layout.field_widths.empty()) {
    size_t got = crypto_fread_at(out.data(), 1, layout.record_size, fp, pos);
    pos += static_cast<long>(got);
    return got == layout.record_size;
  }
  size_t offset = 0;
  for (size_t w : layout.field_widths) {
    size_t got = crypto_fread_at(out.data() + offset, 1, w, fp, pos);
    pos += static_cast<long>(got);
    // A short read is the end of the file or an error; the record is then only partly filled and
    // the caller must drop it.
    if (got != w) return false;
    offset += w;
  }
  force_field_terminators(out, layout);
  return true;
}

// Leaves the stream at position 0, where the readers start counting their own position; -1 means
// the size could not be found.
long size_of_open(FILE* fp) {
  if (std::fseek(fp, 0, SEEK_END) != 0) return -1;
  long size = std::ftell(fp);
  std::rewind(fp);
  return size;
}

enum class ReadResult { kOk, kMissing, kFailed };

// Reads every whole record; kFailed also when a read error (not the end of
// the file) stops the loop early.
ReadResult read_records(const char* path, const RecordLayout& layout, std::vector<Record>& out) {
  out.clear();
  if (!path || !layout_ok(layout)) return ReadResult::kFailed;
  FILE* fp = vdl_crypto_fopen(path, "rb");
  // errno still holds the reason of the failed open here, so it must be looked at before any other
  // call.
  if (!fp) return errno == ENOENT ? ReadResult::kMissing : ReadResult::kFailed;
  long size = size_of_open(fp);
  // The division drops an incomplete tail: 250 bytes with records of 100 give 2.
  size_t expected = size > 0 ? static_cast<size_t>(size) / layout.record_size : 0;
  out.reserve(expected);
  Record record;
  long pos = 0;
  CryptoReadBatch batch;
  while (read_one(fp, layout, record, pos)) out.push_back(std::move(record));
  // Ending with fewer records than the size promised counts as a failure even when the stream
  // reports no error.
  bool failed = std::ferror(fp) != 0 || out.size() < expected;
  vdl_crypto_fclose(fp);
  return failed ? ReadResult::kFailed : ReadResult::kOk;
}

bool file_exists(const char* path) {
  struct stat st;
  return ::stat(path, &st) == 0;
}

// Cuts an append that did not complete, so that the file holds its old
// records and nothing after them.
void undo_append(const char* path, long old_size, bool created) {
  if (created) {
    ::unlink(path);
    return;
  }
  // Without a known old size there is no length to cut back to, so the file is left as it is.
  if (old_size < 0) return;
  // The shorter length is synced too, so that the cut itself reaches the disk.
  if (::truncate(path, old_size) == 0) {
    if (FILE* fp = std::fopen(path, "rb")) {
      ::fsync(::fileno(fp));
      std::fclose(fp);
    }
  }
}

// The bytes of a file as stored (still scrambled), outside the layer.
bool read_raw(const char* path, std::string& out) {
  FILE* fp = std::fopen(path, "rb");
  if (!fp) return false;
  out.clear();
  char buffer[8192];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof(buffer), fp)) > 0) out.append(buffer, got);
  // fread gives 0 both at the end and on an error; only ferror tells them apart. After an error
  // the bytes read so far stay in the output.
  bool ok = std::ferror(fp) == 0;
  std::fclose(fp);
  return ok;
}

}  // namespace

// Zero fields give a record size of 0, which layout_ok refuses.
RecordLayout RecordLayout::text_fields(size_t n) {
  return RecordLayout{n * kFieldWidth, std::vector<size_t>(n, kFieldWidth)};
}

void field_put(char* field, const char* text, size_t width) {
  if (!field || width == 0) return;
  // One byte is kept back for the terminator. "abc" in a width of 8 copies 3 bytes and clears the
  // other 5, so nothing of a longer old text remains; a null text clears the whole field.
  size_t n = text ? utf8_cut_length(text, std::strlen(text), width - 1) : 0;
  if (n) std::memcpy(field, text, n);
  std::memset(field + n, 0, width - n);
}

void field_put(Record& record, size_t offset, const char* text, size_t width) {
  if (width == 0) return;
  // The record grows when the field lies past its end: offset 20 and width 10 on an empty record
  // give 30 bytes, the first 20 of them zero.
  if (record.size() < offset + width) record.resize(offset + width, '\0');
  field_put(record.data() + offset, text, width);
}

std::string field_get(const char* field, size_t width) {
  if (!field || width == 0) return {};
  // The last byte is not looked at, so a field without any zero byte gives width - 1 characters.
  return std::string(field, strnlen(field, width - 1));
}

std::string field_get(const Record& record, size_t offset, size_t width) {
  if (width == 0 || offset >= record.size()) return {};
  // A record that ends inside the field gives what it holds: with 12 bytes, offset 8 and width 10,
  // at most 4 characters are read.
  size_t room = record.size() - offset;
  size_t limit = width - 1 < room ? width - 1 : room;
  return std::string(record.data() + offset, strnlen(record.data() + offset, limit));
}

void force_field_terminators(Record& record, const RecordLayout& layout) {
  size_t offset = 0;
  for (size_t w : layout.field_widths) {
    // A zero width is skipped because offset + w - 1 would then hit the last byte of the field
    // before it, or wrap around at offset 0.
    if (w == 0) continue;
    // Stops at the first field that does not fit whole. Widths 4 and 6 set bytes 3 and 9 of a
    // 10-byte record, but only byte 3 of an 8-byte one.
    if (offset + w > record.size()) break;
    record[offset + w - 1] = '\0';
    offset += w;
  }
}

Record empty_record(const RecordLayout& layout) { return Record(layout.record_size, '\0'); }

// Works from the file size alone and decodes nothing. A missing file, a failed open and an empty
// file all give 0.
long record_count(const char* path, size_t record_size) {
  if (!path || record_size == 0) return 0;
  FILE* fp = vdl_crypto_fopen(path, "rb");
  if (!fp) return 0;
  long size = std::fseek(fp, 0, SEEK_END) == 0 ? std::ftell(fp) : -1;
  vdl_crypto_fclose(fp);
  if (size <= 0) return 0;
  return static_cast<long>(static_cast<size_t>(size) / record_size);
}

bool read_all_records(const char* path, const RecordLayout& layout, std::vector<Record>& out) {
  out.clear();
  if (!path || !layout_ok(layout)) return false;
  FILE* fp = vdl_crypto_fopen(path, "rb");
  // A file that does not exist is an empty list, not a failure. True otherwise says that the file
  // was opened; read_all_records_checked also tells whether each whole record was read.
  if (!fp) return errno == ENOENT;
  long size = size_of_open(fp);
  if (size > 0) out.reserve(static_cast<size_t>(size) / layout.record_size);
  Record record;
  long pos = 0;
  CryptoReadBatch batch;
  while (read_one(fp, layout, record, pos)) out.push_back(std::move(record));
  vdl_crypto_fclose(fp);
  return true;
}

ReadCheck read_all_records_checked(const char* path, const RecordLayout& layout, std::vector<Record>& out) {
  out.clear();
  if (!path || !layout_ok(layout)) return ReadCheck::kPartial;
  FILE* fp = vdl_crypto_fopen(path, "rb");
  if (!fp) return errno == ENOENT ? ReadCheck::kComplete : ReadCheck::kPartial;
  struct stat st;
  // The loop below relies on the file size, which means little for a pipe or a directory, so only
  // regular files go on.
  if (::fstat(::fileno(fp), &st) != 0 || !S_ISREG(st.st_mode)) {
    vdl_crypto_fclose(fp);
    return ReadCheck::kPartial;
  }
  long size = size_of_open(fp);
  size_t expected = size > 0 ? static_cast<size_t>(size) / layout.record_size : 0;
  out.reserve(expected);
  std::vector<size_t> widths = layout.field_widths;
  // A layout without fields becomes one field as wide as the record, so one loop serves both
  // cases.
  if (widths.empty()) widths.push_back(layout.record_size);
  const int fd = ::fileno(fp);
  bool undecodable = false;
  std::string raw;
  Record record;
  long pos = 0;
  CryptoReadBatch batch;
  // Bounded by the expected count, so an incomplete tail is never read as a record.
  for (bool whole = true; whole && out.size() < expected;) {
    record.assign(layout.record_size, '\0');
    size_t offset = 0;
    for (size_t w : widths) {
      size_t got = crypto_fread_at(record.data() + offset, 1, w, fp, pos);
      if (got != w) {
        whole = false;
        break;
      }
      // A field handed back as zeros is looked at as stored: only the rare
      // empty field costs a second read.
      const char* field = record.data() + offset;
      // The first byte is tested before the whole field to keep the usual case cheap. After one
      // undecodable field the answer is settled and no more fields are checked.
      if (!undecodable && field[0] == '\0' && std::all_of(field, field + w, [](char c) { return c == '\0'; })) {
        raw.resize(w);
        // pread takes its own position and leaves the descriptor's offset alone, so the buffered
        // reads of the stream go on undisturbed. It needs the start of the field, which is why pos
        // moves only afterwards.
        if (::pread(fd, raw.data(), w, pos) != static_cast<ssize_t>(w) ||
            !crypto_zeros_under_known_key(reinterpret_cast<const unsigned char*>(raw.data()), w, pos))
          undecodable = true;
      }
      pos += static_cast<long>(w);
      offset += w;
    }
    if (!whole) break;
    force_field_terminators(record, layout);
    out.push_back(std::move(record));
  }
  bool failed = std::ferror(fp) != 0 || out.size() < expected;
  vdl_crypto_fclose(fp);
  // Missing records outrank undecodable ones: a file with both is reported as partial.
  if (failed) return ReadCheck::kPartial;
  return undecodable ? ReadCheck::kUndecodable : ReadCheck::kComplete;
}

ReadCheck read_whole_by_fields(const char* path, const RecordLayout& layout, std::string& out) {
  out.clear();
  if (!path || !layout_ok(layout)) return ReadCheck::kPartial;
  if (!read_raw(path, out)) {
    struct stat st;
    const bool missing = ::stat(path, &st) != 0 && errno == ENOENT;
    out.clear();
    return missing ? ReadCheck::kComplete : ReadCheck::kPartial;
  }
  if (!crypto_is_sensitive_name(path)) return ReadCheck::kComplete;
  std::vector<size_t> widths = layout.field_widths;
  if (widths.empty()) widths.push_back(layout.record_size);
  const std::string raw = out;
  bool undecodable = false;
  int hint = -1;
  auto decode = [&](size_t pos, size_t n) {
    auto* data = reinterpret_cast<unsigned char*>(out.data() + pos);
    hint = crypto_decode_hinted(data, n, static_cast<long>(pos), hint);
    if (!undecodable && std::all_of(data, data + n, [](unsigned char c) { return c == 0; }) &&
        !crypto_zeros_under_known_key(reinterpret_cast<const unsigned char*>(raw.data() + pos), n,
                                      static_cast<long>(pos)))
      undecodable = true;
  };
  CryptoReadBatch batch;
  size_t pos = 0;
  while (pos + layout.record_size <= out.size()) {
    for (size_t w : widths) {
      decode(pos, w);
      pos += w;
    }
  }
  if (pos < out.size()) decode(pos, out.size() - pos);
  return undecodable ? ReadCheck::kUndecodable : ReadCheck::kComplete;
}

bool read_field_of_all(const char* path, size_t record_size, size_t offset, size_t width,
                       std::vector<std::string>& out) {
  out.clear();
  if (!path || record_size == 0 || width == 0 || offset + width > record_size) return false;
  FILE* fp = vdl_crypto_fopen(path, "rb");
  if (!fp) return errno == ENOENT;
  struct stat st;
  long size = ::fstat(::fileno(fp), &st) == 0 && S_ISREG(st.st_mode) ? size_of_open(fp) : 0;
  size_t count = size > 0 ? static_cast<size_t>(size) / record_size : 0;
  out.reserve(count);
  // Whole records are read many at a time (one field every few kilobytes,
  // read alone, made the read of a long register several times slower); each
  // field is decoded alone at its own position, as a read of it alone would
  // be, since the layer works out the key of every read from its bytes.
  const bool coded = crypto_stream_coded(fp);
  const size_t per_block = std::max<size_t>(1, (size_t{64} << 10) / record_size);
  std::vector<char> block(per_block * record_size);
  std::string field(width, '\0');
  int hint = -1;
  CryptoReadBatch batch;
  if (std::fseek(fp, 0, SEEK_SET) != 0) count = 0;
  for (size_t i = 0; i < count;) {
    const size_t want = std::min(per_block, count - i);
    const size_t got = std::fread(block.data(), record_size, want, fp);
    for (size_t k = 0; k < got; ++k, ++i) {
      std::memcpy(field.data(), block.data() + k * record_size + offset, width);
      if (coded)
        hint = crypto_decode_hinted(reinterpret_cast<unsigned char*>(field.data()), width,
                                    static_cast<long>(i * record_size + offset), hint);
      field[width - 1] = '\0';
      out.emplace_back(field.data(), strnlen(field.data(), width - 1));
    }
    if (got != want) break;
  }
  vdl_crypto_fclose(fp);
  return true;
}

bool read_record(const char* path, const RecordLayout& layout, long index, Record& out) {
  out.clear();
  if (!path || !layout_ok(layout) || index < 0) return false;
  FILE* fp = vdl_crypto_fopen(path, "rb");
  if (!fp) return false;
  long pos = index * static_cast<long>(layout.record_size);
  // Seeking past the end succeeds, so an index beyond the last record is noticed by the short read
  // that follows. pos must equal the place sought, since the decoding depends on it.
  bool ok = std::fseek(fp, pos, SEEK_SET) == 0 && read_one(fp, layout, out, pos);
  vdl_crypto_fclose(fp);
  if (!ok) out.clear();
  return ok;
}

bool append_record(const char* path, const RecordLayout& layout, const Record& record, const char* mode) {
  if (!path || !mode || !std::strchr(mode, 'a') || !layout_ok(layout) || record.size() != layout.record_size)
    return false;
  // Must be asked before the open, because opening in append mode creates the file.
  bool created = !file_exists(path);
  FILE* fp = vdl_crypto_fopen(path, mode);
  if (!fp) return false;
  // Taken before the write: this is the length undo_append goes back to.
  long old_size = std::fseek(fp, 0, SEEK_END) == 0 ? std::ftell(fp) : -1;
  bool ok = old_size >= 0;
  ok = ok && vdl_crypto_fwrite(record.data(), 1, record.size(), fp) == record.size();
  ok = ok && io::flush(fp) == 0;
  ok = ok && io::sync(fp) == 0;
  // The close stands first in the condition so that it runs even after an earlier step failed.
  ok = (vdl_crypto_fclose(fp) == 0) && ok;
  // A new file also needs its directory entry synced, or the name could be lost in a crash
  // although the data was stored.
  if (ok && created) io::sync_dir(path);
  // Comes after the close, since bytes still buffered in the stream could otherwise be written
  // behind the cut.
  if (!ok) undo_append(path, old_size, created);
  return ok;
}

bool update_record(const char* path, const RecordLayout& layout, long index, const Record& record) {
  if (!path || !layout_ok(layout) || record.size() != layout.record_size || index < 0) return false;
  // The other bytes are copied as they are stored and the record is written
  // through the layer at its own offset, so the new file is byte for byte
  // what an update in place would give; but it replaces the old one
  // atomically, so a failing write never leaves half a record.
  std::string raw;
  if (!read_raw(path, raw)) return false;
  size_t offset = static_cast<size_t>(index) * layout.record_size;
  if (offset + layout.record_size > raw.size()) return false;
  return atomic_write(path, true, kModeAsFopen, [&](FILE* fp) {
    if (io::write(raw.data(), 1, offset, fp) != offset) return false;
    if (vdl_crypto_fwrite(record.data(), 1, record.size(), fp) != record.size()) return false;
    size_t rest = raw.size() - offset - record.size();
    return io::write(raw.data() + offset + record.size(), 1, rest, fp) == rest;
  });
}

bool rewrite_records(const char* path, const RecordLayout& layout, const std::vector<Record>& records) {
  if (!path || !layout_ok(layout) || !records_ok(layout, records)) return false;
  return atomic_write(path, true, kModeAsFopen, [&](FILE* fp) {
    for (const Record& r : records)
      if (vdl_crypto_fwrite(r.data(), 1, r.size(), fp) != r.size()) return false;
    return true;
  });
}

bool delete_record(const char* path, const RecordLayout& layout, long index) {
  if (!path || index < 0) return false;
  std::vector<Record> records;
  if (read_records(path, layout, records) != ReadResult::kOk) return false;
  if (static_cast<size_t>(index) >= records.size()) return false;
  return atomic_write(path, true, kModeAsFopen, [&](FILE* fp) {
    for (size_t i = 0; i < records.size(); ++i) {
      if (i == static_cast<size_t>(index)) continue;
      if (vdl_crypto_fwrite(records[i].data(), 1, records[i].size(), fp) != records[i].size()) return false;
    }
    return true;
  });
}

bool read_whole(const char* path, std::string& out) {
  out.clear();
  if (!path) return false;
  FILE* fp = vdl_crypto_fopen(path, "rb");
  if (!fp) return false;
  long size = size_of_open(fp);
  bool ok = size >= 0;
  if (ok && size > 0) {
    out.resize(static_cast<size_t>(size));
    // One read covers the whole file, so the layer decodes it as a single piece; files written
    // field by field or record by record need read_whole_by_fields. An empty file skips this and
    // succeeds with an empty string.
    size_t got = vdl_crypto_fread(out.data(), 1, out.size(), fp);
    ok = std::ferror(fp) == 0;
    out.resize(got);
  }
  vdl_crypto_fclose(fp);
  if (!ok) out.clear();
  return ok;
}

}  // namespace vdl
