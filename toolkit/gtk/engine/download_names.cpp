/*
 * Turns a suggested name into one fit to create in a folder, and finds a free variant of it.
 * SafeDownloadName strips folders, control bytes, and leading or trailing dots and spaces, then
 * shortens to kMaxNameBytes while keeping a short extension. NumberedName puts " (n)" before the
 * extension, and FirstFreeName tries n = 0, 1, 2 … against the caller's test.
 */
#include "toolkit/gtk/engine/download_names.h"

namespace velk::tk {

namespace {

constexpr size_t kMaxNameBytes = 200;

// UTF-8 continuation bytes have the form 10xxxxxx.
bool is_utf8_continuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// Where the extension starts (the last dot that is not the first byte), or npos.
size_t extension_at(const std::string& name) {
  const size_t dot = name.rfind('.');
  // A dot at index 0 starts a hidden name such as ".profile", not an extension. For "a.tar.gz" the
  // extension is ".gz".
  return dot == std::string::npos || dot == 0 ? std::string::npos : dot;
}

// Cut to at most `bytes`, never inside a UTF-8 sequence.
std::string cut(std::string s, size_t bytes) {
  if (s.size() <= bytes) return s;
  size_t end = bytes;
  while (end > 0 && is_utf8_continuation(s[end])) --end;
  s.resize(end);
  return s;
}

}  // namespace

std::string SafeDownloadName(std::string_view suggested, std::string_view fallback) {
  const size_t slash = suggested.find_last_of("/\\");
  if (slash != std::string_view::npos) suggested.remove_prefix(slash + 1);
  std::string name;
  for (char c : suggested) {
    const auto u = static_cast<unsigned char>(c);
    // Only ASCII control bytes go; bytes of 0x80 and above, which make up UTF-8 characters, stay.
    if (u < 0x20 || u == 0x7F) continue;
    name += c;
  }
  // A name made only of dots and spaces ends up empty and takes the fallback.
  const size_t first = name.find_first_not_of(". ");
  name.erase(0, first == std::string::npos ? name.size() : first);
  while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.pop_back();
  if (name.size() > kMaxNameBytes) {
    const size_t ext = extension_at(name);
    const std::string extension =
        ext != std::string::npos && name.size() - ext <= 16 ? name.substr(ext) : std::string();
    name = cut(name.substr(0, name.size() - extension.size()), kMaxNameBytes - extension.size()) + extension;
  }
  return name.empty() ? std::string(fallback) : name;
}

std::string NumberedName(const std::string& name, int n) {
  if (n == 0) return name;
  const size_t ext = extension_at(name);
  const std::string number = " (" + std::to_string(n) + ")";
  if (ext == std::string::npos) return name + number;
  return name.substr(0, ext) + number + name.substr(ext);
}

std::string FirstFreeName(const std::string& name, const std::function<bool(const std::string&)>& taken) {
  for (int n = 0;; ++n) {
    std::string candidate = NumberedName(name, n);
    if (!taken(candidate)) return candidate;
  }
}

}  // namespace velk::tk
