// Where the four blocks of the SSN print go on the pre-printed form: the
// position files, the values the print falls back on, the values of the
// window's default buttons, the one-millimetre steps and saving.
//
// Each file is 20 bytes: two 10-byte fields holding a decimal text (at most
// 9 characters and a zero byte, zero padded). coordinate_asp.bin stores Y
// first, the other three X first. Readers take at most 9 characters of a
// field by the decimal-prefix rule (leading blanks, optional sign, digits;
// no digits gives 0); an empty field means no value stored.
#pragma once

#include <string>
#include <string_view>

namespace vdl {

enum class BloccoStampa { Timbro, Testo, Data, Asp };

// "coordinate.bin", "coordinate_testo.bin", "coordinate_data.bin",
// "coordinate_asp.bin".
const char* file_posizione(BloccoStampa blocco);

struct PuntoMm {
  int x;
  int y;
};
// Used by the print when the file is missing or a field is empty.
PuntoMm ripiego_stampa(BloccoStampa blocco);
// Put into the entries by the window's "Valori di default" buttons.
PuntoMm default_finestra(BloccoStampa blocco);

// The two fields of a position file in file order, each at most 9
// characters; both empty when the file is missing or unreadable.
struct CampiPosizione {
  std::string primo;
  std::string secondo;
};
CampiPosizione leggi_campi(BloccoStampa blocco);

// The stored X and Y texts of a block (ASP fields swapped back).
struct TestiPosizione {
  std::string x;
  std::string y;
};
TestiPosizione leggi_posizione(BloccoStampa blocco);

// The decimal-prefix rule, at most 9 characters read.
int valore_campo(std::string_view field);

// The position the print uses: the stored value of each field, or the
// print fallback when the file is missing or the field empty.
PuntoMm posizione_stampa(BloccoStampa blocco);

// Writes the block's file anew with the two entry texts in the file's
// order (each cut to 9 bytes), atomically through the file layer. False
// when it cannot be written; the old file then stays as it was.
bool salva_posizione(BloccoStampa blocco, std::string_view x, std::string_view y);

// One step of an arrow button: the text read by the prefix rule (empty or
// not a number: 0), plus `delta`, written as "%d". The value stays within
// what an entry of `max_chars` characters can show: 9999 and -999 for 4,
// 999999999 and -99999999 for 9 (the size of a stored field).
std::string passo_posizione(std::string_view text, int delta, int max_chars);

}  // namespace vdl
