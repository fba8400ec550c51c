// Record-file bytes for tests, and the registry records they are made of.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace vdl_test {

// 60-byte text fields holding `texts`, `per_record` fields to a record (the
// last record padded with empty fields).
inline std::string text_records(const std::vector<std::string>& texts, size_t per_record) {
  std::string out;
  for (size_t i = 0; i < texts.size(); i += per_record) {
    for (size_t f = 0; f < per_record; ++f) {
      std::string field(60, '\0');
      if (i + f < texts.size()) field.replace(0, texts[i + f].size(), texts[i + f]);
      out += field;
    }
  }
  return out;
}

// The bytes of one record of 60-byte text fields, one field a text (cut to
// 60 bytes).
template <typename Fields>
std::string record_of(const Fields& fields) {
  std::string r;
  for (const std::string& f : fields) {
    std::string field(60, '\0');
    field.replace(0, std::min<size_t>(f.size(), 60), f.substr(0, 60));
    r += field;
  }
  return r;
}
inline std::string record_of(const std::vector<std::string>& fields) { return record_of<>(fields); }

// The twelve fields of a doctor with the given first name and surname; the
// other ten are made from the surname so that every doctor differs in every
// field.
inline std::array<std::string, 12> doctor_fields(const std::string& nome, const std::string& cognome) {
  return {nome,
          cognome,
          "Via " + cognome,
          "Citta " + cognome,
          "PA",
          "90100",
          "091" + cognome,
          "ENP" + cognome,
          cognome + "@m.it",
          "Centro " + cognome,
          "ASP " + cognome,
          "Neurologia"};
}

}  // namespace vdl_test
