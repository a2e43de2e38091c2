#pragma once
// The floating search bar: the small shaped window the home window shrinks
// into. It stands at the right edge of the screen, docks into a 27-pixel
// strip (the left half of its round logo) while the mouse is away, comes
// out when the mouse points at that strip, and searches with its own engine
// choice and suggestions. Its logo brings the home window back.
#include "toolkit/app.h"

namespace velk {

const tk::FormDef& SearchBarWindowDef();

// Shows the bar, creating it afresh (at the right edge, on Baidu, with an
// empty box) when it is closed.
tk::Form& ShowSearchBar();

// What a search of the bar leaves in its hint label (two blanks).
inline constexpr const char* kBarSearchDoneHint = "未知数据  输入点什么吧！";

}  // namespace velk
