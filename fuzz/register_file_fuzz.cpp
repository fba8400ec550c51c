// Arbitrary bytes as the prescription register: the form rule, the count,
// the whole read and the upgrade must agree with each other, never crash,
// and the upgrade must either leave the stored bytes as they were or write
// exactly the records read, in the current form, keeping the old bytes in
// the copy. The content the protection switch rewrites is the same bytes,
// decoded as the records are.
//   input: 1 byte key state, then the file's bytes.
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_files.h"
#include "register/registro_file.h"
#include "register/registro_voce.h"
#include "storage/crypto_file.h"
#include "storage/record_file.h"

using fuzz_files::check;
using fuzz_files::kPasswords;
using fuzz_files::read_raw;
using fuzz_files::write_raw;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz_files::work_in_scratch_dir({"registro.bin", "registro.bak", "registro.tmp"});
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  vdl::crypto_reset();
  vdl_crypto_set_password(kPasswords[data[0] & 3]);
  vdl_crypto_set_enabled((data[0] >> 2) & 1);
  unlink("registro.bak");
  const std::string stored(reinterpret_cast<const char*>(data + 1), size - 1);
  write_raw("registro.bin", stored);

  vdl::RegistroForma f = vdl::registro_forma("registro.bin");
  check(f.esiste && f.size == static_cast<long long>(stored.size()));
  check(f.count == static_cast<long>(stored.size() / f.record_size()));
  check(f.intero == (stored.size() % f.record_size() == 0));
  if (stored.size() < 480) check(!f.vecchio);
  check(vdl::elementi_file13("registro.bin") == f.count);

  std::vector<vdl::Record> records;
  vdl::LetturaRegistro l = vdl::leggi_tutto_registro("registro.bin", records);
  check(l.forma.vecchio == f.vecchio && l.forma.count == f.count);
  if (l.check != vdl::ReadCheck::kPartial) check(static_cast<long>(records.size()) == f.count);
  for (const vdl::Record& r : records) {
    check(r.size() == vdl::kRegistroRecord);
    for (size_t i = 0; i < vdl::kRegistroCampi; ++i)
      check(r[vdl::kRegistroOffset[i] + vdl::kRegistroLarghezza[i] - 1] == '\0');
    if (f.vecchio) check(r.compare(240, 240, std::string(240, '\0')) == 0);
    // The substances field as a reopen reads it: the names never hold the
    // marker, and a list read back names substances whose names are the
    // field's own text.
    const std::string campo3 = vdl::field_get(r, vdl::kRegistroOffset[3], vdl::kRegistroLarghezza[3]);
    const std::string nomi = vdl::registro_nomi(campo3);
    check(nomi.find(vdl::kMarcaRegistro) == std::string::npos);
    if (const auto v = vdl::registro_leggi_v1(campo3)) {
      check(!v->sostanze.empty() && v->sostanze.size() <= 2);
      std::string unite;
      for (size_t i = 0; i < v->sostanze.size(); ++i) unite += (i ? " + " : "") + v->sostanze[i].nome;
      check(unite == nomi);
    }
  }
  if (!records.empty()) {
    vdl::Record last;
    check(vdl::leggi_record_registro("registro.bin", static_cast<long>(records.size() - 1), last));
    check(last == records.back());
  }

  // What the protection switch writes back: every stored byte, decoded as
  // the records are decoded.
  std::string decoded;
  if (vdl::registro_contenuto_decodificato("registro.bin", decoded)) {
    check(decoded.size() == stored.size());
    check(l.check == vdl::ReadCheck::kComplete);
    const vdl::RecordLayout& layout = f.vecchio ? vdl::registro_layout_vecchio() : vdl::registro_layout();
    for (size_t i = 0; i < records.size(); ++i) {
      vdl::Record r = decoded.substr(i * f.record_size(), f.record_size());
      vdl::force_field_terminators(r, layout);
      check(vdl::registro_allarga(r) == records[i]);
    }
  }

  vdl::EsitoRegistro e = vdl::converti_registro_esteso("registro.bin");
  const std::string after = read_raw("registro.bin");
  if (e == vdl::EsitoRegistro::kFatto || e == vdl::EsitoRegistro::kCodaIncompleta) {
    check(f.vecchio && l.check == vdl::ReadCheck::kComplete);
    check(read_raw("registro.bak") == stored);
    check(after.size() == records.size() * vdl::kRegistroRecord);
    std::vector<vdl::Record> again;
    vdl::LetturaRegistro l2 = vdl::leggi_tutto_registro("registro.bin", again);
    check(!l2.forma.vecchio || again.empty());
    // Written with the active key, read back with it: the same records,
    // unless a field the layer had to score reads otherwise now (never for
    // what it just wrote from decoded text).
    if (l2.check == vdl::ReadCheck::kComplete) check(again.size() == records.size());
  } else {
    check(after == stored);
    check(e == vdl::EsitoRegistro::kNulla || e == vdl::EsitoRegistro::kNonLeggibile);
    if (e == vdl::EsitoRegistro::kNulla) check(!f.vecchio || f.count == 0);
  }
  return 0;
}
