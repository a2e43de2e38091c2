#pragma once
// The names downloads are saved under: made safe from what a server or an
// address suggests, and never the name of a file already there. Plain
// strings (UTF-8), no engine types, so that they are tested on their own.
#include <functional>
#include <string>
#include <string_view>

namespace velk::tk {

// The last component of `suggested` (no folders, either slash), without
// control characters, without leading dots or spaces (no hidden names) and
// trailing dots or spaces, at most 200 bytes (cut at a character boundary,
// the extension kept). Empty or nothing left: `fallback`.
std::string SafeDownloadName(std::string_view suggested, std::string_view fallback);

// `name` with " (n)" before its extension: "report (2).pdf"; n 0 is `name`.
std::string NumberedName(const std::string& name, int n);

// The first of name, "name (1)", "name (2)" … for which `taken` is false.
std::string FirstFreeName(const std::string& name, const std::function<bool(const std::string&)>& taken);

}  // namespace velk::tk
