#include "shell/search_bar_window.h"

#include "art/main_window.h"
#include "art/search_bar.h"
#include "search/suggestions.h"
#include "shell/browser_window.h"
#include "shell/engine_popup.h"
#include "shell/main_window.h"
#include "shell/shared_state.h"
#include "toolkit/keyboard.h"

namespace velk {

using namespace tk;
namespace art_mw = art::main_window;
namespace art_sb = art::search_bar;

namespace {

constexpr Pointer Hand = Pointer::Hand;
constexpr Pointer IBeam = Pointer::IBeam;

// Docked, only the columns left of this many pixels from the screen's right
// edge stay on the screen: the left half of the round logo.
constexpr int kDockedStrip = 27;

const SearchBox& bar_search_box() {
  static const SearchBox box{
      .query = "编辑框2",
      .engine_picture = "图片框1",
      .logos = WideEngineLogos,
      .show_results = [] { ShowBrowserWindow(); },
      .open_results = OpenInBrowserWindow,
      .hint_label = "透明标签1",
      .empty_hint = kSearchHint,
      .search_done_hint = kBarSearchDoneHint,
      .picking = &BarSuggestionPicking,
      .hint_parked_left = -288,
      .frame = "关键",
      .list = "列表框2",
      .full_frame_height = 65,
      .full_list_height = 64,
  };
  return box;
}

void set_hint_if_empty(Form& bar) {
  if (bar["编辑框2"].text().empty()) bar["透明标签1"].set_text(kSearchHint);
}

void on_created(EventArgs& e) {
  Form& bar = e.form;
  Control& window = bar.window();
  // 1. The hint over an empty box.
  if (bar["编辑框2"].text().empty()) {
    bar["透明标签1"].set_left(bar["编辑框2"].left() + 5);
    bar["透明标签1"].set_text(kSearchHint);
  }
  // 2. The tooltips.
  bar["气球提示框1"].register_tip(bar["图片框1"], "单击切换引擎");
  bar["气球提示框1"].register_tip(bar["图形按钮1"], "单击显示Velk主页");
  // 3. The suggestion frame under the box.
  bar["关键"].set_left(55);
  // 4. The shape: every black pixel of the background is cut out.
  bar.set_shape_colour(0x000000);
  // 5. In full view against the right edge, 60 pixels above the bottom.
  const Size screen = app().screen_size();
  window.set_top(screen.height - window.height() - 60);
  window.set_left(screen.width - window.width());
}

// Edge docking, every 100 ms while the bar exists, shown or hidden. Only
// the two resting places are tested; anywhere else the bar stays.
void on_时钟1_fired(EventArgs& e) {
  Control& window = e.form.window();
  const Point mouse = app().mouse_position();
  const int screen_width = app().screen_size().width;
  const int left = window.left(), top = window.top();
  const bool inside = left <= mouse.x && mouse.x <= left + window.width() && top <= mouse.y &&
                      mouse.y <= top + window.height();
  if (inside && left == screen_width - kDockedStrip) {
    window.set_left(screen_width - window.width());
  } else if (!inside && left == screen_width - window.width()) {
    window.set_left(screen_width - kDockedStrip);
  }
}

// Back to the home window; the bar goes a second later.
void on_图形按钮1_clicked(EventArgs& e) {
  MainWindow().window().set_visible(true);
  e.form.window().set_visible(false);
  RestoreHomeHintsSoon();
  e.form["时钟2"].set_timer_period(1000);
}

void on_时钟2_fired(EventArgs& e) {
  e.control.set_timer_period(0);
  app().close(e.form);
}

void hide_suggestions(EventArgs& e) {
  e.form["关键"].set_visible(false);
  e.form["列表框2"].set_visible(false);
}

// Over the bar's own surface: the frame goes (the list stays inside it) and
// the engine popup folds.
void on_window_mouse_moved(EventArgs& e) {
  e.form["关键"].set_visible(false);
  e.form["引擎"].move(-251, -40);
}

void on_透明标签1_left_pressed(EventArgs& e) {
  set_hint_if_empty(e.form);
  e.form["编辑框2"].set_focus();
}

void on_编辑框2_left_pressed(EventArgs& e) { set_hint_if_empty(e.form); }

void on_图片框1_left_pressed(EventArgs& e) {
  e.form["引擎"].move(146, 32);
  app().keep_keyboard_on(e.form["百度"]);
}

// The popup folds; the keyboard's focus, when it was inside, goes back to
// the engine choice.
void fold_engine_popup(Form& bar) {
  const bool keys_inside = FocusWithin(bar, bar["引擎"]);
  bar["引擎"].move(-251, -40);
  if (keys_inside) app().keep_keyboard_on(bar["图片框1"]);
}

// Escape folds the engine popup and the suggestions.
void on_window_key_pressed(EventArgs& e) {
  if (e.key != key::kEscape) return;
  fold_engine_popup(e.form);
  e.form["关键"].set_visible(false);
  e.form["列表框2"].set_visible(false);
}

void on_搜索_clicked(EventArgs& e) { RunSearch(bar_search_box(), e.form); }

void on_编辑框2_text_changed(EventArgs& e) { OnSearchTextChanged(bar_search_box(), e.form); }

void on_编辑框2_key_pressed(EventArgs& e) { OnSearchKeyPressed(bar_search_box(), e.form, e.key); }

void on_列表框2_item_selected(EventArgs& e) { OnSuggestionPicked(bar_search_box(), e.form); }

void choose_engine(Form& bar, Engine engine) {
  ShowEngine(bar_search_box(), bar, engine);
  fold_engine_popup(bar);
}

void collapse_engine_popup(Form& bar) { fold_engine_popup(bar); }

FormDef make_search_bar_window() {
  static const EnginePopupActions popup{choose_engine, collapse_engine_popup};
  FormDef def{
      "SearchBarWindow",
      {50, 50, 304, 202},
      {
          Spoken("选择搜索引擎", {"引擎", Kind::PictureBox, -146, 32, 50, 107}, AccessRole::Group),
          {"关键", Kind::PictureBox, -555, 77, 240, 65},
          KeyOpens("编辑框2", Spoken("", {"透明标签1", Kind::TransparentLabel, 57, 49, 208, 24, "", IBeam}, AccessRole::Button)),
          {"气球提示框2", Kind::BalloonTip, 0, 0, 0, 0},
          {"气球提示框1", Kind::BalloonTip, 0, 0, 0, 0},
          Spoken("搜索", {"搜索", Kind::PictureButton, 267, 48, 26, 26, "", Hand}),
          Spoken(kSearchHint, {"编辑框2", Kind::EditBox, 59, 48, 205, 26, "", IBeam}),
          Decorative({"边框", Kind::PictureButton, 56, 45, 240, 32}),
          Spoken("搜索引擎：百度", {"图片框1", Kind::PictureBox, 132, 8, 80, 30, "", Hand}),
          Spoken("显示主窗口", {"图形按钮1", Kind::PictureButton, 0, 74, 56, 53, "", Hand}),
          TimerRow("时钟2", 0),
          TimerRow("时钟1", 100),
          // The suggestion list in its frame.
          Spoken("搜索建议", {"列表框2", Kind::ListBox, 1, 0, 238, 64, "关键", Pointer::Arrow, kHidden}),
      },
      {
          {"", Event::Created, on_created},
          {"", Event::GotFocus, hide_suggestions},
          {"", Event::LostFocus, hide_suggestions},
          {"", Event::MouseMoved, on_window_mouse_moved},
          {"时钟1", Event::TimerFired, on_时钟1_fired},
          {"时钟2", Event::TimerFired, on_时钟2_fired},
          {"图形按钮1", Event::Clicked, on_图形按钮1_clicked},
          {"", Event::KeyPressed, on_window_key_pressed},
          {"透明标签1", Event::LeftPressed, on_透明标签1_left_pressed},
          {"编辑框2", Event::LeftPressed, on_编辑框2_left_pressed},
          {"编辑框2", Event::TextChanged, on_编辑框2_text_changed},
          {"编辑框2", Event::KeyPressed, on_编辑框2_key_pressed},
          {"列表框2", Event::ItemSelected, on_列表框2_item_selected},
          {"图片框1", Event::LeftPressed, on_图片框1_left_pressed},
          {"搜索", Event::Clicked, on_搜索_clicked},
      },
      "Velk 浮动搜索",
  };
  def.looks = {
      {"", {}, {}, art_sb::background},
      {"透明标签1", {}, {}, {}, HintStyle()},
      {"搜索", art_mw::search_normal, art_mw::search_hover},
      {"边框", art_sb::search_frame},
      {"图片框1", art_mw::engine_baidu_wide},
      {"图形按钮1", art_sb::logo_normal, art_sb::logo_hover},
  };
  def.add(EnginePopupPart(popup));
  // A docking tool, not a document: above other windows, out of the task bar.
  def.role = WindowRole::Tool;
  return def;
}

}  // namespace

const FormDef& SearchBarWindowDef() {
  static const FormDef def = make_search_bar_window();
  return def;
}

Form& ShowSearchBar() {
  Form& bar = app().show(SearchBarWindowDef());
  // A close armed when the logo brought the home window back must not undo
  // this showing: the user would be left with no window at all.
  bar["时钟2"].set_timer_period(0);
  return bar;
}

}  // namespace velk
