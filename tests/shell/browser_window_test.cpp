// The browser window on the headless backend: its layout on the screen and
// the work area, the refresh a second later, one window at a time, the
// buttons of its strip and the new-window rule.
#include <gtest/gtest.h>

#include "art/skins.h"
#include "shell/browser_window.h"
#include "shell/search_bar_window.h"
#include "tests/shell/shell_fixture.h"

namespace velk {
namespace {

using namespace tk;
using test::ShellTest;

// Each test opens the browser window through OpenInBrowserWindow and then reaches it through the
// application.
class BrowserWindow : public ShellTest {
 protected:
  Form& browser() { return *app().find(BrowserWindowDef()); }
  // Every address the web view was asked to open, in order, as the headless backend recorded it.
  const std::vector<Text>& pages() { return backend().web_history[&browser()["超文本浏览框1"]].pages; }
};

// The screen is 1920 by 1080 each time; the window starts at the top and reaches down to the work
// area's bottom edge, so a bottom taskbar gives 0 + 1040 = 1040 while a top one gives 40 + 1040 =
// 1080.
TEST_F(BrowserWindow, LayoutOverTheScreenAndTheWorkArea) {
  struct Case {
    const char* what;
    Rect work;
    int window_height;
  };
  const Case cases[] = {
      {"a 40-pixel taskbar at the bottom", {0, 0, 1920, 1040}, 1040},
      {"no taskbar", {0, 0, 1920, 1080}, 1080},
      {"a taskbar at the top", {0, 40, 1920, 1040}, 1080},
      {"a taskbar at the side", {60, 0, 1860, 1080}, 1080},
  };
  for (const Case& c : cases) {
    backend().screen = {1920, 1080};
    backend().work = c.work;
    start();
    OpenInBrowserWindow("http://127.0.0.1/");
    Form& b = browser();
    EXPECT_EQ(b.window().rect(), (Rect{0, 0, 1920, c.window_height})) << c.what;
    EXPECT_EQ(b["关闭"].left(), 1877) << c.what;
    EXPECT_EQ(b["最小化"].left(), 1835) << c.what;
    EXPECT_EQ(b["皮肤"].width(), 1920) << c.what;
    // Right after opening, the view starts at 50 and is one pixel wider than the screen on each
    // side.
    EXPECT_EQ(b["超文本浏览框1"].rect(), (Rect{-1, 50, 1921, c.window_height - 50})) << c.what;
    app().wait_ms(1000);
    // The refresh a second later moves the view up a pixel and narrows it to the screen width; the
    // height stays the window height less 50.
    EXPECT_EQ(b["超文本浏览框1"].rect(), (Rect{-1, 49, 1920, c.window_height - 50})) << c.what;
    // The engine popup starts parked above and to the left of the window, out of sight.
    EXPECT_EQ(b["引擎"].rect(), (Rect{-100, -39, 50, 107})) << c.what;
    // The window is closed and pending work handled so the next case opens a fresh window with the
    // new work area.
    app().close(b);
    app().process_pending();
  }
}

TEST_F(BrowserWindow, RefreshFollowsTheWorkArea) {
  start();
  OpenInBrowserWindow("http://127.0.0.1/");
  backend().work = {0, 0, 1920, 1000};
  app().wait_ms(1000);
  EXPECT_EQ(browser().window().height(), 1000);
  // The view stays 50 pixels shorter than the window: 1000 - 50 = 950.
  EXPECT_EQ(browser()["超文本浏览框1"].height(), 950);
  backend().work = {0, 0, 1920, 1080};
  app().wait_ms(1000);
  EXPECT_EQ(browser().window().height(), 1080);
  EXPECT_EQ(browser()["关闭"].left(), 1877) << "the corner buttons stay";
}

TEST_F(BrowserWindow, OneWindowAtATime) {
  start();
  OpenInBrowserWindow("http://first.example/");
  Form* first = &browser();
  OpenInBrowserWindow("http://second.example/");
  EXPECT_EQ(&browser(), first);
  EXPECT_EQ(browser()["超文本浏览框1"].address(), "http://second.example/");
  // The second address goes to the same window, and the view records both pages.
  EXPECT_EQ(pages(), (std::vector<Text>{"http://first.example/", "http://second.example/"}));
  // Hidden, it is shown again by the next page.
  browser().window().set_visible(false);
  OpenInBrowserWindow("");  // passed on unchanged, even empty
  EXPECT_TRUE(browser().visible());
  EXPECT_EQ(pages().back(), "");
}

// 图形按钮1 goes back and 图形按钮4 forward through the two pages, as the addresses show.
TEST_F(BrowserWindow, StripButtons) {
  start();
  OpenInBrowserWindow("http://a.example/");
  OpenInBrowserWindow("http://b.example/");
  Form& b = browser();
  Control& view = b["超文本浏览框1"];
  click(b["图形按钮1"]);
  EXPECT_EQ(view.address(), "http://a.example/");
  click(b["图形按钮4"]);
  EXPECT_EQ(view.address(), "http://b.example/");
  click(b["最小化"]);
  EXPECT_EQ(backend().minimised, std::vector<std::string>{"BrowserWindow"});
  // The engine popup opens under the engine picture.
  click(b["图形按钮6"]);
  EXPECT_FALSE(b["图形按钮6"].visible());
  // Opening the popup hides its button and moves the popup from its parked place to under the
  // engine picture.
  EXPECT_EQ(b["引擎"].rect(), (Rect{672, 39, 50, 107}));
}

TEST_F(BrowserWindow, GoButtonOpensTheAddressBox) {
  start();
  OpenInBrowserWindow("http://start.example/");
  Form& b = browser();
  const struct {
    Text typed;
    bool opens;
  } cases[] = {{"", false}, {"嗨！请输入网址", false}, {"example.com", true}, {" spaced ", true}};
  for (const auto& c : cases) {
    size_t before = pages().size();
    b["编辑框1"].set_text(c.typed);
    click(b["回车"]);
    EXPECT_EQ(pages().size(), before + (c.opens ? 1 : 0)) << c.typed;
    if (c.opens) {
      EXPECT_EQ(pages().back(), c.typed) << "passed on unchanged";
    }
  }
}

TEST_F(BrowserWindow, NewWindowOpensTheStatusTextHereAndIsRefused) {
  start();
  OpenInBrowserWindow("http://start.example/");
  Form& b = browser();
  Control& view = b["超文本浏览框1"];
  // The status text under the pointer wins over the requested address; only when it is empty is
  // the requested address opened, in this same view.
  const struct {
    Text status, requested, expected;
  } cases[] = {
      {"http://linked.example/page", "http://linked.example/page", "http://linked.example/page"},
      {"http://pointed.example/", "http://other.example/", "http://pointed.example/"},
      {"not a url", "http://asked.example/", "not a url"},
      // A script's window.open: nothing under the pointer.
      {"", "http://asked.example/", "http://asked.example/"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    view.backend_set_status_text(c.status);
    EventArgs args{b, view, Event::NewWindow};
    args.address = c.requested;
    app().dispatch(args);
    // Every request for a new window is refused, whatever gets opened.
    EXPECT_FALSE(args.allow);
    EXPECT_EQ(view.address(), c.expected) << c.status;
    EXPECT_EQ(pages().back(), c.expected) << c.status;
  }
}

TEST_F(BrowserWindow, SkinStripReadAtEachOpening) {
  write_run_file("\\velkEc.ec", "[Marun]\r\n皮肤=皮肤2\r\n");
  start();
  OpenInBrowserWindow("http://127.0.0.1/");
  EXPECT_EQ(BrowserSkinName, "皮肤2");
  EXPECT_EQ(browser()["皮肤"].picture(), art::skins::skin2);
  write_run_file("\\velkEc.ec", "[Marun]\r\n皮肤=皮肤9\r\n");
  OpenInBrowserWindow("http://127.0.0.1/again");
  // The skin file is read only when the window is opened anew, so a change while it is open is
  // ignored until it is closed.
  EXPECT_EQ(browser()["皮肤"].picture(), art::skins::skin2) << "not while it stays open";
  click(browser()["关闭"]);
  OpenInBrowserWindow("http://127.0.0.1/");
  // An unknown skin name and a missing file both leave the strip with no picture.
  EXPECT_TRUE(browser()["皮肤"].picture().empty()) << "no skin of that name";
  std::filesystem::remove(native("\\velkEc.ec"));
  click(browser()["关闭"]);
  OpenInBrowserWindow("http://127.0.0.1/");
  EXPECT_TRUE(browser()["皮肤"].picture().empty());
}

// Skin 3 is 1440 pixels wide: on a wider screen it is scaled to cover the
// strip, so that no blank band shows at the right; on a narrower one it
// stands in its own size from the left, as designed.
TEST_F(BrowserWindow, TheSkinCoversTheStripOnScreensWiderThanIt) {
  write_run_file("\\velkEc.ec", "[Marun]\r\n皮肤=皮肤3\r\n");
  start();
  for (int width : {1280, 1440, 2560, 3840}) {
    backend().screen = {width, 1080};
    OpenInBrowserWindow("http://127.0.0.1/");
    EXPECT_EQ(browser()["皮肤"].width(), width);
    // At exactly 1440 the picture already fits, so it is scaled only when the screen is wider.
    EXPECT_EQ(browser()["皮肤"].picture_fills(), width > 1440) << width;
    click(browser()["关闭"]);
  }
}

TEST_F(BrowserWindow, CloseRearmsTheHintsAndBringsTheBarWhenHomeIsHidden) {
  Form& home = start();
  for (bool home_visible : {true, false}) {
    home.window().set_visible(home_visible);
    OpenInBrowserWindow("http://127.0.0.1/");
    // The hint timer is stopped first, so the 300 afterwards can only come from closing the
    // browser.
    home["时钟2"].set_timer_period(0);
    click(browser()["关闭"]);
    EXPECT_FALSE(app().is_open(BrowserWindowDef()));
    EXPECT_EQ(home["时钟2"].timer_period(), 300);
    // With the home window hidden, the floating bar is the way back.
    Form* bar = app().find(SearchBarWindowDef());
    // The floating bar is expected only when the home window is hidden.
    EXPECT_EQ(bar != nullptr && bar->visible(), !home_visible);
  }
}

}  // namespace
}  // namespace velk
