// The keyboard's walk on a small window: reading order, what Tab passes
// over, a button on a tile's highlight, a hint that opens a disabled box,
// stacked pictures, arrows in a grid, Enter and Space, Escape, and the
// pointer taking over from the keyboard.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/toolkit/headless_fixture.h"
#include "toolkit/keyboard.h"

namespace velk::tk {
namespace {

using test::HeadlessTest;

std::vector<std::string> clicks;
void note_click(EventArgs& e) { clicks.push_back(e.control.name()); }

// The hint over the closed box opens it, as the home window's hints do.
void open_box(EventArgs& e) {
  e.form["输入框"].set_disabled(false);
  e.form["输入框"].set_focus();
}

// Pointing at a tile moves the highlight (with its button) onto it.
void highlight_tile(EventArgs& e) {
  e.form["高亮"].move(e.control.left(), e.control.top() + 50, 100, 20);
}

const FormDef& keys_form() {
  static const FormDef def = [] {
    FormDef d{
        "KeysForm",
        {0, 0, 600, 400},
        {
            Spoken("关闭", {"关闭", Kind::PictureButton, 560, 0, 40, 40}),
            KeyOpens("输入框", Spoken("", {"提示", Kind::TransparentLabel, 100, 8, 300, 24}, AccessRole::Button)),
            Decorative({"标题条", Kind::PictureBox, 0, 0, 600, 40}),
            Spoken("转到", {"转到", Kind::PictureButton, 410, 8, 30, 24, "标题条"}),
            {"输入框", Kind::EditBox, 100, 8, 300, 24, "标题条", Pointer::Arrow, kDisabled},
            // Read before the grid though drawn at its side.
            ReadAt({0, 60}, Spoken("翻页", {"翻页", Kind::PictureButton, 560, 150, 40, 60})),
            {"格子", Kind::ShapeBox, 100, 70, 330, 170},
            {"高亮", Kind::ShapeBox, 0, 0, 0, 0, "格子"},
            Spoken("更换", {"更换", Kind::PictureBox, 80, 0, 20, 20, "高亮"}),
            {"块1", Kind::Label, 0, 0, 100, 70, "格子"},
            {"块2", Kind::Label, 110, 0, 100, 70, "格子"},
            {"块3", Kind::Label, 220, 0, 100, 70, "格子"},
            {"块4", Kind::Label, 0, 90, 100, 70, "格子"},
            {"块5", Kind::Label, 110, 90, 100, 70, "格子", Pointer::Arrow, kDisabled},
            {"块6", Kind::Label, 220, 90, 100, 70, "格子"},
            // Two pictures of a rotation in one place: the top one counts.
            Spoken("上图", {"上图", Kind::PictureBox, 20, 260, 200, 100}),
            Spoken("下图", {"下图", Kind::PictureBox, 20, 260, 200, 100}),
            Spoken("停放", {"停放", Kind::PictureButton, -300, 260, 40, 40}),
            Spoken("藏起", {"藏起", Kind::PictureButton, 300, 260, 40, 40, "", Pointer::Arrow, kHidden}),
            {"停用框", Kind::ShapeBox, 300, 300, 100, 60, "", Pointer::Arrow, kDisabled},
            Spoken("框内", {"框内", Kind::PictureButton, 10, 10, 40, 40, "停用框"}),
            Decorative({"边框", Kind::PictureButton, 0, 0, 600, 400}),
            {"勾选", Kind::CheckBox, 450, 300, 100, 20, "", Pointer::Arrow, 0, "记住"},
        },
    };
    d.escape_button = "关闭";
    for (const char* name : {"关闭", "转到", "翻页", "更换", "块1", "块2", "块3", "块4", "块5", "块6", "上图",
                             "下图", "停放", "藏起", "框内", "边框", "勾选"})
      d.bindings.push_back({name, Event::Clicked, note_click});
    d.bindings.push_back({"提示", Event::LeftPressed, open_box});
    for (const char* tile : {"块1", "块2", "块3", "块4", "块5", "块6"})
      d.bindings.push_back({tile, Event::MouseMoved, highlight_tile});
    d.bindings.push_back({"关闭", Event::Clicked, [](EventArgs& e) { e.form.app().close(e.form); }});
    return d;
  }();
  return def;
}

class KeyboardModel : public HeadlessTest {
 protected:
  KeyboardModel() { clicks.clear(); }
  Form& form() { return app().show(keys_form()); }
  std::vector<std::string> order(Form& f) {
    std::vector<std::string> names;
    for (Control* c : FocusOrder(f)) names.push_back(c->name());
    return names;
  }
  std::string focus(Form& f) { return f.focus() ? f.focus()->name() : "(none)"; }
  std::string tab(Form& f, bool back = false) {
    app().key_pressed(f, key::kTab, back);
    return focus(f);
  }
};

TEST_F(KeyboardModel, TabStopsInReadingOrderAtWhatTheUserCanReachNow) {
  Form& f = form();
  // Decorative, hidden, parked, disabled (or inside a disabled box),
  // covered: none is a stop. The hint stands in the closed box's place.
  EXPECT_EQ(order(f), (std::vector<std::string>{"提示", "转到", "关闭", "翻页", "块1", "块2", "块3", "块4", "块6",
                                                "上图", "勾选"}));
  // Tab onto the hint opens the box, which is the stop from then on.
  EXPECT_EQ(tab(f), "输入框");
  EXPECT_FALSE(f["输入框"].disabled());
  EXPECT_EQ(order(f).front(), "输入框");
  EXPECT_EQ(tab(f), "转到");
  EXPECT_EQ(tab(f), "关闭");
  EXPECT_EQ(tab(f, true), "转到");
  EXPECT_EQ(tab(f, true), "输入框");
  EXPECT_EQ(tab(f, true), "勾选") << "Shift+Tab from the first goes round to the last";
  EXPECT_EQ(tab(f), "输入框") << "and Tab from the last to the first";
  EXPECT_TRUE(clicks.empty()) << "walking clicks nothing";
}

TEST_F(KeyboardModel, AButtonOnATilesHighlightFollowsTheTile) {
  Form& f = form();
  Control& tile2 = f["块2"];
  app().focus_by_keyboard(tile2);
  // Reaching the tile shows what pointing at it shows: the highlight.
  EXPECT_EQ(f["高亮"].left(), tile2.left());
  EXPECT_TRUE(tile2.hovered());
  EXPECT_EQ(tab(f), "更换");
  EXPECT_EQ(tab(f), "块3");
  EXPECT_EQ(f["高亮"].left(), f["块3"].left()) << "the highlight moved on with the focus";
  EXPECT_EQ(tab(f), "更换");
  app().key_pressed(f, key::kEnter);
  EXPECT_EQ(clicks, std::vector<std::string>{"更换"});
}

TEST_F(KeyboardModel, ArrowsMoveWithinTheGridOnly) {
  Form& f = form();
  const struct {
    const char* from;
    int arrow;
    const char* to;
  } cases[] = {
      {"块1", key::kRight, "块2"}, {"块2", key::kRight, "块3"}, {"块3", key::kRight, "块3"},  // no wrap
      {"块3", key::kDown, "块6"},  {"块6", key::kLeft, "块4"},  // over the disabled one
      {"块4", key::kUp, "块1"},    {"块1", key::kLeft, "块1"},  {"块4", key::kDown, "块4"},  // nothing below in the grid
  };
  for (const auto& c : cases) {
    app().focus_by_keyboard(f[c.from]);
    app().key_pressed(f, c.arrow);
    EXPECT_EQ(focus(f), c.to) << c.from << " arrow " << c.arrow;
  }
  EXPECT_TRUE(clicks.empty());
}

TEST_F(KeyboardModel, EnterAndSpaceClickEscapeActsOnTheCloseButton) {
  Form& f = form();
  app().focus_by_keyboard(f["翻页"]);
  app().key_pressed(f, key::kEnter);
  app().focus_by_keyboard(f["勾选"]);
  app().key_pressed(f, key::kSpace);
  EXPECT_TRUE(f["勾选"].checked());
  app().key_pressed(f, key::kSpace);
  EXPECT_FALSE(f["勾选"].checked());
  EXPECT_EQ(clicks, (std::vector<std::string>{"翻页", "勾选", "勾选"}));
  // An edit box keeps Enter for its own handlers.
  ASSERT_EQ(tab(f), "输入框");
  EXPECT_FALSE(app().key_pressed(f, key::kEnter));
  app().key_pressed(f, key::kEscape);
  EXPECT_FALSE(f.is_open());
  EXPECT_EQ(clicks.back(), "关闭");
}

TEST_F(KeyboardModel, APressWithThePointerEndsTheKeyboardFocus) {
  Form& f = form();
  app().focus_by_keyboard(f["块1"]);
  ASSERT_EQ(focus(f), "块1");
  press(f["块6"]);
  EXPECT_EQ(focus(f), "(none)");
  EXPECT_EQ(tab(f), "输入框") << "Tab starts again from the first stop (the hint, which opens the box)";
}

TEST_F(KeyboardModel, TabGoesOnFromAControlThatItsOwnClickHid) {
  Form& f = form();
  f.bind("块2", Event::Clicked, [](EventArgs& e) { e.control.set_visible(false); });
  app().focus_by_keyboard(f["块2"]);
  app().key_pressed(f, key::kEnter);
  ASSERT_FALSE(f["块2"].visible());
  EXPECT_EQ(tab(f), "块3");
}

}  // namespace
}  // namespace velk::tk
