// The floating search bar with the real Velk program under Xvfb: the bar
// button hides the home window and shows the bar at the right edge; with
// the mouse away it docks into a 27-pixel strip, pointing at the strip brings
// it out; typing asks the loopback suggestion service and Enter opens the
// results; closing the browser window shows the bar again; the logo brings
// the home window back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "tests/gui/velk_program.h"
#include "tests/search/slow_http_server.h"
#include "tests/toolkit/test_pictures.h"

namespace velk {
namespace {

// Xvfb's screen in the test command: the bar's place in full view and
// docked, 60 pixels above the bottom.
constexpr int kScreenWidth = 1920;
constexpr tk::Point kOut{kScreenWidth - 304, 1080 - 202 - 60};
constexpr int kDockedLeft = kScreenWidth - 27;

class FloatingBar : public VelkProgram {
 protected:
  FloatingBar() {
    vendor_.on("/marun.html", HttpReply::ok("2.0", "text/plain"));
    suggest_.on("/su", [](const test::RecordedRequest& request) {
      const std::string q = test::decoded_query(request.target);
      return HttpReply::ok(test::suggestion_reply({q + "1", q + "2"}), "text/javascript");
    });
    engine_.on("/s", HttpReply::ok("<html><body style='background:#3060c0'>results</body></html>"));
  }

  void start_velk() {
    start(vendor_.base_url(), "suggest=" + suggest_.base_url() + "\r\nbaidu=" + engine_.base_url() + "\r\n");
  }

  // The bar's place on the screen, or nothing while it is not shown.
  static std::optional<tk::Point> bar_place() {
    const auto place = window_place("^Velk 浮动搜索$");
    if (!place) return std::nullopt;
    return tk::Point{place->left, place->top};
  }
  static bool bar_at_left(int left) {
    return wait_until([left] { return bar_place() && bar_place()->x == left; }, 5s);
  }
  // A pixel of the screen as 0xRRGGBB, read by ImageMagick (a GTK of the
  // test's own on the display would be one more client for the window
  // managers to reckon with).
  static uint32_t root_pixel(int x, int y) {
    FILE* out = popen(("import -window root -depth 8 -crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) +
                       " txt:- 2>/dev/null")
                          .c_str(),
                      "r");
    if (!out) return 0xFFFFFFFF;
    char line[256];
    unsigned rgb = 0xFFFFFFFF;
    while (std::fgets(line, sizeof line, out))
      if (const char* hash = std::strchr(line, '#'); hash && std::sscanf(hash + 1, "%6x", &rgb) == 1) break;
    pclose(out);
    return rgb;
  }
  static void move_mouse(int x, int y) {
    ASSERT_TRUE(run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y)));
  }
  bool saw(const test::LoopbackHttpServer& server, const std::string& target) {
    return wait_until(
        [&] {
          auto r = server.requests();
          return std::any_of(r.begin(), r.end(), [&](auto& q) { return q.target.rfind(target, 0) == 0; });
        },
        10s);
  }

  test::LoopbackHttpServer suggest_;
  test::LoopbackHttpServer engine_;
};

TEST_F(FloatingBar, DocksSearchesAndLeadsBackToTheHomeWindow) {
  start_velk();
  ASSERT_TRUE(wait_for_window(10s));
  click(837, 25);  // the bar button on the title strip
  ASSERT_TRUE(wait_until([] { return bar_place().has_value(); }, 5s)) << "no bar";
  EXPECT_TRUE(wait_until([] { return velk_windows() == 0; }, 5s)) << "the home window stays";

  // The pointer is where the bar button was: away from the bar, it docks.
  EXPECT_TRUE(bar_at_left(kDockedLeft)) << "not docked";
  EXPECT_EQ(bar_place()->y, kOut.y);
  // Pointing at the strip brings it out; moving away docks it again.
  move_mouse(kScreenWidth - 10, kOut.y + 100);
  EXPECT_TRUE(bar_at_left(kOut.x)) << "did not come out";
  move_mouse(kOut.x - 200, kOut.y + 100);
  EXPECT_TRUE(bar_at_left(kDockedLeft)) << "did not dock again";
  move_mouse(kScreenWidth - 10, kOut.y + 100);
  ASSERT_TRUE(bar_at_left(kOut.x));

  // Typing in the bar asks for suggestions; Enter searches on Baidu.
  // Typed once the bar has the keyboard, as a user types once the box shows
  // its caret. Under load openbox now and then lets the click through
  // without giving the bar the focus (about one run in eight here, while
  // the bar has just slid out); a user then clicks again, and so does this.
  const auto bar_has_keyboard = [] {
    return run(gbk_to_utf8("xdotool getwindowfocus getwindowname | grep -qx 'Velk 浮动搜索'"));
  };
  bool focused = false;
  for (int attempt = 0; attempt < 3 && !focused; ++attempt) {
    click_screen(kOut.x + 120, kOut.y + 61);  // the hint over the box
    focused = wait_until(bar_has_keyboard, 2s);
  }
  ASSERT_TRUE(focused) << "the bar did not get the keyboard after three clicks";
  ASSERT_TRUE(run("xdotool type --delay 120 abc"));
  EXPECT_TRUE(saw(suggest_, "/su?wd=%61%62%63&")) << "no suggestion request for abc";
  ASSERT_TRUE(run("xdotool key Return"));
  EXPECT_TRUE(saw(engine_, "/s?wd=abc")) << "no search";
  ASSERT_TRUE(wait_until([] { return velk_windows() == 1; }, 10s)) << "no browser window";

  // Closing the browser window brings the bar up again. Its close button is
  // clicked once the results page is drawn, as a user sees it: on a loaded
  // machine the window stands at its place a moment before the program has
  // taken its full size, and a click then falls outside it.
  ASSERT_TRUE(wait_until([] { return test::near_colour(root_pixel(1200, 700), 0x3060C0, 10); }, 15s))
      << "the results page was not drawn";
  click_screen(1877 + 20, 20);
  EXPECT_TRUE(wait_until([] { return velk_windows() == 0 && bar_place().has_value(); }, 5s));

  // The logo brings the home window back; the bar goes.
  move_mouse(kScreenWidth - 10, kOut.y + 100);
  ASSERT_TRUE(bar_at_left(kOut.x));
  click_screen(kOut.x + 20, kOut.y + 100);
  EXPECT_TRUE(wait_until([] { return velk_windows() == 1; }, 5s)) << "no home window";
  EXPECT_TRUE(wait_until([] { return !bar_place().has_value(); }, 5s)) << "the bar stayed";
}

}  // namespace
}  // namespace velk
