#pragma once
// The shape of a window cut out of its background picture, and its part on
// the screen: what the window system is told to keep. Pure functions, tested
// without a display.
#include <cstdint>
#include <vector>

#include "toolkit/picture.h"

namespace velk::tk {

// The runs of kept pixels, row by row from the top (each a rectangle one
// pixel high), of a window of `window` size whose background `picture` is
// placed by the background rule. Pixels of the colour `cut` (0xRRGGBB) and
// transparent pixels are cut out; what the picture does not cover is kept.
std::vector<Rect> KeptShapeRuns(const Image& picture, Size window, uint32_t cut);

// The part of a window at `window` (screen coordinates) that lies on the
// screen `screen`: what is given to the window system as the window, so
// that no window manager has a window partly off screen to push back (the
// docked floating bar is a strip at the edge, not a wide window past it). A
// window wholly off screen keeps its own rectangle.
Rect OnScreenPart(Rect window, Rect screen);

}  // namespace velk::tk
