#pragma once
// The news worker: fetches the promotion addresses, the four news pages and
// the promotion pictures, then hands the panel its links (through the relay
// labels) and its pictures. Runs once per program run, on a worker thread.
#include "portal/script_regex.h"
#include "toolkit/worker.h"

namespace velk {

// The worker's body. `link_regex`: the worker's copy of the compiled link
// regex, which no other thread uses. `home`: the home window.
void NewsScraper(tk::Worker& worker, tk::WindowId home, ScriptRegex link_regex);

}  // namespace velk
