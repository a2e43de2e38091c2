#pragma once
// A home folder of the process's own: HOME and the XDG data, cache and
// configuration folders point into a temporary folder, so that what the web
// engine keeps (site data, downloads) stays out of the user's. GLib and the
// engine read these once per process: make one as a global, before anything
// starts.
#include <cstdlib>
#include <string>

#include "tests/support/temp_dir.h"

namespace velk::test {

struct PrivateHome {
  TempDir dir;
  PrivateHome() {
    setenv("HOME", dir.native().c_str(), 1);
    setenv("XDG_DATA_HOME", (dir.native() + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir.native() + "/cache").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir.native() + "/config").c_str(), 1);
  }
  const std::string& path() const { return dir.native(); }
};

}  // namespace velk::test
