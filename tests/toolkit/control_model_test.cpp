// Property semantics of the control model and how input finds its control.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/toolkit/headless_fixture.h"

namespace velk::tk {
namespace {

using test::HeadlessTest;

// Top of the z-order first, as the design tables list them.
const FormDef& panel_form() {
  // The seventh field of a row names its parent, and a child's place is relative to that parent.
  // So 编辑框 at 20,10 inside 框 at 0,150 covers window points from 20,160. The last field of the two
  // 页 rows is the tab page each belongs to.
  static const FormDef def{
      "PanelForm",
      {50, 50, 400, 300},
      {
          {"上层", Kind::PictureBox, 10, 10, 100, 100, "", Pointer::Hand},
          {"禁用", Kind::PictureButton, 150, 10, 80, 40, "", Pointer::Arrow, kDisabled},
          {"隐藏", Kind::Label, 250, 10, 50, 50, "", Pointer::Arrow, kHidden},
          {"框", Kind::ShapeBox, 0, 150, 200, 100},
          {"下层", Kind::Label, 10, 10, 120, 120},
          {"底下", Kind::Label, 150, 10, 80, 40},
          {"子", Kind::Label, 150, 50, 100, 70, "框"},
          {"编辑框", Kind::EditBox, 20, 10, 100, 26, "框"},
          {"列表", Kind::ListBox, 250, 100, 100, 90},
          {"选择夹", Kind::TabControl, 250, 200, 140, 90},
          {"页0", Kind::Label, 0, 0, 20, 20, "选择夹", Pointer::Arrow, 0, {}, 0, 0},
          {"页1", Kind::Label, 0, 0, 20, 20, "选择夹", Pointer::Arrow, 0, {}, 0, 1},
      },
  };
  return def;
}

class ControlModel : public HeadlessTest {
 protected:
  Form& form() { return app().show(panel_form()); }
};

// move() takes optional values. An omitted value keeps the current one, and -1 for the width or
// height keeps the size. For left or top, -1 is a real place. Every case starts from
// 10,10,200,200, so "only left" gives 7,10,200,200.
TEST_F(ControlModel, MoveKeepsOmittedValuesAndMinusOneSizes) {
  struct Case {
    const char* what;
    std::optional<int> l, t, w, h;
    Rect expected;
  };
  const Case cases[] = {
      {"all given", 1, 2, 3, 4, {1, 2, 3, 4}},
      {"only left", 7, std::nullopt, std::nullopt, std::nullopt, {7, 10, 200, 200}},
      {"minus one keeps the size", 5, 6, -1, -1, {5, 6, 200, 200}},
      {"minus one is a place", -1, -1, 30, 40, {-1, -1, 30, 40}},
      {"zero is a value", 0, 0, 0, 0, {0, 0, 0, 0}},
      {"negative places stay", -800, -130, std::nullopt, std::nullopt, {-800, -130, 200, 200}},
  };
  for (const Case& c : cases) {
    Control& lower = form()["下层"];
    // Reset before each case so one case's result does not carry into the next.
    lower.move(10, 10, 200, 200);
    lower.move(c.l, c.t, c.w, c.h);
    EXPECT_EQ(lower.rect(), c.expected) << c.what;
  }
}

// A window manager may have given the native window another size since: a
// window set to the place and size it already has is asked of the desktop
// again. A control inside a window is the program's own and is not.
TEST_F(ControlModel, AWindowSetToItsOwnPlaceIsAskedAgainAControlIsNot) {
  Form& f = form();
  std::vector<std::pair<std::string, Prop>> told;
  backend().on_change = [&](Control& c, Prop what) {
    if (what == Prop::Geometry || what == Prop::GeometryAskedAgain) told.emplace_back(c.name(), what);
  };
  // Setting the window's height to the one it already has reports GeometryAskedAgain.
  f.window().set_height(f.window().height());
  // 下层 already sits at 10,10,120,120, so this move reports nothing at all.
  f["下层"].move(10, 10, 120, 120);
  // A real change of the window's height reports Geometry.
  f.window().set_height(310);
  backend().on_change = nullptr;
  const std::vector<std::pair<std::string, Prop>> expected{
      {f.window().name(), Prop::GeometryAskedAgain},
      {f.window().name(), Prop::Geometry},
  };
  EXPECT_EQ(told, expected);
}

TEST_F(ControlModel, PicturesReadBackTheExactBytes) {
  Control& box = form()["上层"];
  // The length is given explicitly because the literal holds zero bytes. Only its first 18 bytes
  // are taken.
  const Bytes odd("GIF89a\0\xff\x80zero\0bytes", 18);
  box.set_picture(odd);
  // A background picture is also kept as given, even text that is no image.
  box.set_background_picture("not a picture at all");
  EXPECT_EQ(box.picture(), odd);
  EXPECT_EQ(box.picture().size(), 18u);
  EXPECT_EQ(box.background_picture(), "not a picture at all");
  // An empty picture reads back as empty.
  box.set_picture(Bytes());
  EXPECT_TRUE(box.picture().empty());
}

// children() lists the bottom first, so back() is the topmost control. Raising 子 reorders only 框's
// children and leaves 下层 on top of the window.
TEST_F(ControlModel, RaiseToTopReordersOnlyAmongSiblings) {
  Form& f = form();
  const auto& top_level = f.window().children();
  ASSERT_EQ(top_level.back(), &f["上层"]);  // first row is the topmost
  f["下层"].raise_to_top();
  EXPECT_EQ(f.window().children().back(), &f["下层"]);
  f["子"].raise_to_top();
  EXPECT_EQ(f["框"].children().back(), &f["子"]);
  EXPECT_EQ(f.window().children().back(), &f["下层"]);
}

// select() clamps: an index past the end picks the last item, and any negative index clears the
// selection. item_text outside the items gives an empty string.
TEST_F(ControlModel, ListSelectionClamps) {
  Control& list = form()["列表"];
  list.select(0);
  EXPECT_EQ(list.selection(), -1) << "an empty list selects nothing";
  for (const char* item : {"abc", "abd", "abe"}) list.add_item(item);
  struct Case {
    int requested, selected;
  };
  for (Case c : {Case{0, 0}, Case{2, 2}, Case{7, 2}, Case{-1, -1}, Case{-5, -1}, Case{1, 1}}) {
    list.select(c.requested);
    EXPECT_EQ(list.selection(), c.selected) << "requested " << c.requested;
  }
  EXPECT_EQ(list.item_text(1), "abd");
  EXPECT_EQ(list.item_text(3), "");
  EXPECT_EQ(list.item_text(-1), "");
  list.clear_items();
  EXPECT_EQ(list.item_count(), 0);
  EXPECT_EQ(list.selection(), -1);
}

// set_text with the same text raises nothing. The user edit and the change to empty each raise
// TextChanged once, with the new text already in place when the handler reads it.
TEST_F(ControlModel, EditBoxTextChangesRaiseTheEventOncePerChange) {
  Form& f = form();
  std::vector<Text> seen;
  f.bind("编辑框", Event::TextChanged, [&](EventArgs& a) { seen.push_back(a.control.text()); });
  f["编辑框"].set_text("你好");
  f["编辑框"].set_text("你好");  // unchanged: no event
  app().user_edited(f["编辑框"], "你好a");
  f["编辑框"].set_text("");
  EXPECT_EQ(seen, (std::vector<Text>{"你好", "你好a", ""}));
}

TEST_F(ControlModel, HitTestFindsTheTopmostControlThatTakesInput) {
  Form& f = form();
  struct Case {
    Point at;
    const char* expected;  // nullptr: the window itself
  };
  const Case cases[] = {
      {{50, 50}, "上层"},      // above 下层
      {{120, 120}, "下层"},    // only 下层 there
      {{160, 20}, "底下"},     // the disabled button lets the point through
      {{260, 20}, nullptr},    // hidden label: nothing there but the window
      {{30, 170}, "编辑框"},   // a child inside its parent
      {{5, 240}, "框"},        // the frame outside its children
      {{390, 290}, nullptr},   // window background
      {{255, 205}, "页0"},     // page 0 of the tab control shows
  };
  for (const Case& c : cases) {
    // A null result means the window itself, shown as "(window)" in the messages.
    Control* hit = app().hit_test(f, c.at);
    EXPECT_EQ(hit ? hit->name() : std::string("(window)"), c.expected ? c.expected : "(window)")
        << "at " << c.at.x << "," << c.at.y;
  }
  // A child is clipped by its parent: 子 reaches below 框's bottom edge.
  EXPECT_EQ(app().hit_test(f, {160, 245})->name(), "子");
  EXPECT_EQ(app().hit_test(f, {160, 255}), nullptr) << "outside 框, so not 子";
  // A 0x0 control takes nothing.
  f["上层"].move(0, 0, 0, 0);
  // With 上层 at 0x0, the point 50,50 falls through to 下层 below it.
  EXPECT_EQ(app().hit_test(f, {50, 50})->name(), "下层");
  // Switching the tab control's page changes which page's control is hit at the same point.
  f["选择夹"].set_current_page(1);
  EXPECT_EQ(app().hit_test(f, {255, 205})->name(), "页1");
}

TEST_F(ControlModel, ClickNeedsPressAndReleaseOnTheSameControl) {
  Form& f = form();
  int clicks = 0, presses = 0, window_presses = 0;
  f.bind("上层", Event::Clicked, [&](EventArgs&) { ++clicks; });
  f.bind("上层", Event::LeftPressed, [&](EventArgs& a) {
    ++presses;
    // The press at window point 50,50 is 40,40 inside 上层, which starts at 10,10.
    EXPECT_EQ(a.x, 40);  // in the control's own coordinates
    EXPECT_EQ(a.y, 40);
  });
  // An empty control name binds the window itself, which gets the press at 390,290, where no
  // control is.
  f.bind("", Event::LeftPressed, [&](EventArgs&) { ++window_presses; });
  app().left_pressed(f, {50, 50});
  app().left_released(f, {50, 50});
  app().left_pressed(f, {50, 50});
  // Released away from 上层, so this second press gives no click.
  app().left_released(f, {150, 150});  // released elsewhere
  app().left_pressed(f, {390, 290});
  // Two presses on 上层, a click from the first press and release only, and one press on the window.
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(window_presses, 1);
}

TEST_F(ControlModel, DisabledControlsTakeNoInput) {
  Form& f = form();
  int events = 0;
  for (Event e : {Event::Clicked, Event::LeftPressed, Event::MouseMoved})
    f.bind("禁用", e, [&](EventArgs&) { ++events; });
  f.bind("编辑框", Event::TextChanged, [&](EventArgs&) { ++events; });
  // While 禁用 is disabled, neither clicking nor hovering raises any of its three bound events.
  click(f["禁用"]);
  hover(f["禁用"]);
  f["编辑框"].set_disabled(true);
  // A user edit of a disabled edit box neither changes its text nor raises TextChanged.
  app().user_edited(f["编辑框"], "typed");
  EXPECT_EQ(events, 0);
  EXPECT_EQ(f["编辑框"].text(), "");
  f["禁用"].set_disabled(false);
  click(f["禁用"]);
  EXPECT_EQ(events, 2);  // pressed, clicked
}

TEST_F(ControlModel, PictureButtonsShowTheirLookForPointerAndPress) {
  Form& f = form();
  Control& button = f["禁用"];
  button.set_disabled(false);
  // The four pictures are kept for the normal, pointer-over, pressed and disabled looks.
  button.set_button_pictures("normal", "hover", "pressed", "disabled");
  EXPECT_EQ(button.current_button_picture(), "normal");
  hover(button);
  EXPECT_EQ(button.current_button_picture(), "hover");
  press(button);
  EXPECT_EQ(button.current_button_picture(), "pressed");
  // Releasing over the button goes back to the hover look, since the pointer is still on it.
  app().left_released(f, centre(button));
  EXPECT_EQ(button.current_button_picture(), "hover");
  // 390,290 is window background, so the pointer has left the button.
  app().mouse_moved(f, {390, 290});
  EXPECT_EQ(button.current_button_picture(), "normal");
  button.set_disabled(true);
  // Disabled shows its own picture, whatever the pointer did before.
  EXPECT_EQ(button.current_button_picture(), "disabled");
}

TEST_F(ControlModel, KeysGoToTheFocusedControl) {
  Form& f = form();
  std::vector<std::pair<std::string, int>> keys;
  auto record = [&](EventArgs& a) { keys.push_back({a.control.is_window() ? "" : a.control.name(), a.key}); };
  f.bind("编辑框", Event::KeyPressed, record);
  f.bind("", Event::KeyPressed, record);
  // With no control focused, the key goes to the window's binding, recorded with an empty name.
  app().key_pressed(f, key::kEnter);
  f["编辑框"].set_focus();
  EXPECT_TRUE(f["编辑框"].has_focus());
  app().key_pressed(f, key::kDown);
  app().key_pressed(f, key::kUp);
  // 13, 40 and 38 are the codes the test expects for key::kEnter, kDown and kUp.
  EXPECT_EQ(keys, (std::vector<std::pair<std::string, int>>{{"", 13}, {"编辑框", 40}, {"编辑框", 38}}));
}

TEST_F(ControlModel, UserPickOfAListItemRaisesItemSelected) {
  Form& f = form();
  Control& list = f["列表"];
  for (const char* item : {"一", "二"}) list.add_item(item);
  // -2 marks that no ItemSelected has arrived, because -1 is itself a selection index.
  int picked = -2;
  f.bind("列表", Event::ItemSelected, [&](EventArgs& a) { picked = a.index; });
  list.select(0);  // the program's own selection raises nothing
  EXPECT_EQ(picked, -2);
  app().user_selected(list, 1);
  EXPECT_EQ(picked, 1);
  EXPECT_EQ(list.selection(), 1);
}

TEST_F(ControlModel, HyperlinksTipsAndWindowMessagesToTheWindowSystem) {
  Form& f = form();
  f["下层"].set_link_address("http://example.com/");
  EXPECT_EQ(f["下层"].link_address(), "http://example.com/");
  f["底下"].register_tip(f["上层"], "单击切换引擎");
  EXPECT_EQ(f["上层"].tooltip(), "单击切换引擎");

  // Of these three messages only the non-client press on the caption leads to a drag. The posted
  // one waits until process_pending().
  app().send_message(f.window(), msg::kNcLeftButtonDown, msg::kHtCaption, 0);
  app().send_message(f.window(), msg::kNcLeftButtonDown, 1, 0);  // not the caption
  app().post_message(f.window(), msg::kNcMouseMove, 170, 0);     // accepted, no effect
  app().process_pending();
  EXPECT_EQ(backend().drags, std::vector<std::string>{"PanelForm"});
  // Position 2 minimises the window, as backend().minimised shows.
  f.window().set_position(2);
  EXPECT_EQ(backend().minimised, std::vector<std::string>{"PanelForm"});
}

// ---- windows made of parts

FormPart overlay_part() {
  // A part holds its rows, an empty list and its bindings. The binding reaches controls outside
  // the part through e.form, here 底 of the window the part is added to.
  return {"overlay",
          {{"盖", Kind::PictureBox, 0, 0, 60, 60},
           {"盖内", Kind::Label, 0, 0, 30, 30, "盖"},
           {"夹", Kind::TabControl, 100, 100, 80, 80},
           OnPage(0, {"第一页上", Kind::Label, 0, 0, 20, 20, "夹"}),
           OnPage(1, {"第二页上", Kind::Label, 0, 0, 20, 20, "夹"})},
          {},
          {{"盖内", Event::Clicked, [](EventArgs& e) { e.form["底"].set_caption("点了"); }}}};
}

TEST_F(ControlModel, PartsAddRowsAndBindingsAndTheStackingOrdersTheTopLevel) {
  static const FormDef def = [] {
    // TimerRow makes a control whose timer_period() is the given 500.
    FormDef d{"Composed", {0, 0, 200, 200}, {{"底", Kind::Label, 0, 0, 100, 100}, TimerRow("时钟", 500)}};
    d.add(overlay_part());
    d.stacking = {"盖", "夹", "底"};  // the part's box above the window's own label
    return d;
  }();
  Form& f = app().show(def);
  EXPECT_EQ(f["时钟"].timer_period(), 500);
  // 盖内 sits inside 盖, which the stacking puts above 底, so it is hit at 10,10.
  EXPECT_EQ(app().hit_test(f, {10, 10}), &f["盖内"]) << "the part's rows stand above as stacked";
  EXPECT_EQ(app().hit_test(f, {50, 50}), &f["盖"]);
  // 80,80 is outside 盖's 60x60 and inside 底, which is below it.
  EXPECT_EQ(app().hit_test(f, {80, 80}), &f["底"]);
  click(f["盖内"]);
  EXPECT_EQ(f["底"].caption(), "点了") << "the part's binding runs";
  // Rows made with OnPage show with their page only.
  EXPECT_TRUE(f["第一页上"].shown());
  EXPECT_FALSE(f["第二页上"].shown());
  f["夹"].set_current_page(1);
  EXPECT_FALSE(f["第一页上"].shown());
  EXPECT_TRUE(f["第二页上"].shown());
}

// Each case adds overlay_part to a window with its own rows and stacking. show() must throw
// std::logic_error with the given words in its message and leave the window closed. The stacking
// must list every top-level control exactly once and no child, and a part's names must not clash
// with the window's.
TEST_F(ControlModel, AWindowWhoseRowsCannotFitIsRefusedWhenItOpens) {
  struct Case {
    const char* what;
    std::vector<ControlSpec> own;
    std::vector<std::string> stacking;
    const char* message;  // part of the refusal
  };
  const std::vector<Case> cases = {
      {"a part's name clashes with the window's", {{"盖", Kind::Label, 0, 0, 10, 10}}, {}, "part overlay"},
      {"the stacking leaves a control out", {{"底", Kind::Label, 0, 0, 10, 10}}, {"盖", "夹"}, "leaves out 底"},
      {"the stacking names a child", {{"底", Kind::Label, 0, 0, 10, 10}}, {"盖", "夹", "底", "盖内"}, "盖内"},
      {"the stacking names one twice", {{"底", Kind::Label, 0, 0, 10, 10}}, {"盖", "夹", "底", "盖"}, "named twice"},
  };
  std::vector<std::unique_ptr<FormDef>> defs;  // a window keeps its definition
  for (const Case& c : cases) {
    // Each definition is its own heap object, so earlier definitions stay where they are as the
    // vector grows.
    defs.push_back(std::make_unique<FormDef>("Refused", Rect{0, 0, 100, 100}, c.own));
    defs.back()->add(overlay_part());
    defs.back()->stacking = c.stacking;
    try {
      app().show(*defs.back());
      // Reached only when show() did not throw.
      ADD_FAILURE() << c.what << ": opened";
    } catch (const std::logic_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << c.what << ": " << e.what();
    }
    // A refused window is not left open.
    EXPECT_FALSE(app().is_open(*defs.back())) << c.what;
  }
}

}  // namespace
}  // namespace velk::tk
