// The program's command line, read before the toolkit starts (no display is
// needed for --help and --version).
#pragma once

#include <string>

namespace vdl {

struct EsitoRigaComando {
  bool esci = false;   // true: print `uscita` on standard output, `errore` on standard error, end with `stato`
  int stato = 0;       // 0 after --help or --version, 2 after a wrong command line
  std::string uscita;  // the help or the version
  std::string errore;  // what is wrong with the command line
};

// Reads `argv`: --help (-h) and --version (-v) print and end with status 0;
// an unknown option or any other argument ends with a clear message and
// status 2; no argument at all starts the program (esci false).
EsitoRigaComando leggi_riga_comando(int argc, char** argv);

}  // namespace vdl
