// From Ctrl+F reaching the browser window to its find box drawn, beside a
// bare GTK window that shows a search entry on the same key: both measured
// in the process, from the window's key press (before anything handles it)
// to the entry's first draw. One frame at 60 Hz is 16.7 ms.
//
//   scripts/with-xvfb scripts/with-wm mutter ./web_view_find_bar_bench [runs]
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/support/stats.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/private_home.h"
#include "toolkit/app.h"
#include "toolkit/gtk/gtk_backend.h"

namespace {

using velk::tk::App;
using velk::tk::FormDef;
using velk::tk::GtkBackend;
using velk::tk::Kind;

const velk::test::PrivateHome home;  // before anything starts

const FormDef& bench_form() {
  static const FormDef def{"BenchForm", {0, 0, 1000, 700}, {{"网页", Kind::WebView, -1, 50, 1001, 650}}};
  return def;
}

using velk::bench::median;

// Times from a window's key press to the first draw of a search entry.
struct KeyToDraw {
  // Times in microseconds of the monotonic clock; `drawn` of 0 means no draw has been seen since
  // the last press.
  gint64 pressed = 0, drawn = 0;
  // Returns FALSE so the key goes on to the window's own handlers, and clears `drawn` so the next
  // draw counts for this press.
  static gboolean press_cb(GtkWidget*, GdkEventKey*, gpointer self) {
    static_cast<KeyToDraw*>(self)->pressed = g_get_monotonic_time();
    static_cast<KeyToDraw*>(self)->drawn = 0;
    return FALSE;
  }
  static gboolean draw_cb(GtkWidget*, cairo_t*, gpointer self) {
    auto* t = static_cast<KeyToDraw*>(self);
    // Only the first draw after a press counts; later redraws of the entry leave the stamp alone.
    if (!t->drawn) t->drawn = g_get_monotonic_time();
    return FALSE;
  }
  // Example: pressed 1000000 and drawn 1004500 give 4.5 ms.
  double ms() const { return double(drawn - pressed) / 1000.0; }
};

// Depth-first walk through container children: the first search entry found, or nullptr when there
// is none.
GtkWidget* find_search_entry(GtkWidget* w) {
  if (GTK_IS_SEARCH_ENTRY(w)) return w;
  GtkWidget* found = nullptr;
  if (GTK_IS_CONTAINER(w)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(w));
    for (GList* l = children; l && !found; l = l->next) found = find_search_entry(GTK_WIDGET(l->data));
    g_list_free(children);
  }
  return found;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  if (!std::getenv("DISPLAY")) {
    std::fprintf(stderr, "needs an X display\n");
    return 2;
  }
  velk::test::LoopbackHttpServer server;
  std::string words;
  // 2000 copies of a 16-character phrase, so the page has 32000 characters of text to search.
  for (int i = 0; i < 2000; ++i) words += "word apple pear ";
  server.on("/page", velk::test::HttpReply::ok("<title>page</title><p>" + words + "</p>", "text/html"));

  App app(std::make_unique<GtkBackend>());
  velk::tk::Form& form = app.show(bench_form());
  form["网页"].set_address(server.url("/page"));
  if (!app.run_until([&] { return form["网页"].title() == "page"; }, 20000)) return 1;
  app.wait_ms(500);

  // The bare window: a search entry shown on Ctrl+F.
  GtkWidget* bare = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(bare), 400, 100);
  // Placed to the right of the 1000-wide form, so the click at 1300,150 lands in this window and
  // not in the page.
  gtk_window_move(GTK_WINDOW(bare), 1100, 100);
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  GtkWidget* bare_entry = gtk_search_entry_new();
  gtk_box_pack_start(GTK_BOX(box), bare_entry, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(bare), box);
  gtk_widget_show(box);
  gtk_widget_show(bare);
  KeyToDraw bare_time, our_time;
  // Connected before the Ctrl+F handler, so the press is stamped before the entry is shown.
  g_signal_connect(bare, "key-press-event", G_CALLBACK(KeyToDraw::press_cb), &bare_time);
  g_signal_connect(bare, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer entry) -> gboolean {
                     // Any key other than Ctrl+F is left for the window's default handling.
                     if (!(e->state & GDK_CONTROL_MASK) || e->keyval != GDK_KEY_f) return FALSE;
                     gtk_widget_show(GTK_WIDGET(entry));
                     gtk_widget_grab_focus(GTK_WIDGET(entry));
                     return TRUE;
                   }),
                   bare_entry);
  // The entry is never shown up front, since only the box is shown, and each run hides it again,
  // so every Ctrl+F shows it and draws it anew.
  g_signal_connect(bare_entry, "draw", G_CALLBACK(KeyToDraw::draw_cb), &bare_time);

  GtkWidget* ours = nullptr;
  // The last visible top-level window other than the bare one is taken as the form's window.
  GList* tops = gtk_window_list_toplevels();
  for (GList* l = tops; l; l = l->next)
    if (GTK_WIDGET(l->data) != bare && gtk_widget_get_visible(GTK_WIDGET(l->data))) ours = GTK_WIDGET(l->data);
  g_list_free(tops);
  g_signal_connect(ours, "key-press-event", G_CALLBACK(KeyToDraw::press_cb), &our_time);

  std::vector<double> bare_ms, our_ms;
  GtkWidget* our_entry = nullptr;
  for (int run = 0; run < runs; ++run) {
    // Ours: the page has the keyboard; Ctrl+F, then Escape closes the bar.
    std::system("xdotool mousemove 500 400 click 1 >/dev/null 2>&1");
    app.wait_ms(200);
    std::system("xdotool key --clearmodifiers ctrl+f");
    // The entry is searched for only until it is found, then reused in later runs.
    if (!app.run_until([&] { return our_entry || (our_entry = find_search_entry(ours)); }, 3000)) return 1;
    // Run 0 connects the draw handler only after the entry has already appeared, so that run is
    // not timed; from run 1 on, each Ctrl+F press stamps `our_time` and the entry's next draw
    // completes it.
    if (run == 0) g_signal_connect(our_entry, "draw", G_CALLBACK(KeyToDraw::draw_cb), &our_time);
    if (run > 0 && !app.run_until([&] { return our_time.drawn != 0; }, 3000)) return 1;
    if (run > 0) our_ms.push_back(our_time.ms());
    // Closing the bar means the next Ctrl+F has to draw it again.
    std::system("xdotool key Escape");
    app.wait_ms(200);
    // The bare window.
    gtk_widget_hide(bare_entry);
    std::system("xdotool mousemove 1300 150 click 1 >/dev/null 2>&1");
    app.wait_ms(200);
    std::system("xdotool key --clearmodifiers ctrl+f");
    if (!app.run_until([&] { return bare_time.drawn != 0; }, 3000)) return 1;
    bare_ms.push_back(bare_time.ms());
    app.wait_ms(100);
  }
  // Holds one fewer figure than `runs`, because run 0 is not timed.
  std::printf("Ctrl+F to the find box drawn, median of %zu runs:\n", our_ms.size());
  std::printf("  browser window's find bar   %6.2f ms (worst %6.2f)\n", median(our_ms),
              *std::max_element(our_ms.begin(), our_ms.end()));
  std::printf("  bare GTK window's entry     %6.2f ms (worst %6.2f)\n", median(bare_ms),
              *std::max_element(bare_ms.begin(), bare_ms.end()));
  std::printf("  one frame at 60 Hz           16.70 ms\n");
  return 0;
}
