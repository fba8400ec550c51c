// The licence text shown by the licence viewer: where it is looked for, how
// its bytes become text the viewer can show, and the light formatting given
// to each of its lines. No window here: the viewer only inserts the lines.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vdl {

// Formatting of one line of the licence.
enum class TagLicenza { Nessuno, Titolo, Avviso, Sezione, Elenco };

// Name of the text tag of the viewer ("titolo_licenza", ...); nullptr for Nessuno.
const char* nome_tag_licenza(TagLicenza tag);

struct RigaLicenza {
  std::string testo;  // the line without its line feed
  TagLicenza tag;
};

// Splits the text at line feeds and classifies each line:
//   - the first line holding a character other than white space is the title
//     (only one line is);
//   - a line beginning "ATTENZIONE:" is a warning;
//   - a digit, a '.', then white space begins a numbered section heading;
//   - a line beginning "- " is a list item;
//   - any other line has no tag.
// The title comes first; the other tests are tried in that order. Joining the
// lines with line feeds gives the text back unchanged.
std::vector<RigaLicenza> classifica_licenza(const std::string& testo);

// Bytes of a licence file as UTF-8 text: valid UTF-8 is kept as it is; other
// bytes are read as Windows-1252 (an older "COPYING" with accented letters);
// a byte that is not a character there, and a NUL, becomes U+FFFD.
std::string licenza_in_utf8(const std::string& bytes);

// The licence files, in the order they are tried, relative to the working
// directory.
extern const char* const kPercorsiLicenza[4];

// Reads the first of kPercorsiLicenza that can be read, whole, as UTF-8 text;
// nothing when none can.
std::optional<std::string> leggi_licenza();

}  // namespace vdl
