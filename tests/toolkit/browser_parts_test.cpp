// The browser window's pure parts: the names downloads are saved under, and
// which key does what in the page.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "toolkit/gtk/engine/download_names.h"
#include "toolkit/gtk/engine/page_keys.h"

namespace velk::tk {
namespace {

// Folder parts are stripped, and so are leading dots and spaces, control characters, and trailing
// dots and spaces. A name left empty becomes the fallback given as the second argument, as for
// "folder/", ".." and the two escape characters.
TEST(SafeDownloadName, KeepsOnlyAPlainVisibleName) {
  struct Case {
    std::string suggested, expected;
  } cases[] = {
      {"report.pdf", "report.pdf"},
      {"../../etc/passwd", "passwd"},
      {"C:\\Users\\x\\evil.exe", "evil.exe"},
      {".bashrc", "bashrc"},
      {"...hidden.tar.gz", "hidden.tar.gz"},
      {"a\tb\nc\x01\x7f.txt", "abc.txt"},
      {"name. . ", "name"},
      {"  spaced name.txt", "spaced name.txt"},
      {"folder/", "下载"},
      {"", "下载"},
      {"..", "下载"},
      {"\x1b\x1b", "下载"},
      {"报告 2026.pdf", "报告 2026.pdf"},
  };
  for (const Case& c : cases) EXPECT_EQ(SafeDownloadName(c.suggested, "下载"), c.expected) << c.suggested;
}

// A 300-byte stem of three-byte characters plus .pdf is cut to at most 200 bytes with .pdf kept.
// The stem length must stay a multiple of three, so no character is split. The 500-byte ASCII name
// has no extension and is cut to exactly 200 bytes.
TEST(SafeDownloadName, CutsALongNameAtACharacterBoundaryKeepingTheExtension) {
  std::string chinese;
  for (int i = 0; i < 100; ++i) chinese += "\xE6\x8A\xA5";  // 300 bytes of one CJK character
  const std::string name = SafeDownloadName(chinese + ".pdf", "x");
  EXPECT_LE(name.size(), 200u);
  EXPECT_EQ(name.substr(name.size() - 4), ".pdf");
  EXPECT_EQ((name.size() - 4) % 3, 0u) << "cut inside a character";
  const std::string plain = SafeDownloadName(std::string(500, 'a'), "x");
  EXPECT_EQ(plain, std::string(200, 'a'));
}

// Tries the name itself, then numbers from 1 upward. report.pdf and report (1).pdf are taken, so
// report (2).pdf is the first free name, while new.zip is free as it stands.
TEST(FirstFreeName, NumbersBeforeTheExtensionUntilAFreeName) {
  std::set<std::string> taken = {"report.pdf", "report (1).pdf", "README", ".profile"};
  auto is_taken = [&](const std::string& n) { return taken.count(n) > 0; };
  EXPECT_EQ(FirstFreeName("report.pdf", is_taken), "report (2).pdf");
  EXPECT_EQ(FirstFreeName("README", is_taken), "README (1)");
  EXPECT_EQ(FirstFreeName("new.zip", is_taken), "new.zip");
  // The number goes before the last dot, except when the only dot starts the name: .profile keeps
  // its whole name as the stem, and a.tar.gz is numbered before .gz alone.
  EXPECT_EQ(NumberedName(".profile", 1), ".profile (1)");
  EXPECT_EQ(NumberedName("a.tar.gz", 3), "a.tar (3).gz");
}

// Records what the keys asked for.
struct Recorder final : PageActions {
  // Every action the keys asked for, in order; run() looks only at the first.
  std::vector<std::string> done;
  void reload(bool past_cache) override { done.push_back(past_cache ? "reload past cache" : "reload"); }
  void back() override { done.push_back("back"); }
  void forward() override { done.push_back("forward"); }
  void stop() override { done.push_back("stop"); }
  void find() override { done.push_back("find"); }
  void zoom(int steps) override { done.push_back("zoom " + std::to_string(steps)); }
  void print() override { done.push_back("print"); }
  void toggle_full_screen() override { done.push_back("full screen"); }
};

// Builds a key press with the given key and modifiers and runs it at one stage. It checks that
// RunPageKey reports the key as taken exactly when some action was recorded, and returns that
// action or an empty string.
std::string run(guint keyval, guint state, KeyStage stage) {
  Recorder page;
  GdkEventKey key{};
  key.type = GDK_KEY_PRESS;
  key.keyval = keyval;
  key.state = state;
  const bool taken = RunPageKey(page, key, stage);
  EXPECT_EQ(taken, !page.done.empty());
  return page.done.empty() ? "" : page.done.front();
}

TEST(PageKeys, EachKeyDoesItsActionAtItsStage) {
  // Control, Shift and Alt masks, combined with | to build the modifier state of each case.
  constexpr guint C = GDK_CONTROL_MASK, S = GDK_SHIFT_MASK, A = GDK_MOD1_MASK;
  constexpr auto After = KeyStage::AfterPage, Before = KeyStage::BeforePage;
  struct Case {
    guint keyval, state;
    KeyStage stage;
    std::string action;
  } cases[] = {
      {GDK_KEY_F5, 0, After, "reload"},
      {GDK_KEY_F5, S, After, "reload past cache"},
      {GDK_KEY_r, C, After, "reload"},
      {GDK_KEY_R, C | S, After, "reload past cache"},
      {GDK_KEY_r, C | GDK_LOCK_MASK, After, "reload"},  // Caps Lock on
      {GDK_KEY_Left, A, Before, "back"},
      {GDK_KEY_Right, A, Before, "forward"},
      {GDK_KEY_Left, A, After, ""},  // taken before the page already
      {GDK_KEY_F5, 0, Before, ""},   // the page has it first
      {GDK_KEY_Escape, 0, After, "stop"},
      {GDK_KEY_f, C, After, "find"},
      {GDK_KEY_F, C | S, After, ""},
      {GDK_KEY_p, C, After, "print"},
      {GDK_KEY_F11, 0, After, "full screen"},
      {GDK_KEY_plus, C | S, After, "zoom 1"},
      {GDK_KEY_equal, C, After, "zoom 1"},
      {GDK_KEY_KP_Add, C, After, "zoom 1"},
      {GDK_KEY_minus, C, After, "zoom -1"},
      {GDK_KEY_KP_Subtract, C, After, "zoom -1"},
      {GDK_KEY_0, C, After, "zoom 0"},
      {GDK_KEY_f, 0, After, ""},
      {GDK_KEY_Left, 0, After, ""},
      {GDK_KEY_r, A, After, ""},
      {GDK_KEY_plus, 0, After, ""},
  };
  // A failing case prints the key's name, its modifier state and the stage.
  for (const Case& c : cases)
    EXPECT_EQ(run(c.keyval, c.state, c.stage), c.action)
        << gdk_keyval_name(c.keyval) << " state " << c.state << " stage " << int(c.stage);
}

// Zoom moves between fixed stops: one step from 1.0 gives 1.1 or 0.9, and two steps from 1.1 give
// 1.33. Zero steps resets to 1.0 from any level. The ends hold: 3.0 up stays 3.0, 5.0 up gives
// 3.0, and 0.25 five steps down gives 0.3. A level between stops starts from the nearer stop, so
// 1.08 goes up to 1.2 and 1.04 to 1.1.
TEST(PageKeys, ZoomMovesAlongTheStopsAndStaysWithinThem) {
  struct Case {
    double level;
    int steps;
    double expected;
  } cases[] = {
      {1.0, 1, 1.1}, {1.0, -1, 0.9}, {1.1, 2, 1.33}, {1.0, 0, 1.0}, {2.4, 0, 1.0},
      {3.0, 1, 3.0}, {0.3, -1, 0.3}, {1.08, 1, 1.2}, {1.04, 1, 1.1},  // from between stops: the nearer one
      {0.25, -5, 0.3}, {5.0, 1, 3.0},
  };
  // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place, so stops computed in
  // floating point still match these literals.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(NextZoomLevel(c.level, c.steps), c.expected) << c.level << " " << c.steps;
}

}  // namespace
}  // namespace velk::tk
