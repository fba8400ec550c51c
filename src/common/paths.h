// Every place Verdalis reads or writes.
//
// While the program runs, its working directory is the data folder's dati/.
// Every other place of the data folder is named relative to it, so the same
// names serve the installed program and a working tree made by hand (the
// window tests make work/ with ../img and ../png beside it):
//
//   <data folder>/dati/            the working directory: the data files
//   <data folder>/img/             pictures ("../img"), the main icons in
//                                  img/menu/, the list-row icons in img/mini/
//   <data folder>/png/             form pictures and the documents produced
//   <data folder>/png/pdf/         blank forms and the user manual
//   <data folder>/Licenza/LICENZA  the licence
//   <data folder>/verdalis.lock    held by the running program
//
// The data folder itself is $VERDALIS_DATA_HOME/verdalis, else
// $XDG_DATA_HOME/verdalis, else ~/.local/share/verdalis. The shipped
// pictures, forms, licence and manual come from the installed share folder
// (<prefix>/share/verdalis), copied into the data folder at start-up.
#pragma once

#include <string>

// The relative names, as literals so that callers can join them at compile
// time (VDL_DIR_PNG "/consenso.pdf").
#define VDL_DIR_IMG "../img"
#define VDL_DIR_MENU VDL_DIR_IMG "/menu"
#define VDL_DIR_MINI VDL_DIR_IMG "/mini"
#define VDL_DIR_PNG "../png"
#define VDL_DIR_PDF VDL_DIR_PNG "/pdf"
#define VDL_FILE_LICENZA "../Licenza/LICENZA"

namespace vdl::paths {

// Folder and file names inside the data folder and the share folder.
constexpr const char* kDati = "dati";
constexpr const char* kImg = "img";
constexpr const char* kPng = "png";
constexpr const char* kPdf = "png/pdf";
constexpr const char* kLicenza = "Licenza/LICENZA";
constexpr const char* kManuale = "png/pdf/Manuale_Verdalis.pdf";
constexpr const char* kLock = "verdalis.lock";
// The version stamp of the shipped data: in the share folder as installed,
// in the data folder as last copied from it.
constexpr const char* kTimbroDati = "timbro_dati";

// The relative names against the working directory, joined with `name`.
std::string img(const std::string& name);   // "../img/<name>"
std::string mini(const std::string& name);  // "../img/mini/<name>"
std::string png(const std::string& name);   // "../png/<name>"
std::string pdf(const std::string& name);   // "../png/pdf/<name>"

// The data folder for the given environment values (null or "" when unset):
// VERDALIS_DATA_HOME/verdalis (a relative value is taken from `cwd`), else
// XDG_DATA_HOME/verdalis when that is an absolute path (the XDG rule: a
// relative value is ignored), else HOME/.local/share/verdalis. "" when none
// of them gives a folder.
std::string cartella_dati(const char* verdalis_data_home, const char* xdg_data_home, const char* home,
                          const std::string& cwd);

// Whether `cartella` is the user's default data folder, the one taken when
// neither variable chooses another: HOME/.local/share/verdalis. Only there
// does a second start hand over to the program already running.
bool cartella_predefinita(const std::string& cartella, const char* verdalis_data_home, const char* home);

// The installed share folder for the binary at `exe`, first found wins:
// <bin>/../share/verdalis (installed under any prefix), <bin> itself when it
// holds img/ (the build tree), then the configured install prefix. "" when
// none holds img/.
std::string cartella_condivisa(const std::string& exe);

// The running binary's path (/proc/self/exe); "" when unknown.
std::string eseguibile();

}  // namespace vdl::paths
