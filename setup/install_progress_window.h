#pragma once
// The installer's second window, shown modally by Install: it creates the
// folder, unpacks the archive on a worker (the window keeps drawing), deletes
// the archive, and at the 15-second mark after it opened (or when the
// unpacking ends, if later) makes the shortcut, shows the finish picture for
// 3 s and ends the installer with code 0. A failed installation shows the
// failure picture instead and makes no shortcut; a press on it goes back to
// the first window, whose folder box is as it was.
#include "toolkit/app.h"

namespace velk {

const tk::FormDef& InstallProgressWindowDef();

inline constexpr int kFinishMarkMs = 15000;
inline constexpr int kFinishPictureMs = 3000;

}  // namespace velk
