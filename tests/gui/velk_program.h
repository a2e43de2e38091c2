#pragma once
// Runs the real Velk program from a copy of the installation tree, with the
// outside endpoints pointed at servers on loopback, and drives it as a user
// would: xdotool for the mouse and keyboard, screen pixels to look.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "platform/codepage.h"
#include "toolkit/gtk/gtk_backend.h"
#include "toolkit/picture.h"

extern char** environ;

namespace velk {

using namespace std::chrono_literals;
using test::HttpReply;
using tk::GtkBackend;

inline constexpr tk::Point kWindowAt{50, 50};  // the home window's designed place

inline bool run(const std::string& command) { return std::system(command.c_str()) == 0; }

// What a shell command printed, without the line break that ends it.
inline std::string command_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (std::fgets(buf, sizeof buf, p)) out += buf;
    pclose(p);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// A pixel of the screen, in the home window's coordinates.
inline uint32_t screen(int x, int y) {
  return GtkBackend::screen_pixel(kWindowAt.x + x, kWindowAt.y + y).value_or(0xFFFFFFFF);
}

class VelkProgram : public ::testing::Test {
 protected:
  VelkProgram() {
    const char* tree = std::getenv("VELK_TREE_DIR");
    std::filesystem::copy(tree ? tree : "tree", dir_.native(), std::filesystem::copy_options::recursive);
  }
  ~VelkProgram() override {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // Starts Velk with these endpoint lines ("vendor=http://...") in its
  // VELK_ENDPOINTS file.
  // The portal's sources not named there are the vendor's server too, so
  // that no test reaches outside.
  void start(const std::string& vendor, const std::string& more_endpoints = "") {
    std::string endpoints = "[endpoints]\r\nvendor=" + vendor + "\r\n" + more_endpoints;
    for (const char* key : {"guokr", "huanqiu", "huanqiu_finance", "baidu_news", "video"})
      if (more_endpoints.find("\n" + std::string(key) + "=") == std::string::npos &&
          more_endpoints.rfind(std::string(key) + "=", 0) == std::string::npos)
        endpoints += std::string(key) + "=" + vendor + "\r\n";
    std::ofstream(dir_.native() + "/endpoints.ini") << endpoints;
    setenv("VELK_ENDPOINTS", (dir_.native() + "/endpoints.ini").c_str(), 1);
    // Site data (cookies, local storage) in the test's own folder, kept
    // from one start to the next within the test. Not the cache folder:
    // where no session bus runs, the bus that Velk starts for itself, and
    // the accessibility bus with it, put their sockets there and outlive
    // the test's folder.
    setenv("XDG_DATA_HOME", (dir_.native() + "/xdg-data").c_str(), 1);
    std::string program = dir_.native() + "/Velk";
    char* argv[] = {program.data(), nullptr};
    // Its standard error, for the tests that read it (stderr_text()).
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (dir_.native() + "/velk-stderr.txt").c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0644);
    ASSERT_EQ(posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    unsetenv("VELK_ENDPOINTS");
    unsetenv("XDG_DATA_HOME");
  }

  // What Velk wrote to its standard error so far (every start of the test).
  std::string stderr_text() const {
    std::ifstream in(dir_.native() + "/velk-stderr.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Waits for the home window to be mapped; false after `limit`.
  bool wait_for_window(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (run("xdotool search --onlyvisible --name '^Velk$' >/dev/null 2>&1")) {
        std::this_thread::sleep_for(500ms);  // drawn
        return true;
      }
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }

  // A click at a place of the home window.
  void click(int x, int y) { click_screen(kWindowAt.x + x, kWindowAt.y + y); }
  void click_screen(int x, int y) {
    ASSERT_TRUE(run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"));
    std::this_thread::sleep_for(400ms);
  }
  // How many of Velk's windows are on the screen: the home window, titled
  // Velk, and the browser window, titled "<page> - Velk" (or Velk).
  static int velk_windows() {
    return std::atoi(command_output("xdotool search --onlyvisible --name '(^| - )Velk$' 2>/dev/null | wc -l").c_str());
  }

  // The shown windows titled so (`title`: a GBK pattern for xdotool's
  // --name), as the X server has them: their ids and places on the screen.
  // The places come from xwininfo: xdotool counts the frame of a window
  // that a manager decorated twice.
  struct ShownWindow {
    unsigned long id = 0;
    tk::Rect place;
  };
  static std::vector<ShownWindow> shown_windows(const std::string& title) {
    std::vector<ShownWindow> found;
    FILE* out = popen(("for id in $(xdotool search --onlyvisible --name '" + gbk_to_utf8(title) +
                       "' 2>/dev/null); do echo \"window $id\"; xwininfo -id $id; done")
                          .c_str(),
                      "r");
    if (!out) return found;
    char line[256];
    unsigned long id = 0;
    int value = 0;
    while (std::fgets(line, sizeof line, out)) {
      if (std::sscanf(line, "window %lu", &id) == 1) found.push_back({id, {}});
      if (found.empty()) continue;
      tk::Rect& r = found.back().place;
      if (std::sscanf(line, " Absolute upper-left X: %d", &value) == 1) r.left = value;
      if (std::sscanf(line, " Absolute upper-left Y: %d", &value) == 1) r.top = value;
      if (std::sscanf(line, " Width: %d", &value) == 1) r.width = value;
      if (std::sscanf(line, " Height: %d", &value) == 1) r.height = value;
    }
    pclose(out);
    return found;
  }
  // The place of the one shown window titled so, or nothing.
  static std::optional<tk::Rect> window_place(const std::string& title) {
    auto found = shown_windows(title);
    if (found.size() != 1) return std::nullopt;
    return found[0].place;
  }
  // A drag with the left button from one place of the screen to another,
  // slow enough for a window manager to take the window's move over.
  static void drag(tk::Point from, tk::Point to) {
    ASSERT_TRUE(run("xdotool mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) +
                    " mousedown 1 sleep 0.3 mousemove " + std::to_string((from.x + to.x) / 2) + " " +
                    std::to_string((from.y + to.y) / 2) + " sleep 0.1 mousemove " + std::to_string(to.x) + " " +
                    std::to_string(to.y) + " sleep 0.3 mouseup 1"));
    std::this_thread::sleep_for(300ms);
  }

  // Whether the running Velk has mapped a file whose path holds `name`.
  bool maps(const std::string& name) const {
    std::ifstream maps("/proc/" + std::to_string(pid_) + "/maps");
    for (std::string line; std::getline(maps, line);)
      if (line.find(name) != std::string::npos) return true;
    return false;
  }

  // The exit status, or -1 while the process still runs after `limit`.
  int wait_for_exit(std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  // Polls `done` every 50 ms; false after `limit`.
  static bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done()) return true;
      std::this_thread::sleep_for(50ms);
    }
    return done();
  }

  test::TempDir dir_;
  test::LoopbackHttpServer vendor_;
  pid_t pid_ = -1;
};
// Pixels of a picture as the home window shows it.
struct Shown {
  tk::Image image;
  tk::Rect place;
  uint32_t at(int x, int y) const {
    int px = (x - place.left) * image.width / place.width;
    int py = (y - place.top) * image.height / place.height;
    return image.at(px, py) & 0xFFFFFF;
  }
};

// A picture drawn as the background of a `box`-sized control.
inline Shown shown_as_background(std::string_view bytes, tk::Size box) {
  auto img = tk::decode_picture(bytes);
  return Shown{*img, tk::background_placement({img->width, img->height}, box)};
}

// A picture drawn at its own size from the top left.
inline Shown shown_as_picture(std::string_view bytes) {
  auto img = tk::decode_picture(bytes);
  return Shown{*img, {0, 0, img->width, img->height}};
}

// Tile N's face as the tree of `dir` ships it.
inline Shown tile_face(const test::TempDir& dir, int n) {
  std::ifstream in(dir.native() + "/icon/" + gbk_to_utf8("标签") + std::to_string(n) + ".gif",
                   std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return shown_as_picture(bytes);
}

}  // namespace velk
