// The installer's two windows on the headless backend with its virtual
// clock, installing a small payload made in the test into a temporary
// folder: the archive written at creation, Browse's join and cancel, the
// close button, the whole install timed from the progress window's opening
// (finish picture at 15 s, the end with code 0 at 18 s), an install over an
// earlier one keeping the user's settings, and failures shown as such with
// no shortcut.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "art/setup.h"
#include "platform/codepage.h"
#include "setup/install_places.h"
#include "setup/install_progress_window.h"
#include "setup/install_run.h"
#include "setup/install_window.h"
#include "setup/payload.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"
#include "tests/toolkit/headless_fixture.h"

namespace velk {
namespace {

namespace fs = std::filesystem;
using namespace tk;

using test::slurp;

const std::string kTilePicture = gbk_to_utf8("icon/标签1.gif");

class Installer : public test::HeadlessTest {
 protected:
  Installer() {
    // Forked children share the parent's temporary folder, so the parent
    // can look at what the child's installer left on disk.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string tree = dir_.native() + "/tree";
    fs::create_directories(tree + "/icon");
    fs::create_directories(tree + "/EcVelk");
    std::ofstream(tree + "/Velk") << "#!/bin/sh\necho new velk\n";
    fs::permissions(tree + "/Velk", fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    std::ofstream(tree + "/velkEc.ec") << "shipped skin";
    std::ofstream(tree + "/velkZui.t") << "shipped tiles";
    std::ofstream(tree + "/" + kTilePicture) << "shipped picture";
    std::ofstream(tree + "/EcVelk/velk.png") << "icon";
    std::string error;
    EXPECT_TRUE(BuildPayload(tree, dir_.native() + "/payload.zip", error)) << error;
    payload_ = slurp(dir_.native() + "/payload.zip");
    fs::create_directories(dir_.native() + "/run");
    setup() = {payload_, dir_.path("run"), dir_.native() + "/desktop", dir_.native() + "/apps"};
  }
  ~Installer() override { setup() = {}; }

  static InstallerSetup& setup() { return velk::Installer(); }
  std::string archive() const { return dir_.native() + "/run/qz7.zip"; }
  std::string target() const { return dir_.native() + "/apps/Corvane/qz7"; }
  std::string shortcut() const { return dir_.native() + "/desktop/Velk.desktop"; }

  Form& open() { return app().show(InstallWindowDef()); }
  void set_folder(Form& w, const std::string& folder) { app().user_edited(w["编辑框1"], utf8_to_gbk(folder)); }

  // In the child that installs: tells stderr when the finish picture came
  // and when the installer ended, counted from the press on Install.
  void report_times_at_exit() {
    backend().on_change = [this](Control& c, Prop) {
      if (c.name() == "图片框1" && c.picture() == art::setup::finished && finished_at_ < 0)
        finished_at_ = app().now_ms() - pressed_at_;
    };
    app().set_exit_routine([this] {
      std::fprintf(stderr, "finish picture at %lld, end at %lld\n", static_cast<long long>(finished_at_),
                   static_cast<long long>(app().now_ms() - pressed_at_));
    });
  }
  // Presses Install; in a child expected to end, an installer still
  // running a minute later (on the virtual clock) ends with code 4 instead
  // of waiting for a click that never comes.
  void press_install(Form& w) {
    pressed_at_ = app().now_ms();
    app().start_worker([](Worker& worker) {
      worker.wait_ms(60000);
      std::_Exit(4);
    });
    click(w["图形按钮3"]);
  }

  // Presses Install on a folder that fails; well past the 15-second mark a
  // user's press on the progress window's picture goes back. Returns what
  // was seen then.
  struct FailedTry {
    bool failure_shown = false, first_window_shown_meanwhile = true, back_in_first_window = false;
    Bytes picture;  // the progress window's picture when the user pressed it
  };
  FailedTry try_and_fail(Form& w) {
    FailedTry seen;
    app().start_worker([this, &seen, first = w.id()](Worker& worker) {
      worker.wait_ms(kFinishMarkMs + 5000);
      worker.call(first, [this, &seen](Form& install_window) {
        Form* progress = app().find(InstallProgressWindowDef());
        if (!progress) return 0;
        seen.picture = (*progress)["图片框1"].picture();
        seen.failure_shown = seen.picture == art::setup::failed;
        seen.first_window_shown_meanwhile = install_window.window().visible();
        click((*progress)["图片框1"]);
        return 0;
      });
    });
    click(w["图形按钮3"]);  // returns once the progress window has gone
    app().wait_for_workers();
    seen.back_in_first_window = !app().is_open(InstallProgressWindowDef()) && w.window().visible();
    return seen;
  }

  test::TempDir dir_;
  std::string payload_;
  int64_t pressed_at_ = 0, finished_at_ = -1;
};

TEST_F(Installer, TheWindowHoldsItsControlsAndWritesTheArchiveBesideTheProgram) {
  Form& w = open();
  EXPECT_EQ(w.window().rect(), (Rect{50, 50, 520, 355}));
  EXPECT_EQ(w.window().background_picture(), art::setup::install_background);
  const struct {
    const char* name;
    Kind kind;
    Rect place;
    const char* parent;
  } rows[] = {
      {"图形按钮1", Kind::PictureButton, {506, 2, 12, 12}, ""},
      {"外形框1", Kind::ShapeBox, {1, 314, 518, 40}, ""},
      {"编辑框1", Kind::EditBox, {40, 4, 384, 31}, "外形框1"},
      {"图形按钮2", Kind::PictureButton, {424, 7, 75, 25}, "外形框1"},
      {"图形按钮3", Kind::PictureButton, {193, 221, 144, 40}, ""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(w[row.name].kind(), row.kind);
    EXPECT_EQ(w[row.name].rect(), row.place);
    EXPECT_EQ(w[row.name].parent(), *row.parent ? &w[row.parent] : &w.window());
  }
  for (const char* button : {"图形按钮1", "图形按钮2", "图形按钮3"}) EXPECT_FALSE(w[button].picture().empty()) << button;
  EXPECT_EQ(w["编辑框1"].style().family, "Cambria");
  EXPECT_EQ(w["编辑框1"].style().font_px, 13);
  // The default folder: per user, absolute, ending in Corvane/qz7.
  const std::string folder = gbk_to_utf8(w["编辑框1"].text());
  EXPECT_EQ(folder, DefaultInstallFolder());
  EXPECT_EQ(folder[0], '/');
  EXPECT_TRUE(folder.ends_with("/Corvane/qz7")) << folder;
  EXPECT_EQ(slurp(archive()), payload_);
}

TEST_F(Installer, AnArchiveLeftByAnEarlierRunIsReplaced) {
  std::ofstream(archive()) << "an older, damaged archive";
  open();
  EXPECT_EQ(slurp(archive()), payload_);
}

TEST_F(Installer, BrowseJoinsTheChosenFolderWithQz7AndACancelKeepsTheBox) {
  Form& w = open();
  const struct {
    const char* chosen;  // empty: the browser was cancelled
    const char* box;
  } cases[] = {
      {"/data/Apps", "/data/Apps/qz7"},
      {"/", "/qz7"},
      {"", "/qz7"},
      {"/home/user/我的程序", "/home/user/我的程序/qz7"},
      {"", "/home/user/我的程序/qz7"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.chosen);
    backend().folder_choices = {gbk_to_utf8(c.chosen)};  // the browser answers a file system path
    const int opened = backend().folder_browsers;
    click(w["图形按钮2"]);
    EXPECT_EQ(backend().folder_browsers, opened + 1);
    EXPECT_EQ(w["编辑框1"].text(), c.box);
  }
}

TEST_F(Installer, TheCloseButtonEndsWithCode0AndLeavesTheArchive) {
  EXPECT_EXIT(
      {
        Form& w = open();
        click(w["图形按钮1"]);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(slurp(archive()), payload_);
  EXPECT_FALSE(fs::exists(shortcut()));
}

// The finishing step is timed from the progress window's opening: the
// picture at 15 s, the end 3 s later; the unpacking (600 ms of waits and
// the work) lies inside those 15 s.
TEST_F(Installer, InstallUnpacksDeletesTheArchiveAndFinishesAtTheFifteenSecondMark) {
  EXPECT_EXIT(
      {
        report_times_at_exit();
        Form& w = open();
        set_folder(w, target());  // its parent "Corvane" is missing
        press_install(w);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "finish picture at 15000, end at 18000");
  EXPECT_EQ(slurp(target() + "/Velk"), "#!/bin/sh\necho new velk\n");
  EXPECT_TRUE(fs::status(target() + "/Velk").permissions() == fs::perms(0755));
  EXPECT_EQ(slurp(target() + "/" + kTilePicture), "shipped picture");
  EXPECT_FALSE(fs::exists(archive()));
  const std::string entry = slurp(shortcut());
  EXPECT_NE(entry.find("\nExec=" + target() + "/Velk\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find("\nIcon=" + target() + "/EcVelk/velk.png\n"), std::string::npos) << entry;
  EXPECT_TRUE(fs::status(shortcut()).permissions() == fs::perms(0755));
  EXPECT_EQ(slurp(dir_.native() + "/apps/Velk.desktop"), entry);
}

TEST_F(Installer, ASecondInstallReplacesTheProgramFilesAndKeepsTheUsersSettings) {
  fs::create_directories(target() + "/icon");
  std::ofstream(target() + "/Velk") << "old velk";
  ::chmod((target() + "/Velk").c_str(), 0444);  // read-only, as a careful admin left it
  std::ofstream(target() + "/velkZui.t") << "the user's tiles";
  std::ofstream(target() + "/velkEc.ec") << "the user's skin";
  std::ofstream(target() + "/" + kTilePicture) << "the user's picture";
  EXPECT_EXIT(
      {
        Form& w = open();
        set_folder(w, target());
        press_install(w);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(slurp(target() + "/Velk"), "#!/bin/sh\necho new velk\n");
  EXPECT_EQ(slurp(target() + "/velkZui.t"), "the user's tiles");
  EXPECT_EQ(slurp(target() + "/velkEc.ec"), "the user's skin");
  EXPECT_EQ(slurp(target() + "/" + kTilePicture), "the user's picture");
  EXPECT_TRUE(fs::exists(shortcut()));
}

// After a failure the user tries again from the same window. The whole
// story runs in one child (it must fork before any worker has run).
TEST_F(Installer, AfterAFailedTryAnotherFolderInstalls) {
  std::ofstream(dir_.native() + "/a-file") << "not a folder";
  EXPECT_EXIT(
      {
        Form& w = open();
        set_folder(w, dir_.native() + "/a-file/qz7");
        if (!try_and_fail(w).back_in_first_window) std::_Exit(5);
        set_folder(w, target());
        press_install(w);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_TRUE(fs::exists(shortcut()));
  EXPECT_TRUE(fs::exists(target() + "/Velk"));
}

// The files are in place but the desktop takes no shortcut: the window says
// Velk is installed and the shortcut is missing, and keeps the archive. The
// next try with the same folder makes only the shortcut, at once.
TEST_F(Installer, AShortcutThatCannotBeMadeIsSaidAsSuchAndASecondTryMakesOnlyTheShortcut) {
  std::ofstream(dir_.native() + "/a-file") << "not a folder";
  setup().desktop_folder = dir_.native() + "/a-file/Desktop";
  EXPECT_EXIT(
      {
        Form& w = open();
        set_folder(w, target());
        const FailedTry seen = try_and_fail(w);
        if (seen.picture != art::setup::shortcut_failed) std::_Exit(5);
        if (!fs::exists(target() + "/Velk") || fs::exists(dir_.native() + "/apps/Velk.desktop")) std::_Exit(6);
        if (slurp(archive()) != payload_) std::_Exit(7);
        // Were the files unpacked again, this mark would go.
        std::ofstream(target() + "/Velk") << "#!/bin/sh\necho as installed\n";
        setup().desktop_folder = dir_.native() + "/desktop";
        report_times_at_exit();
        press_install(w);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "finish picture at 300, end at 3300\n");
  EXPECT_TRUE(fs::exists(shortcut()));
  EXPECT_EQ(slurp(target() + "/Velk"), "#!/bin/sh\necho as installed\n") << "the files were unpacked again";
  EXPECT_FALSE(fs::exists(archive()));
}

// The window manager's close while the files are written is refused, so no
// second Install can start a second unpack; the install then completes.
TEST_F(Installer, TheDesktopsCloseIsRefusedWhileTheFilesAreWritten) {
  EXPECT_EXIT(
      {
        Form& w = open();
        set_folder(w, target());
        app().start_worker([this, first = w.id()](Worker& worker) {
          worker.wait_ms(100);  // in the 300 ms before the unpack
          worker.call(first, [this](Form&) {
            if (Form* progress = app().find(InstallProgressWindowDef())) app().window_close_requested(*progress);
            return 0;
          });
          worker.wait_ms(100);
          worker.call(first, [this](Form& install_window) {
            std::fprintf(stderr, "progress open %d, first window shown %d\n",
                         app().is_open(InstallProgressWindowDef()), install_window.window().visible());
            return 0;
          });
        });
        press_install(w);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "progress open 1, first window shown 0\n");
  EXPECT_TRUE(fs::exists(shortcut()));
}

// Whatever the install folder is called, the shortcut starts Velk when the
// desktop launches it: GLib's own loader (gio launch, as GNOME does) takes
// the entry and runs the program.
TEST_F(Installer, TheShortcutStartsVelkThroughGioWhateverTheFolderIsCalled) {
  const std::string ran = dir_.native() + "/velk-ran";
  for (const std::string name : {"plain", "My Apps", "100%f %u", "it's \"q\"", "$HOME `x` &;"}) {
    SCOPED_TRACE(name);
    const std::string folder = dir_.native() + "/base/" + name + "/qz7";
    fs::create_directories(folder);
    // Written aside and renamed: the test never reads a file the shell has
    // made but not yet written.
    std::ofstream(folder + "/Velk") << "#!/bin/sh\necho \"$0\" > '" << ran << ".part' && mv '" << ran << ".part' '"
                                    << ran << "'\n";
    fs::permissions(folder + "/Velk", fs::perms::owner_all);
    fs::remove(ran);
    ASSERT_TRUE(MakeShortcut(setup(), utf8_to_gbk(folder)));
    EXPECT_EQ(std::system(("desktop-file-validate '" + shortcut() + "'").c_str()), 0);
    ASSERT_EQ(std::system(("gio launch '" + shortcut() + "' 2>&1").c_str()), 0);
    for (int i = 0; i < 100 && !fs::exists(ran); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(slurp(ran), folder + "/Velk\n") << "started the installed Velk";
  }
}

// These two start workers in the test process itself, so they come after
// every test that forks a child (a child forked from a process that has run
// threads cannot start its own under ThreadSanitizer).

// A failed installation: the failure picture, no shortcut, the archive kept,
// no end at the 15-second mark; a press on the picture goes back to the
// first window with its folder box as it was.
TEST_F(Installer, AFailedInstallShowsTheFailureMakesNoShortcutAndGoesBack) {
  std::ofstream(dir_.native() + "/a-file") << "not a folder";
  const struct {
    const char* what;
    std::string folder;
  } cases[] = {
      {"a folder that cannot be created", dir_.native() + "/a-file/qz7"},
      {"a relative folder", "qz7"},
      // The box holds GBK: what GBK cannot hold would install elsewhere.
      {"an emoji in the name", dir_.native() + "/base/x\xF0\x9F\x98\x80y/qz7"},
      {"Korean letters in the name", dir_.native() + "/base/\xED\x95\x9C\xEA\xB5\xAD\xEC\x96\xB4/qz7"},
  };
  // An installation that completes ends the program: here, a failure.
  app().set_exit_routine([] {
    std::fputs("the installation completed\n", stderr);
    std::_Exit(1);
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Form& w = open();
    set_folder(w, c.folder);
    const FailedTry seen = try_and_fail(w);
    EXPECT_TRUE(seen.failure_shown);
    EXPECT_FALSE(seen.first_window_shown_meanwhile);
    EXPECT_TRUE(seen.back_in_first_window);
    EXPECT_EQ(w["编辑框1"].text(), utf8_to_gbk(c.folder));
    EXPECT_FALSE(fs::exists(shortcut()));
    EXPECT_FALSE(fs::exists(dir_.native() + "/apps/Velk.desktop"));
    EXPECT_EQ(slurp(archive()), payload_);
    EXPECT_FALSE(fs::exists(dir_.native() + "/base")) << "installed elsewhere";
  }
}

TEST_F(Installer, AnArchiveThatCouldNotBeWrittenFailsTheInstall) {
  setup().run_directory = dir_.path("no-such-folder");
  Form& w = open();
  set_folder(w, target());
  EXPECT_TRUE(try_and_fail(w).failure_shown);
  EXPECT_FALSE(fs::exists(shortcut()));
  EXPECT_FALSE(fs::exists(target() + "/Velk"));
}

TEST(InstallRun, TheUsersSettingsAreTheSkinTheTilesAndTheTwelvePictures) {
  const struct {
    std::string name;
    bool kept;
  } cases[] = {
      {"velkEc.ec", true},        {"velkZui.t", true},          {gbk_to_utf8("icon/标签1.gif"), true},
      {gbk_to_utf8("icon/标签12.gif"), true}, {gbk_to_utf8("icon/标签13.gif"), false}, {"velkZui.ec", false},
      {"Velk", false},            {"EcVelk/VelkUpdate", false}, {"logo/tv/cctv .ec", false},
      {"icon/velkZui.t", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsUserSetting(c.name), c.kept) << c.name;
}

TEST(InstallRun, TheFolderBoxTextAsAFileSystemPath) {
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", "/home/someone", 1);
  const struct {
    const char* box;
    const char* path;  // empty: refused
  } cases[] = {
      {"/opt/Corvane/qz7", "/opt/Corvane/qz7"},
      {"/opt/Corvane/qz7/", "/opt/Corvane/qz7"},
      {"~/apps/qz7", "/home/someone/apps/qz7"},
      {"~", "/home/someone"},
      {"qz7", ""},
      {"", ""},
      {"/用户/程序", "/用户/程序"},
  };
  for (const auto& c : cases) EXPECT_EQ(InstallFolderPath(c.box), gbk_to_utf8(c.path)) << gbk_to_utf8(c.box);
  setenv("HOME", home.c_str(), 1);
}

}  // namespace
}  // namespace velk
