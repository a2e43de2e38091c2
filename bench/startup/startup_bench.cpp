// Start-up of Velk beside a bare GTK window, in one run on one display:
//   - time from starting the program to its first drawn frame;
//   - time to settled: the last damage to the screen (XDamage on the root
//     window) before 700 ms without any, and the damage events up to then;
//   - resident memory of the idle window 4 s after that frame (the process
//     and any children it started);
//   - the start-up steps each program reports as they end (VELK_TRACE_START,
//     platform/start_steps.h): where the time to the first frame goes.
// Run under an X display:
//   scripts/with-xvfb build/bench/startup/velk_startup_bench build/tree [runs]
// Velk is "drawn" when the screen shows tile 1's face at its place: the skin,
// the chrome and the tiles have all been painted by then. The baseline,
// bare_skin_window, is a 900x600 GTK window that paints the same JPEG skin
// scaled to cover it, and a marker at the same place. The two programs take
// turns, so that a noisy neighbour hits both alike.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/extensions/Xdamage.h>

#include "bench/support/velk_tree_run.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using velk::bench::median;
using velk::bench::screen_pixel;

struct Program {
  std::string label;
  std::string path;
  unsigned long drawn_pixel;  // 0xRRGGBB at the watched place once drawn
  std::vector<double> ms, settled_ms, rss_mb;
  std::map<std::string, std::vector<double>> steps;  // ms after the start, by step
};

// The steps written to `path` ("velk start: STEP MS", the monotonic clock),
// the first of each kept, as ms after `t0`.
std::vector<std::pair<std::string, double>> read_steps(const std::string& path, Clock::time_point t0) {
  const double t0_ms = std::chrono::duration<double, std::milli>(t0.time_since_epoch()).count();
  std::vector<std::pair<std::string, double>> steps;
  std::ifstream in(path);
  const std::string prefix = "velk start: ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    const size_t space = line.rfind(' ');
    if (space <= prefix.size()) continue;
    const std::string step = line.substr(prefix.size(), space - prefix.size());
    if (std::any_of(steps.begin(), steps.end(), [&](const auto& s) { return s.first == step; })) continue;
    steps.emplace_back(step, std::atof(line.c_str() + space + 1) - t0_ms);
  }
  return steps;
}

constexpr double kQuietMs = 700;  // settled: no damage for this long

// Damage to the screen, noted with the time since the start: (ms, area).
struct Repaint {
  double ms;
  long area;
};

// Reads the damage events waiting on `display`, noting each.
void read_damage(Display* display, int damage_event, Clock::time_point t0, std::vector<Repaint>& seen) {
  while (XPending(display) > 0) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != damage_event + XDamageNotify) continue;
    const auto& d = reinterpret_cast<const XDamageNotifyEvent&>(event);
    seen.push_back({std::chrono::duration<double, std::milli>(Clock::now() - t0).count(),
                    static_cast<long>(d.area.width) * d.area.height});
  }
}

// The moment the screen settled: the last damage before a quiet spell.
double settled_at(const std::vector<Repaint>& seen) {
  for (size_t i = 0; i < seen.size(); ++i)
    if (i + 1 == seen.size() || seen[i + 1].ms - seen[i].ms >= kQuietMs) return seen[i].ms;
  return 0;
}

// Resident kilobytes of `pid` and of every process below it.
long resident_kb(pid_t pid) {
  long kb = 0;
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) kb += std::atol(line.c_str() + 6);
  std::error_code error;
  for (auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream children(task.path() / "children");
    for (pid_t child; children >> child;) kb += resident_kb(child);
  }
  return kb;
}

// One start: false when the window was never drawn.
bool run_once(Display* display, int damage_event, Program& p, int run) {
  constexpr int x = velk::bench::kTileProbeX, y = velk::bench::kTileProbeY;
  char* args[] = {p.path.data(), nullptr};
  pid_t pid;
  const Damage damage_object = XDamageCreate(display, DefaultRootWindow(display), XDamageReportRawRectangles);
  XSync(display, False);
  // What the last run's end still reports is not this run's.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::vector<Repaint> seen;
  read_damage(display, damage_event, Clock::now(), seen);
  seen.clear();
  // Its standard error, for the steps it reports.
  char log_path[] = "/tmp/velk-startup-steps-XXXXXX";
  const int log = mkstemp(log_path);
  if (log < 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, log, STDERR_FILENO);
  const auto t0 = Clock::now();
  const int spawned = posix_spawn(&pid, p.path.c_str(), &actions, nullptr, args, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(log);
  if (spawned != 0) {
    unlink(log_path);
    return false;
  }
  bool drawn = false;
  while (Clock::now() - t0 < std::chrono::seconds(15)) {
    read_damage(display, damage_event, t0, seen);
    if (screen_pixel(display, x, y) == p.drawn_pixel) {
      drawn = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  const double elapsed = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  if (drawn) {
    // Idle on its window for 4 s, watching what is drawn meanwhile.
    while (Clock::now() - t0 < std::chrono::milliseconds(static_cast<int>(elapsed) + 4000)) {
      read_damage(display, damage_event, t0, seen);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    p.ms.push_back(elapsed);
    p.settled_ms.push_back(settled_at(seen));
    p.rss_mb.push_back(resident_kb(pid) / 1024.0);
    std::printf("run %d %-6s %7.1f ms to drawn, settled at %7.1f ms, %6.1f MB resident; damage:", run,
                p.label.c_str(), elapsed, p.settled_ms.back(), p.rss_mb.back());
    for (const Repaint& d : seen)
      if (d.ms <= p.settled_ms.back()) std::printf(" %.0f(%ld)", d.ms, d.area);
    std::printf("\n       steps:");
    for (const auto& [step, ms] : read_steps(log_path, t0)) {
      p.steps[step].push_back(ms);
      std::printf(" %s %.1f,", step.c_str(), ms);
    }
    std::printf("\n");
  } else {
    std::fprintf(stderr, "run %d %s: never drawn\n", run, p.label.c_str());
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  unlink(log_path);
  XDamageDestroy(display, damage_object);
  // The next run must not see this one's pixels.
  while (screen_pixel(display, x, y) == p.drawn_pixel) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return drawn;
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
  int damage_event = 0, damage_error = 0;
  if (!XDamageQueryExtension(display, &damage_event, &damage_error)) {
    std::fprintf(stderr, "the X server has no DAMAGE extension\n");
    return 2;
  }
  velk::bench::VelkTreeRun tree(argv[1]);
  setenv("VELK_TRACE_START", "1", 1);
  const long tile_drawn = tree.tile_drawn_colour();
  if (tile_drawn < 0) return 2;

  const std::string here = std::filesystem::canonical("/proc/self/exe").parent_path();
  Program velk{"Velk", tree.program(), static_cast<unsigned long>(tile_drawn), {}, {}, {}, {}};
  Program bare{"bare", here + "/bare_skin_window", 0x123456, {}, {}, {}, {}};
  for (int i = 1; i <= runs; ++i) {
    if (!run_once(display, damage_event, bare, i) || !run_once(display, damage_event, velk, i)) return 1;
  }
  const double t_bare = median(bare.ms), t_velk = median(velk.ms);
  const double m_bare = median(bare.rss_mb), m_velk = median(velk.rss_mb);
  std::printf("start to first drawn frame: Velk median %.1f ms, bare GTK window %.1f ms, ratio %.2f (%d runs)\n",
              t_velk, t_bare, t_velk / t_bare, runs);
  const double s_bare = median(bare.settled_ms), s_velk = median(velk.settled_ms);
  std::printf("start to settled (%.0f ms quiet): Velk median %.1f ms, bare GTK window %.1f ms, ratio %.2f\n",
              kQuietMs, s_velk, s_bare, s_velk / s_bare);
  std::printf("resident 4 s after drawn:   Velk median %.1f MB, bare GTK window %.1f MB, ratio %.2f\n",
              m_velk, m_bare, m_velk / m_bare);
  // Where the time goes: each step's median, in Velk's order of steps.
  std::vector<std::pair<double, std::string>> order;
  for (const auto& [step, times] : velk.steps) order.emplace_back(median(times), step);
  std::sort(order.begin(), order.end());
  std::printf("start-up steps (median ms after the start):\n");
  for (const auto& [ms, step] : order) {
    auto b = bare.steps.find(step);
    if (b != bare.steps.end())
      std::printf("  %-18s Velk %6.1f   bare %6.1f\n", step.c_str(), ms, median(b->second));
    else
      std::printf("  %-18s Velk %6.1f\n", step.c_str(), ms);
  }
  XCloseDisplay(display);
}
