// The two configuration readers of the access protection on arbitrary text:
// they never crash, a valid text starts with its tag, and what the program
// would write for the values read reads back to the same values.
//   input: the whole content of "protezione_dati.cfg" or "verdalis_access.cfg".
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "access/access_rules.h"
#include "fuzz_files.h"

namespace {

using fuzz_files::check;

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  vdl::ProtezioneSetting setting = vdl::parse_protezione(text);
  if (setting != vdl::ProtezioneSetting::malformed) {
    check(starts_with(text, std::string(vdl::kProtezioneTag) + "\n"));
    const bool on = setting == vdl::ProtezioneSetting::on;
    check(vdl::parse_protezione(vdl::format_protezione(on)) == setting);
  }

  vdl::AccessConfig config;
  const bool valid = vdl::parse_access(text, &config);
  check(valid == vdl::parse_access(text, nullptr));
  if (valid) {
    check(starts_with(text, std::string(vdl::kAccessTag) + "\n"));
    check(config.user.find('\n') == std::string::npos);
    const std::string written = vdl::format_access(config);
    vdl::AccessConfig back;
    check(vdl::parse_access(written, &back));
    check(back.user == config.user && back.salt == config.salt && back.hash == config.hash);
    // The user name the program would store from this text stays on its line.
    const std::string user = vdl::normalize_user(config.user);
    check(user.find_first_of("\r\n") == std::string::npos);
    // Checking a typed password against it is cheap enough for short inputs.
    if (size < 128) (void)vdl::password_hash(config.salt, user, text.substr(text.size() / 2));
  }
  return 0;
}
