// Text and number rules of the shell that need no window: the search test
// used by every search box, colour scaling and the list-row icon path.
#pragma once

#include <cstdint>
#include <string>

// Case-insensitive substring test over the first 59 bytes of each text, ASCII
// letters folded. Returns a pointer into `text` where the match begins, or
// nullptr. An empty or missing text never matches; an empty pattern matches
// every non-empty text. Callers use the result as a yes-or-no answer.
const char* Mystrcasestr(const char* text, const char* pattern);

namespace vdl {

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
