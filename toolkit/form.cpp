/*
 * Builds a live window from its declarative definition and routes events to handlers.
 * FormPart::add and FormDef::add fold parts into one definition, stamping each row with the name
 * of the part that brought it. The Form constructor makes the window control first and then one
 * control per row, so row i's control is always controls_[i + 1]. It then attaches controls to
 * their parents in z-order, resolves references between rows, applies looks and registers
 * bindings. dispatch later finds handlers by their (control, event) pair.
 */
#include "toolkit/form.h"

#include <stdexcept>

#include "toolkit/app.h"

namespace velk::tk {

namespace {
// A row that already carries a part name keeps it, so the rows of an inner part keep that inner
// part's name when the outer part is added to a FormDef. The rows are moved, which leaves the
// source rows moved-from.
void take_rows(std::vector<ControlSpec>& into, std::vector<ControlSpec>& rows, const std::string& part) {
  for (ControlSpec& row : rows) {
    if (row.part.empty()) row.part = part;
    into.push_back(std::move(row));
  }
}
template <class T>
void take_all(std::vector<T>& into, std::vector<T>& from) {
  for (T& item : from) into.push_back(std::move(item));
}
}  // namespace

FormPart& FormPart::add(FormPart inner) {
  take_rows(controls, inner.controls, inner.name);
  take_all(looks, inner.looks);
  take_all(bindings, inner.bindings);
  return *this;
}

FormDef& FormDef::add(FormPart part) {
  take_rows(controls, part.controls, part.name);
  take_all(looks, part.looks);
  take_all(bindings, part.bindings);
  return *this;
}

namespace {
// Tells, in a clash message, which part the repeated row came from.
std::string row_origin(const ControlSpec& spec) {
  return spec.part.empty() ? "the window's own rows" : "part " + spec.part;
}
}  // namespace

// def_ keeps a reference to def, so the FormDef must outlive the Form.
Form::Form(App& app, const FormDef& def, WindowId id) : app_(app), def_(def), id_(id) {
  auto window = std::make_unique<Control>(*this, def.name, Kind::Window);
  window->backend_set_rect(def.design);
  window->set_caption(def.caption);
  // The window is controls_[0], which is why the later loops reach row i's control at i + 1.
  window_ = window.get();
  controls_.push_back(std::move(window));

  for (const ControlSpec& spec : def.controls) {
    if (spec.name.empty()) throw std::logic_error("empty control name in window " + def.name);
    // Names must be unique across the whole table, whatever their parent, because by_name_ is one
    // flat map.
    if (by_name_.count(spec.name)) {
      throw std::logic_error("control " + spec.name + " of " + row_origin(spec) +
                             " clashes with a control of the same name in window " + def.name);
    }
    auto c = std::make_unique<Control>(*this, spec.name, spec.kind);
    c->backend_set_rect({spec.left, spec.top, spec.width, spec.height});
    c->set_pointer(spec.pointer);
    c->set_visible(!(spec.flags & kHidden));
    c->set_disabled(spec.flags & kDisabled);
    c->set_multiline(spec.flags & kMultiline);
    c->set_picture_fills(spec.flags & kFillPicture);
    c->set_picture_stretches(spec.flags & kStretchPicture);
    if (spec.flags & kPushLike) c->set_window_style(c->window_style() | 0x1000);  // BS_PUSHLIKE
    c->set_caption(spec.caption);
    c->set_page(spec.page);
    c->set_access_name(spec.spoken);
    c->set_access_role(spec.role);
    if (spec.read_at) c->set_read_at(*spec.read_at);
    if (spec.kind == Kind::HyperlinkBox) c->style().color = 0x0033CC;  // links look like links
    by_name_.emplace(spec.name, c.get());
    controls_.push_back(std::move(c));
  }
  attach_in_stacking_order();
  // Runs only after every row exists, so spoken_by and key_opens may name a row further down the
  // table.
  for (size_t i = 0; i < def.controls.size(); ++i) {
    const ControlSpec& spec = def.controls[i];
    if (spec.spoken_by.empty()) continue;
    Control* by = find(spec.spoken_by);
    if (!by) throw std::logic_error(spec.name + " of window " + def.name + " is named by an unknown control " + spec.spoken_by);
    controls_[i + 1]->set_access_name_from(by);
  }
  for (size_t i = 0; i < def.controls.size(); ++i) {
    const ControlSpec& spec = def.controls[i];
    if (spec.key_opens.empty()) continue;
    Control* box = find(spec.key_opens);
    if (!box) throw std::logic_error(spec.name + " of window " + def.name + " opens an unknown control " + spec.key_opens);
    controls_[i + 1]->set_key_opens(box);
  }
  // Only checked for existence here; Form stores nothing for it.
  if (!def.escape_button.empty() && !find(def.escape_button))
    throw std::logic_error("Escape of window " + def.name + " names an unknown control " + def.escape_button);
  for (const DesignLook& look : def.looks) {
    // An empty name means the window, and any other unknown name throws std::out_of_range through
    // operator[]. Picture buttons always get picture and hover_picture, even empty ones; other
    // kinds get a picture only when one is given.
    Control& c = look.control.empty() ? *window_ : (*this)[look.control];
    if (c.kind() == Kind::PictureButton)
      c.set_button_pictures(Bytes(look.picture), Bytes(look.hover_picture), Bytes(), Bytes());
    else if (!look.picture.empty())
      c.set_picture(Bytes(look.picture));
    if (!look.background_picture.empty()) c.set_background_picture(Bytes(look.background_picture));
    if (look.style) c.style() = *look.style;
  }
  // Goes through bind, so a binding to an unknown control throws std::out_of_range.
  for (const Binding& b : def.bindings) bind(b.control, b.event, b.handler);
}

void Form::attach_in_stacking_order() {
  // Rows run from the top of the z-order down; children are kept bottom to
  // top, so attach in reverse. The stacking list, when given, orders the
  // drawn top-level controls instead of their rows (timers and balloon tips
  // are never drawn: their rows' order stays).
  auto stacked = [&](const ControlSpec& spec) {
    // False for every row when no stacking list is given, so all rows then attach in the reverse
    // loop below.
    return !def_.stacking.empty() && spec.parent.empty() && spec.kind != Kind::Timer &&
           spec.kind != Kind::BalloonTip;
  };
  std::vector<size_t> top_level;  // row indices, top of the z-order first
  // Example: with stacking {"b", "a"} and top-level rows a (row 0) and b (row 1), top_level
  // becomes {1, 0}. Each name is erased once used, so a repeated name throws, and a row left
  // unnamed throws after the loop.
  if (!def_.stacking.empty()) {
    std::map<std::string_view, size_t> row_of;
    for (size_t i = 0; i < def_.controls.size(); ++i)
      if (stacked(def_.controls[i])) row_of.emplace(def_.controls[i].name, i);
    for (const std::string& name : def_.stacking) {
      auto it = row_of.find(name);
      if (it == row_of.end())
        throw std::logic_error("the stacking of window " + def_.name + " names " + name +
                               ", which is no drawn top-level control or is named twice");
      top_level.push_back(it->second);
      row_of.erase(it);
    }
    if (!row_of.empty())
      throw std::logic_error("the stacking of window " + def_.name + " leaves out " +
                             std::string(row_of.begin()->first));
  }
  // i-- > 0 counts down from size - 1 to 0 without the unsigned index wrapping. A parent must be
  // the window or another row, since find looks only in by_name_.
  for (size_t i = def_.controls.size(); i-- > 0;) {
    const ControlSpec& spec = def_.controls[i];
    if (stacked(spec)) continue;
    Control* parent = spec.parent.empty() ? window_ : find(spec.parent);
    if (!parent) throw std::logic_error("unknown parent " + spec.parent + " in window " + def_.name);
    parent->attach_child(*controls_[i + 1]);
  }
  // Reversed, so the first name in stacking, the top of the z-order, attaches last.
  for (auto it = top_level.rbegin(); it != top_level.rend(); ++it) window_->attach_child(*controls_[*it + 1]);
}

Control* Form::find(std::string_view name) const {
  // Every lookup is checked to run on the GUI thread, and a failure names it as "window.control".
  if (!on_gui_thread()) fail_off_gui_thread(def_.name + "." + std::string(name));
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

Control& Form::operator[](std::string_view name) const {
  if (Control* c = find(name)) return *c;
  throw std::out_of_range("no control " + std::string(name) + " in window " + def_.name);
}

void Form::bind(std::string_view control, Event event, Handler handler) {
  const Control* c = control.empty() ? window_ : &(*this)[control];
  // Binding the same pair again adds another handler instead of replacing one, and dispatch runs
  // them in the order they were bound.
  handlers_.emplace(std::make_pair(c, event), std::move(handler));
}

bool Form::has_handler(const Control& c, Event e) const {
  return handlers_.count({&c, e}) > 0;
}

bool Form::dispatch(EventArgs& args) {
  auto [first, last] = handlers_.equal_range({&args.control, args.event});
  if (first == last) return false;
  // Copy first: a handler may bind more handlers while it runs.
  std::vector<Handler> todo;
  // Only handlers bound before this dispatch began run now. All of them share the same args, so a
  // change one makes is seen by the next.
  for (auto it = first; it != last; ++it) todo.push_back(it->second);
  for (auto& h : todo) h(args);
  return true;
}

void Form::set_shape_colour(std::optional<uint32_t> rgb) {
  shape_colour_ = rgb;
  // Before the window opens, only the stored value changes; once it is open, the backend is told
  // under Prop::WindowState.
  if (is_open()) app_.backend().control_changed(*window_, Prop::WindowState);
}

}  // namespace velk::tk
