#include "shell/page_warmup.h"

#include <string>
#include <vector>

#include "toolkit/app.h"

namespace velk {

using namespace tk;

namespace {

// The home window's controls whose click opens a page.
std::vector<std::string> page_controls() {
  std::vector<std::string> names = {"回车", "搜索", "推广1", "推广2"};
  auto numbered = [&](const std::string& stem, int first, int last) {
    for (int n = first; n <= last; ++n) names.push_back(stem + std::to_string(n));
  };
  numbered("标签", 1, 12);  // the tiles
  numbered("焦点", 1, 3);
  numbered("超级焦点", 1, 3);
  numbered("超级头条", 1, 5);
  numbered("图闻", 1, 2);
  numbered("超级图闻", 1, 2);
  numbered("热播焦点", 1, 3);
  numbered("焦点快看标签", 1, 13);
  for (const char* tile : {"热播6", "热播77", "热播8", "热播9"}) names.push_back(tile);
  return names;
}

bool opens_a_page(const Control* c) {
  if (!c) return false;
  static const std::vector<std::string> names = page_controls();
  for (const std::string& name : names)
    if (c->name() == name) return true;
  return false;
}

// Armed once when the pointer comes onto a page's control; the engine
// starts if the pointer is on one still when it fires.
void on_page_control_pointed(EventArgs& e) {
  Control& timer = e.form["预热时钟"];
  if (timer.timer_period() == 0) timer.set_timer_period(kPageWarmupRestMs);
}

void on_预热时钟_fired(EventArgs& e) {
  e.control.set_timer_period(0);
  if (opens_a_page(e.form.hover())) app().backend().prepare_web_view();
}

void on_typed(EventArgs&) { app().backend().prepare_web_view(); }

}  // namespace

FormPart PageWarmupPart() {
  FormPart part{"page warm-up", {TimerRow("预热时钟", 0)}, {}, {{"预热时钟", Event::TimerFired, on_预热时钟_fired}}};
  for (const std::string& name : page_controls())
    part.bindings.push_back({name, Event::MouseMoved, on_page_control_pointed});
  // The user starts typing an address or a search: a press on a box's hint
  // (which opens the box) or a key in it. Not the boxes' text changes: the
  // program writes them too.
  for (const char* hint : {"透明标签2", "透明标签3"}) part.bindings.push_back({hint, Event::LeftPressed, on_typed});
  for (const char* box : {"编辑框1", "编辑框2"}) part.bindings.push_back({box, Event::KeyPressed, on_typed});
  return part;
}

}  // namespace velk
