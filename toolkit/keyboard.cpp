// The keyboard: Tab and Shift+Tab walk a window's controls in reading
// order, Enter and Space act as a click, the arrow keys move within a grid,
// Escape acts on the window's close button. Keys the focused control's
// handlers want (Enter in a search box) reach them first.
#include "toolkit/keyboard.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "toolkit/app.h"

namespace velk::tk {

namespace {

bool enabled_along(const Control& c) {
  for (const Control* p = &c; p; p = p->parent())
    if (p->disabled()) return false;
  return true;
}

bool contains(Rect outer, Rect inner) {
  return !inner.empty() && inner.left >= outer.left && inner.top >= outer.top &&
         inner.left + inner.width <= outer.left + outer.width && inner.top + inner.height <= outer.top + outer.height;
}

// Stacked in one place (a rotation's pictures), only the top one is seen.
bool covered_by_sibling(const Control& c) {
  const Control* parent = c.parent();
  if (!parent) return false;
  const auto& kids = parent->children();  // bottom to top
  auto it = std::find(kids.begin(), kids.end(), &c);
  for (++it; it != kids.end(); ++it)
    if (IsTabStop(**it) && contains((*it)->seen_area(), c.seen_area())) return true;
  return false;
}

// A container as large as its parent is the parent's backdrop: what it
// holds is read among the parent's own controls.
bool is_backdrop(const Control& c) {
  return !c.children().empty() && c.parent() && !c.parent()->is_window() && c.left() == 0 && c.top() == 0 &&
         c.width() >= c.parent()->width() && c.height() >= c.parent()->height();
}

void gather_children(const Control& c, std::vector<Control*>& into) {
  for (Control* kid : c.children()) {
    if (!kid->drawn()) continue;
    if (is_backdrop(*kid))
      gather_children(*kid, into);
    else
      into.push_back(kid);
  }
}

// Children in reading order: by lines of 24 pixels, left to right in a line.
std::vector<Control*> reading_children(const Control& c) {
  std::vector<Control*> kids;
  gather_children(c, kids);
  std::stable_sort(kids.begin(), kids.end(),
                   [](const Control* a, const Control* b) { return ReadsBefore(a->reading_place(), b->reading_place()); });
  return kids;
}

bool is_ancestor(const Control& of, const Control& c) {
  for (const Control* p = c.parent(); p; p = p->parent())
    if (p == &of) return true;
  return false;
}

long area(Rect r) { return static_cast<long>(r.width) * r.height; }

struct Walk {
  const Control* keep;
  std::map<const Control*, Control*> opener_of;  // a disabled box -> what opens it
  std::vector<Control*> out;

  void visit(const Control& c) {
    for (Control* kid : reading_children(c)) {
      if (auto it = opener_of.find(kid); it != opener_of.end() && kid->disabled()) {
        Control* opener = it->second;
        if (opener == keep || IsTabStop(*opener)) out.push_back(opener);
      } else if (!kid->key_opens() && (kid == keep || (IsTabStop(*kid) && !covered_by_sibling(*kid)))) {
        out.push_back(kid);
      }
      if (!is_backdrop(*kid)) visit(*kid);
    }
  }
};

// The stop that `s` lies on: the smallest larger drawn stop holding its
// middle, not one of its ancestors or children.
const Control* lies_on(const Control& s, const std::vector<Control*>& stops) {
  const Rect seen = s.seen_area();
  const Point middle = seen.centre();
  const Control* best = nullptr;
  for (const Control* t : stops) {
    if (t == &s || t->keys_go_to_widget() || is_ancestor(*t, s) || is_ancestor(s, *t)) continue;
    const Rect under = t->seen_area();
    if (!under.contains(middle) || area(under) <= area(seen)) continue;
    if (!best || area(under) < area(best->seen_area())) best = t;
  }
  return best;
}

}  // namespace

bool IsTabStop(const Control& c) {
  if (c.is_window() || !c.drawn() || !c.takes_input() || c.kind() == Kind::ListBox) return false;
  if (c.access_role() == AccessRole::Decorative || !enabled_along(c) || c.seen_area().empty()) return false;
  // Once its box is open, the box is the stop.
  if (const Control* box = c.key_opens(); box && !box->disabled()) return false;
  return true;
}

std::vector<Control*> FocusOrder(const Form& form, const Control* keep) {
  Walk walk{keep, {}, {}};
  for (const auto& c : form.controls())
    if (const Control* box = c->key_opens()) walk.opener_of[box] = c.get();
  walk.visit(form.window());

  // A stop lying on a larger one follows it.
  std::map<const Control*, std::vector<Control*>> riders;
  std::vector<Control*> base;
  for (Control* s : walk.out) {
    if (const Control* under = lies_on(*s, walk.out))
      riders[under].push_back(s);
    else
      base.push_back(s);
  }
  if (riders.empty()) return walk.out;
  std::vector<Control*> order;
  for (Control* s : base) {
    order.push_back(s);
    if (auto it = riders.find(s); it != riders.end()) order.insert(order.end(), it->second.begin(), it->second.end());
  }
  // A rider on a rider keeps its place after the one it lies on.
  for (auto& [under, list] : riders)
    for (Control* s : list)
      if (std::find(order.begin(), order.end(), s) == order.end()) order.push_back(s);
  return order;
}

bool FocusWithin(const Form& form, const Control& container) {
  for (const Control* c = form.focus(); c; c = c->parent())
    if (c == &container) return true;
  return false;
}

Control* StopByArrow(const Form& form, const Control& from, int arrow_key) {
  const Point at = from.seen_area().centre();
  Control* best = nullptr;
  long best_cost = 0;
  for (Control* c : FocusOrder(form)) {
    if (c == &from || c->parent() != from.parent()) continue;
    const Point to = c->seen_area().centre();
    const int dx = to.x - at.x, dy = to.y - at.y;
    int ahead = 0, aside = 0;
    switch (arrow_key) {
      case key::kRight: ahead = dx, aside = dy; break;
      case key::kLeft: ahead = -dx, aside = dy; break;
      case key::kDown: ahead = dy, aside = dx; break;
      case key::kUp: ahead = -dy, aside = dx; break;
      default: return nullptr;
    }
    if (ahead <= 0) continue;
    // The next one in the same row or column before any one off it.
    const long cost = ahead + 4L * std::abs(aside);
    if (!best || cost < best_cost) best = c, best_cost = cost;
  }
  return best;
}

// ---------------------------------------------------------------- the App

void App::focus_by_keyboard(Control& c) {
  Form& form = c.form();
  c.set_focus();
  if (!form.is_open() || !c.has_focus()) return;
  if (!c.keys_go_to_widget()) {
    // What the pointer resting on it would show (a tile's highlight, a
    // button's pointed-at look) shows for the keyboard too.
    update_hover(form, &c);
    EventArgs moved{form, c, Event::MouseMoved, c.width() / 2, c.height() / 2};
    dispatch(moved);
  }
  // A hint over a closed box: reaching it opens the box.
  if (c.key_opens() && form.is_open()) activate(c);
}

void App::keep_keyboard_on(Control& c) {
  const Control* focus = c.form().focus();
  if (focus && focus != &c && !focus->keys_go_to_widget()) focus_by_keyboard(c);
}

void App::drop_keyboard_focus(Form& form) {
  Control* old = form.focus();
  if (!old || old->keys_go_to_widget()) return;
  form.set_focus_control(nullptr);
  backend_->focus_changed(form, nullptr);
  raise_event(*old, Event::LostFocus);
}

bool App::move_focus(Form& form, bool backward) {
  Control* from = form.focus();
  const std::vector<Control*> order = FocusOrder(form, from);
  if (order.empty()) return false;
  auto at = std::find(order.begin(), order.end(), from);
  Control* to = nullptr;
  if (at == order.end()) {
    to = backward ? order.back() : order.front();
  } else if (backward) {
    to = at == order.begin() ? order.back() : *(at - 1);
  } else {
    to = at + 1 == order.end() ? order.front() : *(at + 1);
  }
  if (to == from) return false;
  focus_by_keyboard(*to);
  return true;
}

bool App::key_pressed(Form& form, int virtual_key, bool shift) {
  if (!takes_input(form)) return false;
  Control* focus = form.focus();
  const bool focus_usable = focus && focus->shown() && enabled_along(*focus);
  Control& target = focus_usable ? *focus : form.window();
  EventArgs args{form, target, Event::KeyPressed};
  args.key = virtual_key;
  dispatch(args);
  if (!form.is_open()) return true;

  // A page keeps Tab for its own fields; F6 leaves it, as in browsers.
  const bool in_page = focus_usable && focus->kind() == Kind::WebView;
  switch (virtual_key) {
    case key::kTab:
      if (in_page) return false;
      move_focus(form, shift);
      return true;
    case key::kF6:
      return in_page && move_focus(form, false);
    case key::kEnter:
    case key::kSpace:
      if (!focus_usable || focus->keys_go_to_widget() || !focus->takes_input()) return false;
      activate(*focus);
      return true;
    case key::kLeft:
    case key::kRight:
    case key::kUp:
    case key::kDown:
      if (!focus_usable || focus->keys_go_to_widget()) return false;
      if (Control* next = StopByArrow(form, *focus, virtual_key)) focus_by_keyboard(*next);
      return true;
    case key::kEscape: {
      // The window hears Escape too (a menu or popup folds), then its close
      // button acts.
      if (&target != &form.window() && form.has_handler(form.window(), Event::KeyPressed)) {
        EventArgs to_window{form, form.window(), Event::KeyPressed};
        to_window.key = virtual_key;
        dispatch(to_window);
        if (!form.is_open()) return true;
      }
      if (form.def().escape_button.empty()) return false;
      activate(form[form.def().escape_button]);
      return true;
    }
    default:
      return false;
  }
}

}  // namespace velk::tk
