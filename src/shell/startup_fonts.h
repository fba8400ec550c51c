// The program's own font rules ("fonts.conf": "Arial" and "Arial Bold" served
// by Liberation Sans), added at start-up to the font configuration in force.
#pragma once

#include <string>

namespace vdl {

// Where the program looks for its fonts.conf, first found wins: beside the
// installed binary (<bin>/../share/verdalis/fonts.conf, so a tree installed
// under any prefix finds its own), beside the binary of the build tree
// (<bin>/fonts.conf), then the configured install prefix. `exe` is the
// binary's path; "" when none exists.
std::string font_config_path(const std::string& exe);

// Adds the rules of `path` to the current font configuration (whatever
// FONTCONFIG_FILE or the system chose stays in force) and has the text
// layout's font map reload them. False when the file cannot be read or parsed.
bool font_config_add(const char* path);

// Both, for the running binary; false when no fonts.conf was found or it
// could not be added.
bool font_config_startup();

}  // namespace vdl
