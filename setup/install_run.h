#pragma once
// The installer's work apart from its windows: the archive written beside
// the program, the one-level folder creation, the unpacking into the chosen
// folder (keeping the user's settings of an earlier installation), the
// archive's removal and the shortcut (a freedesktop entry on the desktop and
// in the applications menu).
#include <string>
#include <string_view>

#include "platform/text.h"
#include "setup/zip_unpack.h"

namespace velk {

struct InstallerSetup {
  std::string_view payload;         // the archive's bytes
  Text run_directory;               // the installer's folder (GBK program path)
  std::string desktop_folder;       // file system paths
  std::string applications_folder;
};

// The process's setup: the program fills it from where it runs before it
// shows a window; tests fill it with folders of their own.
InstallerSetup& Installer();
// The setup of the running program: its embedded payload, its own folder,
// the user's desktop folder and applications menu.
InstallerSetup ProgramInstallerSetup(std::string_view payload);

// run directory + "\qz7.zip"
Text ArchivePath(const InstallerSetup& setup);
// Writes the payload there, replacing any file of that name atomically;
// false when it cannot (a read-only folder): the unpack then fails.
bool WriteArchive(const InstallerSetup& setup);
void DeleteArchive(const InstallerSetup& setup);
// Writes the archive again when it is missing: an earlier try that unpacked
// it and then failed (no shortcut) deleted it, and another try needs it.
void EnsureArchive(const InstallerSetup& setup);

// The install folder as the folder box holds it (GBK) as a file system
// path: "~/" stands for the home folder; empty when the text is no
// absolute folder (nothing would say where a relative one lands) or holds
// a '?', which is what a character outside GBK became on its way into the
// box: installing there would put the files into another folder.
std::string InstallFolderPath(const Text& folder_box_text);

// Creates the folder itself, one level; a failure (it exists, its parent
// is missing) is ignored, as the unpack creates the whole chain.
void CreateInstallFolder(const Text& folder_box_text);

// The files of an earlier installation that hold the user's settings
// (names as in the archive, UTF-8, '/'-separated): the skin file, the
// tiles file and the twelve tile pictures. An install over an earlier one
// keeps them; everything else is replaced.
bool IsUserSetting(const std::string& entry_name);

// Unpacks the archive into the folder; the result says why it failed.
UnpackResult UnpackInto(const InstallerSetup& setup, const Text& folder_box_text);

// Velk.desktop on the desktop (executable, marked trusted where gio can) and
// in the applications menu, starting <folder>/Velk with the icon of the
// installed tree. False, with nothing left half-written, when the desktop
// entry cannot be written.
bool MakeShortcut(const InstallerSetup& setup, const Text& folder_box_text);

// Where the shortcut lies: desktop folder + "/Velk.desktop".
std::string ShortcutPath(const InstallerSetup& setup);

}  // namespace velk
