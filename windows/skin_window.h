#pragma once
// The skin chooser: five thumbnails of the skins; a press previews one on
// the home window at once, the save box keeps the chosen one in the skin
// file for the next start, the close button leaves the preview unsaved.
#include "toolkit/app.h"

namespace velk {

const tk::FormDef& SkinWindowDef();

}  // namespace velk
