// The program's own file operations, one per run, in the working directory
// taken as the data folder, for the kill road (tests/e2e/kill_road_test.sh):
// the road starts one, kills it at a random moment and checks the files with
// the next run. Every run starts as the program does (vdl::data_folder_startup:
// the lock, the leftover temporaries), then installs the key the protection
// setting names.
//
//   fault_driver fill PATIENTS ENTRIES   plain files, protection off
//   fault_driver op NAME                 insert | delete | save | unsave |
//                                        oldform | upgrade | on | off | hold
//   fault_driver check                   "patients P entries E setting S"
//
// Exit status: 0 done; 2 the operation was refused or failed, files as they
// were (a full disk); 3 the data folder is in use by another run; 1 a check
// found a file that does not read in full.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "access/access_file.h"
#include "register/registro_file.h"
#include "registries/pazienti_file.h"
#include "storage/crypto_file.h"
#include "storage/data_folder.h"
#include "storage/record_file.h"

namespace {

constexpr const char* kPassword = "segreta123";

std::array<std::string, 10> paziente(const std::string& nome) {
  return {nome, "Via Roma 1", "Palermo", "PA", "90100", "091 555", "C1", "47", "M", "ASP Palermo"};
}

vdl::Record voce(const std::string& nome) {
  vdl::Record r(vdl::kRegistroRecord, '\0');
  vdl::field_put(r, 0, (nome + " Cod. 1").c_str());
  vdl::field_put(r, 60, "ASP Palermo");
  vdl::field_put(r, 120, "Via Roma 1");
  vdl::field_put(r, 180, "Bedrocan + Bediol", 300);
  const char* rest[] = {"6.00",  "Olio di oliva ml 20", "Estratto oleoso", "Metodo Romano", "5 gocce 2 volte al giorno",
                        "Orale", "05/01/2027",          "3 mesi",          "05/01/2027"};
  for (size_t i = 0; i < 9; ++i) vdl::field_put(r, 480 + 60 * i, rest[i]);
  return r;
}

// The key and scrambling the setting names, as at start-up after a login.
void install_key() {
  vdl::access_reset();
  Protezione_dati_attiva = vdl::decidi_protezione() ? 1 : 0;
  vdl_crypto_set_password(Protezione_dati_attiva ? kPassword : nullptr);
  vdl_crypto_set_enabled(Protezione_dati_attiva);
}

int start() {
  vdl::DataFolderStartup s = vdl::data_folder_startup(".");
  if (!s.ok) {
    std::fprintf(stderr, "%s\n", s.message.c_str());
    return 3;
  }
  install_key();
  return 0;
}

std::string unique(const char* prefix) {
  char text[64];
  std::snprintf(text, sizeof(text), "%s %06d", prefix, static_cast<int>(::getpid() % 1000000));
  return text;
}

int fill(long patients, long entries) {
  std::vector<vdl::Record> records;
  for (long i = 0; i < patients; ++i) {
    char nome[32];
    std::snprintf(nome, sizeof(nome), "PAZIENTE %06ld", i * 2);
    records.push_back(vdl::paziente_record(paziente(nome)));
  }
  if (!vdl::rewrite_records(vdl::kFilePazienti, vdl::pazienti_file().layout, records)) return 2;
  records.clear();
  for (long i = 0; i < entries; ++i) {
    char nome[32];
    std::snprintf(nome, sizeof(nome), "PAZIENTE %06ld", i * 2);
    records.push_back(voce(nome));
  }
  if (!vdl::rewrite_records(vdl::kRegistroPath, vdl::registro_layout(), records)) return 2;
  return vdl::scrivi_config_protezione(false) ? 0 : 2;
}

// The register in its older 780-byte form (the substances field cut to 60
// bytes), so that the next upgrade has something to do.
int oldform() {
  std::vector<vdl::Record> records;
  vdl::LetturaRegistro l = vdl::leggi_tutto_registro(vdl::kRegistroPath, records);
  if (l.check != vdl::ReadCheck::kComplete) return 2;
  if (l.forma.vecchio) return 0;
  std::vector<vdl::Record> old;
  for (const vdl::Record& r : records) {
    vdl::Record o = r.substr(0, 240) + r.substr(480);
    o[239] = '\0';
    old.push_back(o);
  }
  return vdl::rewrite_records(vdl::kRegistroPath, vdl::registro_layout_vecchio(), old) ? 0 : 2;
}

int op(const std::string& name) {
  if (int rc = start()) return rc;
  bool ok = false;
  if (name == "insert") {
    ok = vdl::paziente_inserisci(paziente(unique("PAZIENTE"))) == vdl::Esito::kFatto;
  } else if (name == "delete") {
    vdl::Record shown;
    ok = vdl::read_record(vdl::kFilePazienti, vdl::pazienti_file().layout, 0, shown) &&
         vdl::paziente_elimina(0, shown) == vdl::Esito::kFatto;
  } else if (name == "save") {
    vdl::EsitoRegistro e = vdl::registro_salva(vdl::kRegistroPath, voce(unique("PAZIENTE")));
    ok = e == vdl::EsitoRegistro::kFatto || e == vdl::EsitoRegistro::kCodaIncompleta;
  } else if (name == "unsave") {
    vdl::Record shown;
    ok = vdl::leggi_record_registro(vdl::kRegistroPath, 0, shown) &&
         vdl::registro_elimina(vdl::kRegistroPath, 0, shown) == vdl::EsitoRegistro::kFatto;
  } else if (name == "oldform") {
    return oldform();
  } else if (name == "upgrade") {
    vdl::EsitoRegistro e = vdl::converti_registro_esteso(vdl::kRegistroPath);
    ok = e == vdl::EsitoRegistro::kFatto || e == vdl::EsitoRegistro::kNulla;
  } else if (name == "on" || name == "off") {
    // The password's key is active while switching either way.
    vdl_crypto_set_password(kPassword);
    ok = vdl::converti_archivi(name == "on");
  } else if (name == "hold") {
    std::printf("holding\n");
    std::fflush(stdout);
    ::pause();
    return 0;
  } else {
    std::fprintf(stderr, "unknown operation %s\n", name.c_str());
    return 1;
  }
  return ok ? 0 : 2;
}

int check() {
  if (int rc = start()) return rc;
  std::vector<vdl::Record> records;
  int rc = 0;
  if (vdl::registry_read_strict(vdl::pazienti_file(), records) != vdl::ReadCheck::kComplete) {
    std::fprintf(stderr, "pazienti.bin does not read in full\n");
    rc = 1;
  }
  const size_t patients = records.size();
  vdl::LetturaRegistro l = vdl::leggi_tutto_registro(vdl::kRegistroPath, records);
  if (l.check != vdl::ReadCheck::kComplete || !l.forma.intero) {
    std::fprintf(stderr, "registro.bin does not read in full\n");
    rc = 1;
  }
  std::printf("patients %zu entries %zu setting %s\n", patients, records.size(), Protezione_dati_attiva ? "on" : "off");
  return rc;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "fill") == 0) return fill(std::atol(argv[2]), std::atol(argv[3]));
  if (argc >= 3 && std::strcmp(argv[1], "op") == 0) return op(argv[2]);
  if (argc >= 2 && std::strcmp(argv[1], "check") == 0) return check();
  std::fprintf(stderr, "usage: fault_driver fill P E | op NAME | check\n");
  return 1;
}
