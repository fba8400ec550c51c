// Inside of the scrambled file layer, shared by the storage code only.
#pragma once

#include <cstdio>

// One open file of the layer; a slot is free when its handle is empty.
struct VdlOpenFile {
  FILE* fp;
  int is_sostanze;   // base name "sostanze.bin"
  int is_sensitive;  // base name among the sensitive data files
  int is_append;     // open mode contains 'a'
  // The decoding that the last read of the stream turned out to use (0 as
  // read, 1 active key, 2 active over built-in key, 3 built-in key; -1 none
  // yet): the next read tries it first.
  signed char choice;
};

constexpr int kVdlOpenFileSlots = 128;
extern VdlOpenFile vdl_open_files[kVdlOpenFileSlots];

namespace vdl {

// Records an already open stream in the layer as if it had been opened as
// `logical_path` with `mode`: the base name of `logical_path` decides how it
// is scrambled. Used for temporary copies, which must be scrambled exactly as
// the file they will replace. False (nothing recorded) when the stream needs
// a slot and none is free.
bool crypto_adopt(FILE* fp, const char* logical_path, const char* mode);

// Many reads in a row (a whole record file): the active key and the
// character classes are looked up once when the batch opens instead of at
// every read. Nothing may change the key or the locale while it is open.
class CryptoReadBatch {
 public:
  CryptoReadBatch();
  ~CryptoReadBatch();
  CryptoReadBatch(const CryptoReadBatch&) = delete;
  CryptoReadBatch& operator=(const CryptoReadBatch&) = delete;
};

// vdl_crypto_fread for a caller that knows the stream's position `pos`
// (the record readers, which read on from a known offset): saves asking the
// system for it on every field.
size_t crypto_fread_at(void* buffer, size_t size, size_t count, FILE* fp, long pos);

// True when the layer changes the bytes read from `fp` (a sensitive file or
// "sostanze.bin"): what crypto_fread_at decodes.
bool crypto_stream_coded(FILE* fp);

// Decodes `n` bytes read at file position `pos` as the layer does for a
// sensitive file: the best-scoring candidate, or zeros when none scores 85.
void crypto_decode(unsigned char* data, size_t n, long pos);

// crypto_decode for a read that probably uses the same decoding as the
// previous read of its file (`hint`, as VdlOpenFile::choice): one pass
// applies it and counts what proves that no other decoding could score more;
// only when that proof fails are all decodings scored. The result is always
// the one crypto_decode gives. Returns the decoding to try on the next read.
int crypto_decode_hinted(unsigned char* data, size_t n, long pos, int hint);

}  // namespace vdl
