// The video worker and the video panel on the headless backend, against a
// video portal on loopback, in virtual time.
#include <gtest/gtest.h>

#include "shell/browser_window.h"
#include "tests/shell/shell_fixture.h"
#include "tests/toolkit/test_pictures.h"

namespace velk {
namespace {

using namespace tk;
using test::HttpReply;
using test::LoopbackHttpServer;
using test::ShellTest;

Bytes picture(int index) {
  return test::make_gif(8 + index, 6, 1, [index](int x, int) { return (x + index) % 4; });
}

class VideoPanel : public ShellTest {
 protected:
  VideoPanel() { point_endpoint("video", video_.base_url()); }

  // A page with every block: focus slots f1..f3, tiles t6, t77, t8, t9, two
  // tv-icon quick views and ranks 1..10.
  void serve_portal() {
    const std::string pic = video_.base_url() + "/pic/";
    auto a = [&](const std::string& name, const std::string& title) {
      return "<a href=\"/v/" + name + "/\" title=\"" + title + "\"><img src=\"" + pic + name + ".gif\"></a>";
    };
    std::string page =
        " id=\"focus-list\"><div class=\"item\">" + a("f1", "焦点一") + "</div><div class=\"item\">"
        "<div class=\"info-body-wrap body-lt block\">" + a("f2", "焦点二") + "<div class=\"link clearfix\">"
        "<div class=\"info-body-wrap body-lt \">" + a("f3", "焦点三") + "<i></i>"
        "<div class=\"v-info-list relative v-r-01\">" + a("t6", "六") + "<span>x</span></div>"
        "<div class=\"v-info-list relative v-r-02\">" + a("t77", "七七") + "<span>x</span></div>"
        "<div class=\"v-info-list relative v-r-01\">" + a("t8", "八") + "</div>"
        "<div class=\"v-info-list relative v-r-02\"><a href=\"/v/t9/\"><img src=\"" + pic + "t9.gif\"></a></div>"
        "<a class=\"tv-icon\" href=\"/v/q1/\" title=\"快看一\"><b>b</b></a>"
        "<a class=\"tv-icon\" href=\"/v/q2/\" title=\"快看二\"><b>b</b></a>"
        "<div class=\"body-rt hot-list-dub\"><div class=\"hot-list fix\"><div class=\"v-rank-row\"><div class=\"item\">";
    for (int rank = 1; rank <= 10; ++rank) {
      const std::string r = std::to_string(rank);
      page += (rank <= 3 ? "<label class=\"hot\">" : "<label >") + r + "</label><a href=\"/v/r" + r +
              "/\" title=\"榜" + r + "\">x</a>";
    }
    page += "<h2 class=\"tit-h2\"></h2>";
    video_.on("/", HttpReply::ok(gbk_to_utf8(page)));
    const char* names[] = {"f1", "f2", "f3", "t6", "t77", "t8", "t9"};
    for (int i = 0; i < 7; ++i) video_.on(std::string("/pic/") + names[i] + ".gif", HttpReply::ok(picture(i), "image/gif"));
  }

  Form& run_workers() {
    Form& w = start();
    app().wait_ms(400);
    app().wait_for_workers();
    w["外形框1"].set_left(-500);
    w["网购精选"].move(140, 215);
    return w;
  }
  std::vector<Text> opened() {
    Form* b = app().find(BrowserWindowDef());
    if (!b) return {};
    return backend().web_history[&(*b)["超文本浏览框1"]].pages;
  }

  LoopbackHttpServer video_;
};

TEST_F(VideoPanel, TheWorkerFillsEverySlotAndClicksOpenBaseAndHref) {
  serve_portal();
  Form& w = run_workers();
  const std::string base = video_.base_url();
  struct Slot {
    const char* box;
    int picture;
  };
  for (const Slot& s : {Slot{"热播焦点1", 0}, {"热播焦点2", 1}, {"热播焦点3", 2}, {"热播6", 3}, {"热播77", 4},
                        {"热播8", 5}, {"热播9", 6}})
    EXPECT_EQ(w[s.box].picture(), picture(s.picture)) << s.box;
  for (int n = 1; n <= 3; ++n) {
    EXPECT_EQ(w["热播省略" + std::to_string(n)].picture(), picture(n - 1)) << "thumbnail " << n;
    EXPECT_EQ(VideoTexts.FocusLink[n].get(), base + "/v/f" + std::to_string(n) + "/");
  }
  EXPECT_EQ(VideoTexts.FocusTitle[2].get(), "焦点二");
  EXPECT_EQ(VideoTexts.VideoTileLink[1].get(), base + "/v/t77/");
  EXPECT_EQ(VideoTexts.VideoTileTitle[2].get(), "八");
  EXPECT_EQ(VideoTexts.VideoTileTitle[3].get(), "") << "a block without title= leaves the title as it is";
  EXPECT_EQ(w["焦点快看标签1"].caption(), "快看一");
  EXPECT_EQ(w["焦点快看标签2"].caption(), "快看二");
  EXPECT_EQ(w["焦点快看标签3"].caption(), "") << "two tv-icon blocks leave label 3 untouched";
  EXPECT_EQ(w["焦点快看标签4"].caption(), "榜1");
  EXPECT_EQ(w["焦点快看标签13"].caption(), "榜10");
  EXPECT_EQ(VideoTexts.QuickLink[13].get(), base + "/v/r10/");

  for (const char* clicked : {"热播8", "焦点快看标签2", "焦点快看标签13"}) click(w[clicked]);
  EXPECT_EQ(opened(), (std::vector<Text>{base + "/v/t8/", base + "/v/q2/", base + "/v/r10/"}));
}

TEST_F(VideoPanel, ZoomBesideATileWithATitleGoes300msAfterTheLastMove) {
  serve_portal();
  Form& w = run_workers();
  int shown = 0;
  int64_t hidden_at = -1;
  backend().on_change = [&](Control& c, Prop what) {
    if (c.name() != "放大") return;
    if (what == Prop::Geometry && c.top() == 223) {
      ++shown;
      EXPECT_EQ(c.rect(), (Rect{-1, 223, 210, 120}));
      EXPECT_TRUE(c.visible());
      EXPECT_EQ(c.picture(), picture(5));
      EXPECT_EQ(c.form()["放大详情"].caption(), "八");
    }
    if (what == Prop::Visible && !c.visible()) hidden_at = app().now_ms();
  };
  const int64_t first = app().now_ms();
  hover(w["热播8"]);
  EXPECT_EQ(shown, 1);
  EXPECT_TRUE(w["放大"].visible());
  // Moves 200 and 400 ms later keep it: it goes 300 ms after the last one.
  app().wait_ms(200);
  hover(w["热播8"]);
  app().wait_ms(200);
  hover(w["热播8"]);
  EXPECT_TRUE(w["放大"].visible());
  app().wait_ms(299);
  EXPECT_TRUE(w["放大"].visible()) << "299 ms after the last move";
  app().wait_ms(1);
  EXPECT_FALSE(w["放大"].visible());
  EXPECT_EQ(hidden_at - first, 700);
  hover(w["热播9"]);  // no title found: no zoom, even with its picture
  EXPECT_EQ(shown, 1);
  backend().on_change = nullptr;
}

TEST_F(VideoPanel, TheRotationPausesOnAPointedThumbnailUntilARearmHover) {
  serve_portal();
  Form& w = run_workers();
  Control& timer = w["热播焦点时钟1"];
  // A thumbnail marked (disabled) when the timer fires: nothing moves and
  // the timer stays stopped.
  w["热播省略2"].set_disabled(true);
  const int64_t waited_from = app().now_ms();
  app().wait_ms(10000);
  EXPECT_EQ(timer.timer_period(), 0) << "stopped while a thumbnail is marked";
  const int lefts[3] = {w["热播焦点1"].left(), w["热播焦点2"].left(), w["热播焦点3"].left()};
  app().wait_ms(10000);
  EXPECT_EQ(w["热播焦点1"].left(), lefts[0]);
  EXPECT_EQ(w["热播焦点2"].left(), lefts[1]);
  EXPECT_EQ(w["热播焦点3"].left(), lefts[2]);
  EXPECT_GE(app().now_ms() - waited_from, 20000);
  // Each re-arm place clears the marks and starts the timer at 3000: spots
  // of the two strips that no thumbnail or title covers, and a focus picture.
  const Point places[] = {{353, 215}, {10, 230}, {200, 100}};
  for (Point p : places) {
    w["热播省略2"].set_disabled(true);
    timer.set_timer_period(0);
    app().mouse_moved(w, {140 + p.x, 215 + p.y});
    EXPECT_FALSE(w["热播省略2"].disabled()) << p.x << "," << p.y;
    EXPECT_EQ(timer.timer_period(), 3000) << p.x << "," << p.y;
  }
}

TEST_F(VideoPanel, PointingAtAThumbnailShowsItsSlotAndMarksItFor300ms) {
  serve_portal();
  Form& w = run_workers();
  std::vector<std::pair<std::string, bool>> marks;
  backend().on_change = [&](Control& c, Prop what) {
    if (what == Prop::Disabled && c.name().rfind("热播省略", 0) == 0) marks.push_back({c.name(), c.disabled()});
  };
  hover(w["热播省略3"]);
  EXPECT_EQ(w["热播焦点3"].left(), 0);
  EXPECT_EQ(w["热播焦点1"].left(), -500);
  EXPECT_EQ(w["热播焦点2"].left(), -500);
  EXPECT_EQ(w["热播片名1"].caption(), "焦点三");
  app().wait_ms(299);
  EXPECT_EQ(marks, (std::vector<std::pair<std::string, bool>>{{"热播省略3", true}}));
  app().wait_ms(1);
  backend().on_change = nullptr;
  EXPECT_EQ(marks, (std::vector<std::pair<std::string, bool>>{{"热播省略3", true}, {"热播省略3", false}}));
}

// The pointer moving on thumbnail 2 when the rotation's tick comes holds
// focus slot 2, two moves or a hundred: the mark clears 300 ms after the last
// move, and the rotation, stopped on the mark, waits for a re-arm hover.
TEST_F(VideoPanel, MovesOnAThumbnailOverTheTickHoldItsSlot) {
  serve_portal();
  Form& w = run_workers();
  Control& timer = w["热播焦点时钟1"];
  for (int moves : {2, 3, 100}) {
    SCOPED_TRACE(std::to_string(moves) + " moves");
    // From a stopped rotation, armed again by the strip between the
    // thumbnails: its tick comes 3 s later.
    w["热播省略1"].set_disabled(true);
    app().wait_ms(10000);
    ASSERT_EQ(timer.timer_period(), 0);
    w["热播省略1"].set_disabled(false);
    app().mouse_moved(w, {140 + 353, 215 + 215});
    ASSERT_EQ(timer.timer_period(), 3000);
    app().wait_ms(2600);
    for (int i = 0; i < moves; ++i) {
      // A little further on each move, within the thumbnail.
      app().mouse_moved(w, {140 + 361 + i % 10, 215 + 210 + i % 10});
      EXPECT_EQ(w["热播焦点2"].left(), 0) << "move " << i;
      EXPECT_EQ(w["热播焦点1"].left(), -500) << "move " << i;
      EXPECT_EQ(w["热播焦点3"].left(), -500) << "move " << i;
      EXPECT_TRUE(w["热播省略2"].disabled()) << "move " << i;
      if (i + 1 < moves) app().wait_ms(250);
    }
    app().wait_ms(299);
    EXPECT_TRUE(w["热播省略2"].disabled()) << "299 ms after the last move";
    app().wait_ms(1);
    EXPECT_FALSE(w["热播省略2"].disabled());
    app().wait_ms(10000);
    EXPECT_EQ(timer.timer_period(), 0) << "stopped on the mark";
    EXPECT_EQ(w["热播焦点2"].left(), 0);
    EXPECT_EQ(w["热播焦点3"].left(), -500);
  }
  // A re-arm hover starts the rotation again: its tick shows slot 2, and
  // slot 3 comes 3 s after that.
  app().mouse_moved(w, {140 + 200, 215 + 100});
  app().wait_ms(6000);
  EXPECT_EQ(w["热播焦点3"].left(), 0);
  EXPECT_EQ(w["热播焦点2"].left(), -500);
}

TEST_F(VideoPanel, QuickViewLabelColours) {
  Form& w = start();
  w["外形框1"].set_left(-500);
  w["网购精选"].move(140, 215);
  struct Row {
    const char* pointed;
    const char* label;
    std::optional<uint32_t> back;
    uint32_t text;
  };
  const uint32_t designed_4_13 = w["焦点快看标签4"].text_color();
  const Row rows[] = {
      {"焦点快看标签1", "焦点快看标签1", 0xC0C0C0, 0xFFFFFF},
      {"焦点快看标签3", "焦点快看标签3", 0xC0C0C0, 0xFFFFFF},
      {"焦点快看标签4", "焦点快看标签4", 0xC0C0C0, designed_4_13},
      {"焦点快看标签13", "焦点快看标签13", 0xC0C0C0, designed_4_13},
      {"热播外形图片框9", "焦点快看标签1", 0x000000, 0x0088FF},
      {"热播外形图片框9", "焦点快看标签3", 0x000000, 0x0088FF},
      {"热播外形图片框9", "焦点快看标签4", 0x000000, designed_4_13},
      {"热播外形图片框9", "焦点快看标签13", 0x000000, designed_4_13},
  };
  for (const Row& r : rows) {
    Control& pointed = w[r.pointed];
    // The panel's picture lies under everything: point at a bare spot of it.
    if (std::string(r.pointed) == "热播外形图片框9")
      app().mouse_moved(w, {140 + 612, 215 + 100});
    else
      hover(pointed);
    EXPECT_EQ(w[r.label].back_color(), r.back) << r.pointed << " -> " << r.label;
    EXPECT_EQ(w[r.label].text_color(), r.text) << r.pointed << " -> " << r.label;
  }
}

}  // namespace
}  // namespace velk
