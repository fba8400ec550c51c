// Where the SSN print puts things that are not the page's texts: the page's
// origin on the paper, the file that keeps the print dialog's choices, and
// the folder and name "Stampa su file" offers.
#pragma once

#include <string>

namespace vdl {

// The page is laid out from the paper's top-left corner on every printer.
// The stored positions (coordinate*.bin) count from this point: the corner
// plus the toolkit's default A4 margin (0.25 in), where the exported page
// has always had its origin.
constexpr double kOrigineSsnMm = 6.35;

// The print dialog's choices kept between prints and across restarts, in the
// data folder (the working directory), mode 0600.
constexpr const char* kFileImpostazioniStampa = "impostazioni_stampa.cfg";

// The name "Stampa su file" offers: "ricetta_ssn_AAAA-MM-GG_hh-mm-ss.pdf"
// from the program's clock ("ricetta_ssn.pdf" when the clock has no time).
std::string nome_file_ricetta_ssn();

// The folder "Stampa su file" offers, absolute: the produced documents'
// folder ../png when it exists, otherwise the working directory.
std::string cartella_stampa_su_file();

}  // namespace vdl
