// What a screen reader gets of the real programs: with an accessibility bus
// of the test's own, each window's tree is read over AT-SPI (as Orca reads
// it) and every showing object that the user acts on must have a name and
// a role that says what it does, never a nameless "panel". The counts of
// each window are printed for the record. A tile is opened through the
// reader's own "click" action, which must act as a click does.
#include <atspi/atspi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <sstream>

#include "tests/gui/velk_program.h"

namespace velk {
namespace {

// A session bus and an accessibility bus of the test's own, for the test
// and the programs it starts.
class AccessibilityBus {
 public:
  AccessibilityBus() {
    const std::string out = command_output("dbus-daemon --session --fork --print-address=1 --print-pid=1");
    std::istringstream lines(out);
    std::getline(lines, session_address_);
    lines >> session_pid_;
    setenv("DBUS_SESSION_BUS_ADDRESS", session_address_.c_str(), 1);
    unsetenv("AT_SPI_BUS_ADDRESS");
    unsetenv("NO_AT_BRIDGE");
    const char* launcher = "/usr/libexec/at-spi-bus-launcher";
    char* argv[] = {const_cast<char*>(launcher), const_cast<char*>("--launch-immediately"), nullptr};
    posix_spawn(&launcher_pid_, launcher, nullptr, nullptr, argv, environ);
    // The launcher says where its bus is once it runs.
    for (int i = 0; i < 100 && address_.empty(); ++i) {
      const std::string reply = command_output(
          "dbus-send --session --dest=org.a11y.Bus --print-reply=literal /org/a11y/bus org.a11y.Bus.GetAddress "
          "2>/dev/null");
      if (reply.find("unix:") != std::string::npos) address_ = reply.substr(reply.find("unix:"));
      else std::this_thread::sleep_for(100ms);
    }
    if (!address_.empty()) setenv("AT_SPI_BUS_ADDRESS", address_.c_str(), 1);
  }
  ~AccessibilityBus() {
    if (launcher_pid_ > 0) {
      kill(launcher_pid_, SIGTERM);
      waitpid(launcher_pid_, nullptr, 0);
    }
    if (session_pid_ > 0) kill(session_pid_, SIGTERM);
    unsetenv("AT_SPI_BUS_ADDRESS");
    unsetenv("DBUS_SESSION_BUS_ADDRESS");
  }
  bool ready() const { return !address_.empty(); }

 private:
  std::string session_address_, address_;
  pid_t session_pid_ = -1, launcher_pid_ = -1;
};

std::string take(gchar* s) {
  std::string out = s ? s : "";
  g_free(s);
  return out;
}

// One object of a window's tree as the reader has it.
struct ReadObject {
  std::string role, name;
  bool showing = false;
  bool acts = false;  // offers an action, or is a kind the user types into
  int depth = 0;
};

bool is_input_role(AtspiRole role) {
  switch (role) {
    case ATSPI_ROLE_PUSH_BUTTON:
    case ATSPI_ROLE_LINK:
    case ATSPI_ROLE_ENTRY:
    case ATSPI_ROLE_TEXT:
    case ATSPI_ROLE_CHECK_BOX:
    case ATSPI_ROLE_RADIO_BUTTON:
    case ATSPI_ROLE_PAGE_TAB:
    case ATSPI_ROLE_LIST:
      return true;
    default:
      return false;
  }
}

void walk(AtspiAccessible* obj, int depth, std::vector<ReadObject>& out) {
  ReadObject o;
  o.depth = depth;
  const AtspiRole role = atspi_accessible_get_role(obj, nullptr);
  o.role = take(atspi_accessible_get_role_name(obj, nullptr));
  o.name = take(atspi_accessible_get_name(obj, nullptr));
  if (AtspiStateSet* states = atspi_accessible_get_state_set(obj)) {
    o.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    g_object_unref(states);
  }
  int actions = 0;
  if (AtspiAction* action = atspi_accessible_get_action_iface(obj)) {
    actions = atspi_action_get_n_actions(action, nullptr);
    g_object_unref(action);
  }
  o.acts = actions > 0 || is_input_role(role);
  out.push_back(o);
  // The page inside the browser window is the engine's own tree.
  if (role == ATSPI_ROLE_DOCUMENT_WEB || role == ATSPI_ROLE_TABLE) return;
  const int n = atspi_accessible_get_child_count(obj, nullptr);
  for (int i = 0; i < n && i < 500; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(obj, i, nullptr);
    if (!child) continue;
    walk(child, depth + 1, out);
    g_object_unref(child);
  }
}

// The program's top-level window of this name (UTF-8), or null.
AtspiAccessible* find_window(const std::string& app_name, const std::string& title) {
  AtspiAccessible* desktop = atspi_get_desktop(0);
  AtspiAccessible* found = nullptr;
  const int apps = atspi_accessible_get_child_count(desktop, nullptr);
  for (int i = 0; i < apps && !found; ++i) {
    AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
    if (!app) continue;
    if (take(atspi_accessible_get_name(app, nullptr)) == app_name) {
      const int windows = atspi_accessible_get_child_count(app, nullptr);
      for (int w = 0; w < windows && !found; ++w) {
        AtspiAccessible* window = atspi_accessible_get_child_at_index(app, w, nullptr);
        if (window && take(atspi_accessible_get_name(window, nullptr)) == title) found = window;
        else if (window) g_object_unref(window);
      }
    }
    g_object_unref(app);
  }
  g_object_unref(desktop);
  return found;
}

AtspiAccessible* wait_for_reader_window(const std::string& app_name, const std::string& title) {
  for (int i = 0; i < 200; ++i) {
    // The reader's library hears of programs and windows that come and go
    // through its main loop.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    if (AtspiAccessible* w = find_window(app_name, title)) return w;
    std::this_thread::sleep_for(100ms);
  }
  return nullptr;
}

// The first object of the tree with this role name and name.
AtspiAccessible* find_object(AtspiAccessible* obj, const std::string& role, const std::string& name) {
  if (take(atspi_accessible_get_role_name(obj, nullptr)) == role &&
      take(atspi_accessible_get_name(obj, nullptr)) == name)
    return ATSPI_ACCESSIBLE(g_object_ref(obj));
  const int n = atspi_accessible_get_child_count(obj, nullptr);
  for (int i = 0; i < n; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(obj, i, nullptr);
    if (!child) continue;
    AtspiAccessible* hit = find_object(child, role, name);
    g_object_unref(child);
    if (hit) return hit;
  }
  return nullptr;
}

// The object of the tree that has the focus, as "role name", or empty.
std::string focused_object(AtspiAccessible* obj) {
  bool focused = false;
  if (AtspiStateSet* states = atspi_accessible_get_state_set(obj)) {
    focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
    g_object_unref(states);
  }
  if (focused)
    return take(atspi_accessible_get_role_name(obj, nullptr)) + " " + take(atspi_accessible_get_name(obj, nullptr));
  const int n = atspi_accessible_get_child_count(obj, nullptr);
  for (int i = 0; i < n; ++i) {
    AtspiAccessible* child = atspi_accessible_get_child_at_index(obj, i, nullptr);
    if (!child) continue;
    std::string hit = focused_object(child);
    g_object_unref(child);
    if (!hit.empty()) return hit;
  }
  return {};
}

bool reader_click(AtspiAccessible* window, const std::string& role, const std::string& name) {
  AtspiAccessible* target = find_object(window, role, name);
  if (!target) return false;
  bool done = false;
  if (AtspiAction* action = atspi_accessible_get_action_iface(target)) {
    done = atspi_action_do_action(action, 0, nullptr);
    g_object_unref(action);
  }
  g_object_unref(target);
  return done;
}

struct WindowReport {
  std::string role;  // the window's own
  int named = 0, unnamed = 0, hidden = 0;
  std::map<std::string, int> roles;  // showing objects by role
  std::vector<std::string> faults;
};

// Reads a window's tree; a showing object the user acts on without a name,
// or any showing nameless panel, is a fault.
WindowReport read_window(AtspiAccessible* window, const std::string& label, bool print_tree) {
  std::vector<ReadObject> objects;
  walk(window, 0, objects);
  WindowReport r;
  r.role = objects.front().role;
  for (const ReadObject& o : objects) {
    if (!o.showing) {
      ++r.hidden;
      continue;
    }
    (o.name.empty() ? r.unnamed : r.named)++;
    ++r.roles[o.role];
    if (o.acts && o.name.empty()) r.faults.push_back(label + ": a " + o.role + " without a name");
    if (o.role == "panel" && o.name.empty()) r.faults.push_back(label + ": a panel without a name");
    if (print_tree) std::printf("  %*s%s \"%s\"\n", 2 * o.depth, "", o.role.c_str(), o.name.c_str());
  }
  std::printf("%-16s showing: %3d named, %3d unnamed; not showing: %3d;", label.c_str(), r.named, r.unnamed,
              r.hidden);
  for (const auto& [role, count] : r.roles) std::printf(" %s %d,", role.c_str(), count);
  std::printf("\n");
  return r;
}

class AccessibilityProgram : public VelkProgram {
 protected:
  // One bus for the whole run: the reader's library connects once.
  static void SetUpTestSuite() {
    bus_ = new AccessibilityBus;
    if (bus_->ready()) atspi_init();
  }
  static void TearDownTestSuite() {
    delete bus_;
    bus_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(bus_->ready()) << "no accessibility bus"; }

  // A secondary window of Velk reads as a dialog, a program's own window
  // as a frame.
  void expect_readable(const std::string& app, const std::string& title_gbk, const std::string& label,
                       const char* window_role = "frame") {
    AtspiAccessible* window = wait_for_reader_window(app, gbk_to_utf8(title_gbk));
    ASSERT_NE(window, nullptr) << label << ": no window \"" << gbk_to_utf8(title_gbk) << "\" in the tree";
    const WindowReport r = read_window(window, label, std::getenv("VELK_PRINT_TREE") != nullptr);
    g_object_unref(window);
    EXPECT_EQ(r.role, window_role) << label;
    EXPECT_GT(r.named, 1) << label;
    for (const std::string& fault : r.faults) ADD_FAILURE() << fault;
  }

  static AccessibilityBus* bus_;
};

AccessibilityBus* AccessibilityProgram::bus_ = nullptr;

TEST_F(AccessibilityProgram, EveryWindowOfVelkNamesWhatTheUserActsOn) {
  test::LoopbackHttpServer site;
  site.on("http://www.qq.com/", HttpReply::ok("<html><head><title>Tile</title></head><body><p>tile page</p></body></html>"));
  setenv("http_proxy", site.base_url().c_str(), 1);
  start(vendor_.base_url());
  unsetenv("http_proxy");
  ASSERT_TRUE(wait_for_window(20s));
  expect_readable("Velk", "Velk", "home window");

  // The tiles are named by the tiles file's titles; the reader's click
  // opens the tile's page in the browser window.
  AtspiAccessible* home = wait_for_reader_window("Velk", "Velk");
  ASSERT_NE(home, nullptr);
  ASSERT_TRUE(reader_click(home, "link", gbk_to_utf8("腾讯网"))) << "no tile named 腾讯网 with a click";
  ASSERT_TRUE(wait_until([&] { return !site.requests().empty(); }, 20s)) << "the tile's page was not asked for";
  expect_readable("Velk", "Tile - Velk", "browser window");

  // The skin chooser, the update window and the site picker, each opened
  // the way a reader would, then closed by its named close button.
  ASSERT_TRUE(reader_click(home, "push button", gbk_to_utf8("换肤")));
  expect_readable("Velk", "皮肤设置", "skin chooser", "dialog");
  if (AtspiAccessible* skins = wait_for_reader_window("Velk", gbk_to_utf8("皮肤设置"))) {
    EXPECT_TRUE(reader_click(skins, "push button", gbk_to_utf8("关闭")));
    g_object_unref(skins);
  }
  ASSERT_TRUE(reader_click(home, "push button", gbk_to_utf8("检测新版")));
  expect_readable("Velk", "Velk 新版更新", "update window", "dialog");
  if (AtspiAccessible* update = wait_for_reader_window("Velk", gbk_to_utf8("Velk 新版更新"))) {
    EXPECT_TRUE(reader_click(update, "push button", gbk_to_utf8("关闭")));
    g_object_unref(update);
  }
  std::this_thread::sleep_for(500ms);
  // The pencil shows on the highlight of the tile under the pointer.
  ASSERT_TRUE(run("xdotool mousemove " + std::to_string(kWindowAt.x + 200 + 60) + " " +
                  std::to_string(kWindowAt.y + 225 + 30)));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(reader_click(home, "push button", gbk_to_utf8("更换此网址")));
  expect_readable("Velk", "添加网址", "site picker", "dialog");
  g_object_unref(home);
}

// What the keys reach is what the reader hears has the focus: the tiles by
// their titles, the address box opened by Tab.
TEST_F(AccessibilityProgram, TheReaderFollowsTheKeyboardsFocus) {
  ASSERT_TRUE(run("xdotool mousemove 1000 700"));  // the pointer out of the way
  start(vendor_.base_url());
  ASSERT_TRUE(wait_for_window(20s));
  AtspiAccessible* home = wait_for_reader_window("Velk", "Velk");
  ASSERT_NE(home, nullptr);
  const auto focus_after = [&](int tabs) {
    std::string keys;
    for (int i = 0; i < tabs; ++i) keys += " Tab";
    EXPECT_TRUE(run("xdotool key --delay 80" + keys));
    std::this_thread::sleep_for(400ms);
    return focused_object(home);
  };
  EXPECT_EQ(focus_after(1), "text " + gbk_to_utf8("嗨！请输入网址")) << "the address box, opened";
  EXPECT_EQ(focus_after(1), "push button " + gbk_to_utf8("转到"));
  EXPECT_EQ(focus_after(10), "link " + gbk_to_utf8("百度一下，你就知道")) << "tile 1";
  EXPECT_EQ(focus_after(1), "push button " + gbk_to_utf8("更换此网址")) << "the pencil on its highlight";
  EXPECT_EQ(focus_after(1), "link " + gbk_to_utf8("新浪网")) << "tile 2";
  g_object_unref(home);
}

TEST_F(AccessibilityProgram, TheFeedbackWindowNamesWhatTheUserActsOn) {
  const std::string program = dir_.native() + "/EcVelk/VelkFeedback";
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
  expect_readable("VelkFeedback", "用户反馈与建议", "feedback window");
}

TEST_F(AccessibilityProgram, TheInstallerNamesWhatTheUserActsOn) {
  const std::string program = VELK_SETUP;
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  ASSERT_EQ(posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv, environ), 0);
  expect_readable("VelkSetup", "Velk 安装", "installer");
}

}  // namespace
}  // namespace velk
