// Builds record-file bytes for tests: 60-byte text fields holding `texts`,
// `per_record` fields to a record (the last record padded with empty fields).
#pragma once

#include <string>
#include <vector>

namespace vdl_test {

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

}  // namespace vdl_test
