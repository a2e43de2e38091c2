// The floating search bar's opening beside a bare GTK window's first frame,
// in one run on one display:
//   - Velk, already running: a click on the bar button to the bar drawn at
//     the right edge of the screen (the pointer then rests on the bar's
//     place, so it stays in full view);
//   - the baseline: bare_skin_window started to its first drawn frame.
// Run under an X display of 1920x1080:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/startup/search_bar_bench build/tree [runs]
// Each Velk run returns to the home window through the bar's logo and waits
// until the bar has closed. Pointer and clicks go through the XTest
// extension, so no helper program's start counts in the figure.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "art/search_bar.h"
#include "bench/support/velk_tree_run.h"

namespace {

using Clock = std::chrono::steady_clock;
using velk::bench::bare_first_frame;
using velk::bench::click;
using velk::bench::median;
using velk::bench::move_pointer;
using velk::bench::screen_pixel;
using velk::bench::wait_for;

constexpr int kScreenWidth = 1920, kScreenHeight = 1080;
constexpr int kBarLeft = kScreenWidth - 304, kBarTop = kScreenHeight - 202 - 60;
// A place of the bar's background that shows its panel, and the bar button
// of the home window.
constexpr int kPanelX = 280, kPanelY = 150;
constexpr int kBarButtonX = 50 + 837, kBarButtonY = 50 + 25;

unsigned long background_pixel(int x, int y) {
  auto img = velk::tk::decode_picture(velk::art::search_bar::background);
  return img ? img->at(x, y) & 0xFFFFFF : 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <tree> [runs]\n", argv[0]);
    return 2;
  }
  const int runs = argc > 2 ? std::atoi(argv[2]) : 9;
  Display* display = velk::bench::open_display();
  if (!display) return 2;
  velk::bench::VelkTreeRun tree(argv[1]);
  const unsigned long panel = background_pixel(kPanelX, kPanelY);

  // Velk, started once and drawn.
  const pid_t velk = velk::bench::start_velk_drawn(display, tree);
  if (velk < 0) return 1;
  const auto tile_drawn = static_cast<unsigned long>(tree.tile_drawn_colour());
  auto home_drawn = [&] {
    return screen_pixel(display, velk::bench::kTileProbeX, velk::bench::kTileProbeY) == tile_drawn;
  };
  // The pointer goes onto the bar's place right after the click, so that
  // the bar stays in full view: its panel shows there once drawn.
  auto bar_drawn = [&] { return screen_pixel(display, kBarLeft + kPanelX, kBarTop + kPanelY) == panel; };
  auto bar_gone = [&] { return screen_pixel(display, kBarLeft + kPanelX, kBarTop + kPanelY) != panel; };

  std::vector<double> bar_ms, bare_ms;
  int status = 0;
  for (int i = 1; i <= runs && status == 0; ++i) {
    if (!bare_first_frame(display, bare_ms)) {
      std::fprintf(stderr, "run %d: the bare window was never drawn\n", i);
      status = 1;
      break;
    }
    // Velk's home window lies under the bare one's place: wait until it shows.
    if (!wait_for(home_drawn, std::chrono::seconds(10))) {
      std::fprintf(stderr, "run %d: the home window did not come back\n", i);
      status = 1;
      break;
    }
    move_pointer(display, kBarButtonX, kBarButtonY);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto t0 = Clock::now();
    click(display);
    move_pointer(display, kBarLeft + 150, kBarTop + 160);
    if (!wait_for(bar_drawn, std::chrono::seconds(10))) {
      std::fprintf(stderr, "run %d: the bar was never drawn\n", i);
      status = 1;
      break;
    }
    bar_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    std::printf("run %d bare %7.1f ms to first frame, bar %7.1f ms from click to drawn\n", i, bare_ms.back(),
                bar_ms.back());
    // Back through the logo; the bar goes a second later.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    move_pointer(display, kBarLeft + 20, kBarTop + 100);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    click(display);
    if (!wait_for(bar_gone, std::chrono::seconds(5))) {
      std::fprintf(stderr, "run %d: the logo did not take the bar away\n", i);
      status = 1;
      break;
    }
    move_pointer(display, 5, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  }
  kill(velk, SIGKILL);
  waitpid(velk, nullptr, 0);
  if (status != 0 || bar_ms.empty()) return 1;
  const double t_bar = median(bar_ms), t_bare = median(bare_ms);
  std::printf("bar button to bar drawn: Velk median %.1f ms; bare GTK window's first frame %.1f ms; ratio %.2f (%zu runs)\n",
              t_bar, t_bare, t_bar / t_bare, bar_ms.size());
  XCloseDisplay(display);
}
