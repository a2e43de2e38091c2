#pragma once
// The news panel 风云时讯: three rotating focus pictures with caption links,
// five headlines and two picture-news items, filled once per run by the
// news worker through hidden relay labels, and opened in the browser window
// when clicked.
#include "toolkit/form.h"

namespace velk {

// The panel's controls (children of 风云时讯), their looks, the relay
// labels' feedback handlers, the clicks and the focus rotation (时钟4).
tk::FormPart NewsPanelPart();

}  // namespace velk
