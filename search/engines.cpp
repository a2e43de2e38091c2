/*
 * Maps each engine to its logo, endpoint key, query path and spoken name, and runs a search box's
 * search: the engine is recovered by comparing the box's picture bytes with its logo set, then the
 * query is appended raw to the engine's address and opened in the results window.
 */
#include "search/engines.h"

#include "art/main_window.h"
#include "platform/endpoints.h"

namespace velk {

namespace art_mw = art::main_window;

std::string_view EngineLogos::of(Engine engine) const {
  switch (engine) {
    case Engine::Baidu: return baidu;
    case Engine::Sogou: return sogou;
    case Engine::Taobao: return taobao;
  }
  // Only an Engine value outside the three named ones reaches here.
  return {};
}

const EngineLogos& SmallEngineLogos() {
  // Built once on the first call and shared; the reference stays valid for the run.
  static const EngineLogos logos{art_mw::engine_baidu_small, art_mw::engine_sogou_small,
                                 art_mw::engine_taobao_small};
  return logos;
}

const EngineLogos& WideEngineLogos() {
  static const EngineLogos logos{art_mw::engine_baidu_wide, art_mw::engine_sogou_wide,
                                 art_mw::engine_taobao_wide};
  return logos;
}

namespace {

const char* endpoint_key(Engine engine) {
  switch (engine) {
    case Engine::Baidu: return "baidu";
    case Engine::Sogou: return "sogou";
    case Engine::Taobao: return "taobao";
  }
  return "";
}

// What a screen reader says of the engine shown.
const char* spoken_name(Engine engine) {
  switch (engine) {
    case Engine::Baidu: return "搜索引擎：百度";
    case Engine::Sogou: return "搜索引擎：搜狗";
    case Engine::Taobao: return "搜索引擎：淘宝";
  }
  return "搜索引擎";
}

}  // namespace

std::string_view QueryPath(Engine engine) {
  switch (engine) {
    case Engine::Baidu: return "/s?wd=";
    case Engine::Sogou: return "/sogou?query=";
    case Engine::Taobao:
      // "%253A" is sent as it stands: the engine expects the doubled escape.
      return "/search?&stats_click=search_radio_all%253A1&js=1&initiative_id=staobaoz_20140824&q=";
  }
  return {};
}

Text QueryUrl(Engine engine, const Text& query) {
  // Joined as endpoint, path, query; with the Baidu path and query x the tail is "/s?wd=x".
  Text url = endpoint(endpoint_key(engine));
  url += QueryPath(engine);
  url += query;
  return url;
}

std::optional<Engine> EngineFromPicture(std::string_view picture, const EngineLogos& logos) {
  // Tried in a fixed order, so two identical logos always resolve to the earlier engine.
  for (Engine engine : {Engine::Baidu, Engine::Sogou, Engine::Taobao}) {
    if (picture == logos.of(engine)) return engine;
  }
  return std::nullopt;
}

void RunSearch(const SearchBox& box, tk::Form& window) {
  if (box.before_search) box.before_search(window);
  const Text query = window[box.query].text();
  // The prompt text counts as empty, so a box still showing it opens nothing.
  if (!query.empty() && query != kQueryPrompt) {
    // The results window is shown before the engine is known, so an unrecognised picture still
    // shows it, with no page loaded.
    box.show_results();
    const std::optional<Engine> engine = EngineFromPicture(window[box.engine_picture].picture(), box.logos());
    if (engine) box.open_results(QueryUrl(*engine, query));
  }
  // Seen only while the box is empty: otherwise the hint is parked.
  if (box.hint_label && box.search_done_hint) window[box.hint_label].set_caption(box.search_done_hint);
}

void ShowEngine(const SearchBox& box, tk::Form& window, Engine engine) {
  tk::Control& picture = window[box.engine_picture];
  picture.set_picture(Bytes(box.logos().of(engine)));
  picture.set_access_name(spoken_name(engine));
}

}  // namespace velk
