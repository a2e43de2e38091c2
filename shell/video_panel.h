#pragma once
// The hot-video panel 网购精选: a rotating focus picture with three
// thumbnails and its title line, four video tiles with a hover zoom, and
// thirteen quick-view titles, filled once per run by the video worker and
// opened in the browser window when clicked.
#include "toolkit/form.h"

namespace velk {

// The panel's controls (children of 网购精选), their looks, the clicks, the
// hovers and the focus rotation (热播焦点时钟1).
tk::FormPart VideoPanelPart();

}  // namespace velk
