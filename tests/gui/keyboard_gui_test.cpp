// The real Velk under Xvfb and a window manager, used with the keyboard
// alone (xdotool's keys, never the pointer): from start-up, Tab to tile 3
// and Enter opens its page (a loopback proxy sees it asked for); the
// search box reached by Tab, the engine chosen with the arrows, Enter
// searches; the skin chooser opened and skin 4 saved with keys only. The
// focus ring on tile 3 is saved as a screenshot to be looked at.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files.h"
#include "tests/gui/velk_program.h"
#include "tests/toolkit/test_pictures.h"
#include "toolkit/app.h"

namespace velk {
namespace {

class KeyboardProgram : public VelkProgram {
 protected:
  KeyboardProgram() { vendor_.on("/marun.html", HttpReply::ok("2.0", "text/plain")); }
  // `count` presses of `key` (an xdotool key name), as a user types them.
  static void press(const std::string& key, int count = 1) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += " " + key;
    ASSERT_TRUE(run("xdotool key --delay 80" + keys));
    std::this_thread::sleep_for(300ms);
  }
  static bool saw(const test::LoopbackHttpServer& server, const std::string& target) {
    return wait_until(
        [&] {
          auto r = server.requests();
          return std::any_of(r.begin(), r.end(), [&](auto& q) { return q.target == target; });
        },
        15s);
  }
  // Where the pointer is kept: outside the home window, so that nothing
  // the pointer points at mixes into what the keys do.
  static void park_pointer() { ASSERT_TRUE(run("xdotool mousemove 1000 700")); }
};

TEST_F(KeyboardProgram, TabToTile3AndEnterOpensItsPage) {
  tk::App viewer(std::make_unique<GtkBackend>());  // to read the screen
  test::LoopbackHttpServer site;
  site.on("http://www.qq.com/", HttpReply::ok("<html><head><title>Tile</title></head><body>tile 3</body></html>"));
  setenv("http_proxy", site.base_url().c_str(), 1);
  park_pointer();
  start(vendor_.base_url());
  unsetenv("http_proxy");
  ASSERT_TRUE(wait_for_window(20s));
  const uint32_t tile3_corner = screen(200 + 253 + 1, 225 + 1);
  // The address box, go, menu, skin, floating bar, exit, the engine
  // choice, its arrow, the search box, search, the carousel's arrow, then
  // tile 1, its highlight's pencil, tile 2, its pencil, tile 3.
  press("Tab", 16);
  EXPECT_TRUE(wait_until([&] { return !test::near_colour(screen(200 + 253 + 1, 225 + 1), tile3_corner, 40); }, 3s))
      << "no focus ring shows on tile 3";
  GtkBackend::save_screenshot("velk_keyboard_focus_on_tile3.png");
  const auto asked_for_tile3 = [&] {
    auto r = site.requests();
    return std::any_of(r.begin(), r.end(), [](auto& q) { return q.target == "http://www.qq.com/"; });
  };
  EXPECT_FALSE(asked_for_tile3()) << "walking opened a page";
  press("Return");
  EXPECT_TRUE(wait_until(asked_for_tile3, 20s)) << "tile 3's page was not asked for";
}

TEST_F(KeyboardProgram, TheSearchBoxReachedByTabSearchesWithTheEngineChosenByKeys) {
  test::LoopbackHttpServer engine;
  engine.on("/sogou", HttpReply::ok("<html><body>results</body></html>"));
  park_pointer();
  start(vendor_.base_url(), "sogou=" + engine.base_url() + "\r\nsuggest=" + engine.base_url() + "\r\n");
  ASSERT_TRUE(wait_for_window(20s));
  press("Tab", 8);  // the engine popup's arrow
  press("Return");  // the popup opens with the focus on its first engine
  press("Down");
  press("Return");  // Sogou; the focus is back on the engine choice
  press("Tab", 2);  // the arrow, then the search box, which opens
  ASSERT_TRUE(run("xdotool type --delay 80 kb"));
  press("Return");
  EXPECT_TRUE(saw(engine, "/sogou?query=kb"));
}

TEST_F(KeyboardProgram, Skin4IsChosenAndSavedWithKeysOnly) {
  park_pointer();
  start(vendor_.base_url());
  ASSERT_TRUE(wait_for_window(20s));
  press("Tab", 4);  // the skin button
  press("space");
  ASSERT_TRUE(wait_until([] { return run("xdotool search --onlyvisible --name '^" + gbk_to_utf8("皮肤设置") +
                                         "$' >/dev/null 2>&1"); },
                         10s))
      << "the skin chooser did not open";
  std::this_thread::sleep_for(500ms);  // the manager gives it the focus
  // Close, then skins 1, 2, 3 and 4.
  press("Tab", 5);
  press("Return");  // the preview
  press("Tab", 2);  // skin 5, then save
  press("Return");
  EXPECT_TRUE(wait_until(
      [&] { return read_file(dir_.text() + "\\velkEc.ec").find("皮肤=皮肤4\r\n") != Bytes::npos; }, 5s))
      << read_file(dir_.text() + "\\velkEc.ec");
  // And Escape closes a reopened chooser as its close button does.
  press("space");
  ASSERT_TRUE(wait_until([] { return run("xdotool search --onlyvisible --name '^" + gbk_to_utf8("皮肤设置") +
                                         "$' >/dev/null 2>&1"); },
                         10s));
  std::this_thread::sleep_for(500ms);
  press("Escape");
  EXPECT_TRUE(wait_until([] { return !run("xdotool search --onlyvisible --name '^" + gbk_to_utf8("皮肤设置") +
                                          "$' >/dev/null 2>&1"); },
                         5s))
      << "Escape left the chooser open";
}

}  // namespace
}  // namespace velk
