#pragma once
// The browser window: spreads over the screen width and the work area's
// height, with a 50-pixel strip skinned like the home window, back and
// forward, its own address box and a search row; the page fills the rest.
// There is one at a time.

#include "toolkit/app.h"

namespace velk {

const tk::FormDef& BrowserWindowDef();

// Shows the browser window, creating it on first use, without loading a page.
tk::Form& ShowBrowserWindow();

// The one way to open a page: shows the browser window (creating it on
// first use) and navigates its web view to `url`, unchanged.
void OpenInBrowserWindow(const Text& url);

// A link that came from outside: a portal's page (news, pictures, videos)
// or the vendor's promotion files. It opens only when it is a web address
// (http: or https:); anything else (a local file, a data or script page, a
// bare path) opens nothing, so a page out there cannot show the user's
// files or run a local page's script. Typed addresses and the tiles keep
// OpenInBrowserWindow.
void OpenPortalLink(const Text& url);

// The primary screen's height minus the bottom of the desktop work area: the
// height of a taskbar at the bottom, 0 when there is none there.
int TaskbarHeight();

}  // namespace velk
