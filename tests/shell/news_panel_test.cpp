// The news worker, the news panel and the promotion slots on the headless
// backend, against news and vendor servers on loopback, in virtual time.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "shell/browser_window.h"
#include "tests/shell/shell_fixture.h"
#include "tests/toolkit/test_pictures.h"
#include "toolkit/picture.h"

namespace velk {
namespace {

using namespace tk;
using test::HttpReply;
using test::LoopbackHttpServer;
using test::RecordedRequest;
using test::ShellTest;

Bytes picture(int index) {
  return test::make_gif(8 + index, 6, 1, [index](int x, int) { return (x + index) % 4; });
}

// The Chinese paths as they travel: percent-escaped UTF-8.
constexpr char kPromo1Text[] = "/%E6%8E%A8%E5%B9%BF1.txt";
constexpr char kPromo2Text[] = "/%E6%8E%A8%E5%B9%BF2.txt";
constexpr char kPromo1Picture[] = "/tuiguang/%E6%8E%A8%E5%B9%BF1.gif";
constexpr char kPromo2Picture[] = "/tuiguang/%E6%8E%A8%E5%B9%BF2.gif";

// A reply that fails the first `failures` times and then gives `reply`.
LoopbackHttpServer::Handler failing_first(int failures, HttpReply reply) {
  auto count = std::make_shared<std::atomic<int>>(0);
  return [count, failures, reply](const RecordedRequest&) {
    return ++*count <= failures ? HttpReply::with_status(404, "") : reply;
  };
}

class NewsPanel : public ShellTest {
 protected:
  // Serves `path` with `handler`, noting the virtual time of each request.
  void timed(LoopbackHttpServer& server, const std::string& path, LoopbackHttpServer::Handler handler) {
    server.on(path, [this, path, handler](const RecordedRequest& r) {
      {
        std::lock_guard lock(requests_mutex_);
        requested_at_[path].push_back(app().now_ms());
      }
      return handler(r);
    });
  }
  std::vector<int64_t> requested_at(const std::string& path) {
    std::lock_guard lock(requests_mutex_);
    return requested_at_[path];
  }

  NewsPanel() {
    point_endpoint("guokr", guokr_.base_url());
    point_endpoint("huanqiu_finance", finance_.base_url());
    point_endpoint("huanqiu", huanqiu_.base_url());
    point_endpoint("baidu_news", baidu_.base_url());
    backend().on_change = [this](Control& c, Prop what) {
      if (what == Prop::Visible || what == Prop::Picture || what == Prop::Geometry)
        changes_.push_back({app().now_ms(), c.name(), what, c.visible(), c.picture(), c.left()});
    };
  }

  // Every page, picture and promotion file as a working portal has them.
  void serve_everything() {
    const std::string pic = baidu_.base_url() + "/pic/";
    guokr_.on("/", HttpReply::ok(gbk_to_utf8(
                       "<div class=\"focus\"><img src=\"" + pic + "g.gif\">\r\n"
                       "<ul class=\"focus-title\"><a href=\"http://g.cn/1.html\" target=\"_blank\">果壳焦点</a></div>\r\n"
                       "</li>")));
    finance_.on("/", HttpReply::ok(gbk_to_utf8(
                         "<div class=\"focusNews\"><img src=\"" + pic + "f.gif\">\r\n"
                         "<a href=\"http://f.cn/1.html\" target=\"_blank\">财经焦点</a></div>")));
    huanqiu_.on("/", HttpReply::ok(gbk_to_utf8("<ul class=\"imgCon\"><li><img src=\"" + pic + "h.gif\">\r\n"
                                               "<a href=\"http://h.cn/1.html\">环球焦点</a></li></dl>")));
    // Baidu News is taken as it comes: GBK here.
    baidu_.on("/", HttpReply::ok(
                       "<li class=\"hdline0\"><a href=\"http://b.cn/1.html\" target=\"_blank\">标题一</a></li>\r\n"
                       "<li class=\"bold-item\"><a href=\"http://b.cn/2.html\">标题二</a></li>\r\n"
                       "<li class=\"hdline4\"><a href=\"http://b.cn/3.html\">标题三</a></li>\r\n"
                       "<li class=\"hdline2\"><a href=\"http://b.cn/4.html\">标题四</a></li>\r\n"
                       "<li class=\"hdline5\"><a href=\"http://b.cn/5.html\">标题五</a></li>\r\n"
                       "<div class=\"imagearea-bottom\"><img src=\"" + pic + "p1.gif\">\r\n"
                       "<a href=\"http://b.cn/p1.html\">图闻一</a> </div>\r\n"
                       "<div class=\"imagearea-bottom\">二</div>\r\n"
                       "<div class=\"imagearea-bottom\"><img src=\"" + pic + "p2.gif\">\r\n"
                       "<a href=\"http://b.cn/p2.html\">图闻二</a></div>"));
    const char* names[] = {"g", "f", "h", "p1", "p2"};
    for (int i = 0; i < 5; ++i) baidu_.on(std::string("/pic/") + names[i] + ".gif", HttpReply::ok(picture(i), "image/gif"));
    vendor_.on(kPromo1Text, HttpReply::ok("http://promo.cn/1.html", "text/plain"));
    vendor_.on(kPromo2Text, HttpReply::ok("http://promo.cn/2.html", "text/plain"));
    vendor_.on(kPromo1Picture, HttpReply::ok(promo1_, "image/gif"));
    vendor_.on(kPromo2Picture, HttpReply::ok(promo2_, "image/gif"));
  }

  // Starts the home window and runs until the news worker has ended.
  Form& run_news_worker() {
    Form& w = start();
    app().wait_ms(400);  // the one-shot start of the workers
    app().wait_for_workers();
    return w;
  }

  struct Change {
    int64_t at;
    std::string control;
    Prop what;
    bool visible;
    Bytes picture;
    int left;
  };
  // When `control` was set visible / given a picture, in order.
  std::vector<int64_t> shown_at(const std::string& control) {
    std::vector<int64_t> at;
    for (const Change& c : changes_)
      if (c.control == control && c.what == Prop::Visible && c.visible) at.push_back(c.at);
    return at;
  }
  std::vector<std::pair<int64_t, Bytes>> pictures_of(const std::string& control) {
    std::vector<std::pair<int64_t, Bytes>> got;
    for (const Change& c : changes_)
      if (c.control == control && c.what == Prop::Picture) got.push_back({c.at, c.picture});
    return got;
  }
  std::vector<Text> opened() {
    Form* b = app().find(BrowserWindowDef());
    if (!b) return {};
    return backend().web_history[&(*b)["超文本浏览框1"]].pages;
  }
  Bytes new1_gif() {
    std::ifstream in(native("\\icon\\new1.gif"), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }

  LoopbackHttpServer guokr_, finance_, huanqiu_, baidu_;
  const Bytes promo1_ = picture(7);
  const Bytes promo2_ = picture(8);
  std::vector<Change> changes_;
  std::mutex requests_mutex_;
  std::map<std::string, std::vector<int64_t>> requested_at_;
};

TEST_F(NewsPanel, TheWholeSequenceFillsThePanelAndTheSlotsOnTime) {
  serve_everything();
  Form& w = run_news_worker();
  // The worker starts 300 ms after the window; each slot shows 30 s after
  // its download began, slot 2 after slot 1.
  EXPECT_EQ(shown_at("推广1"), (std::vector<int64_t>{30300}));
  EXPECT_EQ(shown_at("推广2"), (std::vector<int64_t>{60300}));
  EXPECT_EQ(w["推广1"].picture(), promo1_);
  EXPECT_EQ(w["推广2"].picture(), promo2_);
  EXPECT_EQ(new1_gif(), promo1_);
  EXPECT_EQ(PromoLink1.get(), "http://promo.cn/1.html");
  EXPECT_EQ(PromoLink2.get(), "http://promo.cn/2.html");

  // The links, through the relay labels.
  struct Link {
    const char* box;
    Text caption, address;
  };
  const Link expected[] = {
      {"超级焦点1", "果壳焦点", "http://g.cn/1.html"}, {"超级焦点2", "财经焦点", "http://f.cn/1.html"},
      {"超级焦点3", "环球焦点", "http://h.cn/1.html"}, {"超级头条1", "标题一", "http://b.cn/1.html"},
      {"超级头条2", "标题二", "http://b.cn/2.html"},   {"超级头条3", "标题三", "http://b.cn/3.html"},
      {"超级头条4", "标题四", "http://b.cn/4.html"},   {"超级头条5", "标题五", "http://b.cn/5.html"},
      {"超级图闻1", "图闻一", "http://b.cn/p1.html"},  {"超级图闻2", "图闻二", "http://b.cn/p2.html"},
  };
  for (const Link& l : expected) {
    EXPECT_EQ(w[l.box].caption(), l.caption) << l.box;
    EXPECT_EQ(w[l.box].link_address(), l.address) << l.box;
  }

  // The pictures: picture news 1 at 60.3 s, then 10 s apart, the focus
  // pictures 2 and 3 with no wait after focus picture 1's.
  struct Shown {
    const char* box;
    int index;
    int64_t at;
  };
  const Shown pictures[] = {{"图闻1", 3, 60300}, {"图闻2", 4, 70300}, {"焦点1", 0, 80300},
                            {"焦点2", 1, 90300}, {"焦点3", 2, 90300}};
  for (const Shown& p : pictures) {
    EXPECT_EQ(w[p.box].picture(), picture(p.index)) << p.box;
    const auto got = pictures_of(p.box);
    ASSERT_EQ(got.size(), 1u) << p.box << ": loaded once";
    EXPECT_EQ(got[0].first, p.at) << p.box;
  }
  EXPECT_EQ(app().now_ms(), 90300) << "the worker ends with its last picture";

  // Clicks open the addresses in the browser window.
  for (const char* clicked : {"推广1", "推广2"}) {
    w["网购精选"].move(-800, 215);
    click(w[clicked]);
  }
  w["外形框1"].set_left(-500);
  w["风云时讯"].move(140, 215);
  w["焦点1"].set_left(6);
  w["焦点2"].set_left(-500);
  w["焦点3"].set_left(-500);
  for (const char* clicked : {"焦点1", "超级头条3", "图闻2", "超级焦点1"}) click(w[clicked]);
  EXPECT_EQ(opened(), (std::vector<Text>{"http://promo.cn/1.html", "http://promo.cn/2.html", "http://g.cn/1.html",
                                         "http://b.cn/3.html", "http://b.cn/p2.html", "http://g.cn/1.html"}));
}

TEST_F(NewsPanel, WithNoNetworkTheSlotsShowEmptyAfter30And90SecondsAndNothingOpens) {
  for (const char* key : {"guokr", "huanqiu", "huanqiu_finance", "baidu_news"})
    point_endpoint(key, "http://127.0.0.1:1");  // nothing listens there
  // The vendor's server knows none of its files.
  for (const char* path : {kPromo1Text, kPromo2Text, kPromo1Picture, kPromo2Picture})
    timed(vendor_, path, [](const RecordedRequest&) { return HttpReply::with_status(404, ""); });
  Form& w = run_news_worker();
  EXPECT_EQ(shown_at("推广1"), (std::vector<int64_t>{30300}));
  EXPECT_EQ(shown_at("推广2"), (std::vector<int64_t>{90300}));
  // Each picture loaded twice, 30 s apart: 120 s of promotions in all.
  EXPECT_EQ(requested_at(kPromo1Text), (std::vector<int64_t>{300}));
  EXPECT_EQ(requested_at(kPromo1Picture), (std::vector<int64_t>{300, 30300}));
  EXPECT_EQ(requested_at(kPromo2Picture), (std::vector<int64_t>{60300, 90300}));
  EXPECT_GE(app().now_ms(), 120300);
  EXPECT_EQ(new1_gif(), "") << "slot 1's empty picture is written as an empty file";
  for (const char* box : {"超级焦点1", "超级焦点2", "超级焦点3", "超级头条1", "超级头条5", "超级图闻1", "超级图闻2"}) {
    EXPECT_EQ(w[box].caption(), "") << box;
    EXPECT_EQ(w[box].link_address(), "") << box;
  }
  for (const char* box : {"焦点1", "焦点2", "焦点3", "图闻1", "图闻2", "推广1", "推广2"})
    EXPECT_EQ(w[box].picture(), "") << box;
  w["外形框1"].set_left(-500);
  w["风云时讯"].move(140, 215);
  for (const char* clicked : {"推广1", "焦点1", "超级头条1", "图闻1"}) click(w[clicked]);
  EXPECT_TRUE(opened().empty());
}

TEST_F(NewsPanel, LinksFromThePortalsAndThePromotionsOpenOnlyWebAddresses) {
  serve_everything();
  // Hostile pages: a local file, a data page, a bare path, a script; one
  // headline a web page.
  baidu_.on("/", HttpReply::ok("<li class=\"hdline0\"><a href=\"file:///etc/passwd\">一</a></li>\r\n"
                               "<li class=\"bold-item\"><a href=\"data:text/html,<b>x</b>\">二</a></li>\r\n"
                               "<li class=\"hdline4\"><a href=\"/etc/passwd\">三</a></li>\r\n"
                               "<li class=\"hdline2\"><a href=\"FILE:///tmp/page.html\">四</a></li>\r\n"
                               "<li class=\"hdline5\"><a href=\"https://b.cn/5.html\">五</a></li>\r\n"));
  guokr_.on("/", HttpReply::ok("<div class=\"focus\"><img src=\"" + baidu_.base_url() + "/pic/g.gif\">\r\n"
                               "<ul class=\"focus-title\"><a href=\"file:///etc/passwd\">焦点</a></div>\r\n</li>"));
  vendor_.on(kPromo1Text, HttpReply::ok("file:///etc/passwd", "text/plain"));
  Form& w = run_news_worker();
  ASSERT_EQ(w["超级头条1"].link_address(), "file:///etc/passwd") << "the page's link reaches the slot";
  w["网购精选"].move(-800, 215);
  click(w["推广1"]);
  w["外形框1"].set_left(-500);
  w["风云时讯"].move(140, 215);
  w["焦点1"].set_left(6);
  for (const char* clicked : {"焦点1", "超级头条1", "超级头条2", "超级头条3", "超级头条4", "超级头条5"}) click(w[clicked]);
  EXPECT_EQ(opened(), (std::vector<Text>{"https://b.cn/5.html"}));
}

TEST_F(NewsPanel, ASlotPictureThatFailsOnceShowsEmptyThenLoadsAndIsCopied) {
  serve_everything();
  timed(vendor_, kPromo1Picture, failing_first(1, HttpReply::ok(promo1_, "image/gif")));
  Form& w = run_news_worker();
  EXPECT_EQ(shown_at("推广1"), (std::vector<int64_t>{30300})) << "shown empty at first";
  EXPECT_EQ(requested_at(kPromo1Picture), (std::vector<int64_t>{300, 30300}));
  EXPECT_EQ(pictures_of("推广1"), (std::vector<std::pair<int64_t, Bytes>>{{30300, promo1_}}));
  EXPECT_EQ(shown_at("推广2"), (std::vector<int64_t>{90300}));
  EXPECT_EQ(new1_gif(), promo1_);
  EXPECT_EQ(w["推广1"].picture(), promo1_);
}

// A missing icon folder makes the copy fail silently; the slots still show.
TEST_F(NewsPanel, AMissingIconFolderOnlyLosesTheCopy) {
  serve_everything();
  std::filesystem::remove_all(native("\\icon"));
  Form& w = run_news_worker();
  EXPECT_EQ(w["推广1"].picture(), promo1_);
  EXPECT_TRUE(w["推广1"].visible());
  EXPECT_FALSE(std::filesystem::exists(native("\\icon")));
}

TEST_F(NewsPanel, RetriesOfFocusAndPictureNewsPictures) {
  serve_everything();
  // Focus 2 arrives on its second attempt, focus 1 too; picture news 1 on
  // its second, and a third load would fail: the picture that came stays.
  timed(baidu_, "/pic/f.gif", failing_first(1, HttpReply::ok(picture(1), "image/gif")));
  timed(baidu_, "/pic/g.gif", failing_first(1, HttpReply::ok(picture(0), "image/gif")));
  auto p1_requests = std::make_shared<std::atomic<int>>(0);
  baidu_.on("/pic/p1.gif", [p1_requests](const RecordedRequest&) {
    return ++*p1_requests == 2 ? HttpReply::ok(picture(3), "image/gif") : HttpReply::with_status(500, "");
  });
  Form& w = run_news_worker();
  EXPECT_EQ(requested_at("/pic/f.gif"), (std::vector<int64_t>{90300, 90300}))
      << "no wait before focus 2's second attempt";
  EXPECT_EQ(w["焦点2"].picture(), picture(1));
  EXPECT_EQ(requested_at("/pic/g.gif"), (std::vector<int64_t>{80300, 90300}))
      << "focus 1 waits 10 s before it looks again";
  EXPECT_EQ(w["焦点1"].picture(), picture(0));
  EXPECT_EQ(w["图闻1"].picture(), picture(3));
  EXPECT_EQ(*p1_requests, 2) << "no third load once the picture arrived";
}

TEST_F(NewsPanel, PicturesAndBlocksThatGiveNothing) {
  serve_everything();
  // Fewer than three image areas; a focus block without a picture address;
  // a picture over the size cap; a server error for another.
  baidu_.on("/", HttpReply::ok("<li class=\"hdline0\"><a href=\"http://b.cn/1.html\">标题一</a></li>"
                               "<div class=\"imagearea-bottom\"><img src=\"" + baidu_.base_url() +
                               "/pic/big.jpg\">\r\n<a href=\"http://b.cn/p1.html\">图闻一</a> </div>"));
  baidu_.on("/pic/big.jpg", HttpReply::ok(Bytes(9 << 20, 'x'), "image/jpeg"));
  huanqiu_.on("/", HttpReply::ok(gbk_to_utf8("<ul class=\"imgCon\"><a href=\"http://h.cn/1.html\">环球</a></dl>")));
  baidu_.on("/pic/f.gif", HttpReply::with_status(500, ""));
  Form& w = run_news_worker();
  EXPECT_EQ(w["超级图闻2"].caption(), "");
  EXPECT_EQ(w["超级图闻2"].link_address(), "");
  EXPECT_TRUE(pictures_of("图闻2").empty()) << "an empty block loads nothing";
  EXPECT_EQ(w["图闻1"].picture(), "") << "a picture over the cap is no picture";
  EXPECT_EQ(baidu_.request_count("/pic/big.jpg"), 3u) << "loaded three times in all";
  EXPECT_EQ(w["超级焦点3"].caption(), "环球");
  EXPECT_TRUE(pictures_of("焦点3").empty()) << "a block without src= leaves its box as it is";
  EXPECT_EQ(baidu_.request_count("/pic/f.gif"), 2u);
  EXPECT_EQ(w["焦点2"].picture(), "");
  EXPECT_EQ(w["焦点1"].picture(), picture(0));
}

// A news source that never answers costs the worker its time-out (20 s of
// real time), not more; the home window keeps handling input meanwhile, and
// a page whose connection breaks half way is used as far as it came.
TEST_F(NewsPanel, ASilentSourceCostsItsTimeOutAndABrokenOneWhatArrived) {
  serve_everything();
  baidu_.on("/", HttpReply::never_answer());
  finance_.on("/", HttpReply::half_body(gbk_to_utf8("<div class=\"focusNews\"><img src=\"" + baidu_.url("/pic/f.gif") +
                                                   "\">\r\n<a href=\"http://f.cn/1.html\">财经焦点</a></div>") +
                                       std::string(4000, ' ')));
  const auto began = std::chrono::steady_clock::now();
  Form& w = start();
  app().wait_ms(400);
  ASSERT_TRUE(app().run_until([&] { return baidu_.request_count("/") > 0; }, 10000));
  click(w["标签1"]);  // a tile, while the worker waits on the silent page
  EXPECT_EQ(opened().size(), 1u) << "the home window did not answer a click";
  app().wait_for_workers();
  const auto took = std::chrono::steady_clock::now() - began;
  EXPECT_GE(took, std::chrono::seconds(19));
  EXPECT_LT(took, std::chrono::seconds(60));
  EXPECT_EQ(w["超级头条1"].caption(), "");
  EXPECT_EQ(w["超级焦点2"].caption(), "财经焦点");
  EXPECT_EQ(w["焦点1"].picture(), picture(0));
}

// The focus pictures show 2, 3 and 1 in turn, 3 s each, for the life of the
// window, whether or not they hold pictures.
// The news and video rotations side by side, with the zoom's hover and the
// start-up's wait for the video worker running among them: each keeps its
// own pace, none lengthens another's wait.
TEST_F(NewsPanel, BothRotationsKeepTheirPaceBesideEachOtherAndTheHovers) {
  for (const char* key : {"vendor", "guokr", "huanqiu", "huanqiu_finance", "baidu_news"})
    point_endpoint(key, "http://127.0.0.1:1");
  LoopbackHttpServer video;
  point_endpoint("video", video.base_url());
  timed(video, "/", [](const RecordedRequest&) { return HttpReply::with_status(404, ""); });
  Form& w = start();
  struct Row {
    int64_t at;
    int left1, left2, left3;
  };
  const Row news[] = {
      {0, 6, -500, -500},      {2999, 6, -500, -500},   {3000, -500, 6, -500}, {5999, -500, 6, -500},
      {6000, -500, -500, 6},   {8999, -500, -500, 6},   {9000, 6, -500, -500}, {11999, 6, -500, -500},
      {12000, -500, 6, -500},  {15000, -500, -500, 6},  {18000, 6, -500, -500}, {21000, -500, 6, -500},
      {120000, -500, 6, -500}, {123000, -500, -500, 6},
  };
  // The video rotation's first tick comes 300 ms after start-up (all three
  // slots stand at 0 until then), then a step every 3 s.
  const Row videos[] = {
      {299, 0, 0, 0},          {300, -500, 0, 0},        {3299, -500, 0, 0},      {3300, -500, -500, 0},
      {6299, -500, -500, 0},   {6300, 0, -500, -500},    {9299, 0, -500, -500},   {9300, -500, 0, -500},
      {12300, -500, -500, 0},  {15300, 0, -500, -500},   {18300, -500, 0, -500},  {117300, -500, 0, -500},
      {120300, -500, -500, 0}, {123299, -500, -500, 0},  {123300, 0, -500, -500},
  };
  // The lefts as they stood at each moment, from the recorded moves.
  auto left_at = [&](const std::string& box, int initial, int64_t at) {
    int left = initial;
    for (const Change& c : changes_)
      if (c.control == box && c.what == Prop::Geometry && c.at <= at) left = c.left;
    return left;
  };
  // The video panel in view; the pointer moves over video tile 8 (its zoom
  // waits 300 ms after each move) through the rotations' steps.
  w["外形框1"].set_left(-500);
  w["网购精选"].move(140, 215);
  for (int64_t at : {2900, 3000, 3100, 3250, 5950, 6100, 6250}) {
    app().wait_ms(static_cast<int>(at - app().now_ms()));
    hover(w["热播8"]);
  }
  app().wait_ms(static_cast<int>(124000 - app().now_ms()));
  for (const Row& r : news) {
    EXPECT_EQ(left_at("焦点1", 6, r.at), r.left1) << "news at " << r.at;
    EXPECT_EQ(left_at("焦点2", -500, r.at), r.left2) << "news at " << r.at;
    EXPECT_EQ(left_at("焦点3", -500, r.at), r.left3) << "news at " << r.at;
  }
  for (const Row& r : videos) {
    EXPECT_EQ(left_at("热播焦点1", 0, r.at), r.left1) << "video at " << r.at;
    EXPECT_EQ(left_at("热播焦点2", 0, r.at), r.left2) << "video at " << r.at;
    EXPECT_EQ(left_at("热播焦点3", 0, r.at), r.left3) << "video at " << r.at;
  }
  EXPECT_EQ(w["超级焦点2"].parent(), &w["焦点2"]) << "each caption strip moves with its picture";
  // 时钟3 fires 300 ms after start-up and starts the video worker 3 s later.
  EXPECT_EQ(requested_at("/"), (std::vector<int64_t>{3300}));
}

// The offline demo portal that the run command serves: its pages hold every
// marker, so every slot of the panel fills, and its promotion texts lead to
// pages on loopback.
class DemoPortal : public NewsPanel {
 protected:
  DemoPortal() {
    const std::string endpoints = dir_.native() + "/demo-endpoints.ini";
    const std::string command = "python3 " VELK_SOURCE_DIR "/scripts/demo-server '" + endpoints + "' --until-eof";
    server_ = popen(command.c_str(), "w");  // ends when its standard input closes
    for (int i = 0; i < 200 && !std::filesystem::exists(endpoints); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    setenv("VELK_ENDPOINTS", endpoints.c_str(), 1);
    reload_endpoints_for_tests();
  }
  ~DemoPortal() override {
    if (server_) pclose(server_);
  }
  FILE* server_ = nullptr;
};

TEST_F(DemoPortal, FillsEveryNewsSlotAndBothPromotions) {
  Form& w = run_news_worker();
  for (const char* box : {"超级焦点1", "超级焦点2", "超级焦点3", "超级头条1", "超级头条2", "超级头条3", "超级头条4",
                          "超级头条5", "超级图闻1", "超级图闻2"}) {
    EXPECT_NE(w[box].caption(), "") << box;
    EXPECT_EQ(w[box].link_address().rfind("http://127.0.0.1:", 0), 0u) << box << ": " << w[box].link_address();
  }
  EXPECT_EQ(w["超级头条1"].caption(), "全国春运客流平稳有序 铁路日均发送旅客超千万");
  for (const char* box : {"焦点1", "焦点2", "焦点3", "图闻1", "图闻2", "推广1", "推广2"}) {
    EXPECT_TRUE(decode_picture(w[box].picture()).has_value()) << box << " holds no picture";
  }
  EXPECT_EQ(PromoLink1.get().rfind("http://127.0.0.1:", 0), 0u) << PromoLink1.get();
  EXPECT_NE(PromoLink1.get().find("/tuiguang/skins.html"), std::string::npos);
  EXPECT_GE(app().now_ms(), 90300);
}

TEST_F(DemoPortal, FillsEveryVideoSlot) {
  Form& w = run_news_worker();
  for (const char* box : {"热播焦点1", "热播焦点2", "热播焦点3", "热播省略1", "热播省略2", "热播省略3", "热播6", "热播77",
                          "热播8", "热播9"})
    EXPECT_TRUE(decode_picture(w[box].picture()).has_value()) << box << " holds no picture";
  for (int n = 1; n <= 3; ++n) {
    EXPECT_NE(VideoTexts.FocusTitle[n].get(), "") << n;
    EXPECT_EQ(VideoTexts.FocusLink[n].get().rfind("http://127.0.0.1:", 0), 0u) << n;
  }
  for (int i = 0; i < 4; ++i) EXPECT_NE(VideoTexts.VideoTileTitle[i].get(), "") << i;
  for (int n = 1; n <= 13; ++n) {
    EXPECT_NE(w["焦点快看标签" + std::to_string(n)].caption(), "") << n;
    EXPECT_NE(VideoTexts.QuickLink[n].get(), "") << n;
  }
}

}  // namespace
}  // namespace velk
