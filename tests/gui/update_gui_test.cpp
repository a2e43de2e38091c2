// The upgrade end to end under Xvfb: the vendor's version page offers 2.1,
// the home window's update prompt shows its button, the click starts the
// real VelkUpdate and Velk ends with code 0; the updater's window shows the
// progress of a slowed download (bar, figures) and starts the verified
// installer. The tree's public key is replaced by one the test signs with.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/codepage.h"
#include "tests/gui/velk_program.h"
#include "tests/support/slurp.h"
#include "toolkit/app.h"

namespace velk {
namespace {

// Where the windows stand: the update prompt centred over the home window,
// the updater in the middle of the 1920x1080 screen.
constexpr int kUpgradeX = 300 + 292 + 50, kUpgradeY = 225 + 199 + 15;
constexpr int kUpdaterLeft = (1920 - 420) / 2, kUpdaterTop = (1080 - 230) / 2;

using test::slurp;

class UpgradeProgram : public VelkProgram {
 protected:
  static bool shown(const std::string& title) {
    return run("xdotool search --onlyvisible --name '" + gbk_to_utf8(title) + "' >/dev/null 2>&1");
  }
  // Signs with a key of the test's own, whose public half the tree carries.
  void publish(const std::string& installer, std::size_t bytes_per_second) {
    const std::string keys = dir_.native() + "/keys";
    std::filesystem::create_directory(keys);
    ASSERT_TRUE(run("openssl genpkey -algorithm ed25519 -out " + keys + "/v.key 2>/dev/null && openssl pkey -in " +
                    keys + "/v.key -pubout -out '" + dir_.native() + "/EcVelk/update-key.pem' 2>/dev/null"));
    std::ofstream(keys + "/VelkSetup", std::ios::binary) << installer;
    ASSERT_TRUE(run("sha256sum " + keys + "/VelkSetup | cut -d' ' -f1 > " + keys + "/sha"));
    std::string sha = slurp(keys + "/sha");
    sha.resize(64);
    const std::string ini = "[update]\r\nversion=2.1\r\nsize=" + std::to_string(installer.size()) +
                            "\r\nsha256=" + sha + "\r\nfile=VelkSetup\r\n";
    std::ofstream(keys + "/latest.ini", std::ios::binary) << ini;
    ASSERT_TRUE(run("openssl pkeyutl -sign -rawin -inkey " + keys + "/v.key -in " + keys + "/latest.ini -out " +
                    keys + "/latest.ini.sig"));
    vendor_.on("/update/latest.ini", HttpReply::ok(ini, "text/plain"));
    vendor_.on("/update/latest.ini.sig", HttpReply::ok(slurp(keys + "/latest.ini.sig"), "text/plain"));
    vendor_.on("/update/VelkSetup", [installer, bytes_per_second](const test::RecordedRequest& r) {
      HttpReply reply = HttpReply::ranged(r, installer, "\"r21\"");
      reply.bytes_per_second = bytes_per_second;
      return reply;
    });
  }
  // Starts the updater on its own, as the upgrade button would.
  void start_updater() {
    std::ofstream(dir_.native() + "/endpoints.ini") << "[endpoints]\r\nvendor=" << vendor_.base_url() << "\r\n";
    setenv("VELK_ENDPOINTS", (dir_.native() + "/endpoints.ini").c_str(), 1);
    std::string program = dir_.native() + "/EcVelk/VelkUpdate";
    char* argv[] = {program.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
    unsetenv("VELK_ENDPOINTS");
  }
  // Saves the screen when VELK_SCREENSHOT_DIR names a folder, for a person
  // to look at.
  static void keep_screenshot(const std::string& name) {
    if (const char* folder = std::getenv("VELK_SCREENSHOT_DIR")) {
      run("import -window root '" + std::string(folder) + "/" + name + "'");
    }
  }
};

TEST_F(UpgradeProgram, TheUpgradeButtonHandsOverToTheUpdaterWhichStartsTheVerifiedInstaller) {
  const std::string marker = dir_.native() + "/installer-ran";
  // 1.2 MB at 100 KB/s: about twelve seconds of download to watch.
  const std::string installer = "#!/bin/sh\ntouch '" + marker + "'\n#" + std::string(1200 * 1024, 'x') + "\n";
  publish(installer, 100 * 1024);
  vendor_.on("/marun.html", HttpReply::ok("2.1", "text/plain"));
  start(vendor_.base_url());
  ASSERT_TRUE(wait_for_window(20s));

  // The version check ten seconds after start-up, its status five after.
  ASSERT_TRUE(wait_until([] { return shown("^Velk 新版更新$"); }, 30s)) << "no update prompt";
  std::this_thread::sleep_for(6s);
  click_screen(kUpgradeX, kUpgradeY);
  ASSERT_TRUE(wait_until([] { return shown("^Velk 在线升级$"); }, 20s)) << "the updater did not show";

  // In the middle of the download (Velk is still in its five seconds) the
  // bar has moved but is not full.
  std::this_thread::sleep_for(3s);
  keep_screenshot("updater-downloading.png");
  tk::App reader(std::make_unique<GtkBackend>());  // reads the screen
  EXPECT_TRUE(std::filesystem::exists(dir_.native() + "/EcVelk/VelkSetup.partial"));
  const uint32_t bar_start = GtkBackend::screen_pixel(kUpdaterLeft + 22, kUpdaterTop + 122).value_or(0);
  const uint32_t bar_end = GtkBackend::screen_pixel(kUpdaterLeft + 20 + 378, kUpdaterTop + 122).value_or(0);
  EXPECT_EQ(bar_start, 0x3C9A5Fu) << std::hex << bar_start;
  EXPECT_EQ(bar_end, 0xE3E9F1u) << std::hex << bar_end;
  EXPECT_FALSE(std::filesystem::exists(marker)) << "the installer ran before its download ended";

  EXPECT_EQ(wait_for_exit(15s), 0) << "Velk did not end with code 0";
  EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(marker); }, 30s)) << "the installer did not run";
  EXPECT_EQ(slurp(dir_.native() + "/EcVelk/VelkSetup"), installer);
  const bool ended = wait_until([] { return !shown("^Velk 在线升级$"); }, 10s);
  if (!ended) {
    keep_screenshot("updater-not-ended.png");
    run("ps -eo pid,stat,wchan:20,args | grep -v grep | grep VelkUpdate >&2");
  }
  EXPECT_TRUE(ended) << "the updater did not end";
}

// The window answers while the worker downloads: its close button ends the
// updater at once, and the partial file lets the next run go on from there.
TEST_F(UpgradeProgram, ClosingMidDownloadKeepsThePartialFileForTheNextRun) {
  const std::string marker = dir_.native() + "/installer-ran";
  const std::string installer = "#!/bin/sh\ntouch '" + marker + "'\n#" + std::string(2000 * 1024, 'x') + "\n";
  publish(installer, 100 * 1024);
  start_updater();
  ASSERT_TRUE(wait_until([] { return shown("^Velk 在线升级$"); }, 20s)) << "the updater did not show";
  const std::string partial = dir_.native() + "/EcVelk/VelkSetup.partial";
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(partial) && std::filesystem::file_size(partial) > 200 * 1024; },
                         20s));
  click_screen(kUpdaterLeft + 400, kUpdaterTop + 20);  // the close button
  EXPECT_EQ(wait_for_exit(3s), 0) << "the updater did not end at once";
  const std::size_t kept = std::filesystem::file_size(partial);
  EXPECT_GT(kept, 200u * 1024);
  EXPECT_LT(kept, installer.size());
  EXPECT_FALSE(std::filesystem::exists(marker));

  // The next run, at full speed, asks only for the rest.
  publish(installer, 0);
  start_updater();
  EXPECT_TRUE(wait_until([&] { return std::filesystem::exists(marker); }, 30s)) << "the installer did not run";
  EXPECT_EQ(wait_for_exit(10s), 0);
  const auto requests = vendor_.requests();
  EXPECT_EQ(requests.back().header("Range"), "bytes=" + std::to_string(kept) + "-");
  EXPECT_EQ(slurp(dir_.native() + "/EcVelk/VelkSetup"), installer);
}

}  // namespace
}  // namespace velk
