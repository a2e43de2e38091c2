// A skin change beside a plain decode of the same picture, in one run:
//   - Velk, already running with the skin chooser open: a press on the
//     thumbnail of 皮肤5 (1920x1200) to the home window redrawn with it,
//     alternating with 皮肤1 so that every measured press is a change. The
//     first press of each skin decodes it; later ones show it again;
//   - the baseline: libjpeg's full decode of the same JPEG and its scale to
//     cover 900x600 with cairo (what a program without a reduced-scale
//     decode and without keeping the result does on every change).
// Run under an X display of 1920x1080:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/startup/skin_change_bench build/tree [runs]
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>


#include "art/skins.h"
#include "bench/support/plain_jpeg.h"
#include "bench/support/velk_tree_run.h"

namespace {

using Clock = std::chrono::steady_clock;
using velk::bench::median;
using velk::bench::screen_pixel;
using velk::bench::wait_for;

// The chooser opens 250 px right of the home window (at 50,50), level with
// its middle; its thumbnails of 皮肤1 and 皮肤5.
constexpr int kChooserX = 50 + 250, kChooserY = 50 + 175;
constexpr int kSkin1X = kChooserX + 4 + 60, kSkin1Y = kChooserY + 77 + 35;
constexpr int kSkin5X = kChooserX + 141 + 60, kSkin5Y = kChooserY + 163 + 35;
constexpr int kSkinButtonX = 50 + 772 + 21, kSkinButtonY = 50 + 26;

void click_at(Display* display, int x, int y) {
  velk::bench::move_pointer(display, x, y);
  velk::bench::click(display);
}

// Full decode with libjpeg and a scale to cover 900x600.
double plain_decode_ms(std::string_view jpeg) {
  const auto t0 = Clock::now();
  cairo_surface_t* full = velk::bench::decode_jpeg_fully(jpeg);
  const double scale = std::max(900.0 / cairo_image_surface_get_width(full), 600.0 / cairo_image_surface_get_height(full));
  cairo_surface_t* scaled = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 900, 600);
  cairo_t* cr = cairo_create(scaled);
  cairo_scale(cr, scale, scale);
  cairo_set_source_surface(cr, full, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(scaled);
  const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  cairo_surface_destroy(scaled);
  cairo_surface_destroy(full);
  return ms;
}

// Points of the home window's left margin (no control lies there) and what
// they show under a skin, read from the screen once it is drawn.
struct Probe {
  std::vector<std::pair<int, int>> points;
  std::vector<unsigned long> read(Display* display) const {
    std::vector<unsigned long> out;
    for (auto [x, y] : points) out.push_back(screen_pixel(display, x, y));
    return out;
  }
};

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
  const pid_t velk = velk::bench::start_velk_drawn(display, tree);
  if (velk < 0) return 1;
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  click_at(display, kSkinButtonX, kSkinButtonY);
  std::this_thread::sleep_for(std::chrono::milliseconds(800));

  // One pixel: every read is a round trip to the X server, which also draws
  // the change being timed.
  const Probe probe{{{70, 400}}};
  // What the probe shows under each skin: learnt from the first presses.
  click_at(display, kSkin1X, kSkin1Y);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const auto shows_skin1 = probe.read(display);
  const auto cold_t0 = Clock::now();
  click_at(display, kSkin5X, kSkin5Y);
  if (!wait_for([&] { return probe.read(display) != shows_skin1; }, std::chrono::seconds(10))) return 1;
  const double cold_ms = std::chrono::duration<double, std::milli>(Clock::now() - cold_t0).count();
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const auto shows_skin5 = probe.read(display);

  std::vector<double> change_ms, plain_ms;
  int status = 0;
  for (int i = 1; i <= runs && status == 0; ++i) {
    plain_ms.push_back(plain_decode_ms(velk::art::skins::skin5));
    click_at(display, kSkin1X, kSkin1Y);
    if (!wait_for([&] { return probe.read(display) == shows_skin1; }, std::chrono::seconds(5))) status = 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto t0 = Clock::now();
    click_at(display, kSkin5X, kSkin5Y);
    if (!wait_for([&] { return probe.read(display) == shows_skin5; }, std::chrono::seconds(5))) status = 1;
    change_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    std::printf("run %d: press to skin 5 drawn %6.1f ms, plain decode and scale %6.1f ms\n", i, change_ms.back(),
                plain_ms.back());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  kill(velk, SIGKILL);
  waitpid(velk, nullptr, 0);
  XCloseDisplay(display);
  if (status != 0) {
    std::fprintf(stderr, "a skin change was never drawn\n");
    return 1;
  }
  const double change = median(change_ms), plain = median(plain_ms);
  std::printf("first press of skin 5 (decoded at reduced scale): %.1f ms\n", cold_ms);
  std::printf("press to home window redrawn with skin 5: median %.1f ms; plain libjpeg decode and scale %.1f ms; "
              "ratio %.2f (goal <= 0.5, %zu runs)\n",
              change, plain, change / plain, change_ms.size());
}
