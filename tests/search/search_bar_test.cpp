// The floating search bar on the headless backend: its place at creation,
// the edge docking in virtual time, the ways in and out, its search with its
// own engine, hint and suggestions.
#include <gtest/gtest.h>

#include "art/main_window.h"
#include "art/search_bar.h"
#include "shell/search_bar_window.h"
#include "tests/search/search_fixture.h"

namespace velk {
namespace {

using namespace tk;

class SearchBar : public test::SearchTest {
 protected:
  // The home window past its start-up timers (whose nested 3 s wait would
  // stretch the waits of a test), then the bar through its bar button.
  Form& open_bar() {
    // The 3500 ms wait lets the home window's start-up timers finish first.
    home_ = &start();
    app().wait_ms(3500);
    click((*home_)["图形按钮16"]);
    Form* bar = app().find(SearchBarWindowDef());
    // Thrown rather than asserted, because a gtest ASSERT cannot be used in a function that
    // returns a reference.
    if (!bar) throw std::logic_error("the bar did not open");
    return *bar;
  }
  Form& home() { return *home_; }
  Form* bar() { return app().find(SearchBarWindowDef()); }
  Form* home_ = nullptr;
};

// The bar is 304 by 202 pixels. Its left is the screen width minus 304 and its top is the screen
// height minus 262, which is 202 plus 60: on 1920x1080 that gives 1616 and 818.
TEST_F(SearchBar, StandsAgainstTheRightEdgeSixtyPixelsAboveTheBottom) {
  const struct {
    Size screen;
    Point place;
  } cases[] = {
      {{1920, 1080}, {1616, 818}},
      {{1366, 768}, {1062, 506}},
      {{1024, 600}, {720, 338}},
      {{3840, 2160}, {3536, 1898}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.screen.width) + "x" + std::to_string(c.screen.height));
    backend().screen = c.screen;
    backend().mouse = {c.place.x + 100, c.place.y + 100};  // on the bar: it stays out
    Form& bar = ShowSearchBar();
    EXPECT_EQ(bar.window().rect(), (Rect{c.place.x, c.place.y, 304, 202}));
    // The bar is closed and the close processed each round, so the next ShowSearchBar creates a
    // new bar for the new screen size.
    app().close(bar);
    app().process_pending();
  }
}

TEST_F(SearchBar, OpensOnBaiduWithItsHintTooltipsAndShape) {
  Form& bar = open_bar();
  EXPECT_FALSE(home().visible());
  EXPECT_TRUE(bar.visible());
  EXPECT_EQ(bar["图片框1"].picture(), art::main_window::engine_baidu_wide);
  EXPECT_EQ(bar["透明标签1"].left(), 64);
  EXPECT_EQ(bar["透明标签1"].caption(), "你想找什么？");
  EXPECT_EQ(bar["关键"].left(), 55);
  EXPECT_EQ(bar["引擎"].rect(), (Rect{-146, 32, 50, 107}));
  EXPECT_EQ(bar["图片框1"].tooltip(), "单击切换引擎");
  EXPECT_EQ(bar["图形按钮1"].tooltip(), "单击显示Velk主页");
  EXPECT_EQ(bar.shape_colour(), std::optional<uint32_t>(0x000000));
  EXPECT_EQ(bar.window().background_picture(), art::search_bar::background);
  // Timer 1's 100 ms period matches the 100 ms steps at which the docking tests see the bar move.
  EXPECT_EQ(bar["时钟1"].timer_period(), 100);
  EXPECT_EQ(bar["时钟2"].timer_period(), 0);
  EXPECT_EQ(bar.def().role, tk::WindowRole::Tool);
}

// Each 100 ms the bar looks at the mouse. When the mouse is off the bar's rectangle, the bar docks
// at 1893, leaving a 27-pixel strip on a 1920 screen; over that strip or over the bar, it comes
// out to 1616. The rectangle includes its bottom-right edge and ignores the cut-out shape. A left
// that matches neither place for the current width is left as it is.
TEST_F(SearchBar, DocksWhileTheMouseIsAwayAndComesOutWhenItPointsAtTheStrip) {
  backend().mouse = {100, 100};
  Form& bar = open_bar();
  Control& w = bar.window();
  const int top = w.top();
  ASSERT_EQ(w.left(), 1616);
  const struct {
    const char* what;
    Point mouse;
    int screen_width;
    int left_after;  // 100 ms later
  } steps[] = {
      {"mouse away: docks", {100, 100}, 1920, 1893},
      {"still away: stays docked", {1000, 500}, 1920, 1893},
      {"on the docked strip: comes out", {1900, top + 100}, 1920, 1616},
      {"on a cut-out corner of the rectangle: stays out", {1617, top + 1}, 1920, 1616},
      {"on the bottom right edge: stays out", {1616 + 304, top + 202}, 1920, 1616},
      {"just past the bottom edge: docks", {1700, top + 203}, 1920, 1893},
      {"inside the docked rectangle off the screen's strip", {1919, top + 201}, 1920, 1616},
      {"left of the bar: docks", {1615, top + 100}, 1920, 1893},
      {"screen narrower: neither place matches, it stays", {100, 100}, 1600, 1893},
      {"and with the mouse on it too", {1900, top + 100}, 1600, 1893},
      {"screen back: comes out under the mouse", {1900, top + 100}, 1920, 1616},
      {"narrower while out: stays out", {100, 100}, 1800, 1616},
  };
  for (const auto& s : steps) {
    backend().mouse = s.mouse;
    backend().screen.width = s.screen_width;
    app().wait_ms(100);
    EXPECT_EQ(w.left(), s.left_after) << s.what;
    EXPECT_EQ(w.top(), top) << s.what;
  }
}

TEST_F(SearchBar, DocksWithin100MsOfOpeningWithTheMouseElsewhere) {
  backend().mouse = {10, 10};
  Form& bar = open_bar();
  // The first check comes only at 100 ms, so after 99 ms the bar is still out.
  app().wait_ms(99);
  EXPECT_EQ(bar.window().left(), 1616);
  app().wait_ms(1);
  EXPECT_EQ(bar.window().left(), 1893);
  // Docking goes on while the bar is hidden, too.
  bar.window().set_visible(false);
  backend().mouse = {1900, bar.window().top() + 50};
  app().wait_ms(100);
  EXPECT_EQ(bar.window().left(), 1616);
}

// The logo shows the home window and hides the bar at once; at 300 ms the home window's hint
// returns to its default caption, and at 1000 ms the bar is closed.
TEST_F(SearchBar, TheLogoBringsTheHomeWindowBackAndTheBarGoesASecondLater) {
  backend().mouse = {1700, 900};
  Form& bar = open_bar();
  home()["透明标签2"].set_caption("x");
  click(bar["图形按钮1"]);
  EXPECT_TRUE(home().visible());
  EXPECT_FALSE(bar.visible());
  EXPECT_TRUE(app().is_open(SearchBarWindowDef()));
  app().wait_ms(299);
  EXPECT_EQ(home()["透明标签2"].caption(), "x");
  app().wait_ms(1);
  EXPECT_EQ(home()["透明标签2"].caption(), "你想找什么？") << "hints restored after 300 ms";
  app().wait_ms(699);
  EXPECT_TRUE(app().is_open(SearchBarWindowDef()));
  app().wait_ms(1);
  app().process_pending();
  EXPECT_FALSE(app().is_open(SearchBarWindowDef())) << "closed 1000 ms after the click";
  EXPECT_TRUE(home().visible());
}

// The bar button pressed again within the second the bar has left: the bar
// shows, and the close armed by its logo does not take it away.
TEST_F(SearchBar, AShowingWithinTheSecondAfterTheLogoIsNotUndoneByItsClose) {
  backend().mouse = {1700, 900};
  Form& bar = open_bar();
  click(bar["图形按钮1"]);
  app().wait_ms(500);
  // Clicked within the pending second, so the same bar object is shown again, and the close set
  // off by the logo must not remove it.
  click(home()["图形按钮16"]);
  ASSERT_EQ(this->bar(), &bar) << "the open bar is shown again";
  app().wait_ms(2000);
  app().process_pending();
  ASSERT_TRUE(app().is_open(SearchBarWindowDef())) << "the bar closed: no window left";
  EXPECT_TRUE(bar.visible());
  EXPECT_FALSE(home().visible());
}

// Neither the engine choice nor the box text outlives a close: the new bar is on Baidu with an
// empty box, its hint at 64, and is undocked at 1616.
TEST_F(SearchBar, EachShowingAfterACloseStartsAfreshOnBaiduWithAnEmptyBox) {
  backend().mouse = {1700, 900};
  Form& bar = open_bar();
  press(bar["图片框1"]);
  EXPECT_EQ(bar["引擎"].rect(), (Rect{146, 32, 50, 107}));
  click(bar["搜狗"]);
  EXPECT_EQ(bar["图片框1"].picture(), art::main_window::engine_sogou_wide);
  EXPECT_EQ(bar["图片框1"].access_name(), "搜索引擎：搜狗");
  // After a choice the popup is parked at -251, -40, out of sight.
  EXPECT_EQ(bar["引擎"].rect(), (Rect{-251, -40, 50, 107}));
  // The text counts as typed by the user, so the hint moves out of sight to -288.
  app().user_edited(bar["编辑框2"], "旧的查询");
  app().wait_for_workers();
  EXPECT_EQ(bar["透明标签1"].left(), -288);
  click(bar["图形按钮1"]);
  app().wait_ms(1000);
  app().process_pending();
  ASSERT_FALSE(app().is_open(SearchBarWindowDef()));

  click(home()["图形按钮16"]);
  Form* again = this->bar();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ((*again)["图片框1"].picture(), art::main_window::engine_baidu_wide);
  EXPECT_EQ((*again)["编辑框2"].text(), "");
  EXPECT_EQ((*again)["透明标签1"].left(), 64);
  EXPECT_EQ(again->window().left(), 1616);
}

TEST_F(SearchBar, SearchesWithItsOwnEngineAndHint) {
  backend().mouse = {1700, 900};
  Form& bar = open_bar();
  // Pressing the hint gives the edit box focus. An empty search then rewrites the hint's caption
  // and leaves it at 64, so it stays visible.
  press(bar["透明标签1"]);  // the box takes the keys
  // An empty box: nothing opens, the hint in view says so.
  click(bar["搜索"]);
  EXPECT_FALSE(app().is_open(BrowserWindowDef()));
  EXPECT_EQ(bar["透明标签1"].caption(), "未知数据  输入点什么吧！");
  EXPECT_EQ(bar["透明标签1"].left(), 64);

  const struct {
    const char* engine;
    Text query;
    Text url;
  } cases[] = {
      {"百度", "a&b c", Text(test::kBaiduBase) + "/s?wd=a&b c"},
      {"淘宝", "中文", Text(test::kTaobaoBase) +
                          "/search?&stats_click=search_radio_all%253A1&js=1&initiative_id="
                          "staobaoz_20140824&q=中文"},
  };
  for (const auto& c : cases) {
    press(bar["图片框1"]);
    click(bar[c.engine]);
    bar["编辑框2"].set_text(c.query);
    app().wait_for_workers();
    key(bar, key::kEnter);
    EXPECT_EQ(browser_address(), c.url) << c.engine;
    EXPECT_EQ(bar["透明标签1"].caption(), "未知数据  输入点什么吧！");
  }
  // The home window's engine is its own.
  EXPECT_EQ(home()["搜索引擎"].picture(), art::main_window::engine_baidu_small);
}

// Typing one letter sends one request, which fills the list with four answers at a height of 92,
// with a 65-pixel frame. Down copies the first answer into the box, and picking an item searches
// for it. Changes the program makes itself, such as Down or the pick, send no new request.
TEST_F(SearchBar, SuggestionsFillTheBarsListAndAPickSearches) {
  answer_with({"alpha", "beta", "gamma", "delta"});
  backend().mouse = {1700, 900};
  Form& bar = open_bar();
  press(bar["透明标签1"]);
  EXPECT_TRUE(bar["编辑框2"].has_focus());
  type(bar, "a");
  EXPECT_EQ(suggestion_requests(), 1u);
  ASSERT_EQ(bar["列表框2"].item_count(), 4);
  EXPECT_TRUE(bar["列表框2"].visible());
  EXPECT_EQ(bar["列表框2"].height(), 92);
  EXPECT_EQ(bar["关键"].height(), 65);
  key(bar, key::kDown);
  EXPECT_EQ(bar["编辑框2"].text(), "alpha");
  app().user_selected(bar["列表框2"], 2);
  app().wait_for_workers();
  EXPECT_EQ(browser_address(), Text(test::kBaiduBase) + "/s?wd=gamma");
  EXPECT_EQ(suggestion_requests(), 1u) << "the program's own writes ask for nothing";

  // Losing the focus hides the list and its frame; a move over the bar's
  // surface hides the frame and folds the engine popup.
  bar["关键"].set_visible(true);
  app().window_focus(bar, false);
  EXPECT_FALSE(bar["关键"].visible());
  EXPECT_FALSE(bar["列表框2"].visible());
  press(bar["图片框1"]);
  bar["关键"].set_visible(true);
  app().mouse_moved(bar, {200, 150});
  EXPECT_FALSE(bar["关键"].visible());
  EXPECT_EQ(bar["引擎"].rect(), (Rect{-251, -40, 50, 107}));
}

// Closing the browser window while the home window is hidden shows the bar again, even if the bar
// had been hidden. Once the bar has closed, the same close creates a new bar.
TEST_F(SearchBar, ClosingTheBrowserWindowWhileTheHomeWindowIsHiddenShowsTheBar) {
  backend().mouse = {1700, 900};
  Form& bar = open_bar();
  bar["编辑框2"].set_text("abc");
  app().wait_for_workers();
  click(bar["搜索"]);
  Form* browser = app().find(BrowserWindowDef());
  ASSERT_NE(browser, nullptr);
  bar.window().set_visible(false);  // as if the user had hidden it meanwhile
  click((*browser)["关闭"]);
  app().process_pending();
  EXPECT_FALSE(app().is_open(BrowserWindowDef()));
  EXPECT_TRUE(bar.visible());
  EXPECT_FALSE(home().visible());

  // After the bar has closed, the same close creates it afresh.
  click(bar["图形按钮1"]);
  app().wait_ms(1000);
  app().process_pending();
  // The home window is hidden by hand so that the close finds it hidden.
  home().window().set_visible(false);
  OpenInBrowserWindow("http://example.com/");
  click((*app().find(BrowserWindowDef()))["关闭"]);
  app().process_pending();
  ASSERT_NE(this->bar(), nullptr);
  EXPECT_TRUE(this->bar()->visible());
}

}  // namespace
}  // namespace velk
