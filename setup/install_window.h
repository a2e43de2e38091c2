#pragma once
// The installer's first window: the install folder (typed, or chosen with
// Browse, which appends "qz7"), Install, and a close button that ends the
// installer. The payload archive is written beside the program when the
// window is created.
#include "toolkit/app.h"

namespace velk {

const tk::FormDef& InstallWindowDef();

}  // namespace velk
