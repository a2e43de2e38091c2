#pragma once
// The update window: five seconds after it opens it tells whether the
// vendor's version page offers a newer version than this one, and offers a
// one-click upgrade that starts the updater and ends the program.
#include "platform/version.h"
#include "toolkit/app.h"

namespace velk {

const tk::FormDef& UpdateWindowDef();

// The version check, ten seconds after start-up: a version page that names
// another version than this one opens the update window (modal).
void CheckForNewVersion();

}  // namespace velk
