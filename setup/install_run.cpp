#include "setup/install_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "setup/install_places.h"

extern char** environ;

namespace velk {
namespace {

namespace fs = std::filesystem;

// Writes a file system path through the platform's atomic write, which
// takes program paths (GBK).
bool write_whole_file(const std::string& path, const std::string& bytes, mode_t mode) {
  if (!write_file(utf8_to_gbk(path), bytes)) return false;
  return ::chmod(path.c_str(), mode) == 0;
}

// `gio set FILE metadata::trusted true`: desktops that honour the mark start
// the entry on a double click without asking. Quietly nothing where gio or
// its metadata store is missing.
void mark_trusted(const std::string& path) {
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  std::string program = "gio", verb = "set", file = path, key = "metadata::trusted", value = "true";
  char* argv[] = {program.data(), verb.data(), file.data(), key.data(), value.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "gio", &quiet, nullptr, argv, environ) == 0) waitpid(pid, nullptr, 0);
  posix_spawn_file_actions_destroy(&quiet);
}

}  // namespace

InstallerSetup& Installer() {
  static InstallerSetup setup;
  return setup;
}

InstallerSetup ProgramInstallerSetup(std::string_view payload) {
  return {payload, run_directory(), DesktopFolder(), ApplicationsFolder()};
}

Text ArchivePath(const InstallerSetup& setup) { return setup.run_directory + "\\qz7.zip"; }

bool WriteArchive(const InstallerSetup& setup) { return write_file(ArchivePath(setup), Bytes(setup.payload)); }

void DeleteArchive(const InstallerSetup& setup) { ::unlink(native_path(ArchivePath(setup)).c_str()); }

void EnsureArchive(const InstallerSetup& setup) {
  if (!fs::exists(native_path(ArchivePath(setup)))) WriteArchive(setup);
}

std::string InstallFolderPath(const Text& folder_box_text) {
  // A character the box's code page cannot hold came in as '?' (a name
  // with an emoji, Korean letters): the folder would be another one. No
  // folder of the installer's own world holds '?' either.
  if (folder_box_text.find('?') != Text::npos) return {};
  std::string path = native_path(folder_box_text);
  if (path == "~" || path.rfind("~/", 0) == 0) path = HomeFolder() + path.substr(1);
  if (path.empty() || path[0] != '/') return {};
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

void CreateInstallFolder(const Text& folder_box_text) {
  const std::string path = InstallFolderPath(folder_box_text);
  if (!path.empty()) ::mkdir(path.c_str(), 0755);
}

bool IsUserSetting(const std::string& entry_name) {
  if (entry_name == "velkEc.ec" || entry_name == "velkZui.t") return true;
  for (int n = 1; n <= 12; ++n)
    if (entry_name == "icon/" + gbk_to_utf8("标签") + std::to_string(n) + ".gif") return true;
  return false;
}

UnpackResult UnpackInto(const InstallerSetup& setup, const Text& folder_box_text) {
  const std::string folder = InstallFolderPath(folder_box_text);
  if (folder.empty()) {
    UnpackResult refused;
    refused.error = "the install folder is not an absolute path";
    return refused;
  }
  return UnpackArchive(native_path(ArchivePath(setup)), folder, {}, IsUserSetting);
}

std::string ShortcutPath(const InstallerSetup& setup) { return setup.desktop_folder + "/Velk.desktop"; }

bool MakeShortcut(const InstallerSetup& setup, const Text& folder_box_text) {
  const std::string folder = InstallFolderPath(folder_box_text);
  if (folder.empty() || !fs::is_regular_file(folder + "/Velk")) return false;
  // A folder name every desktop reads alike goes into the entry as it is;
  // any other is started through a launcher whose path needs no quoting.
  std::string program = folder + "/Velk";
  std::error_code ec;
  if (!IsPlainExecPath(program)) {
    const std::string launcher = LauncherPath(setup.applications_folder, program);
    fs::create_directories(fs::path(launcher).parent_path(), ec);
    if (IsPlainExecPath(launcher) && write_whole_file(launcher, LauncherText(program), 0755)) program = launcher;
  }
  const std::string entry = DesktopEntryText(program, folder + "/EcVelk/velk.png");
  fs::create_directories(setup.desktop_folder, ec);
  if (!write_whole_file(ShortcutPath(setup), entry, 0755)) return false;
  mark_trusted(ShortcutPath(setup));
  // The menu entry is a convenience: the desktop one already stands.
  fs::create_directories(setup.applications_folder, ec);
  if (!write_whole_file(setup.applications_folder + "/Velk.desktop", entry, 0644))
    std::fprintf(stderr, "VelkSetup: the applications menu entry could not be written\n");
  return true;
}

}  // namespace velk
