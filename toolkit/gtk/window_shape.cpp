/*
 * Computes a window's shape as one-pixel-high runs of kept pixels by mapping each window pixel
 * back onto the scaled background picture, and clips a window rectangle to a screen.
 */
#include "toolkit/gtk/window_shape.h"

#include <algorithm>

namespace velk::tk {

std::vector<Rect> KeptShapeRuns(const Image& picture, Size window, uint32_t cut) {
  std::vector<Rect> runs;
  const Rect place = background_placement({picture.width, picture.height}, window);
  // An empty placement keeps the whole window as one rectangle.
  if (place.width <= 0 || place.height <= 0) return {{0, 0, window.width, window.height}};
  cut &= 0xFFFFFF;
  for (int y = 0; y < window.height; ++y) {
    int run_start = -1;
    // x goes one past the last column, where keep is false, so a run that reaches the right edge
    // is still closed and stored.
    for (int x = 0; x <= window.width; ++x) {
      bool keep = false;
      if (x < window.width) {
        // For example, a 100-pixel-wide picture placed 200 wide at left 0 maps x = 50 to px = 25.
        const int px = (x - place.left) * picture.width / place.width;
        const int py = (y - place.top) * picture.height / place.height;
        const bool inside = x >= place.left && y >= place.top && px < picture.width && py < picture.height;
        const uint32_t pixel = inside ? picture.at(px, py) : 0;
        keep = !inside || ((pixel >> 24) != 0 && (pixel & 0xFFFFFF) != cut);
      }
      if (keep && run_start < 0) run_start = x;
      if (!keep && run_start >= 0) {
        runs.push_back({run_start, y, x - run_start, 1});
        run_start = -1;
      }
    }
  }
  return runs;
}

Rect OnScreenPart(Rect window, Rect screen) {
  const int left = std::max(window.left, screen.left), top = std::max(window.top, screen.top);
  const int right = std::min(window.left + window.width, screen.left + screen.width);
  const int bottom = std::min(window.top + window.height, screen.top + screen.height);
  // With no overlap the window's own rectangle comes back unchanged.
  if (right <= left || bottom <= top) return window;
  return {left, top, right - left, bottom - top};
}

}  // namespace velk::tk
