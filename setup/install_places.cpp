/*
 * Works out where the installer puts things and the text of the files it writes for the shortcut.
 * The home, default, browsed, desktop and applications folders come from the environment, from
 * xdg-user-dir or from fixed suffixes. A desktop entry's Exec value is built in layers:
 * shell-style quoting, then the entry's string escapes, then doubled percent signs. A program path
 * that is not plain is started through a launcher script instead: LauncherPath places it under a
 * hash of the path, and LauncherText holds the program single-quoted.
 */
#include "setup/install_places.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace velk {
namespace {

// The string-level escapes of a desktop entry value.
std::string escape_string(const std::string& s) {
  // Only the four listed characters change, so "a\b" becomes "a\\b" and every other byte passes
  // through as it is.
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::string HomeFolder() {
  const char* h = std::getenv("HOME");
  // An empty HOME counts as unset and also gives "/tmp".
  return h && *h ? h : "/tmp";
}

std::string DefaultInstallFolder() { return HomeFolder() + "/.local/opt/Corvane/qz7"; }

std::optional<std::string> JoinChosenFolder(const std::string& chosen) {
  if (chosen.empty()) return std::nullopt;
  // A single separator either way: "/" gives "/qz7" and "/opt" gives "/opt/qz7".
  return chosen.back() == '/' ? chosen + "qz7" : chosen + "/qz7";
}

std::string DesktopFolder() {
  std::string folder;
  if (FILE* pipe = popen("xdg-user-dir DESKTOP 2>/dev/null", "r")) {
    char buffer[4096];
    // Reads in chunks until fread returns 0, so output longer than the buffer is still kept whole.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) folder.append(buffer, n);
    pclose(pipe);
  }
  while (!folder.empty() && (folder.back() == '\n' || folder.back() == '\r')) folder.pop_back();
  // Without a configured desktop, xdg-user-dir answers the home folder.
  if (folder.empty() || folder == HomeFolder()) folder = HomeFolder() + "/Desktop";
  return folder;
}

std::string ApplicationsFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // Only an absolute XDG_DATA_HOME is used; a relative or empty one falls back to the home
  // default.
  if (data && *data == '/') return std::string(data) + "/applications";
  return HomeFolder() + "/.local/share/applications";
}

std::string QuoteExecArgument(const std::string& argument) {
  static const std::string kReserved = " \t\n\"'\\><~|&;$*?#`";
  std::string quoted = argument;
  // An empty argument is quoted too, so it becomes "" and still stands as one argument.
  if (argument.empty() || argument.find_first_of(kReserved) != std::string::npos) {
    quoted = "\"";
    for (char c : argument) {
      if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
      quoted += c;
    }
    quoted += "\"";
  }
  std::string out;
  // Escaping comes after quoting, so the backslashes added inside the quotes are doubled again: `a
  // b"` becomes `"a b\""` and then `"a b\\""`.
  for (char c : escape_string(quoted)) {
    out += c;
    if (c == '%') out += '%';  // a literal percent sign, not a field code
  }
  return out;
}

std::string DesktopEntryText(const std::string& program, const std::string& icon) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Version=1.0\n"
         "Name=Velk\n"
         "Comment=Velk.exe\n"
         "Exec=" + QuoteExecArgument(program) + "\n"
         "Icon=" + escape_string(icon) + "\n"
         "Terminal=false\n"
         "Categories=Network;WebBrowser;\n";
}

bool IsPlainExecPath(const std::string& path) {
  if (path.empty()) return false;
  // Read as unsigned, so UTF-8 bytes at 0x80 and above fail every range test and make the path not
  // plain.
  for (unsigned char c : path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '.' || c == '_' || c == '+' || c == '-';
    if (!plain) return false;
  }
  return true;
}

std::string LauncherPath(const std::string& applications_folder, const std::string& program) {
  // FNV-1a: one launcher per installation folder, the same on a second install.
  uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : program) hash = (hash ^ c) * 1099511628211ull;
  char name[32];
  // "launch-" plus 16 hex digits is 23 characters, which fits the 32-byte buffer with its
  // terminator.
  std::snprintf(name, sizeof name, "launch-%016llx", static_cast<unsigned long long>(hash));
  std::string data = applications_folder;
  const std::size_t slash = data.rfind('/');
  // Takes the parent of the applications folder: "/h/.local/share/applications" gives
  // "/h/.local/share/velk/launch-…"; a folder with no slash, or one directly under the root, gives
  // "/".
  data = slash == std::string::npos || slash == 0 ? "/" : data.substr(0, slash);
  return data + "/velk/" + name;
}

std::string LauncherText(const std::string& program) {
  std::string quoted = "'";
  // Each ' closes the quote, adds an escaped quote and reopens it, so it's becomes 'it'\''s'.
  for (char c : program) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  quoted += "'";
  return "#!/bin/sh\n# Starts Velk, whose folder's name no desktop entry can hold as it is.\nexec " + quoted +
         " \"$@\"\n";
}

}  // namespace velk
