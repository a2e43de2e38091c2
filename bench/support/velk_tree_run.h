#pragma once
// What the benchmarks that start the real Velk share: a copy of the
// installation tree with the vendor's server on loopback, the screen read
// through Xlib, and the pixel that shows the home window has been drawn.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/support/stats.h"
#include "platform/codepage.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "toolkit/picture.h"

extern char** environ;

namespace velk::bench {

inline unsigned long screen_pixel(Display* display, int x, int y) {
  XImage* px = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  unsigned long p = px ? (XGetPixel(px, 0, 0) & 0xFFFFFF) : 0;
  if (px) XDestroyImage(px);
  return p;
}

// Tile 1's face is drawn last of the home window's first frame: this screen
// place shows this colour once the window is drawn.
inline constexpr int kTileProbeX = 50 + 204, kTileProbeY = 50 + 255;

class VelkTreeRun {
 public:
  // `tree`: the installation tree to copy; Velk in the copy is pointed at a
  // vendor's server on loopback that announces version 2.0.
  explicit VelkTreeRun(const std::string& tree) {
    std::filesystem::copy(tree, dir.native(), std::filesystem::copy_options::recursive);
    vendor.on("/marun.html", test::HttpReply::ok("2.0", "text/plain"));
    // The portal's sources too, so that no run reaches outside.
    std::ofstream file(dir.native() + "/endpoints.ini");
    file << "[endpoints]\r\n";
    for (const char* key : {"vendor", "guokr", "huanqiu", "huanqiu_finance", "baidu_news", "video"})
      file << key << "=" << vendor.base_url() << "\r\n";
    setenv("VELK_ENDPOINTS", (dir.native() + "/endpoints.ini").c_str(), 1);
  }

  std::string program() const { return dir.native() + "/Velk"; }

  // What the probe place shows once tile 1's face is drawn, or -1 when the
  // face does not decode.
  long tile_drawn_colour() const {
    std::ifstream in(dir.native() + "/icon/" + gbk_to_utf8("标签1") + ".gif", std::ios::binary);
    std::string face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto img = tk::decode_picture(face);
    return img ? static_cast<long>(img->at(4, 30) & 0xFFFFFF) : -1;
  }

  test::TempDir dir;
  test::LoopbackHttpServer vendor;
};

// Polls `done` every half millisecond; false after `limit`.
inline bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto t0 = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() - t0 < limit) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  return false;
}

// Pointer and button through the XTest extension, so that no helper
// program's start counts in a figure. Benchmarks using them link X11::Xtst.
inline void move_pointer(Display* display, int x, int y) {
  XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
  XFlush(display);
}
inline void click(Display* display) {
  XTestFakeButtonEvent(display, 1, True, CurrentTime);
  XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XFlush(display);
}

// The baseline: bare_skin_window (beside the benchmark) started to its first
// drawn frame, its marker at the tile probe. Adds the time to `ms`; false
// when it was never drawn. The window is gone again when this returns.
inline bool bare_first_frame(Display* display, std::vector<double>& ms) {
  constexpr int x = kTileProbeX, y = kTileProbeY;
  const std::string program =
      std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/bare_skin_window";
  char* args[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid;
  const auto t0 = std::chrono::steady_clock::now();
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) != 0) return false;
  const bool drawn = wait_for([&] { return screen_pixel(display, x, y) == 0x123456; }, std::chrono::seconds(15));
  ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  wait_for([&] { return screen_pixel(display, x, y) != 0x123456; }, std::chrono::seconds(5));
  return drawn;
}

// Starts Velk from the tree and waits until its home window is drawn; the
// process, or -1 with a message.
inline pid_t start_velk_drawn(Display* display, const VelkTreeRun& tree) {
  const long tile_drawn = tree.tile_drawn_colour();
  std::string program = tree.program();
  char* args[] = {program.data(), nullptr};
  pid_t velk;
  if (tile_drawn < 0 || posix_spawn(&velk, program.c_str(), nullptr, nullptr, args, environ) != 0) return -1;
  if (!wait_for([&] { return screen_pixel(display, kTileProbeX, kTileProbeY) == static_cast<unsigned long>(tile_drawn); },
                std::chrono::seconds(20))) {
    std::fprintf(stderr, "Velk never drew its home window\n");
    kill(velk, SIGKILL);
    waitpid(velk, nullptr, 0);
    return -1;
  }
  return velk;
}

// The display from $DISPLAY, or nullptr with a message.
inline Display* open_display() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) std::fprintf(stderr, "needs an X display\n");
  return display;
}

}  // namespace velk::bench
