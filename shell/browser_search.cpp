/*
 * Builds the browser window's search row: a query box, an engine logo, a search button, and a
 * drop-down arrow that opens the shared engine popup. Every handler passes the one static
 * SearchBox description to ShowEngine and RunSearch. That description names the query box and the
 * logo picture, and sends results to the browser window. The popup rests off-screen at (-100,
 * -39). Opening it hides the arrow and moves the popup under the logo at top 39; choosing an
 * engine or collapsing puts both back.
 */
#include "shell/browser_search.h"

#include "art/browser_window.h"
#include "art/main_window.h"
#include "search/engines.h"
#include "shell/browser_window.h"
#include "shell/engine_popup.h"

namespace velk {

using namespace tk;
namespace art_bw = art::browser_window;
namespace art_mw = art::main_window;

namespace {

// Built once, on first use. Unlike the home row's box, it names no hint label, no suggestion frame
// or list, and no step to run before a search.
const SearchBox& browser_search_box() {
  static const SearchBox box{
      .query = "编辑框2",
      .engine_picture = "搜索引擎",
      .logos = SmallEngineLogos,
      .show_results = [] { ShowBrowserWindow(); },
      .open_results = OpenInBrowserWindow,
  };
  return box;
}

void collapse_engine_popup(Form& b) {
  b["引擎"].move(-100, -39);
  b["图形按钮6"].set_visible(true);
}

// The logo changes and the popup folds at once, with no pause between them.
void choose_engine(Form& b, Engine engine) {
  ShowEngine(browser_search_box(), b, engine);
  collapse_engine_popup(b);
}

// Each new browser window starts on Baidu, so its search works before any
// choice.
void on_created(EventArgs& e) {
  ShowEngine(browser_search_box(), e.form, Engine::Baidu);
}

void on_图形按钮6_clicked(EventArgs& e) {
  Form& b = e.form;
  b["图形按钮6"].set_visible(false);
  b["引擎"].move(b["搜索引擎"].left(), 39);
}

void on_搜索_clicked(EventArgs& e) { RunSearch(browser_search_box(), e.form); }

}  // namespace

FormPart BrowserSearchRowPart() {
  constexpr Pointer Hand = Pointer::Hand;
  static const EnginePopupActions popup{choose_engine, collapse_engine_popup};
  FormPart part{
      "browser search row",
      {
          Spoken("选择搜索引擎", {"引擎", Kind::PictureBox, 672, 39, 50, 107}, AccessRole::Group),
          Spoken("搜索", {"搜索", Kind::PictureButton, 940, 13, 26, 26, "", Hand}),
          Spoken("搜索", {"编辑框2", Kind::EditBox, 744, 13, 196, 26}),
          Spoken("选择搜索引擎", {"图形按钮6", Kind::PictureButton, 715, 13, 24, 26, "", Hand}),
          // Inside the strip.
          Spoken("搜索引擎：百度", {"搜索引擎", Kind::PictureBox, 672, 13, 71, 26, "皮肤"}),
          Decorative({"边框", Kind::PictureButton, 669, 10, 300, 32, "皮肤"}),
      },
      {
          {"边框", art_bw::search_frame},
          {"搜索", art_mw::search_normal, art_mw::search_hover},
          {"图形按钮6", art_mw::engine_drop_normal, art_mw::engine_drop_hover},
      },
      {
          {"", Event::Created, on_created},
          {"图形按钮6", Event::Clicked, on_图形按钮6_clicked},
          {"搜索", Event::Clicked, on_搜索_clicked},
      },
  };
  // The popup's controls name 引擎 as their parent, so they land inside the 引擎 picture box declared
  // above.
  part.add(EnginePopupPart(popup));
  return part;
}

}  // namespace velk
