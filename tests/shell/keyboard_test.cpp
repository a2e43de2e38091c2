// The home window used from start-up with the keyboard alone, on the
// headless backend: the walk in reading order, a tile opened, a search with
// a chosen engine, the menu and the engine popup folded by Escape, a skin
// chosen and saved, and a tile customised in the site picker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini.h"
#include "search/engines.h"
#include "shell/browser_window.h"
#include "shell/shared_state.h"
#include "tests/shell/shell_fixture.h"
#include "windows/site_directory.h"
#include "windows/site_picker_window.h"
#include "windows/skin_window.h"

namespace velk {
namespace {

using namespace tk;
using test::ShellTest;

class Keyboard : public ShellTest {
 protected:
  Form& home() {
    Form& w = start();
    app().wait_ms(1500);  // past the start-up one-shots
    return w;
  }
  static std::string focus(const Form& w) { return w.focus() ? w.focus()->name() : "(none)"; }
  std::string tab(Form& w, bool back = false) {
    app().key_pressed(w, key::kTab, back);
    return focus(w);
  }
  // Tabs until `name` has the focus; fails after a whole round.
  void tab_to(Form& w, const std::string& name) {
    for (int i = 0; i < 80; ++i)
      if (tab(w) == name) return;
    FAIL() << "Tab never reached " << name;
  }
  std::vector<Text> opened() {
    Form* b = app().find(BrowserWindowDef());
    return b ? backend().web_history[&(*b)["超文本浏览框1"]].pages : std::vector<Text>{};
  }
};

TEST_F(Keyboard, TabWalksTheHomeWindowInReadingOrderAndEnterOpensTile3) {
  Form& w = home();
  std::vector<std::string> walked;
  for (int i = 0; i < 17; ++i) walked.push_back(tab(w));
  // The hints open their boxes as Tab reaches them; the carousel's arrow
  // comes before the tiles it turns away; the pencil on a tile's highlight
  // follows the tile.
  EXPECT_EQ(walked, (std::vector<std::string>{"编辑框1", "回车", "图形按钮18", "图形按钮17", "图形按钮16",
                                              "图形按钮15", "搜索引擎", "图形按钮6", "编辑框2", "搜索", "右箭头",
                                              "标签1", "图片框3", "标签2", "图片框3", "标签3", "图片框3"}));
  EXPECT_EQ(tab(w, true), "标签3");
  EXPECT_TRUE(opened().empty()) << "walking opens nothing";
  app().key_pressed(w, key::kEnter);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0], TileAddress[3]);
}

TEST_F(Keyboard, ArrowsWalkTheTileGrid) {
  Form& w = home();
  tab_to(w, "标签1");
  const struct {
    int arrow;
    const char* to;
  } steps[] = {{key::kRight, "标签2"}, {key::kDown, "标签6"}, {key::kDown, "标签10"}, {key::kDown, "标签10"},
               {key::kRight, "标签11"}, {key::kRight, "标签12"}, {key::kRight, "标签12"}, {key::kUp, "标签8"},
               {key::kLeft, "标签7"}};
  for (const auto& step : steps) {
    app().key_pressed(w, step.arrow);
    EXPECT_EQ(focus(w), step.to);
  }
  EXPECT_EQ(w["外形框2"].left(), w["标签7"].left()) << "the highlight stands on the focused tile";
}

TEST_F(Keyboard, ASearchWithAnEngineChosenByKeys) {
  Form& w = home();
  tab_to(w, "图形按钮6");
  app().key_pressed(w, key::kEnter);
  EXPECT_EQ(w["引擎"].left(), 203) << "the engine popup is open";
  EXPECT_EQ(focus(w), "百度") << "and has the focus";
  app().key_pressed(w, key::kDown);
  EXPECT_EQ(focus(w), "搜狗");
  app().key_pressed(w, key::kEnter);
  EXPECT_LT(w["引擎"].left(), 0) << "the choice folds the popup";
  EXPECT_EQ(focus(w), "搜索引擎") << "the focus is back on the engine choice";
  EXPECT_EQ(w["搜索引擎"].access_name(), "搜索引擎：搜狗");
  tab_to(w, "编辑框2");
  app().user_edited(w["编辑框2"], "键盘");
  app().key_pressed(w, key::kEnter);
  ASSERT_EQ(opened().size(), 1u);
  EXPECT_EQ(opened()[0], QueryUrl(Engine::Sogou, "键盘"));
}

TEST_F(Keyboard, EscapeFoldsTheMenuAndTheEnginePopupAndGivesTheFocusBack) {
  Form& w = home();
  tab_to(w, "图形按钮18");
  app().key_pressed(w, key::kSpace);
  EXPECT_EQ(w["菜单"].width(), 100) << "the menu is open";
  EXPECT_EQ(focus(w), "意见反馈");
  EXPECT_EQ(tab(w), "关于Velk");
  app().key_pressed(w, key::kEscape);
  EXPECT_EQ(w["菜单"].width(), 0);
  EXPECT_EQ(focus(w), "图形按钮18");

  tab_to(w, "图形按钮6");
  app().key_pressed(w, key::kEnter);
  ASSERT_EQ(w["引擎"].left(), 203);
  app().key_pressed(w, key::kEscape);
  EXPECT_LT(w["引擎"].left(), 0);
  EXPECT_EQ(focus(w), "搜索引擎");
  EXPECT_TRUE(app().is_open(MainWindowDef())) << "Escape never closes the home window";
}

TEST_F(Keyboard, Skin4ChosenAndSavedWithKeysOnly) {
  Form& w = home();
  tab_to(w, "图形按钮17");
  app().key_pressed(w, key::kEnter);
  Form* chooser = app().find(SkinWindowDef());
  ASSERT_NE(chooser, nullptr);
  tab_to(*chooser, "图片框6");  // 皮肤4
  app().key_pressed(*chooser, key::kEnter);
  EXPECT_TRUE((*chooser)["图片框6"].disabled()) << "the preview marks the choice";
  EXPECT_EQ(tab(*chooser), "图片框7") << "Tab goes on from the chosen thumbnail";
  EXPECT_EQ(tab(*chooser), "图片框1");
  app().key_pressed(*chooser, key::kEnter);
  EXPECT_FALSE(app().is_open(SkinWindowDef()));
  EXPECT_EQ(read_ini(dir_.text() + "\\velkEc.ec", "Marun", "皮肤"), "皮肤4");

  // Escape closes the chooser as its close button does.
  app().key_pressed(w, key::kEnter);
  ASSERT_TRUE(app().is_open(SkinWindowDef()));
  app().key_pressed(*app().find(SkinWindowDef()), key::kEscape);
  EXPECT_FALSE(app().is_open(SkinWindowDef()));
}

TEST_F(Keyboard, ATileIsCustomisedInTheSitePickerWithKeysOnly) {
  Form& w = home();
  tab_to(w, "标签2");
  EXPECT_EQ(tab(w), "图片框3") << "the pencil on tile 2's highlight";
  Text picked;
  after(10, [&] {
    Form* picker = app().find(SitePickerWindowDef());
    ASSERT_NE(picker, nullptr);
    // The categories come first; the second one's page, then its first logo.
    tab_to(*picker, "图形按钮2");
    app().key_pressed(*picker, key::kEnter);
    ASSERT_EQ((*picker)["高级选择夹1"].current_page(), 1);
    for (int i = 0; i < 20 && !picked.size(); ++i) {
      Control* f = picker->focus();
      if (f && f->parent() == &(*picker)["外形框2"]) picked = f->access_name();
      if (picked.empty()) tab(*picker);
    }
    ASSERT_FALSE(picked.empty()) << "Tab reaches the page's logos";
    app().key_pressed(*picker, key::kRight);  // the logo beside it
    picked = picker->focus()->access_name();
    app().key_pressed(*picker, key::kEnter);
  });
  app().key_pressed(w, key::kEnter);
  EXPECT_FALSE(app().is_open(SitePickerWindowDef()));
  EXPECT_EQ(read_ini(dir_.text() + "\\velkZui.t", "标签2", "标题"), picked);
  EXPECT_EQ(w["透明标签1"].caption(), picked) << "the highlight on tile 2 shows the new title";
}

}  // namespace
}  // namespace velk
