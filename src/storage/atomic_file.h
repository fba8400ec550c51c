// Whole-file replacement that never leaves a half-written data file: the new
// content goes to a temporary file in the same directory, is flushed to disk,
// and is renamed over the old file; the directory is then synced.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace vdl {

// What the name of a temporary file of atomic_write holds after the target's
// name, before six random characters: "pazienti.bin.tmp-a8Fk2Q".
constexpr const char* kTempMark = ".tmp-";

// Permission bits of a new data file: its owner's only, whatever the umask.
constexpr int kDataFileMode = 0600;
// The new file gets kDataFileMode.
constexpr int kModeAsFopen = -1;

// Writes a new `path` through `fill`, which receives the temporary stream and
// returns false on any failure. `through_layer`: the temporary stream is a
// stream of the scrambled file layer, scrambled as `path` itself would be;
// otherwise `fill` writes plain bytes (with io::write). The temporary file is
// always made afresh, exclusively, under a unique name beside `path` (never
// through a link planted there). The new file keeps the permission bits of
// the old one, or gets `new_file_mode`. Only a regular file is replaced (a
// directory or a link at `path` is refused, errno EISDIR / EINVAL).
// True once the new content is in place; on false the old file is untouched
// and no temporary file is left. A target without its owner's write
// permission is refused (false, errno EACCES), as opening it for writing
// would be.
bool atomic_write(const char* path, bool through_layer, int new_file_mode, const std::function<bool(FILE*)>& fill);

// atomic_write in two steps: the temporary file, complete and synced, whose
// name `tmp` receives (nothing is left on false)...
bool atomic_prepare(const char* path, bool through_layer, int new_file_mode, const std::function<bool(FILE*)>& fill,
                    std::string& tmp);
// ...and its rename over `path` (a rename takes no room on the disk, so a
// full disk does not stop it). On false the temporary file is removed.
bool atomic_commit(const std::string& tmp, const char* path);

// Keeps the bytes of `path` exactly as stored (still scrambled, if they are)
// in `copy_path`, atomically, with the permission bits of `path`. False when
// `path` is not a regular file or the copy cannot be written.
bool keep_stored_copy(const char* path, const char* copy_path);

// Removes from `dir` the temporary files a crash may have left beside the
// data files: the names atomic_write makes ("<file>.tmp-XXXXXX") and the
// fixed ".tmp" names older versions wrote before a rename (a link on such a
// name is removed, never what it names). Nothing else is touched.
// Returns how many were removed. Called at start-up, before any file is used.
int remove_stale_temporaries(const char* dir);

}  // namespace vdl
