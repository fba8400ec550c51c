/*
 * Defines the raw-materials state shared across the program and the reset that restores its
 * starting values, so a variable added here needs a line in both places.
 */
#include "registries/materie_prime.h"

int Modifica_Sostanze = 0;
std::string Nome_Sostanza;
int Eccipiente = 0;
std::optional<std::string> Val_Eccipiente;
int Var_Eccipiente = 0;
int Item_lista = 0;
int Item_Sostanza_Da_Cancellare = 0;
std::array<std::string, kSlotsRicerca> ELM_FOUND;
std::array<std::string, kSlotsRicerca> INDEX_FOUND;

namespace vdl {

void materie_prime_reset_state() {
  Modifica_Sostanze = 0;
  Nome_Sostanza.clear();
  Eccipiente = 0;
  Val_Eccipiente.reset();
  Var_Eccipiente = 0;
  Item_lista = 0;
  Item_Sostanza_Da_Cancellare = 0;
  // Slots past the last match must read as empty, so both tables are cleared in full.
  for (auto& s : ELM_FOUND) s.clear();
  for (auto& s : INDEX_FOUND) s.clear();
}

}  // namespace vdl
