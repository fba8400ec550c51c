// Whole-file replacement that never leaves a half-written data file: the new
// content goes to a temporary file in the same directory, is flushed to disk,
// and is renamed over the old file; the directory is then synced.
#pragma once

#include <cstdio>
#include <functional>

namespace vdl {

// What the name of a temporary file of atomic_write holds after the target's
// name, before six random characters: "pazienti.bin.tmp-a8Fk2Q".
constexpr const char* kTempMark = ".tmp-";

// Permission bits that make a new file look as fopen would have made it.
constexpr int kModeAsFopen = -1;

// Writes a new `path` through `fill`, which receives the temporary stream and
// returns false on any failure. `through_layer`: the temporary stream is a
// stream of the scrambled file layer, scrambled as `path` itself would be;
// otherwise `fill` writes plain bytes (with io::write). `fixed_tmp`: the name
// of the temporary file (NULL: a fresh unique name beside `path`). The new
// file keeps the permission bits of the old one, or gets `new_file_mode`.
// True once the new content is in place; on false the old file is untouched
// and no temporary file is left. A target without its owner's write
// permission is refused (false, errno EACCES), as opening it for writing
// would be.
bool atomic_write(const char* path, const char* fixed_tmp, bool through_layer, int new_file_mode,
                  const std::function<bool(FILE*)>& fill);

// Removes from `dir` the temporary files a crash may have left beside the
// data files: the names atomic_write makes ("<file>.tmp-XXXXXX") and the
// fixed ".tmp" files written before a rename. Nothing else is touched.
// Returns how many were removed. Called at start-up, before any file is used.
int remove_stale_temporaries(const char* dir);

}  // namespace vdl
