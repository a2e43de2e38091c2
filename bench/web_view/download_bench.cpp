// A large download in the browser window's engine beside `curl -o` of the
// same file from the same loopback server, in the same run: the time to a
// complete file under its final name, and how long the window's main loop
// was held up the while (a 5 ms timer's longest gap).
//
// The view has shown a small page first, as a user's would before a click.
// Beside them, the engine's own download in a minimal program (a WebKitGTK
// context's download_uri, saved where told): the engine's ceiling. The
// three take turns, run by run; the figures are the median ratios of the
// rates (curl's time over ours: 1.0 is as fast as curl).
//
//   scripts/with-xvfb ./web_view_download_bench [megabytes] [runs]
#include <gtk/gtk.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/stats.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/private_home.h"
#include "toolkit/app.h"
#include "toolkit/gtk/gtk_backend.h"

namespace {

namespace fs = std::filesystem;
using velk::tk::App;
using velk::tk::FormDef;
using velk::tk::GtkBackend;
using velk::tk::Kind;

const velk::test::PrivateHome home;  // before anything starts

const FormDef& bench_form() {
  static const FormDef def{"BenchForm", {0, 0, 1000, 700}, {{"网页", Kind::WebView, 0, 50, 1000, 650}}};
  return def;
}

using velk::bench::median;

double seconds_since(gint64 start_us) { return double(g_get_monotonic_time() - start_us) / 1e6; }

// The longest gap between turns of a 5 ms timer, while it runs.
struct StallWatch {
  gint64 last = 0, longest = 0;
  guint source = 0;
  void start() {
    last = g_get_monotonic_time();
    longest = 0;
    source = g_timeout_add(5, tick, this);
  }
  double stop_ms() {
    g_source_remove(source);
    return double(longest) / 1000.0;
  }
  static gboolean tick(gpointer data) {
    auto* w = static_cast<StallWatch*>(data);
    const gint64 now = g_get_monotonic_time();
    w->longest = std::max(w->longest, now - w->last - 5000);
    w->last = now;
    return G_SOURCE_CONTINUE;
  }
};

// The engine's download in a minimal program: seconds to "finished".
double bare_engine_download(const std::string& url, const std::string& path) {
  static WebKitWebContext* context = webkit_web_context_new();
  struct State {
    std::string path;
    bool done = false, failed = false;
  } state{path};
  const gint64 start = g_get_monotonic_time();
  WebKitDownload* download = webkit_web_context_download_uri(context, url.c_str());
  g_signal_connect(download, "decide-destination", G_CALLBACK(+[](WebKitDownload* d, gchar*, gpointer s) -> gboolean {
                     gchar* uri = g_filename_to_uri(static_cast<State*>(s)->path.c_str(), nullptr, nullptr);
                     webkit_download_set_destination(d, uri);
                     g_free(uri);
                     return TRUE;
                   }),
                   &state);
  g_signal_connect(download, "finished", G_CALLBACK(+[](WebKitDownload*, gpointer s) { static_cast<State*>(s)->done = true; }),
                   &state);
  g_signal_connect(download, "failed", G_CALLBACK(+[](WebKitDownload*, GError*, gpointer s) {
                     static_cast<State*>(s)->failed = true;
                   }),
                   &state);
  while (!state.done) g_main_context_iteration(nullptr, TRUE);
  const double took = double(g_get_monotonic_time() - start) / 1e6;
  g_object_unref(download);
  return state.failed ? -1 : took;
}

}  // namespace

int main(int argc, char** argv) {
  const long megabytes = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100;
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "needs an X display\n");
    return 2;
  }
  const size_t size = size_t(megabytes) * 1024 * 1024;
  std::string body(size, '\0');
  for (size_t i = 0; i < size; i += 4096) body[i] = char(i >> 12);
  velk::test::LoopbackHttpServer server;
  server.on("/big.bin", velk::test::HttpReply::ok(body, "application/octet-stream"));
  server.on("/page", velk::test::HttpReply::ok("<title>page</title><p>a page</p>", "text/html"));

  App app(std::make_unique<GtkBackend>());
  velk::tk::Form& form = app.show(bench_form());
  velk::tk::Control& view = form["网页"];
  view.set_address(server.url("/page"));
  if (!app.run_until([&] { return view.title() == "page"; }, 20000)) {
    std::fprintf(stderr, "the page did not load\n");
    return 1;
  }
  const std::string folder = home.path() + "/Downloads";
  const std::string curl_file = home.path() + "/curl.bin";
  std::vector<double> ours, curl, bare, ratio, bare_ratio, stalls;
  for (int run = 0; run < runs; ++run) {
    // curl
    gint64 t = g_get_monotonic_time();
    const std::string command = "curl -s -o '" + curl_file + "' '" + server.url("/big.bin") + "'";
    if (std::system(command.c_str()) != 0 || fs::file_size(curl_file) != size) {
      std::fprintf(stderr, "curl failed\n");
      return 1;
    }
    curl.push_back(seconds_since(t));
    fs::remove(curl_file);
    // the browser window's engine
    const std::string done = folder + "/big.bin";
    StallWatch watch;
    watch.start();
    t = g_get_monotonic_time();
    view.set_address(server.url("/big.bin"));
    const bool complete = app.run_until(
        [&] {
          std::error_code e;
          return fs::exists(done, e) && fs::file_size(done, e) == size;
        },
        120000);
    const double took = seconds_since(t);
    stalls.push_back(watch.stop_ms());
    if (!complete) {
      std::fprintf(stderr, "run %d: the download did not complete\n", run);
      return 1;
    }
    ours.push_back(took);
    ratio.push_back(curl.back() / took);
    fs::remove(done);
    app.wait_ms(200);
    // the engine in a minimal program
    const std::string bare_file = home.path() + "/bare.bin";
    const double bare_took = bare_engine_download(server.url("/big.bin"), bare_file);
    std::error_code e;
    if (bare_took < 0 || fs::file_size(bare_file, e) != size) {
      std::fprintf(stderr, "run %d: the minimal engine download failed\n", run);
      return 1;
    }
    bare.push_back(bare_took);
    bare_ratio.push_back(curl.back() / bare_took);
    fs::remove(bare_file);
  }
  std::printf("download of %ld MB over loopback, median of %d runs:\n", megabytes, runs);
  std::printf("  curl -o                      %8.3f s  (%7.1f MB/s)\n", median(curl), double(megabytes) / median(curl));
  std::printf("  browser window's engine      %8.3f s  (%7.1f MB/s)\n", median(ours), double(megabytes) / median(ours));
  std::printf("  the engine, minimal program  %8.3f s  (%7.1f MB/s)\n", median(bare), double(megabytes) / median(bare));
  std::printf("  rate beside curl's (median of the runs' ratios): browser window %.2f, minimal engine program %.2f\n",
              median(ratio), median(bare_ratio));
  std::printf("  longest hold-up of the window's main loop: median %.1f ms, worst %.1f ms\n", median(stalls),
              *std::max_element(stalls.begin(), stalls.end()));
  return 0;
}
