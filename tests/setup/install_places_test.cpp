// The installer's places: Browse's join, the default folder, the desktop
// folder, and the desktop entry's Exec quoting, checked by the rules of the
// freedesktop Desktop Entry standard and by desktop-file-validate.
#include "setup/install_places.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/support/temp_dir.h"

namespace velk {
namespace {

TEST(InstallPlaces, BrowseJoinsTheChosenFolderWithOneSeparator) {
  const struct {
    const char* chosen;
    std::optional<std::string> folder;
  } rows[] = {
      {"/home/ming/Apps", "/home/ming/Apps/qz7"},
      {"/", "/qz7"},                                  // the root ends in its separator
      {"/media/ming/D/", "/media/ming/D/qz7"},        // so does a mount point given with one
      {"/home/ming/我的程序", "/home/ming/我的程序/qz7"},
      {"", std::nullopt},                             // cancelled: the box keeps its text
  };
  for (const auto& r : rows) EXPECT_EQ(JoinChosenFolder(r.chosen), r.folder) << r.chosen;
}

TEST(InstallPlaces, TheDefaultFolderIsPerUserAndAbsolute) {
  const char* saved = std::getenv("HOME");
  setenv("HOME", "/home/ming", 1);
  EXPECT_EQ(DefaultInstallFolder(), "/home/ming/.local/opt/Corvane/qz7");
  // Without a configured desktop folder, Desktop under the home folder.
  const std::string desktop = DesktopFolder();
  EXPECT_EQ(desktop.rfind("/", 0), 0u);
  if (saved) setenv("HOME", saved, 1);
}

TEST(InstallPlaces, ExecArgumentsAreQuotedAsTheDesktopEntryStandardSays) {
  const struct {
    const char* argument;
    const char* exec;
  } rows[] = {
      {"/home/ming/.local/opt/Corvane/qz7/Velk", "/home/ming/.local/opt/Corvane/qz7/Velk"},
      {"/home/ming/My Apps/qz7/Velk", "\"/home/ming/My Apps/qz7/Velk\""},
      {"/opt/a\"b/Velk", "\"/opt/a\\\\\"b/Velk\""},      // \" inside quotes, its \ doubled by the string rule
      {"/opt/$HOME/Velk", "\"/opt/\\\\$HOME/Velk\""},
      {"/opt/a`b/Velk", "\"/opt/a\\\\`b/Velk\""},
      {"/opt/a\\b/Velk", "\"/opt/a\\\\\\\\b/Velk\""},   // four backslashes for one
      {"/opt/100%/Velk", "/opt/100%%/Velk"},              // not a field code
      {"/opt/it's/Velk", "\"/opt/it's/Velk\""},
  };
  for (const auto& r : rows) EXPECT_EQ(QuoteExecArgument(r.argument), r.exec) << r.argument;
}

TEST(InstallPlaces, TheDesktopEntryIsValid) {
  const std::string text = DesktopEntryText("/home/ming/My Apps/qz7/Velk", "/home/ming/My Apps/qz7/EcVelk/velk.png");
  EXPECT_NE(text.find("Exec=\"/home/ming/My Apps/qz7/Velk\"\n"), std::string::npos);
  EXPECT_NE(text.find("Icon=/home/ming/My Apps/qz7/EcVelk/velk.png\n"), std::string::npos);
  EXPECT_NE(text.find("Name=Velk\n"), std::string::npos);
  // desktop-file-validate (scripts/install-deps installs it) checks it all.
  test::TempDir dir;
  std::ofstream(dir.native() + "/Velk.desktop") << text;
  EXPECT_EQ(std::system(("desktop-file-validate '" + dir.native() + "/Velk.desktop'").c_str()), 0);
  for (const char* program : {"/opt/a\"b/Velk", "/opt/100%/Velk", "/opt/a\\b c/Velk"}) {
    std::ofstream(dir.native() + "/Other.desktop") << DesktopEntryText(program, "/opt/velk.png");
    EXPECT_EQ(std::system(("desktop-file-validate '" + dir.native() + "/Other.desktop'").c_str()), 0) << program;
  }
}

}  // namespace
}  // namespace velk
