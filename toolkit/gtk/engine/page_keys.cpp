/*
 * Maps key presses to PageActions calls in two stages and computes zoom levels along a ladder of
 * 14 fixed stops. RunPageKey looks only at Ctrl, Shift and Alt from the event state, so other
 * modifier bits such as locks do not stop a match, and it returns true once it has called an
 * action.
 */
#include "toolkit/gtk/engine/page_keys.h"

#include <array>
#include <cmath>

namespace velk::tk {

namespace {

// Ascending; 1.0 sits at index 5.
constexpr std::array<double, 14> kZoomStops = {0.3, 0.5, 0.67, 0.8, 0.9, 1.0, 1.1,
                                               1.2, 1.33, 1.5, 1.7, 2.0, 2.4, 3.0};

}  // namespace

// Example: level 1.25 with steps +2 finds 1.2 nearest (index 7) and returns index 9, 1.5; steps
// -20 from 0.5 clamps to 0.3.
double NextZoomLevel(double level, int steps) {
  // Zero steps resets to 100 % whatever the level was.
  if (steps == 0) return 1.0;
  constexpr size_t last = kZoomStops.size() - 1;
  // The stop at or nearest the level now, then `steps` further.
  size_t at = 0;
  // Strict < keeps the earlier, lower stop on a tie; levels off the ladder snap to their nearest
  // stop.
  for (size_t i = 0; i <= last; ++i)
    if (std::fabs(kZoomStops[i] - level) < std::fabs(kZoomStops[at] - level)) at = i;
  // Signed arithmetic so a result below zero can be clamped instead of wrapping as size_t.
  const long next = long(at) + steps;
  return kZoomStops[next < 0 ? 0 : size_t(next) > last ? last : size_t(next)];
}

bool RunPageKey(PageActions& page, const GdkEventKey& key, KeyStage stage) {
  const guint mods = key.state & (GDK_CONTROL_MASK | GDK_SHIFT_MASK | GDK_MOD1_MASK);
  const bool ctrl = mods & GDK_CONTROL_MASK, shift = mods & GDK_SHIFT_MASK, alt = mods & GDK_MOD1_MASK;
  // Letters by the key's own value, whatever Shift or Caps Lock made of it.
  const guint k = gdk_keyval_to_lower(key.keyval);
  if (stage == KeyStage::BeforePage) {
    // Bare Alt only: with Ctrl or Shift also held the key is left alone.
    if (alt && !ctrl && !shift && (k == GDK_KEY_Left || k == GDK_KEY_KP_Left)) return page.back(), true;
    if (alt && !ctrl && !shift && (k == GDK_KEY_Right || k == GDK_KEY_KP_Right)) return page.forward(), true;
    return false;
  }
  if (!ctrl && !alt && k == GDK_KEY_F5) return page.reload(shift), true;
  if (ctrl && !alt && k == GDK_KEY_r) return page.reload(shift), true;
  // mods == 0 requires no Ctrl, Shift or Alt at all, unlike the checks above that only exclude
  // some.
  if (mods == 0 && k == GDK_KEY_Escape) return page.stop(), true;
  if (mods == GDK_CONTROL_MASK && k == GDK_KEY_f) return page.find(), true;
  if (mods == GDK_CONTROL_MASK && k == GDK_KEY_p) return page.print(), true;
  if (mods == 0 && k == GDK_KEY_F11) return page.toggle_full_screen(), true;
  // Shift is allowed here because plus needs it on most layouts.
  if (ctrl && !alt) {
    // Ctrl+plus is Ctrl+Shift+= on most layouts, Ctrl+= on others.
    if (k == GDK_KEY_plus || k == GDK_KEY_equal || k == GDK_KEY_KP_Add) return page.zoom(+1), true;
    if (k == GDK_KEY_minus || k == GDK_KEY_underscore || k == GDK_KEY_KP_Subtract) return page.zoom(-1), true;
    // Keypad 0 with Num Lock off arrives as KP_Insert.
    if (k == GDK_KEY_0 || k == GDK_KEY_KP_0 || k == GDK_KEY_KP_Insert) return page.zoom(0), true;
  }
  return false;
}

}  // namespace velk::tk
