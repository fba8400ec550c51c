// Where the user manual is looked for.
#pragma once

#include <optional>
#include <string>

namespace vdl {

// The manual's places, in the order they are tried, relative to the working
// directory.
extern const char* const kPercorsiManuale[2];

// The first of kPercorsiManuale that is a regular file (a directory or any
// other kind of file of that name is passed over); nothing when neither is.
std::optional<std::string> trova_manuale();

}  // namespace vdl
