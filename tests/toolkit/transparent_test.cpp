// The transparent painter on the headless backend: the kinds it accepts by
// class and style, what it keeps on a treated control, subclassing once,
// what a paint composes (the snapshot of what lies beneath, the glyph cell
// of a check box's state, the text and its format), and destroy undoing it
// all. A recording target stands in for the screen, which the GUI test
// checks pixel by pixel.
#include "toolkit/transparent.h"

#include <gtest/gtest.h>

#include "tests/toolkit/headless_fixture.h"

namespace velk::tk {
namespace {

using test::HeadlessTest;

// Window style bits checked after treatment. The treated control loses the first and gains the
// extended bit, and its parent window loses the second.
constexpr uint32_t kClipSiblings = 0x04000000, kClipChildren = 0x02000000, kExTransparent = 0x20;

// Each row gives a class name, a style and the kind TransparentKind must return, where 0 means
// refused. Class names match with case ("button" gives 0), and only names beginning "Afx:" give
// 99. For "Static" the style bits do not matter. For "Button", 0 and 1 give 3; 2, 3, 5 and 6 give
// 5; 4 and 9 give 6; 7 and 0xB give 4; 8 and 0x10 give 0; and 0x1000 added to 3 or 9 gives 3.
TEST(TransparentKind, DecidedByClassAndButtonStyle) {
  const struct {
    const char* class_name;
    uint32_t style;
    int kind;
  } rows[] = {
      {"Static", 0, 1},           {"Static", 0x50000000, 1},  {"Button", 0, 3},         {"Button", 1, 3},
      {"Button", 2, 5},           {"Button", 3, 5},           {"Button", 5, 5},         {"Button", 6, 5},
      {"Button", 3 | 0x1000, 3},  {"Button", 4, 6},           {"Button", 9, 6},         {"Button", 9 | 0x1000, 3},
      {"Button", 7, 4},           {"Button", 0xB, 4},         {"Button", 8, 0},         {"Button", 0x10, 0},
      {"SysLink", 0, 0},          {"ComboBox", 0, 0},         {"SysListView32", 0, 0},  {"tooltips_class32", 0, 0},
      {"msctls_progress32", 0, 0}, {"Afx:400000:8", 0, 99},   {"Afx:", 0, 99},          {"afx:lower", 0, 0},
      {"Afx", 0, 0},              {"Edit", 0, 0},             {"button", 3, 0},         {"", 0, 0},
  };
  for (const auto& r : rows) EXPECT_EQ(TransparentKind(r.class_name, r.style), r.kind) << r.class_name << " " << r.style;
}

// Every child lies inside the shape box 外形框1, so all share the parent whose clip style a treatment
// changes. 开关 carries kPushLike, and the kind test shows such a check box is refused.
const FormDef& panel_form() {
  static const FormDef def{
      "Panel",
      {0, 0, 300, 200},
      {
          {"外形框1", Kind::ShapeBox, 10, 10, 200, 150},
          {"标签", Kind::Label, 5, 5, 80, 20, "外形框1", Pointer::Arrow, 0, "标题"},
          {"选项", Kind::CheckBox, 5, 40, 120, 20, "外形框1", Pointer::Arrow, 0, "记住我"},
          {"开关", Kind::CheckBox, 5, 70, 120, 20, "外形框1", Pointer::Arrow, kPushLike, "开关"},
          {"单选", Kind::RadioButton, 5, 100, 120, 20, "外形框1", Pointer::Arrow, 0, "单选"},
          {"按钮", Kind::PictureButton, 130, 5, 40, 20, "外形框1"},
          {"编辑框", Kind::EditBox, 130, 40, 60, 20, "外形框1"},
          {"列表", Kind::ListView, 130, 70, 60, 20, "外形框1"},
      },
  };
  return def;
}

// Records what a paint composed. Its snapshots are pictures of the size
// asked for, each a new one, so that the one composed can be told apart.
class RecordingTarget : public PaintTarget {
 public:
  explicit RecordingTarget(Size size) : size_(size) {}
  Size outer_size() const override { return size_; }
  Size client_size() const override { return size_; }
  std::shared_ptr<void> snapshot(Size size) override {
    auto image = std::make_shared<Image>(
        Image{size.width, size.height, std::vector<uint32_t>(static_cast<size_t>(size.width) * size.height)});
    last_snapshot = image;
    return image;
  }
  void compose(const Composition& c) override {
    composed.push_back(c);
    // Records true only when the composition carries a snapshot and it is the very object the last
    // snapshot call returned; a null snapshot records false.
    snapshot_matched_content.push_back(c.snapshot && c.snapshot == last_snapshot.lock());
  }
  std::vector<Composition> composed;
  std::vector<bool> snapshot_matched_content;
  // Held weakly, so the target keeps no snapshot alive. The snapshot count and a later successful
  // lock then reflect only what the painter still owns.
  std::weak_ptr<Image> last_snapshot;

 private:
  Size size_;
};

class Transparent : public HeadlessTest {
 protected:
  // Runs before every test, so TransparentGlyphs is non-null and check-box paints have a picture
  // to take cells from.
  Transparent() { InitTransparentGlyphs(); }
  // Passes the recording target through the paint message's first parameter and returns whatever
  // the control's procedure answers, which is 1 for a shape box.
  intptr_t paint(Control& c, RecordingTarget& target) {
    return app().send_message(c, msg::kPaint, reinterpret_cast<intptr_t>(&target), 0);
  }
};

// The bottom-right pixel (71,197) lies outside every cell, so it must be magenta. Pixel (6,97)
// sits 6 pixels into the 13-pixel cell at (0,91), the checked disabled cell the check-box test
// expects.
TEST_F(Transparent, TheGlyphPictureIsBuiltIn) {
  const Image* glyphs = TransparentGlyphs();
  ASSERT_NE(glyphs, nullptr);
  EXPECT_EQ(glyphs->width, 72);
  EXPECT_EQ(glyphs->height, 198);
  EXPECT_EQ(glyphs->at(71, 197) & 0xFFFFFF, 0xFF00FFu) << "magenta around the cells";
  EXPECT_NE(glyphs->at(6, 91 + 6) & 0xFFFFFF, 0xFF00FFu) << "the checked disabled cell is drawn";
}

// Each row names a control of panel_form, what MakeControlTransparent returns for it and the kind
// it must store. The push-like check box, picture button, edit box and list view are refused.
TEST_F(Transparent, ControlsOfTheToolkitAreTreatedOrRefusedByKind) {
  Form& f = app().show(panel_form());
  const struct {
    const char* name;
    int result;
    int kind;
  } rows[] = {
      {"外形框1", 1, 99}, {"标签", 1, 1}, {"选项", 1, 5}, {"单选", 1, 6},
      {"开关", 0, 0},      {"按钮", 0, 0}, {"编辑框", 0, 0}, {"列表", 0, 0},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.name);
    Control& c = f[r.name];
    EXPECT_EQ(MakeControlTransparent(&c), r.result);
    // A refused control is left as it was: no property is added, it keeps the toolkit's procedure
    // and its styles are unchanged.
    if (r.result == 0) {
      EXPECT_FALSE(c.prop("HaloTranSparentType"));
      EXPECT_FALSE(c.prop("HaloTranSparentProc"));
      EXPECT_EQ(c.window_proc(), &DefaultControlProc) << "not subclassed";
      EXPECT_TRUE(c.window_style() & kClipSiblings) << "styles untouched";
    } else {
      EXPECT_EQ(c.prop("HaloTranSparentType"), r.kind);
      EXPECT_EQ(c.window_proc(), &TransparentControlProc);
    }
  }
  EXPECT_EQ(MakeControlTransparent(nullptr), 0);
}

// With only the control given, the stored format is left, top and one line, with colour 0. The
// stored font has size 12 and weight 400, and it is also sent to the control, so the control's own
// font handle equals the stored one.
TEST_F(Transparent, DefaultsKeptOnTheControlAndItsStyles) {
  Form& f = app().show(panel_form());
  Control& box = f["外形框1"];
  ASSERT_EQ(MakeControlTransparent(&box), 1);
  EXPECT_EQ(box.prop("HaloTranSparentType"), 99);
  EXPECT_EQ(box.prop("HaloTranSparent_DrawFormat"), static_cast<intptr_t>(kDtSingleLine));  // left, top, one line
  EXPECT_EQ(box.prop("HaloTranSparent_TextColor"), 0);
  const FontSpec* font = FontOfHandle(box.prop("HaloTranSparent_hFont").value_or(0));
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(*font, (FontSpec{12, 400, false, false, 134, "宋体"}));
  EXPECT_EQ(box.font(), box.prop("HaloTranSparent_hFont")) << "sent with WM_SETFONT";
  EXPECT_EQ(box.prop("HaloTranSparentProc"), reinterpret_cast<intptr_t>(&DefaultControlProc));
  // Besides subclassing, the treatment clears the control's clip-siblings bit, sets its extended
  // bit and clears clip-children on the parent window.
  EXPECT_FALSE(box.window_style() & kClipSiblings);
  EXPECT_TRUE(box.window_ex_style() & kExTransparent);
  EXPECT_FALSE(f.window().window_style() & kClipChildren) << "the parent no longer clips its children";
  EXPECT_FALSE(box.prop("HaloTranSparent_CacheDC")) << "no snapshot before the first paint";

  // The arguments, each in turn.
  Control& label = f["标签"];
  // After the control come the horizontal place (0 left, 1 centre, 2 right) and the vertical place
  // (0 top, 1 centre, 2 bottom). Next is a value where 1 chooses word breaks over one line, then
  // the colour, the font size, and three values that raise weight 400 to 700 and set the font's
  // two flags.
  ASSERT_EQ(MakeControlTransparent(&label, 1, 1, 0, 0x0000FF, 16, 1, 1, 1), 1);
  EXPECT_EQ(label.prop("HaloTranSparent_DrawFormat"), static_cast<intptr_t>(kDtCenter | kDtVCenter | kDtSingleLine));
  EXPECT_EQ(label.prop("HaloTranSparent_TextColor"), 0x0000FF);
  EXPECT_EQ(*FontOfHandle(*label.prop("HaloTranSparent_hFont")), (FontSpec{16, 700, true, true, 134, "宋体"}));
  ASSERT_EQ(MakeControlTransparent(&label, 2, 2, 1), 1);
  EXPECT_EQ(label.prop("HaloTranSparent_DrawFormat"), static_cast<intptr_t>(kDtRight | kDtBottom | kDtWordBreak));
  // Both 7s add no alignment flag, which gives the same value as left and top, since the default
  // format showed their flags are zero.
  ASSERT_EQ(MakeControlTransparent(&label, 7, 7), 1);  // out of range: no flag
  EXPECT_EQ(label.prop("HaloTranSparent_DrawFormat"), static_cast<intptr_t>(kDtSingleLine));
}

// A second treatment replaces colour and font but does not subclass again. The saved procedure
// stays DefaultControlProc, so unhandled messages keep reaching the toolkit, and the first font
// handle is released.
TEST_F(Transparent, ASecondTreatmentSubclassesOnceAndReplacesTheSettings) {
  Form& f = app().show(panel_form());
  Control& label = f["标签"];
  ASSERT_EQ(MakeControlTransparent(&label), 1);
  const auto first_font = label.prop("HaloTranSparent_hFont");
  ASSERT_EQ(MakeControlTransparent(&label, 1, 0, 0, 0x00FF00, 20), 1);
  EXPECT_EQ(label.prop("HaloTranSparentProc"), reinterpret_cast<intptr_t>(&DefaultControlProc))
      << "the previous procedure is still the toolkit's, not the painter's own";
  EXPECT_EQ(label.window_proc(), &TransparentControlProc);
  EXPECT_EQ(label.prop("HaloTranSparent_TextColor"), 0x00FF00);
  EXPECT_NE(label.prop("HaloTranSparent_hFont"), first_font);
  EXPECT_EQ(FontOfHandle(*first_font), nullptr) << "the replaced font is let go";
  // Messages it does not handle still reach the toolkit's procedure.
  f["选项"].set_checked(true);
  // The box is checked before treatment, so the answer 1 to kGetCheck shows the message passed
  // through the painter to the toolkit's procedure.
  ASSERT_EQ(MakeControlTransparent(&f["选项"]), 1);
  EXPECT_EQ(app().send_message(f["选项"], msg::kGetCheck, 0, 0), 1);
}

// A shape box composes only a fresh snapshot of its 200 by 150 area, with no glyph picture and no
// text. Its cached drawing properties exist only after this first paint.
TEST_F(Transparent, AShapeBoxPaintsExactlyWhatLiesBeneath) {
  Form& f = app().show(panel_form());
  Control& box = f["外形框1"];
  ASSERT_EQ(MakeControlTransparent(&box), 1);
  RecordingTarget target({200, 150});
  EXPECT_EQ(paint(box, target), 1);
  ASSERT_EQ(target.composed.size(), 1u);
  const Composition& c = target.composed[0];
  EXPECT_EQ(c.size, (Size{200, 150}));
  EXPECT_TRUE(target.snapshot_matched_content[0]) << "the snapshot is the one just taken";
  EXPECT_EQ(static_cast<Image*>(c.snapshot.get())->width, 200);
  EXPECT_EQ(c.glyphs, nullptr);
  EXPECT_TRUE(c.text.empty());
  EXPECT_TRUE(box.prop("HaloTranSparent_CacheDC"));
  EXPECT_TRUE(box.prop("HaloTranSparent_Bitmap"));
  EXPECT_TRUE(box.prop("HaloTranSparent_OldBitmap"));
  // Every paint takes a new snapshot and lets the last one go.
  const std::size_t live = LiveTransparentSnapshots();
  paint(box, target);
  paint(box, target);
  EXPECT_EQ(LiveTransparentSnapshots(), live);
  EXPECT_TRUE(target.snapshot_matched_content[2]) << "each paint composes its own new snapshot";
  EXPECT_TRUE(target.last_snapshot.lock()) << "the last snapshot is kept";
}

// Cell row 91 of column 0 is the checked disabled check box. The cell's y of 3 is (20 - 13) / 2
// with the half dropped. The text starts at 15, two pixels past the 13-pixel cell, with width 120
// - 15 = 105.
TEST_F(Transparent, ACheckedDisabledCheckBoxDrawsItsCellAndTextBesideIt) {
  Form& f = app().show(panel_form());
  Control& check = f["选项"];
  check.set_checked(true);
  check.set_disabled(true);
  ASSERT_EQ(MakeControlTransparent(&check, 1, 0, 1), 1);  // stored format: centred, word breaks
  RecordingTarget target({120, 20});
  paint(check, target);
  ASSERT_EQ(target.composed.size(), 1u);
  const Composition& c = target.composed[0];
  EXPECT_EQ(c.glyphs, TransparentGlyphs());
  EXPECT_EQ(c.cell, (Rect{0, 91, 13, 13}));
  EXPECT_EQ(c.cell_at, (Point{0, 3}));
  EXPECT_FALSE(c.magenta_transparent) << "a check box cell is copied as it is";
  EXPECT_EQ(c.text, "记住我");
  EXPECT_EQ(c.text_rect, (Rect{15, 0, 105, 20}));
  EXPECT_EQ(c.format, kDtVCenter | kDtSingleLine) << "whatever was stored";

  // The other states and the radio button's column, keyed on magenta.
  const struct {
    const char* name;
    bool checked, disabled;
    Rect cell;
  } states[] = {
      {"选项", false, false, {0, 0, 13, 13}},  {"选项", false, true, {0, 39, 13, 13}},
      {"选项", true, false, {0, 52, 13, 13}},  {"单选", true, true, {32, 91, 13, 13}},
      {"单选", false, false, {32, 0, 13, 13}},
  };
  // The radio button is treated before the loop paints it. Its cells sit in column 32 and are
  // keyed on magenta. By state, row 0 is unchecked, 39 unchecked disabled, 52 checked and 91
  // checked disabled.
  MakeControlTransparent(&f["单选"]);
  for (const auto& s : states) {
    Control& c2 = f[s.name];
    c2.set_checked(s.checked);
    c2.set_disabled(s.disabled);
    RecordingTarget t({120, 20});
    paint(c2, t);
    ASSERT_EQ(t.composed.size(), 1u);
    EXPECT_EQ(t.composed[0].cell, s.cell) << s.name << s.checked << s.disabled;
    EXPECT_EQ(t.composed[0].magenta_transparent, c2.kind() == Kind::RadioButton);
  }
}

// Painting two treated controls adds one live snapshot each to the count taken before.
TEST_F(Transparent, DestroyUndoesEverything) {
  Form& f = app().show(panel_form());
  Control& box = f["外形框1"];
  Control& check = f["选项"];
  ASSERT_EQ(MakeControlTransparent(&box), 1);
  ASSERT_EQ(MakeControlTransparent(&check), 1);
  const std::size_t before = LiveTransparentSnapshots();
  RecordingTarget a({200, 150}), b({120, 20});
  paint(box, a);
  paint(check, b);
  EXPECT_EQ(LiveTransparentSnapshots(), before + 2);
  const intptr_t font = *box.prop("HaloTranSparent_hFont");
  // Looked at as the window reports it has gone, while its controls exist.
  bool looked = false;
  // Bound to the form itself through the empty name, this handler runs while the controls still
  // exist. It must see the toolkit's procedure back, the saved procedure reset to 0 and the three
  // cache properties gone.
  f.bind("", Event::Destroyed, [&](EventArgs&) {
    looked = true;
    for (Control* c : {&box, &check}) {
      EXPECT_EQ(c->window_proc(), &DefaultControlProc) << c->name();
      EXPECT_EQ(c->prop("HaloTranSparentProc"), 0) << c->name();
      for (const char* gone : {"HaloTranSparent_CacheDC", "HaloTranSparent_Bitmap", "HaloTranSparent_OldBitmap"})
        EXPECT_FALSE(c->prop(gone)) << c->name() << " " << gone;
    }
  });
  app().close(f);
  // After pending work is processed the handler must have run, which the next line checks.
  app().process_pending();
  EXPECT_TRUE(looked);
  // Destroy releases both snapshots and the font stored on the shape box.
  EXPECT_EQ(LiveTransparentSnapshots(), before);
  EXPECT_EQ(FontOfHandle(font), nullptr);
}

// No treatment is involved here: the toolkit's check box flips on each click, while a second click
// leaves the radio button chosen.
TEST_F(Transparent, ClicksCheckAndUncheckTheToolkitsBoxes) {
  Form& f = app().show(panel_form());
  click(f["选项"]);
  EXPECT_TRUE(f["选项"].checked());
  click(f["选项"]);
  EXPECT_FALSE(f["选项"].checked());
  click(f["单选"]);
  EXPECT_TRUE(f["单选"].checked());
  click(f["单选"]);
  EXPECT_TRUE(f["单选"].checked()) << "a radio button stays chosen";
}

}  // namespace
}  // namespace velk::tk
