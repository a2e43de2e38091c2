// The whole update on the headless backend against a vendor site on
// loopback: a good release verified, downloaded and started; every refusal
// said in the window with nothing run and nothing executable left; a stalled
// server; a cut download resumed by the next run; a release published by
// the vendor's own tool; and the shipped key with the demo site's release.
#include "update/update_run.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/files.h"
#include "platform/version.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"
#include "tests/toolkit/headless_fixture.h"
#include "update/release_manifest.h"
#include "update/updater_window.h"

namespace velk {
namespace {

using test::HttpReply;
using test::LoopbackHttpServer;
using test::RecordedRequest;
namespace fs = std::filesystem;

using test::slurp;

int shell(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

// The updater's folder (EcVelk/ of a tree), the vendor's keys and site.
class Update : public test::HeadlessTest {
 protected:
  Update() {
    fs::create_directory(folder());
    make_key("vendor");
    make_key("other");
    fs::copy_file(keys_.native() + "/vendor.pem", folder() + "/update-key.pem");
    // A shell script as the installer: started, it leaves a mark. The
    // comment makes it long enough for several progress steps.
    installer_ = "#!/bin/sh\ntouch '" + marker() + "'\n#" + std::string(400 * 1024, 'x') + "\n";
  }

  std::string folder() const { return dir_.native() + "/EcVelk"; }
  std::string marker() const { return dir_.native() + "/installer-ran"; }
  bool installer_ran() const { return fs::exists(marker()); }

  void make_key(const std::string& name) {
    const std::string priv = keys_.native() + "/" + name + ".key";
    ASSERT_EQ(shell("openssl genpkey -algorithm ed25519 -out '" + priv + "' && openssl pkey -in '" + priv +
                    "' -pubout -out '" + keys_.native() + "/" + name + ".pem'"),
              0);
  }
  std::string sign(const std::string& key, const std::string& message) {
    const std::string in = keys_.native() + "/message", out = keys_.native() + "/signature";
    std::ofstream(in, std::ios::binary) << message;
    EXPECT_EQ(shell("openssl pkeyutl -sign -rawin -inkey '" + keys_.native() + "/" + key + ".key' -in '" + in +
                    "' -out '" + out + "'"),
              0);
    return slurp(out);
  }
  static std::string sha256(const std::string& bytes) {
    test::TempDir scratch;
    std::ofstream(scratch.native() + "/f", std::ios::binary) << bytes;
    return Sha256OfFile(scratch.path("f"));
  }

  struct Release {
    std::string version = "2.1";
    std::string size;    // empty: the installer's size
    std::string sha256;  // empty: the installer's checksum
    std::string signer = "vendor";
    std::string file = "VelkSetup";
    std::string expires = "";  // empty: none
  };
  // Puts the manifest, its signature and the installer on the vendor site.
  void publish(const Release& r) {
    const std::string ini = "[update]\r\nversion=" + r.version + "\r\nsize=" +
                            (r.size.empty() ? std::to_string(installer_.size()) : r.size) + "\r\nsha256=" +
                            (r.sha256.empty() ? sha256(installer_) : r.sha256) + "\r\nfile=" + r.file + "\r\n" +
                            (r.expires.empty() ? "" : "expires=" + r.expires + "\r\n");
    server_.on("/update/latest.ini", HttpReply::ok(ini, "text/plain"));
    server_.on("/update/latest.ini.sig", HttpReply::ok(sign(r.signer, ini), "application/octet-stream"));
    serve_installer(r.file);
  }
  void serve_installer(const std::string& file = "VelkSetup") {
    server_.on("/update/" + file,
               [body = installer_](const RecordedRequest& r) { return HttpReply::ranged(r, body, "\"r21\""); });
  }

  UpdaterSetup setup() const {
    UpdaterSetup s;
    s.vendor = server_.base_url();
    s.folder = dir_.path("EcVelk");
    s.installed = kOwnVersion;
    s.connect_timeout_ms = 3000;
    s.stall_seconds = 1;
    return s;
  }

  // Runs the update to its end, as the program's worker does.
  UpdateOutcome run(const UpdaterSetup& s) {
    tk::Form& w = app().show(UpdaterWindowDef());
    window_ = &w;
    auto outcome = std::make_shared<UpdateOutcome>(UpdateOutcome::refused);
    app().start_worker([id = w.id(), s, outcome](tk::Worker& worker) { *outcome = RunUpdate(worker, id, s); });
    app().wait_for_workers();
    return *outcome;
  }
  UpdateOutcome run() { return run(setup()); }
  Text status() { return (*window_)["状态"].text(); }

  // The installer starts detached; give it a few seconds to leave its mark.
  bool installer_runs_soon() {
    return app().run_until([this] { return installer_ran(); }, 10000);
  }
  // Nothing in the folder may be executable unless it was verified.
  std::vector<std::string> executables() const {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder())) {
      if ((entry.status().permissions() & fs::perms::owner_exec) != fs::perms::none) {
        found.push_back(entry.path().filename().string());
      }
    }
    return found;
  }

  test::TempDir dir_, keys_;
  LoopbackHttpServer server_;
  std::string installer_;
  tk::Form* window_ = nullptr;
};

TEST_F(Update, AGoodReleaseIsVerifiedDownloadedAndStarted) {
  publish({});
  EXPECT_EQ(run(), UpdateOutcome::started);
  EXPECT_EQ(status(), kStartingText);
  EXPECT_TRUE(installer_runs_soon());
  EXPECT_EQ(slurp(folder() + "/VelkSetup"), installer_);
  EXPECT_EQ(executables(), std::vector<std::string>{"VelkSetup"});
  EXPECT_FALSE(fs::exists(folder() + "/VelkSetup.partial"));
  EXPECT_FALSE(fs::exists(folder() + "/VelkSetup.partial.validator"));
  // The window's last figures: everything there, the bar full.
  EXPECT_EQ((*window_)["文件大小"].text(), "文件大小：401 KB");
  EXPECT_EQ((*window_)["已下载"].text(), "已下载：401 KB（100%）");
  EXPECT_EQ((*window_)["进度条"].width(), kProgressTrackWidth);
  // The manifest is asked for without caches in the way.
  EXPECT_EQ(server_.requests()[0].header("Cache-Control"), "no-cache");
}

TEST_F(Update, EveryRefusalIsSaidAndNothingRuns) {
  const std::string wrong_sha(64, 'a');
  const struct {
    const char* what;
    Release release;
    const char* status;
  } cases[] = {
      {"signed with another key", {"2.1", "", "", "other"}, kBadSignatureText},
      {"not newer", {"2.0", "", "", "vendor"}, kNotNewerText},
      {"older", {"1.9.9", "", "", "vendor"}, kNotNewerText},
      {"wrong checksum", {"2.1", "", wrong_sha, "vendor"}, kBadChecksumText},
      {"longer than announced", {"2.1", std::to_string(installer_.size() - 10), "", "vendor"}, kTooLongText},
      {"shorter than announced", {"2.1", std::to_string(installer_.size() + 10), "", "vendor"}, kTooShortText},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    publish(c.release);
    EXPECT_EQ(run(), UpdateOutcome::refused);
    EXPECT_EQ(status(), c.status);
    EXPECT_FALSE(fs::exists(folder() + "/VelkSetup"));
    EXPECT_TRUE(executables().empty());
    std::remove((folder() + "/VelkSetup.partial").c_str());  // the short one stays for a resume
  }
  app().run_until([] { return false; }, 300);  // time for anything wrongly started
  EXPECT_FALSE(installer_ran());
}

TEST_F(Update, NoServerNoManifestOrNoKeyStopsBeforeAnyDownload) {
  UpdaterSetup gone = setup();
  {
    LoopbackHttpServer closed;
    gone.vendor = closed.base_url();
  }
  EXPECT_EQ(run(gone), UpdateOutcome::refused);
  EXPECT_EQ(status(), kNoNetworkText);

  serve_installer();  // the site has a file but no manifest
  EXPECT_EQ(run(), UpdateOutcome::refused);
  EXPECT_EQ(status(), kNoManifestText);

  publish({});
  fs::remove(folder() + "/update-key.pem");
  EXPECT_EQ(run(), UpdateOutcome::refused);
  EXPECT_EQ(status(), kNoKeyText);
  EXPECT_EQ(server_.request_count("/update/VelkSetup"), 0u);
  EXPECT_FALSE(installer_ran());
}

TEST_F(Update, AStalledServerStopsTheRunAndKeepsWhatArrived) {
  publish({});
  HttpReply stall = HttpReply::stall_after_half(installer_);
  stall.headers.emplace_back("ETag", "\"r21\"");
  server_.on("/update/VelkSetup", stall);
  EXPECT_EQ(run(), UpdateOutcome::refused);
  EXPECT_EQ(status(), kStalledText);
  EXPECT_EQ(slurp(folder() + "/VelkSetup.partial"), installer_.substr(0, installer_.size() / 2));
  EXPECT_TRUE(executables().empty());
}

TEST_F(Update, AConnectionDroppedAgainAndAgainIsTakenUpInTheSameRun) {
  publish({});
  // Every reply breaks off after 100 KB of what was asked for.
  server_.on("/update/VelkSetup", [body = installer_](const RecordedRequest& r) {
    HttpReply reply = HttpReply::ranged(r, body, "\"r21\"");
    reply.cut_after = 100 * 1024;
    return reply;
  });
  EXPECT_EQ(run(), UpdateOutcome::started);
  EXPECT_TRUE(installer_runs_soon());
  EXPECT_EQ(slurp(folder() + "/VelkSetup"), installer_);
  const auto requests = server_.requests();
  std::vector<std::string> ranges;
  for (const auto& r : requests)
    if (r.path() == "/update/VelkSetup") ranges.push_back(r.header("Range"));
  EXPECT_EQ(ranges, (std::vector<std::string>{"", "bytes=102400-", "bytes=204800-", "bytes=307200-",
                                               "bytes=409600-"}));
}

TEST_F(Update, ADropThatBringsNothingMoreEndsTheRunShowingWhatIsKept) {
  publish({});
  // The first reply brings 100 KB; every later one breaks off after a byte.
  auto replies = std::make_shared<std::atomic<int>>(0);
  server_.on("/update/VelkSetup", [body = installer_, replies](const RecordedRequest& r) {
    HttpReply reply = HttpReply::ranged(r, body, "\"r21\"");
    reply.cut_after = ++*replies == 1 ? 100 * 1024 : 1;
    return reply;
  });
  const int64_t started = app().now_ms();
  EXPECT_EQ(run(), UpdateOutcome::refused);
  EXPECT_EQ(status(), kBrokenOffText);
  EXPECT_EQ(server_.request_count("/update/VelkSetup"), 1u + 5u) << "the first drop, then five tries of a byte";
  EXPECT_EQ(app().now_ms() - started, 1000 + 1000 + 2000 + 4000 + 8000) << "waits of 1, 1, 2, 4 and 8 s";
  EXPECT_EQ(fs::file_size(folder() + "/VelkSetup.partial"), 100u * 1024 + 5);
  EXPECT_EQ((*window_)["已下载"].text(), "已下载：101 KB（24%）") << "the window shows what is kept";
}

TEST_F(Update, AServerThatTricklesIsStoppedAndSaysSo) {
  publish({});
  // One byte a second: it would take days.
  server_.on("/update/VelkSetup", [body = installer_](const RecordedRequest& r) {
    HttpReply reply = HttpReply::ranged(r, body, "\"r21\"");
    reply.bytes_per_second = 1;
    return reply;
  });
  UpdaterSetup s = setup();
  s.stall_seconds = 2;
  // Real time: the transfer runs on the real network (<chrono> has no GBK form).
  const auto seconds_now = [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  const double begun = seconds_now();
  EXPECT_EQ(run(s), UpdateOutcome::refused);
  const double took = seconds_now() - begun;
  EXPECT_EQ(status(), kStalledText);
  EXPECT_GE(took, 2.0);
  EXPECT_LT(took, 30.0) << "not held for ever";
  EXPECT_LE(fs::file_size(folder() + "/VelkSetup.partial"), 10u);
}

TEST_F(Update, ADiskWithoutRoomForTheFileAndItsReserveIsNotFilled) {
  publish({});
  UpdaterSetup s = setup();
  s.disk_reserve = uint64_t{1} << 62;  // more than any disk holds
  EXPECT_EQ(run(s), UpdateOutcome::refused);
  EXPECT_EQ(status().rfind(kNotEnoughSpaceText, 0), 0u) << status();
  EXPECT_EQ(server_.request_count("/update/VelkSetup"), 0u);
  EXPECT_FALSE(fs::exists(folder() + "/VelkSetup.partial"));
}

TEST_F(Update, AFileSizeLimitIsSaidNotFatal) {
  publish({});
  // As a shell's "ulimit -f" sets it; the updater ignores SIGXFSZ.
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  auto* const old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limited = before;
  limited.rlim_cur = 64 * 1024;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  const UpdateOutcome outcome = run();
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(outcome, UpdateOutcome::refused);
  EXPECT_EQ(status(), kFileTooLargeText);
  EXPECT_TRUE(executables().empty());
}

TEST_F(Update, AFolderTheUserCannotWriteIsSaidAsSuch) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Run as an ordinary user: root writes everywhere. The folder and the
  // key stay readable to that user.
  EXPECT_EXIT(
      {
        publish({});
        fs::permissions(dir_.native(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::permissions(folder() + "/update-key.pem", fs::perms::owner_read | fs::perms::others_read);
        if (setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(4);
        run();
        std::fprintf(stderr, "status=%s partial=%d\n", status() == kReadOnlyText ? "read-only" : status().c_str(),
                     fs::exists(folder() + "/VelkSetup.partial"));
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "status=read-only partial=0\n");
}

// A release whose file name ends in ".exe": the verified file itself starts,
// not a file of that name without ".exe" that someone put in the folder.
TEST_F(Update, WhatStartsIsExactlyTheFileThatWasVerified) {
  const std::string planted_mark = dir_.native() + "/planted-ran";
  std::ofstream(folder() + "/VelkSetup") << "#!/bin/sh\ntouch '" << planted_mark << "'\n";
  fs::permissions(folder() + "/VelkSetup", fs::perms::owner_all);
  Release release;
  release.file = "VelkSetup.exe";
  publish(release);
  EXPECT_EQ(run(), UpdateOutcome::started);
  EXPECT_TRUE(installer_runs_soon());
  app().run_until([] { return false; }, 500);
  EXPECT_FALSE(fs::exists(planted_mark)) << "an unverified file was started";
  EXPECT_EQ(slurp(folder() + "/VelkSetup.exe"), installer_);
}

TEST_F(Update, AReplayedOlderReleaseAndAnExpiredManifestAreRefused) {
  Release newest;
  newest.version = "2.2";
  publish(newest);
  EXPECT_EQ(run(), UpdateOutcome::started);
  EXPECT_TRUE(installer_runs_soon());
  fs::remove(folder() + "/VelkSetup");

  // An attacker serves the older, validly signed 2.1 again.
  publish({});
  EXPECT_EQ(run(), UpdateOutcome::refused);
  EXPECT_EQ(status(), kReplayedText);

  // A manifest past its expiry, newer than any seen.
  Release stale;
  stale.version = "2.3";
  stale.expires = "2026-01-31";
  publish(stale);
  UpdaterSetup s = setup();
  s.now = 1780000000;  // 2026-05-28
  EXPECT_EQ(run(s), UpdateOutcome::refused);
  EXPECT_EQ(status(), kExpiredText);
  EXPECT_EQ(server_.request_count("/update/VelkSetup"), 1u) << "only the first run downloaded";
}

TEST_F(Update, OneUpdaterAtATime) {
  publish({});
  {
    const UpdaterLock first(dir_.path("EcVelk"));  // another updater holds it
    ASSERT_TRUE(first.held());
    EXPECT_FALSE(UpdaterLock(dir_.path("EcVelk")).held());
    EXPECT_EQ(run(), UpdateOutcome::refused);
    EXPECT_EQ(status(), kAnotherUpdaterText);
    EXPECT_EQ(server_.request_count("/update/latest.ini"), 0u);
    EXPECT_FALSE(fs::exists(folder() + "/VelkSetup.partial"));
  }
  // Once it has ended, the next one runs.
  EXPECT_EQ(run(), UpdateOutcome::started);
  EXPECT_TRUE(installer_runs_soon());
}

TEST_F(Update, ACutDownloadIsResumedByTheNextRun) {
  publish({});
  HttpReply cut = HttpReply::half_body(installer_);
  cut.headers.emplace_back("ETag", "\"r21\"");
  server_.on("/update/VelkSetup", cut);
  EXPECT_EQ(run(), UpdateOutcome::refused);
  EXPECT_EQ(status(), kBrokenOffText);
  const std::size_t kept = fs::file_size(folder() + "/VelkSetup.partial");
  ASSERT_GT(kept, 0u);
  // The bar of the next run starts where the last one stopped.
  serve_installer();
  EXPECT_EQ(run(), UpdateOutcome::started);
  EXPECT_EQ(server_.requests().back().header("Range"), "bytes=" + std::to_string(kept) + "-");
  EXPECT_TRUE(installer_runs_soon());
  EXPECT_EQ(slurp(folder() + "/VelkSetup"), installer_);
}

TEST_F(Update, AReleasePublishedByTheVendorsToolIsTaken) {
  const char* source = std::getenv("VELK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string site = dir_.native() + "/site", staged = dir_.native() + "/VelkSetup";
  std::ofstream(staged, std::ios::binary) << installer_;
  ASSERT_EQ(shell("VELK_UPDATE_PUBLIC_KEY='" + keys_.native() + "/vendor.pem' '" + std::string(source) +
                  "/tools/publish-release' '" + keys_.native() + "/vendor.key' 2.1 '" + staged + "' '" + site +
                  "' >/dev/null"),
            0);
  for (const char* name : {"latest.ini", "latest.ini.sig", "VelkSetup"}) {
    server_.on(std::string("/update/") + name, HttpReply::ok(slurp(site + "/update/" + name), "text/plain"));
  }
  EXPECT_EQ(run(), UpdateOutcome::started);
  EXPECT_TRUE(installer_runs_soon());

  // The tool refuses to publish what the shipped key would not accept.
  EXPECT_NE(shell("VELK_UPDATE_PUBLIC_KEY='" + keys_.native() + "/other.pem' '" + std::string(source) +
                  "/tools/publish-release' '" + keys_.native() + "/vendor.key' 2.2 '" + staged + "' '" + site +
                  "' >/dev/null"),
            0);
  EXPECT_NE(slurp(site + "/update/latest.ini").find("version=2.1"), std::string::npos);
}

// The key shipped in the tree accepts the demo site's release, whose file
// is the one its manifest describes.
TEST(ShippedRelease, TheShippedKeyAcceptsTheDemoRelease) {
  const char* source = std::getenv("VELK_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::string root(source);
  const std::string key = slurp(root + "/install-tree/EcVelk/update-key.pem");
  const std::string ini = slurp(root + "/vendor-site/update/latest.ini");
  Text refusal;
  const auto release =
      AcceptRelease(ini, slurp(root + "/vendor-site/update/latest.ini.sig"), key, kOwnVersion, 1u << 30, refusal);
  ASSERT_TRUE(release) << refusal;
  const std::string file = root + "/vendor-site/update/" + release->file;
  EXPECT_EQ(fs::file_size(file), release->size);
  EXPECT_EQ(Sha256OfFile(file), release->sha256);
}

}  // namespace
}  // namespace velk
