#pragma once
// The one engine context of the process: where the engine keeps site data
// (cookies, local storage, the HTTP cache), the sandbox of its web
// processes, the memory limits, and the downloads it starts.
#include <webkit2/webkit2.h>

#include "toolkit/gtk/web_engine.h"

namespace velk::tk {

// Applied by the first call of shared_context(); later changes do nothing.
WebEngineSettings& engine_settings();

WebKitWebContext* shared_context();

}  // namespace velk::tk
