// The site picker end to end under Xvfb with the real Velk: pointing at
// tile 7 and pressing the pencil on its highlight opens the picker; the
// finance category and 新浪财经 change tile 7 on screen; after a restart the
// tile still shows the logo and opens the site's address (through a proxy
// on loopback, so nothing leaves the machine). Each category page is saved
// as a screenshot to be looked at.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/files.h"
#include "platform/ini.h"
#include "tests/gui/velk_program.h"
#include "tests/toolkit/test_pictures.h"
#include "toolkit/app.h"

namespace velk {
namespace {

// Tile 7's place in the home window, and the pencil on its highlight.
constexpr int kTile7X = 200 + 253, kTile7Y = 225 + 80;
constexpr int kPencilX = 200 + 253 + 97 + 10, kPencilY = 225 + 135 + 10;
// The picker stands at its design place, 50,50 on the screen.
constexpr int kPickerX = 50, kPickerY = 50;

class SitePickerProgram : public VelkProgram {
 protected:
  static bool picker_shown() {
    return run("xdotool search --onlyvisible --name '^" + gbk_to_utf8("添加网址") + "$' >/dev/null 2>&1");
  }
  // How many sampled pixels of tile 7's upper part (clear of the highlight)
  // differ from `face` drawn there.
  int tile7_differs_from(const Bytes& face) {
    const Shown shown = shown_as_picture(face);
    int differ = 0;
    for (int y = 8; y < 50; y += 3)
      for (int x = 10; x < 110; x += 3)
        if (!test::near_colour(screen(kTile7X + x, kTile7Y + y), shown.at(x, y), 16)) ++differ;
    return differ;
  }
  void open_picker_over_tile7() {
    // Onto the tile (the highlight comes), then onto the pencil it carries.
    ASSERT_TRUE(run("xdotool mousemove " + std::to_string(kWindowAt.x + kTile7X + 60) + " " +
                    std::to_string(kWindowAt.y + kTile7Y + 30)));
    std::this_thread::sleep_for(300ms);
    click(kPencilX, kPencilY);
    ASSERT_TRUE(wait_until(picker_shown, 10s)) << "no picker";
    std::this_thread::sleep_for(300ms);
  }
  void click_picker(int x, int y) { click_screen(kPickerX + x, kPickerY + y); }
};

TEST_F(SitePickerProgram, PickingSinaFinanceForTileSevenLastsThroughARestart) {
  tk::App reader(std::make_unique<GtkBackend>());
  test::LoopbackHttpServer proxy;
  proxy.on("http://finance.sina.com.cn/", HttpReply::ok("<html><body style='background:#36c'></body></html>"));
  setenv("http_proxy", proxy.base_url().c_str(), 1);
  start(vendor_.base_url());
  unsetenv("http_proxy");
  ASSERT_TRUE(wait_for_window(20s));
  const Bytes logo = read_file(dir_.text() + "\\logo\\tou\\8.ec");
  const Bytes old_face = read_file(dir_.text() + "\\icon\\标签7.gif");
  EXPECT_LT(tile7_differs_from(old_face), 10) << "tile 7 shows its shipped face";

  open_picker_over_tile7();
  // Every category page, for a person to look at.
  for (int n = 1; n <= 8; ++n) {
    click_picker(51, 71 + (n - 1) * 31 + 15);
    run("xdotool mousemove 1000 900");
    std::this_thread::sleep_for(300ms);
    GtkBackend::save_screenshot("site_picker_page" + std::to_string(n) + ".png");
  }
  click_picker(51, 289 + 15);            // 投资理财
  click_picker(15 + 27 + 124 + 60, 40 + 6 + 151 + 36);  // 图片框113: 新浪财经
  EXPECT_TRUE(wait_until([] { return !picker_shown(); }, 5s)) << "the pick did not close the picker";
  run("xdotool mousemove 1000 900");  // off the tiles: no highlight over tile 7
  EXPECT_TRUE(wait_until([&] { return tile7_differs_from(logo) < 10; }, 5s)) << "tile 7 does not show the logo";
  EXPECT_EQ(read_ini(dir_.text() + "\\velkZui.t", "标签7", "标题"), "新浪财经");
  EXPECT_EQ(read_file(dir_.text() + "\\icon\\标签7.gif"), logo);
  GtkBackend::save_screenshot("site_picker_tile7_picked.png");

  // Restarted, Velk shows the pick and the tile leads to its address.
  kill(pid_, SIGTERM);
  wait_for_exit(5s);
  setenv("http_proxy", proxy.base_url().c_str(), 1);
  start(vendor_.base_url());
  unsetenv("http_proxy");
  ASSERT_TRUE(wait_for_window(20s));
  EXPECT_LT(tile7_differs_from(logo), 10) << "after a restart tile 7 lost the logo";
  std::this_thread::sleep_for(1200ms);  // the tile reload has read the tiles file
  click(kTile7X + 60, kTile7Y + 30);
  auto proxy_saw_it = [&] {
    auto r = proxy.requests();
    return std::any_of(r.begin(), r.end(), [](auto& q) { return q.target == "http://finance.sina.com.cn/"; });
  };
  EXPECT_TRUE(wait_until(proxy_saw_it, 20s)) << "the tile did not open http://finance.sina.com.cn/";
}

}  // namespace
}  // namespace velk
