// The site picker's opening beside a bare GTK window's first frame, in one
// run on one display:
//   - Velk, already running: a click on the pencil of tile 7's highlight to
//     the picker drawn with its logos (every logo file is read before the
//     first frame; the probe is a pixel of the eleventh logo of the first
//     page);
//   - the baseline: bare_skin_window started to its first drawn frame.
// Run under an X display of 1920x1080:
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/bench/startup/site_picker_bench build/tree [runs]
// Each run closes the picker with its close button. Pointer and clicks go
// through the XTest extension.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/support/velk_tree_run.h"

namespace {

using Clock = std::chrono::steady_clock;
using velk::bench::bare_first_frame;
using velk::bench::click;
using velk::bench::median;
using velk::bench::move_pointer;
using velk::bench::screen_pixel;
using velk::bench::wait_for;

// The home window at 50,50: tile 7 and the pencil on its highlight.
constexpr int kTile7X = 50 + 200 + 253 + 60, kTile7Y = 50 + 225 + 80 + 30;
constexpr int kPencilX = 50 + 200 + 253 + 97 + 10, kPencilY = 50 + 225 + 135 + 10;
// The picker at 50,50: its close button, and a pixel of 图片框11 (网易).
constexpr int kCloseX = 50 + 369 + 20, kCloseY = 50 + 20;
constexpr int kLogoX = 10, kLogoY = 30;
constexpr int kProbeX = 50 + 15 + 27 + 124 + kLogoX, kProbeY = 50 + 40 + 6 + 225 + kLogoY;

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
  std::ifstream in(tree.dir.native() + "/logo/wangyi.ec", std::ios::binary);
  const std::string logo((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto decoded = velk::tk::decode_picture(logo);
  if (!decoded) return 2;
  const unsigned long logo_pixel = decoded->at(kLogoX, kLogoY) & 0xFFFFFF;
  const pid_t velk = velk::bench::start_velk_drawn(display, tree);
  if (velk < 0) return 1;
  const auto tile_drawn = static_cast<unsigned long>(tree.tile_drawn_colour());
  auto home_drawn = [&] {
    return screen_pixel(display, velk::bench::kTileProbeX, velk::bench::kTileProbeY) == tile_drawn;
  };
  auto picker_drawn = [&] { return screen_pixel(display, kProbeX, kProbeY) == logo_pixel; };

  std::vector<double> picker_ms, bare_ms;
  int status = 0;
  for (int i = 1; i <= runs && status == 0; ++i) {
    if (!bare_first_frame(display, bare_ms)) {
      std::fprintf(stderr, "run %d: the bare window was never drawn\n", i);
      status = 1;
      break;
    }
    if (!wait_for(home_drawn, std::chrono::seconds(10))) {
      std::fprintf(stderr, "run %d: the home window did not come back\n", i);
      status = 1;
      break;
    }
    // Onto tile 7 (its highlight comes), then onto the pencil.
    move_pointer(display, kTile7X, kTile7Y);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    move_pointer(display, kPencilX, kPencilY);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const auto t0 = Clock::now();
    click(display);
    if (!wait_for(picker_drawn, std::chrono::seconds(10))) {
      std::fprintf(stderr, "run %d: the picker was never drawn\n", i);
      if (std::getenv("VELK_BENCH_SHOT")) std::system("import -window root \"$VELK_BENCH_SHOT\"");
      status = 1;
      break;
    }
    picker_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    std::printf("run %d bare %7.1f ms to first frame, picker %7.1f ms from click to drawn\n", i, bare_ms.back(),
                picker_ms.back());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    move_pointer(display, kCloseX, kCloseY);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    click(display);
    if (!wait_for([&] { return !picker_drawn(); }, std::chrono::seconds(5))) {
      std::fprintf(stderr, "run %d: the close button did not close the picker\n", i);
      status = 1;
      break;
    }
    move_pointer(display, 5, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  kill(velk, SIGKILL);
  waitpid(velk, nullptr, 0);
  if (status != 0 || picker_ms.empty()) return 1;
  const double t_picker = median(picker_ms), t_bare = median(bare_ms);
  std::printf("pencil to picker drawn: Velk median %.1f ms; bare GTK window's first frame %.1f ms; ratio %.2f (%zu runs)\n",
              t_picker, t_bare, t_picker / t_bare, picker_ms.size());
  XCloseDisplay(display);
}
