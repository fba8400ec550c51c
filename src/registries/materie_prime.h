// State of the raw-materials registry that lives for the whole program. The
// window pointer, its open flag and its list store are in shell/windows.h and
// registries/materie_prime_window.h; what is here has no toolkit type, so the
// prescription composer reads it too.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// 0: "Salva" adds a new raw material; 1: "Salva" changes the selected one.
extern int Modifica_Sostanze;
// Current text of the entry `Entry_sostanze` (the name of a new raw material).
extern std::string Nome_Sostanza;
// State of the check box "Tipo eccipiente" (new raw material); the composer
// reads it too.
extern int Eccipiente;
// "1" or "0", the same state as text; none until the box is first toggled.
extern std::optional<std::string> Val_Eccipiente;
// State of the check box "Eccipiente" of the selected raw material.
extern int Var_Eccipiente;
// Index of the selected list row (shared with the other registries).
extern int Item_lista;
// Index of the row to delete.
extern int Item_Sostanza_Da_Cancellare;

// Search tables of the composer's raw-material search: slot k holds the name
// listed in row k of the result and that record's index in "sostanze.bin" as
// decimal text ("0" for the first record). Slots after the last match are
// empty.
constexpr size_t kSlotsRicerca = 10000;
extern std::array<std::string, kSlotsRicerca> ELM_FOUND;
extern std::array<std::string, kSlotsRicerca> INDEX_FOUND;

namespace vdl {
// Back to the values the program starts with.
void materie_prime_reset_state();
}  // namespace vdl
