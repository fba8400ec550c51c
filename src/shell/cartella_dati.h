// The data folder prepared at start-up (common/paths.h names its places).
//
// Start-up order, one step after the other, each only once the one before
// has succeeded:
//   1. locate the data folder and the installed share folder (paths.h);
//   2. a second start on the default data folder hands over to the program
//      already running there (startup_window.cpp) and ends, touching nothing;
//   3. create the data folder, 0700 whatever the umask, when it is missing;
//   4. take the data-folder lock (verdalis.lock beside dati/);
//   5. tighten the folder's modes and remove leftover temporaries;
//   6. create the sub-folders; when the installed data's version stamp
//      differs from the one in the data folder: copy in every shipped file
//      that is missing, refresh the licence and the manual, then record the
//      stamp;
//   7. work from dati/ (the working directory).
// Steps 3 to 7 are prepara_cartella_dati.
#pragma once

#include <string>

namespace vdl {

// Creates `dir` when it is missing (its missing parents too), with mode 0700
// whatever the umask. An existing folder is left as it is. False, with the
// reason in `errore`, when `dir` is not a folder or cannot be made.
bool crea_cartella_privata(const std::string& dir, std::string* errore);

// Copies every regular file of the tree `da` into the tree `a` where `a` has
// no entry of that name yet (folders are made as needed, 0700). Nothing of
// `a` is ever replaced, also when another program makes a file of the same
// name meanwhile; a copy that fails leaves no partial file. Links and other
// special files of `da` are skipped. Returns how many files were copied;
// `falliti` (optional) counts those that could not be.
int copia_mancanti(const std::string& da, const std::string& a, int* falliti = nullptr);

// The program's own documents (licence, manual) are not user data: `a` is
// replaced by `da` whenever the two differ, atomically (a copy that fails
// leaves the old `a`). Nothing when `da` is not a regular file. False only
// when a needed replacement failed.
bool aggiorna_documento(const std::string& da, const std::string& a);

// True when the share folder `condivisa` has a version stamp of its data
// (paths::kTimbroDati) and the data folder `cartella` holds the same one:
// the shipped files were copied from this very installation already.
bool timbro_dati_uguale(const std::string& condivisa, const std::string& cartella);

enum class EsitoCartella {
  Pronta,          // the program works from dati/
  InUso,           // another program holds the data-folder lock: nothing was touched
  Inutilizzabile,  // the folder cannot be made or entered
};

// Steps 3 to 7 above for the data folder `cartella` and the share folder
// `condivisa` ("" when none was found: nothing is copied). Pronta: the
// working directory is `cartella`/dati, and `messaggio` holds what the user
// must still be told ("" when nothing: data files that are not regular
// files). InUso: `messaggio` says so. Inutilizzabile: `messaggio` says why.
// A shipped file that cannot be copied is only reported on standard error.
EsitoCartella prepara_cartella_dati(const std::string& cartella, const std::string& condivisa, std::string* messaggio);

}  // namespace vdl
