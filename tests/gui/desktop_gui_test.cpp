// Velk's windows on a desktop with a window manager (the test command runs
// this under mutter and again under openbox): the secondary windows open
// beside the home window wherever the user dragged it, dialogs stay above
// the window they belong to, the browser window fills the work area beside
// a panel and follows a panel that comes later, and in a Wayland session
// with XWayland the windows are X11 windows, which the program can place.
#include <gtest/gtest.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <string_view>

#include "platform/codepage.h"
#include "platform/files.h"
#include "tests/gui/velk_program.h"
// Last: Xlib defines macros with plain names.
#include "tests/gui/dock_panel.h"

namespace velk {
namespace {

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;

// Where a drag by the title strip takes the home window.
constexpr tk::Point kDraggedTo{200, 130};

std::string command_output(const std::string& command) {
  std::string text;
  if (FILE* out = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    pclose(out);
  }
  return text;
}

class Desktop : public VelkProgram {
 protected:
  Desktop() {
    site_.on("/page.html", HttpReply::ok("<html><body style='background:#2050c0'></body></html>"));
    vendor_.on("/marun.html", HttpReply::ok("2.0", "text/plain"));
  }

  // Tile 1 leads to the loopback site.
  void start_velk() {
    ASSERT_TRUE(write_file(dir_.text() + "\\velkZui.t", "[标签1]\r\n标题=本地站点\r\n地址=" + site_.url("/page.html") + "\r\n"));
    start(vendor_.base_url());
    ASSERT_TRUE(wait_for_window(10s));
  }

  // The home window's place: Velk's one shown 900x600 window titled so.
  static std::optional<tk::Rect> home_place() {
    for (const auto& w : shown_windows("^Velk$"))
      if (w.place.width == 900 && w.place.height == 600) return w.place;
    return std::nullopt;
  }
  // The browser window's place: the other window titled Velk.
  static std::optional<tk::Rect> browser_place() {
    for (const auto& w : shown_windows("^Velk$"))
      if (w.place.width != 900 || w.place.height != 600) return w.place;
    return std::nullopt;
  }
  static bool placed_at(const std::function<std::optional<tk::Rect>()>& place, tk::Rect want) {
    return wait_until([&] { return place() == want; }, 5s);
  }

  // Drags the home window by the free part of its title strip, right of
  // the address bar, to kDraggedTo.
  void drag_home_window() {
    drag({kWindowAt.x + 650, kWindowAt.y + 20}, {kDraggedTo.x + 650, kDraggedTo.y + 20});
    ASSERT_TRUE(placed_at(home_place, {kDraggedTo.x, kDraggedTo.y, 900, 600}))
        << "the manager did not move the home window";
  }

  // Opens the browser window with tile 1.
  void open_browser_window() {
    click(260, 250);
    ASSERT_TRUE(wait_until([] { return browser_place().has_value(); }, 15s)) << "no browser window";
  }

  test::LoopbackHttpServer site_;
};

TEST_F(Desktop, SecondaryWindowsOpenBesideTheHomeWindowWhereverItWasDragged) {
  start_velk();
  ASSERT_EQ(home_place(), (tk::Rect{kWindowAt.x, kWindowAt.y, 900, 600}));
  drag_home_window();
  const tk::Point home = kDraggedTo;

  // The skin chooser: 250 pixels right of the home window, level with its
  // middle.
  click_screen(home.x + 793, home.y + 26);
  EXPECT_TRUE(placed_at([] { return window_place("^皮肤设置$"); }, {home.x + 250, home.y + 175, 400, 250}))
      << "skin chooser at " << (window_place("^皮肤设置$") ? window_place("^皮肤设置$")->left : -1);
  click_screen(home.x + 250 + 380, home.y + 175 + 20);  // its close button
  ASSERT_TRUE(wait_until([] { return !window_place("^皮肤设置$"); }, 5s));

  // The about window from the menu: the same place rule.
  click_screen(home.x + 751, home.y + 21);  // the menu button
  click_screen(home.x + 780, home.y + 82);  // 关于Velk
  const auto about = [] { return window_place("^关于Velk$"); };
  ASSERT_TRUE(wait_until([&] { return about().has_value(); }, 5s)) << "no about window";
  EXPECT_EQ(about()->left, home.x + 250);
  EXPECT_EQ(about()->top, home.y + (600 - about()->height) / 2);
}

// The X window ids from the bottom of the stack to the top, as the window
// manager keeps them.
std::vector<unsigned long> stacking() {
  std::vector<unsigned long> ids;
  std::string text = command_output("xprop -root _NET_CLIENT_LIST_STACKING");
  for (size_t at = 0; (at = text.find("0x", at)) != std::string::npos; at += 2)
    ids.push_back(std::stoul(text.substr(at), nullptr, 16));
  return ids;
}

TEST_F(Desktop, TheUpdateDialogBelongsToTheHomeWindowAndStaysAboveIt) {
  start_velk();
  click(751, 21);  // the menu button
  click(780, 103);  // 检测新版
  ASSERT_TRUE(wait_until([] { return window_place("^Velk 新版更新$").has_value(); }, 5s)) << "no update window";
  const unsigned long dialog = shown_windows("^Velk 新版更新$").at(0).id;
  unsigned long home = 0;
  for (const auto& w : shown_windows("^Velk$")) home = w.id;

  const std::string props = command_output("xprop -id " + std::to_string(dialog) +
                                           " WM_TRANSIENT_FOR _NET_WM_WINDOW_TYPE _NET_WM_STATE");
  std::ostringstream home_hex;
  home_hex << std::hex << home;
  EXPECT_NE(props.find("window id # 0x" + home_hex.str()), std::string::npos) << props;
  EXPECT_NE(props.find("_NET_WM_WINDOW_TYPE_DIALOG"), std::string::npos) << props;
  EXPECT_NE(props.find("_NET_WM_STATE_MODAL"), std::string::npos) << props;

  // A click on the home window leaves the dialog above it.
  click(100, 500);
  const auto order = stacking();
  const auto at = [&](unsigned long id) { return std::find(order.begin(), order.end(), id) - order.begin(); };
  ASSERT_LT(at(home), static_cast<long>(order.size()));
  ASSERT_LT(at(dialog), static_cast<long>(order.size()));
  EXPECT_GT(at(dialog), at(home)) << "the dialog went below the home window";
}

TEST_F(Desktop, TheBrowserWindowFillsTheWorkAreaBesideAPanel) {
  struct Case {
    const char* what;
    test::DockPanel::Edge edge;
    int height;  // the browser window's: the screen's less a bottom panel
  };
  const Case cases[] = {
      {"a task bar at the bottom", test::DockPanel::Edge::Bottom, kScreenHeight - 40},
      {"a panel at the top", test::DockPanel::Edge::Top, kScreenHeight},
      {"a panel at the left", test::DockPanel::Edge::Left, kScreenHeight},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::DockPanel panel(c.edge, 40);
    std::this_thread::sleep_for(500ms);  // the manager takes the strip off the work area
    start_velk();
    open_browser_window();
    EXPECT_TRUE(wait_until([&] { return browser_place() && browser_place()->height == c.height; }, 5s))
        << "height " << (browser_place() ? browser_place()->height : -1);
    EXPECT_EQ(browser_place()->width, kScreenWidth);
    if (c.edge == test::DockPanel::Edge::Bottom) {
      EXPECT_EQ(browser_place(), (tk::Rect{0, 0, kScreenWidth, c.height}));
    }
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
    ASSERT_TRUE(wait_until([] { return shown_windows("^Velk$").empty(); }, 5s));
  }
}

// The window manager running on the display, by the name it announces.
std::string window_manager_name() {
  const std::string check = command_output("xprop -root _NET_SUPPORTING_WM_CHECK");
  const std::size_t at = check.find("0x");
  if (at == std::string::npos) return {};
  return command_output("xprop -id " + check.substr(at, check.find_first_of(" \n", at) - at) + " _NET_WM_NAME");
}

TEST_F(Desktop, APanelThatComesLaterIsFollowedByTheLayoutRefresh) {
  // Known and left open: mutter makes the monitor-sized browser window full
  // screen by itself and then at times reports the work area without the
  // new panel again, so the window is not reliably resized (see README).
  if (window_manager_name().find("Mutter") != std::string::npos)
    GTEST_SKIP() << "mutter's legacy full screen: not reliable there";
  start_velk();
  open_browser_window();
  EXPECT_TRUE(placed_at(browser_place, {0, 0, kScreenWidth, kScreenHeight}));
  test::DockPanel panel(test::DockPanel::Edge::Bottom, 40);
  // The window follows within a second of the manager's new work area; the
  // manager itself may take a while on a loaded machine.
  EXPECT_TRUE(wait_until([] { return browser_place() && browser_place()->height == kScreenHeight - 40; }, 10s))
      << "height " << (browser_place() ? browser_place()->height : -1)
      << "; the manager's work area: " << command_output("xprop -root _NET_WORKAREA");
}

// A Wayland session as GNOME and KDE start one: weston's headless backend
// with XWayland, both WAYLAND_DISPLAY and DISPLAY set.
class WaylandSession : public VelkProgram {
 protected:
  WaylandSession() {
    mkdir(runtime_.c_str(), 0700);
    vendor_.on("/marun.html", HttpReply::ok("2.0", "text/plain"));
  }
  ~WaylandSession() override {
    if (weston_ > 0) {
      kill(weston_, SIGTERM);
      waitpid(weston_, nullptr, 0);
    }
  }

  // Starts weston; the X display its XWayland listens on, or empty.
  std::string start_weston() {
    const std::string log = dir_.native() + "/weston.log";
    std::string command = "exec weston --backend=headless-backend.so --xwayland --socket=velk-test --idle-time=0 >'" +
                          log + "' 2>&1";
    const char* argv[] = {"/bin/sh", "-c", command.c_str(), nullptr};
    std::vector<std::string> env_text = {"XDG_RUNTIME_DIR=" + runtime_, "PATH=/usr/bin:/bin"};
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    if (posix_spawn(&weston_, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), env.data()) != 0) return {};
    std::string display;
    wait_until(
        [&] {
          std::ifstream in(log);
          for (std::string line; std::getline(in, line);)
            if (auto at = line.find("xserver listening on display "); at != std::string::npos)
              display = line.substr(at + 29);
          return !display.empty();
        },
        10s);
    return display;
  }

  // Starts Velk in the session: this process's environment without its X
  // display, with `session_env` added; its standard error into a file.
  void start_in_session(const std::vector<std::string>& session_env) {
    std::string endpoints = "[endpoints]\r\n";
    for (const char* key : {"vendor", "guokr", "huanqiu", "huanqiu_finance", "baidu_news", "video"})
      endpoints += std::string(key) + "=" + vendor_.base_url() + "\r\n";
    std::ofstream(dir_.native() + "/endpoints.ini") << endpoints;
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
      const std::string_view var(*e);
      if (!var.starts_with("DISPLAY=") && !var.starts_with("WAYLAND_DISPLAY=") && !var.starts_with("XDG_RUNTIME_DIR="))
        env_text.emplace_back(var);
    }
    env_text.push_back("XDG_RUNTIME_DIR=" + runtime_);
    env_text.push_back("VELK_ENDPOINTS=" + dir_.native() + "/endpoints.ini");
    env_text.insert(env_text.end(), session_env.begin(), session_env.end());
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_.native() + "/stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::string program = dir_.native() + "/Velk";
    char* argv[] = {program.data(), nullptr};
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, env.data()), 0);
    posix_spawn_file_actions_destroy(&actions);
  }
  std::string velk_stderr() { return command_output("cat '" + dir_.native() + "/stderr.txt'"); }

  std::string runtime_ = dir_.native() + "/runtime";
  pid_t weston_ = -1;
};

TEST_F(WaylandSession, WithXWaylandTheWindowsAreX11Windows) {
  const std::string display = start_weston();
  ASSERT_FALSE(display.empty()) << "weston gave no X display";
  start_in_session({"WAYLAND_DISPLAY=velk-test", "DISPLAY=" + display});
  const std::string find_home =
      "DISPLAY=" + display + " xdotool search --onlyvisible --name '^Velk$' >/dev/null 2>&1";
  EXPECT_TRUE(wait_until([&] { return run(find_home); }, 15s)) << "no home window on XWayland's display";
  EXPECT_EQ(velk_stderr().find("no X display"), std::string::npos) << velk_stderr();
}

TEST_F(WaylandSession, WithoutXWaylandVelkStillRunsAndSaysWhy) {
  ASSERT_FALSE(start_weston().empty());
  start_in_session({"WAYLAND_DISPLAY=velk-test"});
  EXPECT_TRUE(wait_until([&] { return velk_stderr().find("no X display") != std::string::npos; }, 10s))
      << velk_stderr();
  EXPECT_EQ(wait_for_exit(3s), -1) << "Velk ended: " << velk_stderr();
}

}  // namespace
}  // namespace velk
