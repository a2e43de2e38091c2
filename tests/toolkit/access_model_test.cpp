// What the model tells a screen reader: roles from a control's kind and
// bindings, names from the table, a caption or another control's caption,
// and the click a reader's action (or a key) makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/headless_fixture.h"

namespace velk::tk {
namespace {

using test::HeadlessTest;

// Filled by the bindings of reader_form. It lives for the whole test program, so a test that
// checks it clears it first.
std::vector<std::string> events;
void note(EventArgs& e) {
  // Records the control's name with "pressed" for LeftPressed and "clicked" for any other event,
  // so a reader action that presses and then clicks shows as two entries.
  events.push_back(e.control.name() + (e.event == Event::LeftPressed ? " pressed" : " clicked"));
}

// Built once in a static so the definition outlives every window shown from it.
const FormDef& reader_form() {
  static const FormDef def = [] {
    FormDef d{
        "ReaderForm",
        {0, 0, 400, 300},
        {
            Spoken("退出", {"关闭", Kind::PictureButton, 360, 0, 40, 40}),
            {"标题", Kind::Label, 0, 0, 100, 20, "", Pointer::Arrow, 0, "标题文字"},
            {"图块", Kind::Label, 0, 40, 120, 73, "", Pointer::Hand},
            {"花边", Kind::PictureBox, 0, 120, 40, 40},
            Spoken("标志", {"标志图", Kind::PictureBox, 50, 120, 40, 40}),
            SpokenBy("说明", {"焦点", Kind::PictureBox, 100, 120, 200, 100}, AccessRole::Link),
            Decorative({"说明", Kind::HyperlinkBox, 0, 80, 200, 20, "焦点"}),
            Decorative({"拖动条", Kind::PictureBox, 0, 280, 400, 20}),
            {"框", Kind::ShapeBox, 0, 230, 100, 40},
            {"勾选", Kind::CheckBox, 120, 230, 80, 20, "", Pointer::Arrow, 0, "记住"},
            {"停用", Kind::PictureButton, 300, 230, 40, 40, "", Pointer::Arrow, kDisabled},
            {"藏起", Kind::PictureButton, 340, 230, 40, 40, "", Pointer::Arrow, kHidden},
        },
    };
    // Each control named here gets a press and a click binding. 标题, 花边, 标志图, 说明 and 框 get none.
    for (const char* name : {"关闭", "图块", "焦点", "拖动条", "勾选", "停用", "藏起"}) {
      d.bindings.push_back({name, Event::LeftPressed, note});
      d.bindings.push_back({name, Event::Clicked, note});
    }
    return d;
  }();
  return def;
}

class AccessModel : public HeadlessTest {
 protected:
  Form& form() { return app().show(reader_form()); }
};

// 图块 is a Label with bindings and comes out as Link, while 标题, an unbound Label, stays Label. 拖动条
// is bound yet Decorative because the table marks it so.
TEST_F(AccessModel, RolesComeFromTheKindAndWhetherTheControlIsClicked) {
  Form& f = form();
  const struct {
    const char* control;
    AccessRole role;
  } cases[] = {
      {"关闭", AccessRole::Button},     {"标题", AccessRole::Label},     {"图块", AccessRole::Link},
      {"花边", AccessRole::Decorative}, {"标志图", AccessRole::Picture}, {"焦点", AccessRole::Link},
      {"说明", AccessRole::Decorative}, {"拖动条", AccessRole::Decorative}, {"框", AccessRole::Decorative},
      {"勾选", AccessRole::CheckBox},
  };
  for (const auto& c : cases) EXPECT_EQ(f[c.control].access_role(), c.role) << c.control;
  EXPECT_EQ(f.window().access_role(), AccessRole::Window);
  EXPECT_TRUE(f["拖动条"].takes_input());  // decorative by the table, not for want of a binding
  // 花边 has neither a binding nor a table entry, so it takes no input.
  EXPECT_FALSE(f["花边"].takes_input());
}

TEST_F(AccessModel, NamesFollowTheTableTheCaptionAndTheNamingControl) {
  Form& f = form();
  EXPECT_EQ(f["关闭"].access_name(), "退出");
  // 标题 has no table entry, so its name follows its caption: first the one from its row, then any
  // set later.
  EXPECT_EQ(f["标题"].access_name(), "标题文字");
  f["标题"].set_caption("新的标题");
  EXPECT_EQ(f["标题"].access_name(), "新的标题");
  // A tile has no name until one is set on it.
  EXPECT_EQ(f["图块"].access_name(), "");
  f["图块"].set_access_name("百度");  // a tile named by the tiles file
  EXPECT_EQ(f["图块"].access_name(), "百度");
  // 焦点 is named by 说明 through SpokenBy, so its name follows 说明's caption and is empty while that
  // is empty.
  EXPECT_EQ(f["焦点"].access_name(), "");
  f["说明"].set_caption("今日头条");  // a worker fills the caption
  EXPECT_EQ(f["焦点"].access_name(), "今日头条");
}

TEST_F(AccessModel, AReaderActionPressesAndClicksOnlyWhatCanBeUsed) {
  Form& f = form();
  events.clear();
  // One activation gives a press and then a click, in that order.
  app().activate(f["关闭"]);
  EXPECT_EQ(events, (std::vector<std::string>{"关闭 pressed", "关闭 clicked"}));
  events.clear();
  app().activate(f["勾选"]);
  // Activating a check box also toggles its checked state.
  EXPECT_TRUE(f["勾选"].checked());
  // 停用 is disabled and 藏起 hidden, so these two activations add nothing to events.
  app().activate(f["停用"]);
  app().activate(f["藏起"]);
  EXPECT_EQ(events, (std::vector<std::string>{"勾选 pressed", "勾选 clicked"}));
}

TEST_F(AccessModel, ANamingControlThatDoesNotExistIsRefused) {
  static const FormDef bad{"BadReaderForm",
                           {0, 0, 100, 100},
                           {SpokenBy("无此控件", {"图", Kind::PictureBox, 0, 0, 10, 10})}};
  // SpokenBy names a control that is not in the form, so show() throws instead of opening the
  // window.
  EXPECT_THROW(app().show(bad), std::logic_error);
}

}  // namespace
}  // namespace velk::tk
