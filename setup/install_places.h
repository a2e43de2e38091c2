#pragma once
// Where the installer puts things on this platform: the default install
// folder (per user, no root needed), the folder Browse makes from a chosen
// one, the user's desktop folder, and the freedesktop entry that stands for
// the shortcut. Paths here are file system paths (UTF-8).
#include <optional>
#include <string>

namespace velk {

// $HOME (or /tmp when it is unset).
std::string HomeFolder();

// $HOME/.local/opt/Corvane/qz7: the per-user counterpart of a program
// folder, absolute.
std::string DefaultInstallFolder();

// The chosen folder joined with "qz7" by a single separator ("/" + "qz7"
// when it already ends in one, as the root does). Nothing when the browser
// was cancelled (an empty choice): the folder box keeps what it held.
std::optional<std::string> JoinChosenFolder(const std::string& chosen);

// The user's desktop folder: what `xdg-user-dir DESKTOP` says, else
// $HOME/Desktop.
std::string DesktopFolder();

// The user's applications menu: $XDG_DATA_HOME/applications, else
// $HOME/.local/share/applications.
std::string ApplicationsFolder();

// One argument of an Exec line as the freedesktop Desktop Entry standard wants it:
// quoted when it holds a reserved character, with ", `, $ and \ escaped
// inside the quotes, then the string-level escapes (\\, \n, \t, \r), and
// every % doubled.
std::string QuoteExecArgument(const std::string& argument);

// The whole Velk.desktop for a program at `program` with its icon at `icon`.
std::string DesktopEntryText(const std::string& program, const std::string& icon);

// Whether a path stands in an Exec line as it is, read alike by every
// desktop: letters, digits and / . _ + - only. GLib, for one, refuses an
// entry whose program path holds a (correctly doubled) percent sign.
bool IsPlainExecPath(const std::string& path);

// A launcher for a program whose path is not plain: a small shell script
// that starts it, for an Exec line that needs no quoting. Its place beside
// the applications menu (<applications>/../velk/launch-<hash of the
// program's path>) and its text.
std::string LauncherPath(const std::string& applications_folder, const std::string& program);
std::string LauncherText(const std::string& program);

}  // namespace velk
