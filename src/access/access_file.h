// Access protection state and files: the two configuration files in the
// working directory, the start-up decision and the conversion of the
// sensitive data files when protection is switched on or off.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "access/access_rules.h"

// Protection is on (1) or off (0).
extern int Protezione_dati_attiva;
// Why the access window is open: 0 start-up login or first access, 1
// confirming a switch to protection on, 2 confirming a switch to protection off.
extern int Richiesta_accesso;
// Access has been granted in this run.
extern unsigned char Accesso_sbloccato;

// Reads "verdalis_access.cfg": 1 when it is valid, else 0. Fills each output
// given: the user name as a new text the caller frees with g_free, the salt
// and the hash. With every output null it only tests validity.
int leggi_config_accesso(char** user_out, uint64_t* salt_out, uint64_t* hash_out);

namespace vdl {

// Files a protection switch rewrites, in order.
// The safety copies of the register, the patients and the doctors are among
// them; a copy is skipped, not a failure, when it cannot be decoded.
constexpr size_t kFileConvertitiCount = 11;
extern const char* const kFileConvertiti[kFileConvertitiCount];
extern const char* const kCopiaRegistro;

// Back to the start state: protection off, no request, access not granted.
void access_reset();

// Whether protection is on at start-up: what "protezione_dati.cfg" says;
// when it is missing, unreadable or malformed, whether a valid
// "verdalis_access.cfg" exists.
bool decidi_protezione();

// Writes "verdalis_access.cfg" atomically, readable by its owner only.
bool scrivi_config_accesso(const AccessConfig& config);
// Writes "protezione_dati.cfg" atomically.
bool scrivi_config_protezione(bool on);

// A new account: the salt from the clock, the hash of the (already trimmed)
// user and password, the access file written. False when it cannot be written.
bool crea_account(const std::string& user, std::string_view password);
// True when `user` and `password` match the stored account; `readable` tells
// whether the access file could be read at all.
bool verifica_account(const std::string& user, std::string_view password, bool* readable);

// The protection switch, once the password-derived key is active: every
// existing file of the list is read back (decoded), then rewritten atomically
// scrambled (`on`) or plain, then the protection state, the scrambling and,
// when switching off, the built-in key are installed. "protezione_dati.cfg"
// names at every instant a setting under which every file reads after a
// restart: switching on it is written before the first file changes,
// switching off after the last one is plain. On a failure the files already
// rewritten are put back in their previous form and the setting returns to
// the previous one when every file is back (otherwise it stays "on", and so
// does the running program); false is returned and `blocking` (when given)
// names the file that stopped the switch. A file that the active key cannot
// decode (it reads as zeros only) stops the switch before anything is
// written, so that it is never overwritten with zeros.
bool converti_archivi(bool on, std::string* blocking = nullptr);

}  // namespace vdl
