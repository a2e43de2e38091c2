#pragma once
// The transparent painter's drawing on cairo: a composition made off-screen
// (snapshot, glyph cell, text) and copied in one step.
#include <cairo.h>

#include "toolkit/transparent.h"

namespace velk::tk {

// Draws `c` into an off-screen surface of its size and paints that onto
// `cr` (in the control's own coordinates) with one operation. A snapshot in
// `c` is a cairo surface.
void ComposeOnto(cairo_t* cr, const Composition& c);

// The font family "宋体" comes out as: a Song/Ming or CJK serif face, as
// fontconfig resolves it for Chinese text.
std::string ResolvedSongFamily();

}  // namespace velk::tk
