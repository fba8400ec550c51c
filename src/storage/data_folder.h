// The start-up work on the data folder ("dati/", the working directory that
// holds the data files), done once before any data file is read or written.
#pragma once

#include <string>

namespace vdl {

// Name of the lock file, in the folder that holds the data folder (beside
// "dati/", not inside it: a restore replaces "dati/" whole).
constexpr const char* kLockFileName = "verdalis.lock";

struct DataFolderStartup {
  // False: another program holds the lock on this data folder (or the lock
  // cannot be taken); nothing was touched and the program must not go on.
  bool ok = false;
  // What the user must be told: why the start is refused, or, when ok, the
  // data files that are not regular files (neither read nor changed). ""
  // when there is nothing to say.
  std::string message;
  // Leftover temporary files removed.
  int removed = 0;
};

// In this order: takes the exclusive lock (flock on "verdalis.lock" beside
// `data_dir`, held for the rest of the process's life); then, only under the
// lock, tightens `data_dir` to 0700 and each regular file in it to 0600
// (without a word: older versions left them readable by others), removes
// the temporary files a crash may have left (remove_stale_temporaries) and
// looks for data file names that are not regular files. Calling it again in
// the same process for the same folder finds the lock already held.
DataFolderStartup data_folder_startup(const char* data_dir);

// Lets the lock go (tests only; the program holds it until it ends).
void data_folder_release();

// Message of a start refused because another program uses the folder.
constexpr const char* kMsgCartellaInUso =
    "Verdalis è già aperto su questa cartella dei dati: chiudere l'altro programma prima di avviarne un altro.";

}  // namespace vdl
