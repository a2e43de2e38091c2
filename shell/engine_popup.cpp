/*
 * Describes the engine popup shared by the home and browser search rows. Its three engine buttons
 * and a collapse button sit inside the picture box 引擎, each with normal and hover pictures. An
 * engine button calls the caller's choose action with the form and that engine, and 收回 calls the
 * collapse action. Each row therefore decides how its popup moves and whether it pauses.
 */
#include "shell/engine_popup.h"

#include "art/main_window.h"

namespace velk {

using namespace tk;
namespace art_mw = art::main_window;

FormPart EnginePopupPart(const EnginePopupActions& actions) {
  const Pointer Hand = Pointer::Hand;
  // Each returned handler holds its own copy of the choose action and its engine, so nothing
  // depends on `actions` after this call.
  auto choose = [&actions](Engine engine) -> Handler {
    return [choose = actions.choose, engine](EventArgs& e) { choose(e.form, engine); };
  };
  return {
      "engine popup",
      {
          Spoken("百度", {"百度", Kind::PictureButton, 1, 12, 48, 25, "引擎", Hand}),
          Spoken("搜狗", {"搜狗", Kind::PictureButton, 1, 39, 48, 25, "引擎", Hand}),
          Spoken("淘宝", {"淘宝", Kind::PictureButton, 1, 66, 48, 25, "引擎", Hand}),
          Spoken("收起", {"收回", Kind::PictureButton, 1, 86, 48, 20, "引擎", Hand}),
      },
      {
          {"引擎", art_mw::engine_popup},
          {"百度", art_mw::engine_pick_baidu_normal, art_mw::engine_pick_baidu_hover},
          {"搜狗", art_mw::engine_pick_sogou_normal, art_mw::engine_pick_sogou_hover},
          {"淘宝", art_mw::engine_pick_taobao_normal, art_mw::engine_pick_taobao_hover},
          {"收回", art_mw::engine_collapse_normal, art_mw::engine_collapse_hover},
      },
      {
          {"百度", Event::Clicked, choose(Engine::Baidu)},
          {"搜狗", Event::Clicked, choose(Engine::Sogou)},
          {"淘宝", Event::Clicked, choose(Engine::Taobao)},
          {"收回", Event::Clicked, [collapse = actions.collapse](EventArgs& e) { collapse(e.form); }},
      },
  };
}

}  // namespace velk
