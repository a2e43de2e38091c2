#pragma once
// A page's requests for the user's location, notifications, camera or
// microphone: denied unless the user allows them for that site in a prompt
// that names the site. The answer is kept for the rest of the run. Every
// other kind of request is denied without asking.
#include <webkit2/webkit2.h>

namespace velk::tk {

// Handles the view's "permission-request"; always takes the request.
gboolean AskPermission(WebKitWebView* view, WebKitPermissionRequest* request);

}  // namespace velk::tk
