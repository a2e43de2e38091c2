#pragma once
// The keyboard's walk through a window: which controls Tab stops at, in
// which order, and where an arrow key goes from one of them.
#include <vector>

#include "toolkit/form.h"

namespace velk::tk {

// Reading order, for the Tab key and the screen reader alike: lines of 24
// pixels from the top, left to right in a line.
inline bool ReadsBefore(Point a, Point b) {
  const int line_a = a.y / 24, line_b = b.y / 24;
  return line_a != line_b ? line_a < line_b : a.x < b.x;
}

// The controls Tab stops at, in reading order: the window's controls
// taken in lines of 24 pixels from the top, left to right in a line, each
// container's together in its own place. A stop drawn over a larger one
// (a button on a tile's highlight) follows the one it lies on; a control
// that opens a disabled box (KeyOpens) stands in the box's place.
// `keep`, when given, is listed in its place even when it is no stop now
// (the focused control that a press has just hidden or disabled), so that
// Tab goes on from where the focus was.
std::vector<Control*> FocusOrder(const Form& form, const Control* keep = nullptr);

// Whether Tab stops at the control now.
bool IsTabStop(const Control& c);

// Whether the window's focus is on `container` or inside it (a popup the
// keyboard is in).
bool FocusWithin(const Form& form, const Control& container);

// The stop an arrow key (key::kLeft … key::kDown) moves to from `from`:
// the nearest one that way among the stops sharing its container (a grid
// of tiles, a page of logos), or nullptr.
Control* StopByArrow(const Form& form, const Control& from, int arrow_key);

}  // namespace velk::tk
