// The longest stall of the GUI thread while the news and video workers fill
// their panels (the news panel in view), beside the same home window with
// the workers off.
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/portal/news_stall_bench build/tree
//
// The home window runs in this process on the GTK backend, its news panel in
// view, against loopback servers that give 2 MB pages and 1920x1080 JPEG
// pictures. A GLib timeout every 2 ms notes when it runs; a stall is the gap
// between two runs beyond those 2 ms. The worker's own waits are real: one
// run lasts about 80 s, and the run without the worker lasts as long.
#include <glib.h>

#include <algorithm>
#include <thread>  // std::chrono (chrono itself does not build with a GBK execution set)
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/codepage.h"
#include "platform/paths.h"
#include "shell/main_window.h"
#include "shell/shared_state.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/toolkit/test_pictures.h"
#include "toolkit/app.h"
#include "toolkit/gtk/gtk_backend.h"

using namespace velk;
using Clock = std::chrono::steady_clock;

namespace {

struct Stalls {
  double longest_ms = 0;
  int over_16ms = 0;
  int ticks = 0;
  std::vector<std::pair<double, double>> long_ones;  // (seconds into the run, ms) of gaps over 8 ms
};

struct Probe {
  Clock::time_point start, last;
  Stalls stalls;
  bool started = false;
};

gboolean tick(gpointer data) {
  auto* p = static_cast<Probe*>(data);
  const Clock::time_point now = Clock::now();
  if (p->started) {
    const double gap = std::chrono::duration<double, std::milli>(now - p->last).count() - 2.0;
    p->stalls.longest_ms = std::max(p->stalls.longest_ms, gap);
    if (gap > 16.0) ++p->stalls.over_16ms;
    if (gap > 8.0)
      p->stalls.long_ones.push_back({std::chrono::duration<double>(p->last - p->start).count(), gap});
    ++p->stalls.ticks;
  }
  p->started = true;
  p->last = now;
  return G_SOURCE_CONTINUE;
}

// A page of about 2 MB on few lines with the markers near its end.
std::string big_page(const std::string& markup) {
  std::string page = "<html><body>";
  for (int i = 0; page.size() < (2u << 20); ++i) page += "<p class=\"filler\">新闻 " + std::to_string(i) + "</p>";
  return page + markup + "</body></html>";
}

struct Portal {
  test::LoopbackHttpServer vendor, guokr, finance, huanqiu, baidu, video, pictures;
  Portal() {
    const std::string jpeg = test::make_jpeg(1920, 1080, [](int x, int y) {
      return static_cast<uint32_t>(((x * 255 / 1920) << 16) | ((y * 255 / 1080) << 8) | 0x60);
    });
    for (const char* name : {"/g.jpg", "/f.jpg", "/h.jpg", "/p1.jpg", "/p2.jpg"})
      pictures.on(name, test::HttpReply::ok(jpeg, "image/jpeg"));
    const std::string pic = pictures.base_url();
    vendor.on("/marun.html", test::HttpReply::ok("2.0", "text/plain"));
    vendor.on("/%E6%8E%A8%E5%B9%BF1.txt", test::HttpReply::ok(pictures.url("/a1.html"), "text/plain"));
    vendor.on("/%E6%8E%A8%E5%B9%BF2.txt", test::HttpReply::ok(pictures.url("/a2.html"), "text/plain"));
    vendor.on("/tuiguang/%E6%8E%A8%E5%B9%BF1.gif", test::HttpReply::ok(jpeg, "image/jpeg"));
    vendor.on("/tuiguang/%E6%8E%A8%E5%B9%BF2.gif", test::HttpReply::ok(jpeg, "image/jpeg"));
    guokr.on("/", test::HttpReply::ok(gbk_to_utf8(big_page(
                      "<div class=\"focus\"><img src=\"" + pic + "/g.jpg\">\r\n<ul class=\"focus-title\">"
                      "<a href=\"http://g.cn/\">果壳</a></div></li>"))));
    finance.on("/", test::HttpReply::ok(gbk_to_utf8(big_page(
                        "<div class=\"focusNews\"><img src=\"" + pic + "/f.jpg\">\r\n<a href=\"http://f.cn/\">财经</a></div>"))));
    huanqiu.on("/", test::HttpReply::ok(gbk_to_utf8(big_page(
                        "<ul class=\"imgCon\"><img src=\"" + pic + "/h.jpg\">\r\n<a href=\"http://h.cn/\">环球</a></dl>"))));
    std::string items;
    for (const char* item : {"hdline0", "bold-item", "hdline4", "hdline2", "hdline5"})
      items += std::string("<li class=\"") + item + "\"><a href=\"http://b.cn/\">新闻标题</a></li>";
    items += "<div class=\"imagearea-bottom\"><img src=\"" + pic + "/p1.jpg\">\r\n<a href=\"http://b.cn/\">图一</a> </div>"
             "<div class=\"imagearea-bottom\"></div><div class=\"imagearea-bottom\"><img src=\"" + pic +
             "/p2.jpg\">\r\n<a href=\"http://b.cn/\">图二</a></div>";
    baidu.on("/", test::HttpReply::ok(big_page(items)));
    // The video portal: every block, each picture a 1920x1080 JPEG.
    auto a = [&](const std::string& name) {
      return "<a href=\"/v/" + name + "/\" title=\"" + name + "\"><img src=\"" + pic + "/g.jpg\"></a>";
    };
    std::string videos = " id=\"focus-list\"><div class=\"item\">" + a("f1") + "</div><div class=\"item\">" +
                         "<div class=\"info-body-wrap body-lt block\">" + a("f2") + "<div class=\"link clearfix\">" +
                         "<div class=\"info-body-wrap body-lt \">" + a("f3") + "<i></i>";
    for (const char* row : {"01", "02", "01", "02"})
      videos += std::string("<div class=\"v-info-list relative v-r-") + row + "\">" + a(row) + "<span></span></div>";
    for (int q = 0; q < 3; ++q) videos += "<a class=\"tv-icon\" href=\"/v/q/\" title=\"快看\"><b></b></a>";
    video.on("/", test::HttpReply::ok(gbk_to_utf8(big_page(videos))));
  }
  std::string endpoints() const {
    return "[endpoints]\r\nvendor=" + vendor.base_url() + "\r\nguokr=" + guokr.base_url() +
           "\r\nhuanqiu_finance=" + finance.base_url() + "\r\nhuanqiu=" + huanqiu.base_url() +
           "\r\nbaidu_news=" + baidu.base_url() + "\r\nvideo=" + video.base_url() + "\r\n";
  }
};

// One run of the home window with its news panel in view. With the worker,
// until its last picture is in place; without, for `length`.
Stalls run(tk::App& app, bool worker, Clock::duration length, Clock::duration* took) {
  Probe probe;
  tk::Form& w = app.show(MainWindowDef());
  if (!worker) w["时钟3"].set_timer_period(0);  // starts both workers
  w["外形框1"].set_left(-500);
  w["风云时讯"].move(140, 215);
  app.wait_ms(200);  // the window's first frame is no part of either run (the workers start at 300 ms)
  const Clock::time_point start = Clock::now();
  probe.start = start;
  const guint source = g_timeout_add(2, tick, &probe);
  app.run_until(
      [&] {
        if (!worker) return Clock::now() - start >= length;
        return !w["焦点3"].picture().empty() && !w["图闻2"].picture().empty();
      },
      10 * 60 * 1000);
  app.wait_ms(500);  // the last picture drawn
  g_source_remove(source);
  *took = Clock::now() - start;
  app.close(w);
  app.process_pending();
  return probe.stalls;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s INSTALL_TREE\n", argv[0]);
    return 2;
  }
  test::TempDir dir;
  std::filesystem::copy(argv[1], dir.native(), std::filesystem::copy_options::recursive);
  set_run_directory(dir.text());
  Portal portal;
  std::ofstream(dir.native() + "/endpoints.ini") << portal.endpoints();
  setenv("VELK_ENDPOINTS", (dir.native() + "/endpoints.ini").c_str(), 1);

  tk::App app(std::make_unique<tk::GtkBackend>());
  Clock::duration with_length{}, without_length{};
  const Stalls with = run(app, true, {}, &with_length);
  const Stalls without = run(app, false, with_length, &without_length);
  auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
  std::printf("news worker on : longest stall %.1f ms, %d stalls over 16 ms, %d ticks in %.1f s\n", with.longest_ms,
              with.over_16ms, with.ticks, seconds(with_length));
  std::printf("news worker off: longest stall %.1f ms, %d stalls over 16 ms, %d ticks in %.1f s\n",
              without.longest_ms, without.over_16ms, without.ticks, seconds(without_length));
  for (const auto* stalls : {&with, &without}) {
    std::printf("gaps over 8 ms, worker %s:", stalls == &with ? "on" : "off");
    for (const auto& [at, ms] : stalls->long_ones) std::printf(" %.1f ms at %.2f s;", ms, at);
    std::printf("\n");
  }
  std::printf("ratio of longest stalls (on/off): %.2f\n",
              without.longest_ms > 0 ? with.longest_ms / without.longest_ms : 0.0);
  return 0;
}
