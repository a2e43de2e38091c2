// The promotion slots and the news panel with the real Velk program under
// Xvfb, loopback servers standing in for the vendor and the four news sites:
// both slots show their pictures and open their addresses; the panel's
// pictures and headlines show and open their links in the browser window.
// The worker's waits are real here: the whole run takes about 90 s.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/codepage.h"
#include "tests/gui/velk_program.h"
#include "tests/toolkit/test_pictures.h"
#include "toolkit/app.h"

namespace velk {
namespace {

using test::LoopbackHttpServer;

constexpr uint32_t kPromo1 = 0xD02828, kPromo2 = 0x2848D0, kGuokr = 0x28A048, kFinance = 0xC0A028,
                   kHuanqiu = 0x8028C0, kNews1 = 0x28B0B0, kNews2 = 0xE07028;

class Portal : public VelkProgram {
 protected:
  Portal() {
    vendor_.on("/marun.html", HttpReply::ok("2.0", "text/plain"));
    vendor_.on("/%E6%8E%A8%E5%B9%BF1.txt", HttpReply::ok(site_.url("/promo1.html"), "text/plain"));
    vendor_.on("/%E6%8E%A8%E5%B9%BF2.txt", HttpReply::ok(site_.url("/promo2.html"), "text/plain"));
    vendor_.on("/tuiguang/%E6%8E%A8%E5%B9%BF1.gif", HttpReply::ok(test::solid_bmp(247, 80, kPromo1), "image/bmp"));
    vendor_.on("/tuiguang/%E6%8E%A8%E5%B9%BF2.gif", HttpReply::ok(test::solid_bmp(247, 80, kPromo2), "image/bmp"));
    const std::string pic = site_.url("/pic/");
    guokr_.on("/", HttpReply::ok(gbk_to_utf8("<div class=\"focus\"><img src=\"" + pic + "g.bmp\">\r\n"
                                             "<ul class=\"focus-title\"><a href=\"" + site_.url("/g.html") +
                                             "\">果壳焦点</a></div></li>")));
    finance_.on("/", HttpReply::ok(gbk_to_utf8("<div class=\"focusNews\"><img src=\"" + pic + "f.bmp\">\r\n<a href=\"" +
                                               site_.url("/f.html") + "\">财经焦点</a></div>")));
    huanqiu_.on("/", HttpReply::ok(gbk_to_utf8("<ul class=\"imgCon\"><img src=\"" + pic + "h.bmp\">\r\n<a href=\"" +
                                               site_.url("/h.html") + "\">环球焦点</a></dl>")));
    std::string baidu;
    for (const char* item : {"hdline0", "bold-item", "hdline4", "hdline2", "hdline5"})
      baidu += std::string("<li class=\"") + item + "\"><a href=\"" + site_.url(std::string("/") + item + ".html") +
               "\">新闻标题 " + item + "</a></li>\r\n";
    baidu += "<div class=\"imagearea-bottom\"><img src=\"" + pic + "p1.bmp\">\r\n<a href=\"" + site_.url("/p1.html") +
             "\">图闻一</a> </div><div class=\"imagearea-bottom\"></div>"
             "<div class=\"imagearea-bottom\"><img src=\"" + pic + "p2.bmp\">\r\n<a href=\"" + site_.url("/p2.html") +
             "\">图闻二</a></div>";
    baidu_.on("/", HttpReply::ok(baidu));
    const std::pair<const char*, uint32_t> pictures[] = {
        {"g", kGuokr}, {"f", kFinance}, {"h", kHuanqiu}, {"p1", kNews1}, {"p2", kNews2}};
    for (const auto& [name, colour] : pictures)
      site_.on(std::string("/pic/") + name + ".bmp", HttpReply::ok(test::solid_bmp(298, 198, colour), "image/bmp"));
    for (const char* page : {"/promo1.html", "/promo2.html", "/g.html", "/f.html", "/h.html", "/hdline0.html",
                             "/bold-item.html", "/hdline4.html", "/hdline2.html", "/hdline5.html", "/p1.html", "/p2.html"})
      site_.on(page, HttpReply::ok("<html><body style='background:#fff'>page</body></html>"));
  }

  void start_velk() {
    start(vendor_.base_url(), "guokr=" + guokr_.base_url() + "\r\nhuanqiu_finance=" + finance_.base_url() +
                                  "\r\nhuanqiu=" + huanqiu_.base_url() + "\r\nbaidu_news=" + baidu_.base_url() +
                                  "\r\nvideo=" + video_.base_url() + "\r\n");
  }

  bool shows(int x, int y, uint32_t colour, std::chrono::milliseconds limit) {
    return wait_until([&] { return test::near_colour(screen(x, y), colour, 12); }, limit);
  }
  bool site_saw(const std::string& path) { return site_.request_count(path) > 0; }

  // Clicks a place of the home window and expects the browser window to
  // load `path`; then closes the browser window.
  void opens(int x, int y, const std::vector<std::string>& paths) {
    click(x, y);
    EXPECT_TRUE(wait_until([&] { return std::any_of(paths.begin(), paths.end(), [&](auto& p) { return site_saw(p); }); },
                           15s))
        << "a click at " << x << "," << y << " opened none of " << paths.front() << "...";
    ASSERT_TRUE(wait_until([] { return velk_windows() == 2; }, 10s)) << "no browser window";
    click_screen(1877 + 20, 20);  // its close button
    ASSERT_TRUE(wait_until([] { return velk_windows() == 1; }, 5s));
  }

  LoopbackHttpServer guokr_, finance_, huanqiu_, baidu_, site_, video_;
};

TEST_F(Portal, SlotsAndNewsPanelShowTheirPicturesAndOpenTheirLinks) {
  tk::App reader(std::make_unique<GtkBackend>());  // reads the screen
  start_velk();
  ASSERT_TRUE(wait_for_window(10s));
  // The slots stand at the foot of the tile area (200,225): hidden at first.
  const tk::Point slot1{200 + 123, 225 + 239 + 40}, slot2{200 + 253 + 123, 225 + 240 + 40};
  EXPECT_FALSE(test::near_colour(screen(slot1.x, slot1.y), kPromo1, 12)) << "slot 1 shown before its delay";
  ASSERT_TRUE(shows(slot1.x, slot1.y, kPromo1, 45s)) << "slot 1 never showed its picture";
  opens(slot1.x, slot1.y, {"/promo1.html"});
  ASSERT_TRUE(shows(slot2.x, slot2.y, kPromo2, 45s)) << "slot 2 never showed its picture";
  opens(slot2.x, slot2.y, {"/promo2.html"});

  // The news panel, once its last picture has been asked for.
  ASSERT_TRUE(wait_until([&] { return site_saw("/pic/h.bmp"); }, 40s)) << "the news worker did not finish";
  std::this_thread::sleep_for(1s);
  click(879, 370);  // the right arrow: the news panel comes to 140,215
  const int px = 140, py = 215;
  EXPECT_TRUE(shows(px + 6 + 73, py + 209 + 50, kNews1, 5s)) << "picture news 1";
  EXPECT_TRUE(shows(px + 158 + 73, py + 209 + 50, kNews2, 5s)) << "picture news 2";
  EXPECT_TRUE(wait_until([&] {
    const uint32_t focus = screen(px + 6 + 149, py + 6 + 80);
    return test::near_colour(focus, kGuokr, 12) || test::near_colour(focus, kFinance, 12) ||
           test::near_colour(focus, kHuanqiu, 12);
  }, 5s)) << "focus picture";
  // The headlines are drawn: dark text on the panel's white card.
  int ink = 0;
  for (uint32_t p : GtkBackend::screen_area({50 + px + 312, 50 + py + 25, 280, 24}))
    if (!test::near_colour(p, 0xFFFFFF, 60)) ++ink;
  EXPECT_GT(ink, 40) << "headline 1 shows no text";
  GtkBackend::save_screenshot("news_panel_filled.png");

  opens(px + 312 + 40, py + 25 + 12, {"/hdline0.html"});
  opens(px + 312 + 40, py + 224 + 12, {"/hdline2.html"});
  opens(px + 158 + 73, py + 209 + 50, {"/p2.html"});
  opens(px + 6 + 149, py + 6 + 80, {"/g.html", "/f.html", "/h.html"});
  EXPECT_EQ(wait_for_exit(0ms), -1) << "Velk ended";
}

constexpr uint32_t kVideoFocus[3] = {0xD0A020, 0x20A0D0, 0xA020D0};
constexpr uint32_t kVideoTile[4] = {0x40C040, 0xC04040, 0x4040C0, 0xC0C040};

// The video panel: tiles show their pictures and open base + href, a quick
// view opens its link, pointing at a thumbnail shows its focus picture, and
// the zoom shows beside a tile.
TEST_F(Portal, VideoPanelShowsItsPicturesAndOpensItsLinks) {
  tk::App reader(std::make_unique<GtkBackend>());
  auto a = [&](const std::string& name, const std::string& title) {
    return "<a href=\"/v/" + name + "/\" title=\"" + title + "\"><img src=\"" + video_.url("/pic/" + name + ".bmp") +
           "\"></a>";
  };
  const std::string page =
      " id=\"focus-list\"><div class=\"item\">" + a("f1", "焦点一") + "</div><div class=\"item\">"
      "<div class=\"info-body-wrap body-lt block\">" + a("f2", "焦点二") + "<div class=\"link clearfix\">"
      "<div class=\"info-body-wrap body-lt \">" + a("f3", "焦点三") + "<i></i>"
      "<div class=\"v-info-list relative v-r-01\">" + a("t6", "六") + "<span></span></div>"
      "<div class=\"v-info-list relative v-r-02\">" + a("t77", "七七") + "<span></span></div>"
      "<div class=\"v-info-list relative v-r-01\">" + a("t8", "八") + "</div>"
      "<div class=\"v-info-list relative v-r-02\">" + a("t9", "九") + "</div>"
      "<a class=\"tv-icon\" href=\"/v/q1/\" title=\"快看一\"><b></b></a>";
  video_.on("/", HttpReply::ok(gbk_to_utf8(page)));
  const char* focus[3] = {"f1", "f2", "f3"};
  for (int i = 0; i < 3; ++i)
    video_.on(std::string("/pic/") + focus[i] + ".bmp", HttpReply::ok(test::solid_bmp(417, 240, kVideoFocus[i]), "image/bmp"));
  const char* tiles[4] = {"t6", "t77", "t8", "t9"};
  for (int i = 0; i < 4; ++i)
    video_.on(std::string("/pic/") + tiles[i] + ".bmp", HttpReply::ok(test::solid_bmp(102, 100, kVideoTile[i]), "image/bmp"));
  for (const char* path : {"/v/t6/", "/v/t77/", "/v/t8/", "/v/t9/", "/v/q1/", "/v/f1/", "/v/f2/", "/v/f3/"})
    video_.on(path, HttpReply::ok("<html><body style='background:#fff'>video</body></html>"));

  start_velk();
  ASSERT_TRUE(wait_for_window(10s));
  ASSERT_TRUE(wait_until([&] { return video_.request_count("/pic/t9.bmp") > 0; }, 20s)) << "no video worker";
  std::this_thread::sleep_for(1s);
  click(879, 370);
  click(879, 370);  // the video panel comes to 140,215
  const int px = 140, py = 215;
  const int tile_x[4] = {0, 105, 210, 315};
  for (int i = 0; i < 4; ++i)
    EXPECT_TRUE(shows(px + tile_x[i] + 51, py + 243 + 80, kVideoTile[i], 5s)) << "tile " << i;
  GtkBackend::save_screenshot("video_panel_filled.png");

  // Pointing at thumbnail 3 shows focus picture 3 while the pointer moves there.
  bool focus3 = false;
  for (int step = 0; step < 20 && !focus3; ++step) {
    run("xdotool mousemove " + std::to_string(50 + px + 389 + 10 + step % 10) + " " + std::to_string(50 + py + 216));
    focus3 = test::near_colour(screen(px + 200, py + 100), kVideoFocus[2], 12);
  }
  EXPECT_TRUE(focus3) << "pointing at thumbnail 3 did not show its focus picture";

  // The zoom of tile 8 lies at -1,223 (over tiles 6 and 77) while the pointer moves over tile 8.
  bool zoomed = false;
  for (int step = 0; step < 20 && !zoomed; ++step) {
    run("xdotool mousemove " + std::to_string(50 + px + 210 + 40 + step % 10) + " " + std::to_string(50 + py + 280));
    zoomed = test::near_colour(screen(px + 60, py + 260), kVideoTile[2], 12);
  }
  EXPECT_TRUE(zoomed) << "no zoom of tile 8";
  run("xdotool mousemove 10 10");

  for (int i = 0; i < 4; ++i) {
    // A zoom left from the last hover goes once the handler's wait ends; the
    // rotations' nested waits (the news rotation's 3 s inside the video
    // rotation's, one after another) can hold that end back for several
    // seconds, more than 10 on a busy machine.
    ASSERT_TRUE(shows(px + tile_x[i] + 51, py + 243 + 80, kVideoTile[i], 25s)) << "tile " << i << " covered";
    // Onto the tile first, as a hand would come: its zoom shows beside it.
    run("xdotool mousemove " + std::to_string(50 + px + tile_x[i] + 51) + " " + std::to_string(50 + py + 243 + 80));
    std::this_thread::sleep_for(150ms);
    click(px + tile_x[i] + 51, py + 243 + 80);
    EXPECT_TRUE(wait_until([&] { return video_.request_count(std::string("/v/") + tiles[i] + "/") > 0; }, 15s))
        << "tile " << i;
    ASSERT_TRUE(wait_until([] { return velk_windows() == 2; }, 10s));
    click_screen(1877 + 20, 20);
    ASSERT_TRUE(wait_until([] { return velk_windows() == 1; }, 5s));
    run("xdotool mousemove 10 10");
  }
  click(px + 445 + 40, py + 24 + 9);  // quick view 1
  EXPECT_TRUE(wait_until([&] { return video_.request_count("/v/q1/") > 0; }, 15s));
}

}  // namespace
}  // namespace velk
