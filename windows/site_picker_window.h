#pragma once
// The site picker: a modal window over the home window, opened by the pencil
// on the tile highlight, whose eight category pages show 77 site logos; a
// pick replaces the tile under the highlight with that site, on screen and
// in the tiles file and the tile's picture file.
#include "toolkit/app.h"

namespace velk {

const tk::FormDef& SitePickerWindowDef();

// Applies PickedTitle, PickedAddress and the logo held by the open picker's
// 图片框121 to the tile the home window's highlight 外形框2 stands on: its
// face, the highlight's caption, its picture file and its two keys of the
// tiles file. A highlight on no tile changes nothing.
void ApplyPickedSite();

}  // namespace velk
