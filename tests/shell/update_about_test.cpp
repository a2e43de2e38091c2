// The update and about windows on the headless backend: the version check
// ten seconds after start-up, the five-second status with its three texts,
// the upgrade that starts the updater and ends the program, the about
// window's place, link, drag and one-second close, and the close buttons.
// Both windows are modal: what a test does while one is open runs from a
// timer of a helper window, which fires inside the modal loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>

#include "art/dialogs.h"
#include "tests/shell/shell_fixture.h"
#include "windows/about_window.h"
#include "windows/update_window.h"

namespace velk {
namespace {

using namespace tk;
using test::ShellTest;

class Dialogs : public ShellTest {
 protected:
  Dialogs() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

  Form* update() { return app().find(UpdateWindowDef()); }
  Form* about() { return app().find(AboutWindowDef()); }
  void version_page(const std::string& body) { vendor_.on("/marun.html", test::HttpReply::ok(body, "text/plain")); }
  // A shell script in the updater's place: what the upgrade starts.
  void stand_in_updater(const std::string& script) {
    std::filesystem::create_directories(native("\\EcVelk"));
    write_run_file("\\EcVelk\\VelkUpdate", "#!/bin/sh\n" + script + "\n");
    std::filesystem::permissions(native("\\EcVelk\\VelkUpdate"), std::filesystem::perms::owner_all);
  }
};

struct Seen {
  bool open = false;
  Text status;
  bool button = false;
};

Seen look_at(Form* w) {
  if (!w) return {};
  return {true, (*w)["透明标签1"].caption(), (*w)["图形按钮2"].visible()};
}

TEST_F(Dialogs, ANewerVersionIsOfferedTenSecondsAfterStartUp) {
  version_page("2.1");
  Form& home = start();
  Seen at_9999, at_10000, at_14999, at_15000;
  after(9999, [&] { at_9999 = look_at(update()); });
  after(10001, [&] {
    at_10000 = look_at(update());
    EXPECT_EQ(update()->window().rect(), (Rect{50 + 250, 50 + 175, 400, 250})) << "centred over the home window";
    EXPECT_EQ(app().modal(), update()) << "modal";
  });
  after(14999, [&] { at_14999 = look_at(update()); });
  int rearmed = -1;
  after(15001, [&] {
    at_15000 = look_at(update());
    home["时钟2"].set_timer_period(0);
    click((*update())["图形按钮15"]);
    rearmed = home["时钟2"].timer_period();
  });
  app().wait_ms(16000);
  EXPECT_FALSE(at_9999.open);
  EXPECT_TRUE(at_10000.open);
  EXPECT_EQ(at_10000.status, "正在连接服务器中。。。");
  EXPECT_FALSE(at_10000.button);
  EXPECT_EQ(at_14999.status, "正在连接服务器中。。。");
  EXPECT_EQ(at_15000.status, "你可以升级到：2.1");
  EXPECT_TRUE(at_15000.button);
  EXPECT_FALSE(update()) << "the close button closes it";
  EXPECT_EQ(rearmed, 300) << "and re-arms the home window's hints";
  EXPECT_EQ(home["时钟更新"].timer_period(), 0) << "the check runs once";
  EXPECT_EQ(OfferedVersion, "2.1");
}

TEST_F(Dialogs, TheMenuEntryShowsWhatTheVersionPageSaid) {
  const struct {
    std::string page;
    bool opens_by_itself;
    const char* status;
    bool button;
  } cases[] = {
      {"2.0", false, "当前为最新版本，无需更新", false},
      {"", false, "正在连接服务器中。。。", false},
      {"2.0\r\n", true, "你可以升级到：2.0\r\n", true},  // not the same bytes as 2.0
      {"3.0 beta", true, "你可以升级到：3.0 beta", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("version page '" + c.page + "'");
    version_page(c.page);
    Form& home = start();
    bool opened_by_itself = false;
    after(10500, [&] {
      opened_by_itself = update() != nullptr;
      if (update()) click((*update())["图形按钮15"]);
    });
    app().wait_ms(11000);
    EXPECT_EQ(opened_by_itself, c.opens_by_itself);

    Seen later;
    after(5001, [&] { later = look_at(update()); });
    after(20000, [&] { click((*update())["图形按钮15"]); });
    click(home["图形按钮18"]);
    click(home["检测新版"]);  // returns once the window has closed
    EXPECT_EQ(home["菜单"].rect(), (Rect{0, 0, 0, 0})) << "the menu folds";
    EXPECT_EQ(later.status, c.status);
    EXPECT_EQ(later.button, c.button);
    app().close(home);
    app().process_pending();
  }
}

TEST_F(Dialogs, TheUpgradeStartsTheUpdaterAndEndsFiveSecondsLater) {
  version_page("2.1");
  const std::string marker = dir_.native() + "/updater-started";
  stand_in_updater("touch '" + marker + "'");
  EXPECT_EXIT(
      {
        Form& home = start();
        int64_t clicked_at = 0;
        after(15500, [&] {
          clicked_at = app().now_ms();
          click((*update())["图形按钮2"]);
        });
        app().set_exit_routine([&] {
          // The updater runs on its own; give it a few real seconds to leave
          // its mark.
          for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
          std::fprintf(stderr, "ended %lld ms after the click, updater %s\n",
                       static_cast<long long>(app().now_ms() - clicked_at),
                       std::filesystem::exists(marker) ? "started" : "not started");
        });
        (void)home;
        app().wait_ms(30000);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "ended 5000 ms after the click, updater started");
}

TEST_F(Dialogs, PressesDuringTheFiveSecondsStartNoSecondUpdater) {
  version_page("2.1");
  const std::string starts = dir_.native() + "/updater-starts";
  stand_in_updater("echo started >> '" + starts + "'");
  EXPECT_EXIT(
      {
        start();
        for (int at : {15500, 16500, 18000}) after(at, [&] { click((*update())["图形按钮2"]); });
        app().set_exit_routine([&] {
          std::this_thread::sleep_for(std::chrono::seconds(1));  // real time for the updaters to write
          std::ifstream in(starts);
          int lines = 0;
          for (std::string line; std::getline(in, line);) ++lines;
          std::fprintf(stderr, "updaters started: %d\n", lines);
        });
        app().wait_ms(30000);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "updaters started: 1\n");
}

TEST_F(Dialogs, AMissingUpdaterStillEndsTheProgram) {
  version_page("2.1");
  EXPECT_EXIT(
      {
        start();
        after(15500, [&] { click((*update())["图形按钮2"]); });
        app().wait_ms(30000);
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Dialogs, TheAboutWindowsLinkOpensTheUpdateWindowAndClosesASecondAfterIt) {
  version_page("2.0");
  Form& home = start();
  app().wait_ms(11000);  // past the version check
  home.window().move(120, 80);
  Rect about_place;
  bool update_over_about = false;
  std::vector<std::string> drags;
  Rect menu_place{-1, -1, -1, -1};
  int64_t link_returned = -1;
  after(10, [&] {
    Form& a = *about();
    menu_place = home["菜单"].rect();
    about_place = a.window().rect();
    app().left_pressed(a, {150, 150});  // on its surface: a drag
    drags = backend().drags;
    press(a["透明标签7"]);  // returns once the update window has closed
    link_returned = app().now_ms();
  });
  after(100, [&] {
    update_over_about = update() && about() && app().modal() == update();
    click((*update())["图形按钮15"]);
  });
  // The link's update window closes at 100: the about window stays until
  // 1100.
  bool open_at_1099 = false;
  after(1099, [&] { open_at_1099 = about() != nullptr; });
  click(home["图形按钮18"]);
  click(home["关于Velk"]);  // returns once the about window has closed
  const int64_t about_closed = app().now_ms();
  EXPECT_EQ(menu_place, (Rect{0, 0, 0, 0})) << "the menu folds before the window opens";
  EXPECT_EQ(about_place.left, 120 + 250);
  EXPECT_EQ(about_place.top, 80 + (600 - 202) / 2);
  EXPECT_EQ(about_place.width, 304);
  EXPECT_EQ(about_place.height, 202);
  EXPECT_EQ(drags, std::vector<std::string>{"AboutWindow"});
  EXPECT_TRUE(update_over_about);
  EXPECT_TRUE(open_at_1099) << "the about window stays a second";
  ASSERT_GT(link_returned, 0);
  EXPECT_EQ(about_closed - link_returned, 1000) << "and goes then";
  EXPECT_FALSE(about());
}

TEST_F(Dialogs, TheAboutWindowsCloseButtonRearmsTheHomeWindowsHints) {
  version_page("2.0");
  Form& home = start();
  app().wait_ms(11000);
  home["时钟2"].set_timer_period(0);
  after(10, [&] {
    EXPECT_EQ((*about())["图形按钮15"].picture(), art::dialogs::close_normal);
    click((*about())["图形按钮15"]);
  });
  click(home["图形按钮18"]);
  click(home["关于Velk"]);
  EXPECT_FALSE(about());
  EXPECT_EQ(home["时钟2"].timer_period(), 300);
}

}  // namespace
}  // namespace velk
