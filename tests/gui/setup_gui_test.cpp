// The installer end to end under Xvfb, as a new user would run it: the real
// build/VelkSetup copied to an empty folder, with a home folder of the
// test's own; a typed install folder and Install; the shortcut about 15 s
// after the press, the end with code 0 about 3 s later, the archive gone;
// the installed Velk started from the shortcut's Exec line showing its home
// window; a second install over the first keeping a customised tiles file.
// A folder that cannot be created shows the failure and makes no shortcut.
// Screenshots of both windows are saved for a person to look at.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <thread>  // steady_clock (<chrono> itself does not build with the GBK execution set)
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/codepage.h"
#include "tests/gui/velk_program.h"
#include "tests/support/slurp.h"
#include "toolkit/app.h"

namespace velk {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The install window's designed place and its controls, on the screen.
constexpr int kLeft = 50, kTop = 50;
constexpr tk::Point kFolderBox{kLeft + 1 + 40 + 150, kTop + 314 + 4 + 15};
constexpr tk::Point kInstallButton{kLeft + 193 + 72, kTop + 221 + 20};

using test::slurp;

double seconds_since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

class SetupProgram : public VelkProgram {
 protected:
  SetupProgram() { fs::create_directories(home()); }

  std::string home() const { return dir_.native() + "/home"; }

  tk::App screen_{std::make_unique<GtkBackend>()};  // opens the display for screenshots and pixels
  std::string desktop_entry() const { return home() + "/Desktop/Velk.desktop"; }

  // Copies the installer into `folder` (made empty) and starts it there,
  // with the test's home folder as the user's.
  void start_setup(const std::string& folder) {
    fs::create_directories(folder);
    fs::copy_file(VELK_SETUP, folder + "/VelkSetup", fs::copy_options::overwrite_existing);
    const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", home().c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    std::string program = folder + "/VelkSetup";
    char* argv[] = {program.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
    setenv("HOME", old_home.c_str(), 1);
    ASSERT_TRUE(wait_until([] { return run("xdotool search --onlyvisible --name '" +
                                           gbk_to_utf8("Velk 安装") + "' >/dev/null 2>&1"); },
                           20s));
    std::this_thread::sleep_for(500ms);  // drawn
  }
  void type_folder(const std::string& folder) {
    click_screen(kFolderBox.x, kFolderBox.y);
    ASSERT_TRUE(run("xdotool key ctrl+a && xdotool type --delay 5 '" + folder + "'"));
  }
  static Clock::time_point press_install() {
    const auto pressed = Clock::now();
    EXPECT_TRUE(run("xdotool mousemove " + std::to_string(kInstallButton.x) + " " +
                    std::to_string(kInstallButton.y) + " click 1"));
    return pressed;
  }
};

TEST_F(SetupProgram, ANewUserInstallsStartsVelkFromTheShortcutAndReinstallsKeepingTheTiles) {
  const std::string first_run = dir_.native() + "/download";
  const std::string folder = dir_.native() + "/programs/Corvane/qz7";  // "programs" is missing too
  start_setup(first_run);
  EXPECT_EQ(fs::file_size(first_run + "/qz7.zip"), fs::file_size(std::string(VELK_TREE_PAYLOAD)));
  GtkBackend::save_screenshot("setup_install_window.png");
  type_folder(folder);
  GtkBackend::save_screenshot("setup_install_window_typed.png");
  const auto pressed = press_install();
  std::this_thread::sleep_for(1500ms);
  GtkBackend::save_screenshot("setup_progress_window.png");
  EXPECT_TRUE(fs::is_regular_file(folder + "/Velk"));  // unpacked well before the mark

  ASSERT_TRUE(wait_until([&] { return fs::exists(desktop_entry()); }, 40s));
  const double shortcut_after = seconds_since(pressed);
  std::this_thread::sleep_for(500ms);
  GtkBackend::save_screenshot("setup_finished.png");
  EXPECT_EQ(wait_for_exit(30s), 0);
  const double ended_after = seconds_since(pressed);
  std::printf("shortcut %.1f s after the press, the end %.1f s after it\n", shortcut_after, ended_after);
  EXPECT_GE(shortcut_after, 14.5);
  EXPECT_GE(ended_after - shortcut_after, 2.5);
  EXPECT_FALSE(fs::exists(first_run + "/qz7.zip"));
  EXPECT_EQ(slurp(home() + "/.local/share/applications/Velk.desktop"), slurp(desktop_entry()));
  EXPECT_TRUE(fs::status(desktop_entry()).permissions() == fs::perms(0755));
  EXPECT_TRUE(run("desktop-file-validate '" + desktop_entry() + "'"));

  // The shortcut's program is the installed Velk: it starts and shows its
  // home window (its outside endpoints on loopback).
  const std::string entry = slurp(desktop_entry());
  const auto exec_at = entry.find("\nExec=");
  ASSERT_NE(exec_at, std::string::npos);
  std::string exec = entry.substr(exec_at + 6, entry.find('\n', exec_at + 1) - exec_at - 6);
  EXPECT_EQ(exec, folder + "/Velk");
  std::ofstream(dir_.native() + "/endpoints.ini")
      << "[endpoints]\r\nvendor=" << vendor_.base_url() << "\r\nguokr=" << vendor_.base_url()
      << "\r\nhuanqiu=" << vendor_.base_url() << "\r\nhuanqiu_finance=" << vendor_.base_url()
      << "\r\nbaidu_news=" << vendor_.base_url() << "\r\nvideo=" << vendor_.base_url() << "\r\n";
  setenv("VELK_ENDPOINTS", (dir_.native() + "/endpoints.ini").c_str(), 1);
  char* argv[] = {exec.data(), nullptr};
  ASSERT_EQ(posix_spawn(&pid_, exec.c_str(), nullptr, nullptr, argv, environ), 0);
  unsetenv("VELK_ENDPOINTS");
  EXPECT_TRUE(wait_for_window(30s));
  GtkBackend::save_screenshot("setup_installed_velk.png");
  kill(pid_, SIGTERM);
  wait_for_exit(10s);

  // The user customised a tile; a second install (an update) keeps it and
  // replaces the program, read-only as it may be.
  std::string tiles = slurp(folder + "/velkZui.t");
  tiles += "\r\n";
  std::ofstream(folder + "/velkZui.t", std::ios::binary) << tiles;
  std::ofstream(folder + "/Velk", std::ios::binary) << "an old program";
  ::chmod((folder + "/Velk").c_str(), 0555);
  fs::remove(desktop_entry());
  start_setup(dir_.native() + "/download-again");
  type_folder(folder);
  press_install();
  EXPECT_EQ(wait_for_exit(60s), 0);
  EXPECT_EQ(slurp(folder + "/velkZui.t"), tiles);
  EXPECT_EQ(fs::file_size(folder + "/Velk"), fs::file_size(dir_.native() + "/Velk"));  // the tree's copy
  EXPECT_TRUE(fs::exists(desktop_entry()));
}

TEST_F(SetupProgram, AFolderThatCannotBeCreatedShowsTheFailureAndMakesNoShortcut) {
  std::ofstream(dir_.native() + "/a-file") << "not a folder";
  const std::string run_folder = dir_.native() + "/download";
  start_setup(run_folder);
  type_folder(dir_.native() + "/a-file/qz7");
  press_install();
  std::this_thread::sleep_for(3s);
  GtkBackend::save_screenshot("setup_failed.png");
  // The failure picture's grey, where the finish picture is green and the
  // progress picture pink.
  const uint32_t shown = GtkBackend::screen_pixel(kLeft + 10, kTop + 10).value_or(0);
  const int r = (shown >> 16) & 0xFF, g = (shown >> 8) & 0xFF, b = shown & 0xFF;
  EXPECT_TRUE(std::abs(r - g) < 30 && std::abs(g - b) < 40 && r > 0x60) << std::hex << shown;
  std::this_thread::sleep_for(15s);  // past the 15-second mark
  EXPECT_FALSE(fs::exists(desktop_entry()));
  EXPECT_EQ(wait_for_exit(100ms), -1);  // still there, saying it failed
  EXPECT_TRUE(fs::exists(run_folder + "/qz7.zip"));  // kept for another try
}

}  // namespace
}  // namespace velk
