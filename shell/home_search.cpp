/*
 * Builds the home window's search row: a query box under a hint label, an engine logo with a
 * drop-down arrow, a search button, the shared engine popup, and a suggestion list inside the
 * frame 关键. Each handler passes the one static SearchBox description to the shared search
 * functions, which reach the controls through the names it holds. Every fold of the popup goes
 * through CollapseSearchPopups, which parks 引擎 at (-203, -113), shows the arrow again and hides
 * the list.
 */
#include "shell/home_search.h"

#include "art/main_window.h"
#include "search/suggestions.h"
#include "shell/browser_window.h"
#include "shell/engine_popup.h"
#include "shell/main_window.h"
#include "shell/shared_state.h"

namespace velk {

using namespace tk;
namespace art_mw = art::main_window;

namespace {

const SearchBox& home_search_box() {
  // Besides the fields the browser row uses, this box names the hint label and its texts. It also
  // sets -588 as the left position for a parked hint, names the suggestion frame and list with
  // their full heights, and points to the shared SuggestionPicking state. CollapseSearchPopups
  // runs before each search.
  static const SearchBox box{
      .query = "编辑框2",
      .engine_picture = "搜索引擎",
      .logos = SmallEngineLogos,
      .show_results = [] { ShowBrowserWindow(); },
      .open_results = OpenInBrowserWindow,
      .before_search = CollapseSearchPopups,
      .hint_label = "透明标签2",
      .empty_hint = kSearchHint,
      .search_done_hint = kHomeSearchDoneHint,
      .picking = &SuggestionPicking,
      .hint_parked_left = -588,
      .frame = "关键",
      .list = "列表框2",
      .full_frame_height = 100,
      .full_list_height = 90,
  };
  return box;
}

// Places 引擎 just under the engine logo, which stands at left 203. The arrow is hidden, and the app
// is asked to keep the keyboard on the first choice, 百度.
void open_engine_popup(Form& w) {
  w["引擎"].move(203, 113);
  w["图形按钮6"].set_visible(false);
  app().keep_keyboard_on(w["百度"]);
}

// The pause lets the pressed choice be seen before the popup folds.
void choose_engine(Form& w, Engine engine) {
  ShowEngine(home_search_box(), w, engine);
  app().sleep_ms(200);
  CollapseSearchPopups(w);
}

// The same 200 ms pause as a choice, so the pressed collapse button is seen before the popup moves
// away.
void collapse_engine_popup(Form& w) {
  app().sleep_ms(200);
  CollapseSearchPopups(w);
}

void on_图形按钮6_clicked(EventArgs& e) { open_engine_popup(e.form); }

// The logo opens the popup as the drop-down arrow does.
void on_搜索引擎_left_pressed(EventArgs& e) { open_engine_popup(e.form); }

void on_搜索_clicked(EventArgs& e) { RunSearch(home_search_box(), e.form); }

// The box is designed disabled, so pressing the hint enables it and gives it focus. The hint text
// is set again while the box is empty.
void on_透明标签2_left_pressed(EventArgs& e) { OpenBoxUnderHint(e.form, "编辑框2", "透明标签2", kSearchHint); }

void on_编辑框2_left_pressed(EventArgs& e) { CollapseSearchPopups(e.form); }

void on_编辑框2_text_changed(EventArgs& e) { OnSearchTextChanged(home_search_box(), e.form); }

void on_编辑框2_key_pressed(EventArgs& e) { OnSearchKeyPressed(home_search_box(), e.form, e.key); }

void on_列表框2_item_selected(EventArgs& e) { OnSuggestionPicked(home_search_box(), e.form); }

}  // namespace

FormPart HomeSearchRowPart() {
  constexpr Pointer Hand = Pointer::Hand;
  constexpr Pointer IBeam = Pointer::IBeam;
  // The home row's actions both pause 200 ms and then fold through CollapseSearchPopups.
  static const EnginePopupActions popup{choose_engine, collapse_engine_popup};
  FormPart part{
      "home search row",
      {
          KeyOpens("编辑框2", Spoken("", {"透明标签2", Kind::TransparentLabel, 272, 90, 387, 26, "", IBeam, 0, " 透明标签"}, AccessRole::Button)),
          {"关键", Kind::PictureBox, 275, 116, 423, 100},
          Spoken("选择搜索引擎", {"引擎", Kind::PictureBox, 203, 113, 50, 107}, AccessRole::Group),
          Spoken(kSearchHint, {"编辑框2", Kind::EditBox, 275, 90, 397, 26, "", Pointer::Arrow, kDisabled}),
          Spoken("选择搜索引擎", {"图形按钮6", Kind::PictureButton, 244, 90, 24, 26, "", Hand}),
          Spoken("搜索引擎：百度", {"搜索引擎", Kind::PictureBox, 203, 90, 71, 26}),
          Spoken("搜索", {"搜索", Kind::PictureButton, 672, 90, 26, 26, "", Hand}),
          Decorative({"图形按钮5", Kind::PictureButton, 200, 87, 500, 32, "", Pointer::Arrow, kDisabled}),
          // The suggestion list in its frame.
          Spoken("搜索建议", {"列表框2", Kind::ListBox, 2, 3, 418, 90, "关键", Pointer::Arrow, kHidden}),
      },
      {
          {"透明标签2", {}, {}, {}, HintStyle()},
          {"图形按钮6", art_mw::engine_drop_normal, art_mw::engine_drop_hover},
          {"搜索", art_mw::search_normal, art_mw::search_hover},
          {"图形按钮5", art_mw::search_frame},
      },
      {
          {"图形按钮6", Event::Clicked, on_图形按钮6_clicked},
          {"搜索引擎", Event::LeftPressed, on_搜索引擎_left_pressed},
          {"搜索", Event::Clicked, on_搜索_clicked},
          {"透明标签2", Event::LeftPressed, on_透明标签2_left_pressed},
          {"编辑框2", Event::LeftPressed, on_编辑框2_left_pressed},
          {"编辑框2", Event::TextChanged, on_编辑框2_text_changed},
          {"编辑框2", Event::KeyPressed, on_编辑框2_key_pressed},
          {"列表框2", Event::ItemSelected, on_列表框2_item_selected},
      },
  };
  // The popup's buttons name 引擎 as their parent, which this row declares at (203, 113).
  part.add(EnginePopupPart(popup));
  return part;
}

}  // namespace velk
