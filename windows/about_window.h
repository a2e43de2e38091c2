#pragma once
// The about window: the product, its maker and a contact, and a link that
// opens the update window.
#include "toolkit/app.h"

namespace velk {

const tk::FormDef& AboutWindowDef();

}  // namespace velk
