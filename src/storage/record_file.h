// Record files: a plain sequence of fixed-size records made of fixed-width
// text fields, every byte going through the scrambled file layer. One set of
// operations serves every record file of the program; a file is described by
// its RecordLayout.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vdl {

constexpr size_t kFieldWidth = 60;  // the text field: 59 bytes of text + NUL

struct RecordLayout {
  size_t record_size;                // bytes of one record
  std::vector<size_t> field_widths;  // widths in order; they add up to record_size
  // A layout of `n` 60-byte text fields.
  static RecordLayout text_fields(size_t n);
};

// A record as the program sees it: exactly record_size bytes.
using Record = std::string;

// Writes `text` into a field of `width` bytes: at most width-1 bytes, cut at
// a UTF-8 character boundary, NUL padding after it.
void field_put(char* field, const char* text, size_t width = kFieldWidth);
void field_put(Record& record, size_t offset, const char* text, size_t width = kFieldWidth);
// Text of a field: the bytes up to the first NUL, never past width-1.
std::string field_get(const char* field, size_t width = kFieldWidth);
std::string field_get(const Record& record, size_t offset, size_t width = kFieldWidth);
// Forces the last byte of every field of the record to NUL.
void force_field_terminators(Record& record, const RecordLayout& layout);
// A zero-filled record of the layout's size.
Record empty_record(const RecordLayout& layout);

// Number of whole records (0 for a missing or unreadable file).
long record_count(const char* path, size_t record_size);
// Reads every whole record in order (terminators forced). A short read ends
// the loop; the records read so far are returned. False only when the file
// exists but cannot be opened.
bool read_all_records(const char* path, const RecordLayout& layout, std::vector<Record>& out);
// How a whole read of a record file went.
enum class ReadCheck {
  kComplete,     // every whole record was read (a missing file holds none)
  kPartial,      // the file could not be opened or a read error stopped early
  kUndecodable,  // every record was read, but some field came back as zeros
                 // although its stored bytes are not zeros under any key the
                 // layer knows (scrambled with another password, or damaged)
};
// read_all_records that tells, besides, whether the records can be written
// back: a file read in part or holding an undecodable field must never be
// rewritten from what was read, or the records not reached, or the fields the
// layer could not decode, would be replaced for good.
ReadCheck read_all_records_checked(const char* path, const RecordLayout& layout, std::vector<Record>& out);
// The whole content of a record file, decoded as its record reads decode it:
// each field of every whole record on its own (the layer decodes each read
// by itself, so records scrambled with different keys, or plain among
// scrambled ones, all come back), then the bytes after the last whole record
// in one piece. Nothing is changed, not even a field's last byte. kPartial
// when the file exists but cannot be read; kUndecodable when a field (or the
// tail) comes back as zeros that are not zeros as stored under any key the
// layer knows; a missing file is complete and empty.
ReadCheck read_whole_by_fields(const char* path, const RecordLayout& layout, std::string& out);
// The text of one field of every whole record, in order (the field's last
// byte forced to NUL), each field decoded as a read of that field alone would
// be. A short read ends the list. False only when the file exists but cannot
// be opened.
bool read_field_of_all(const char* path, size_t record_size, size_t offset, size_t width,
                       std::vector<std::string>& out);
// Reads record `index` (terminators forced); false when absent or short.
bool read_record(const char* path, const RecordLayout& layout, long index, Record& out);
// Appends one record ("a+b"); false on any failure, and then the records
// already in the file are untouched.
bool append_record(const char* path, const RecordLayout& layout, const Record& record, const char* mode = "a+b");
// Overwrites record `index`, leaving every other stored byte as it is; the
// file is replaced atomically, so it holds the old record or the new one.
// False when the record does not exist.
bool update_record(const char* path, const RecordLayout& layout, long index, const Record& record);
// Replaces the whole file with `records`, atomically: the file holds either
// the old records or the new ones, whatever happens.
bool rewrite_records(const char* path, const RecordLayout& layout, const std::vector<Record>& records);
// Removes record `index`, copying the others into a fresh temporary file
// renamed over the file; atomic like rewrite_records.
bool delete_record(const char* path, const RecordLayout& layout, long index);

// Replaces `path` with `bytes` atomically, through the scrambled file layer
// (the temporary copy is scrambled exactly as the file will be).
bool atomic_replace(const char* path, const std::string& bytes);
// Same for files outside the layer (configuration files), with the given
// permission bits for a newly created file.
bool atomic_replace_plain(const char* path, const std::string& bytes, int mode = 0600);
// Whole content of a file read through the layer (decoded); false if it
// cannot be opened or read.
bool read_whole(const char* path, std::string& out);

}  // namespace vdl
