#pragma once
// The browser's windows on the headless backend, with a copy of the shipped
// installation tree as run directory and the vendor's server on loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>

#include "platform/codepage.h"
#include "platform/endpoints.h"
#include "platform/paths.h"
#include "shell/main_window.h"
#include "shell/shared_state.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/temp_dir.h"
#include "tests/toolkit/headless_fixture.h"

namespace velk::test {

// The program's own version: no update window opens by itself ten seconds
// after start-up (it is modal, and would hold a test's waits).
inline constexpr char kVersionPage[] = "2.0";

class ShellTest : public HeadlessTest {
 protected:
  ShellTest() {
    const char* tree = std::getenv("VELK_TREE_DIR");
    std::filesystem::copy(tree ? tree : "tree", dir_.native(),
                          std::filesystem::copy_options::recursive);
    // No model test starts a real program: the menu's feedback entry would
    // open the real mailer's window on the test display and leave it there.
    std::filesystem::remove(dir_.native() + "/Velk");
    std::filesystem::remove(dir_.native() + "/EcVelk/VelkFeedback");
    std::filesystem::remove(dir_.native() + "/EcVelk/VelkUpdate");  // so does the upgrade
    set_run_directory(dir_.text());
    vendor_.on("/marun.html", HttpReply::ok(kVersionPage, "text/plain"));
    // No test reaches outside: every host is the vendor's loopback server,
    // which knows only the paths a test gives it.
    for (const char* key : {"vendor", "baidu", "sogou", "taobao", "suggest", "guokr", "huanqiu",
                            "huanqiu_finance", "baidu_news", "video"})
      endpoints_[key] = vendor_.base_url();
    write_endpoints();
    ExitCleanup();  // shared state as at process start
  }
  ~ShellTest() override { unsetenv("VELK_ENDPOINTS"); }

  // Points one outside endpoint elsewhere through VELK_ENDPOINTS.
  void point_endpoint(const std::string& key, const std::string& base) {
    endpoints_[key] = base;
    write_endpoints();
  }
  void write_endpoints() {
    std::ofstream file(dir_.native() + "/endpoints.ini");
    file << "[endpoints]\r\n";
    for (const auto& [key, base] : endpoints_) file << key << "=" << base << "\r\n";
    file.close();
    setenv("VELK_ENDPOINTS", (dir_.native() + "/endpoints.ini").c_str(), 1);
    reload_endpoints_for_tests();
  }

  // A file of the run directory, by its GBK name, e.g. "\\icon\\标签5.gif".
  std::string native(const Text& relative) { return native_path(dir_.text() + relative); }
  // Written "a second ago", so that the tile reload, which leaves alone a
  // file changed in the last moments, takes it at once.
  void write_run_file(const Text& relative, const Bytes& bytes) {
    std::ofstream(native(relative), std::ios::binary) << bytes;
    std::filesystem::last_write_time(native(relative),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::seconds(1));
  }

  tk::Form& start() { return app().show(MainWindowDef()); }

  // Runs `step` `ms` from now on the GUI thread, even while a modal window
  // holds the loop (a timer of a helper window fires inside it).
  void after(int ms, std::function<void()> step) {
    auto& defs = helper_definitions();
    defs.push_back(std::make_unique<tk::FormDef>(
        "Later" + std::to_string(defs.size()), tk::Rect{0, 0, 0, 0},
        std::vector<tk::ControlSpec>{tk::TimerRow("t", ms)},
        std::vector<tk::Binding>{{"t", tk::Event::TimerFired, [step](tk::EventArgs& e) {
                                    e.control.set_timer_period(0);
                                    step();
                                  }}}));
    app().show(*defs.back());
  }
  // The helper windows' definitions outlive every App: a window refers to
  // its definition until the App that shows it is gone.
  static std::vector<std::unique_ptr<tk::FormDef>>& helper_definitions() {
    static std::vector<std::unique_ptr<tk::FormDef>> defs;
    return defs;
  }

  TempDir dir_;
  LoopbackHttpServer vendor_;
  std::map<std::string, std::string> endpoints_;
};

}  // namespace velk::test
