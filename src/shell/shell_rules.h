// Text and number rules of the shell that need no window: the search test
// used by every search box, colour scaling and the list-row icon path.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Substring test over the first 59 bytes of each text (cut at a character
// boundary), case and accents folded both ways (vdl::testo_piegato):
// "nicolo", "NICOLÒ" and "nicolò" all find "Nicolò". Returns a pointer into
// `text` where the match begins (the start of the character whose folded
// form the match begins in), or nullptr. An empty or missing text never
// matches; an empty pattern matches every non-empty text.
const char* Mystrcasestr(const char* text, const char* pattern);

namespace vdl {

// The form every search compares: each UTF-8 character decomposed, its
// combining marks (accents) dropped and the rest case-folded ("Ò" -> "o",
// "ß" -> "ss"); ASCII letters to lower case; a byte that is not UTF-8 stays
// as it is. Folding may change the length: `origini`, when given, receives
// for every byte of the result the offset in `text` of the character it
// comes from.
std::string testo_piegato(const char* text, size_t length, std::vector<size_t>* origini = nullptr);
std::string testo_piegato(const std::string& text);

// One search pattern, folded once, tried against many texts under the rule
// of Mystrcasestr (first 59 bytes of each).
class Ricerca {
 public:
  explicit Ricerca(const char* pattern);
  // Offset in `text` where the match begins, or -1.
  long trova(const char* text) const;
  // Same as trova(text) >= 0, without the offsets.
  bool trova_in(const char* text) const;

 private:
  std::string piegato_;
  bool valida_ = false;
};

// True when white text reads better than dark text on the background
// (r, g, b), 0-255 each: the background's relative luminance is below the
// point where the two contrasts are equal.
bool testo_leggibile_su(int r, int g, int b);

// 0-255 colour component to the toolkit's 16-bit range (x257).
uint16_t colour_component_16(int component);

// Path of a list-row icon: "../img/mini/" + the name (at most 59 bytes, cut at
// a character boundary); a missing or empty name gives "asl.png".
std::string row_icon_path(const char* icon_name);

// Where a window of `width` x `height` asked for at (x, y) goes on a screen
// whose usable area (panels left out) starts at (area_x, area_y) and is
// area_width x area_height: at (x, y) when it fits there; otherwise moved
// left and up just enough to show whole, never past the area's top-left
// corner (a window larger than the area keeps that corner).
struct Posizione {
  int x = 0;
  int y = 0;
};
Posizione posizione_entro(int x, int y, int width, int height, int area_x, int area_y, int area_width, int area_height);

}  // namespace vdl
