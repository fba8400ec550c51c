// The scrambled file layer: every data file of the program is opened, read,
// written and closed through it. Files whose base name marks them as
// sensitive are scrambled on writing while protection is on; on reading the
// layer recognises plain, password-scrambled and built-in-key-scrambled bytes
// and returns the plain ones.
//
// Callers seek and tell with the standard stream functions on the handle.
#pragma once

#include <cstddef>
#include <cstdio>

extern unsigned char vdl_crypto_key[32];
extern unsigned char vdl_crypto_key_len;        // nonzero: 32-byte password key
extern unsigned char vdl_crypto_uses_password;  // 1 after a password was set
extern int vdl_crypto_enabled;                  // 1: sensitive writes are scrambled

// Derives and installs the key of `password`; NULL or "" installs the
// built-in key.
void vdl_crypto_set_password(const char* password);
void vdl_crypto_set_enabled(int flag);

FILE* vdl_crypto_fopen(const char* path, const char* mode);
size_t vdl_crypto_fread(void* buffer, size_t size, size_t count, FILE* fp);
size_t vdl_crypto_fwrite(const void* data, size_t size, size_t count, FILE* fp);
int vdl_crypto_fclose(FILE* fp);

// 0-150: how much `data` looks like plain text (150 for all zero bytes).
int vdl_crypto_plaintext_score(const unsigned char* data, size_t length);

namespace vdl {
// True when the base name of `path` is one of the sensitive data files.
bool crypto_is_sensitive_name(const char* path);
// Whether `n` stored bytes found at file position `pos` are zero bytes, plain
// or scrambled with one of the keys the layer tries when reading (the active
// key, the active key over the built-in one, the built-in key). Bytes that the
// layer hands back as zeros although this is false were scrambled with
// another password (or damaged): their content is unknown, not empty.
bool crypto_zeros_under_known_key(const unsigned char* raw, size_t n, long pos = 0);
// Back to the start state: built-in key, protection off, no open slot.
void crypto_reset();
}  // namespace vdl
