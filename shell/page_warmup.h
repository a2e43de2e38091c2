#pragma once
// Getting the web engine ready before the first page is asked for: the
// pointer resting on something of the home window that opens a page (a
// tile, a link of a panel, the go button, the search button), or typing in
// the address or search box, starts the engine and a page process in the
// background, so that the click finds them ready. A home window that nobody
// points at starts no engine.
#include "toolkit/form.h"

namespace velk {

// How long the pointer rests on a page's control before the engine starts:
// short enough to be done before the click lands, long enough that a
// pointer crossing the window does not count.
inline constexpr int kPageWarmupRestMs = 100;

// The timer `预热时钟` and the moves and edits that arm it (bound beside the
// parts' own handlers of the same controls).
tk::FormPart PageWarmupPart();

}  // namespace velk
