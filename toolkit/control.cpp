/*
 * Implements the control model: each setter checks that it runs on the GUI thread via guard,
 * returns early when the value is unchanged, stores the new value and calls changed. changed
 * passes a Prop to the form's backend, but only while the form is open. The derived queries
 * (shown, seen_area, access_name, access_role, reading_place) walk the parent chain up to the
 * window control. Caption writes to edit boxes, focus moves, timer periods and web navigation also
 * reach the form's app or backend.
 */
#include "toolkit/control.h"

#include <algorithm>
#include <stdexcept>

#include "toolkit/app.h"
#include "toolkit/form.h"

namespace velk::tk {

// guard calls this when an accessor runs off the GUI thread; the std::logic_error names the
// control.
void fail_off_gui_thread(const std::string& control) {
  throw std::logic_error("control " + control + " touched off the GUI thread");
}

namespace {
constexpr uint32_t kClipSiblings = 0x04000000;  // WS_CLIPSIBLINGS
constexpr uint32_t kClipChildren = 0x02000000;  // WS_CLIPCHILDREN
constexpr uint32_t kAutoCheckBox = 3;           // BS_AUTOCHECKBOX
constexpr uint32_t kAutoRadioButton = 9;        // BS_AUTORADIOBUTTON

// As a window system sets them at creation: children clip their siblings,
// windows their children, buttons carry their button style.
uint32_t initial_style(Kind kind) {
  // Windows get only the clip-children bit; check boxes and radio buttons put their button style
  // in the low bits beside clip-siblings, which matches the style-word layout described in
  // control.h.
  switch (kind) {
    case Kind::Window: return kClipChildren;
    case Kind::CheckBox: return kClipSiblings | kAutoCheckBox;
    case Kind::RadioButton: return kClipSiblings | kAutoRadioButton;
    default: return kClipSiblings;
  }
}
}  // namespace

// The procedure starts as DefaultControlProc, so set_window_proc always has a previous procedure
// to hand back.
Control::Control(Form& form, std::string name, Kind kind)
    : form_(form), name_(std::move(name)), kind_(kind), window_proc_(DefaultControlProc),
      window_style_(initial_style(kind)) {}

void Control::set_checked(bool v) {
  guard();
  if (checked_ == v) return;
  checked_ = v;
  changed(Prop::Look);
}

Control::WindowProc Control::set_window_proc(WindowProc proc) {
  guard();
  WindowProc previous = window_proc_;
  // A null procedure puts the default back, so window_proc_ is never null.
  window_proc_ = proc ? proc : DefaultControlProc;
  return previous;
}

std::optional<intptr_t> Control::prop(const std::string& name) const {
  guard();
  auto found = props_.find(name);
  // A missing name gives nullopt, which keeps it apart from a stored value of 0.
  if (found == props_.end()) return std::nullopt;
  return found->second;
}

std::string Control::class_name() const {
  switch (kind_) {
    case Kind::Label:
    case Kind::TransparentLabel: return "Static";
    case Kind::PictureButton:
    case Kind::CheckBox:
    case Kind::RadioButton: return "Button";
    case Kind::EditBox: return "Edit";
    case Kind::ListBox: return "ListBox";
    case Kind::ListView: return "SysListView32";
    case Kind::BalloonTip: return "tooltips_class32";
    case Kind::Window: return "Afx:Velk:Window";
    case Kind::PictureBox: return "Afx:Velk:PictureBox";
    case Kind::ShapeBox: return "Afx:Velk:ShapeBox";
    case Kind::HyperlinkBox: return "Afx:Velk:HyperlinkBox";
    case Kind::TabControl: return "Afx:Velk:TabControl";
    case Kind::WebView: return "Afx:Velk:WebView";
    case Kind::Timer: return "Afx:Velk:Timer";
  }
  // Reached only for a Kind value that the switch does not list.
  return "Afx:Velk";
}

void Control::invalidate() { changed(Prop::Look); }

void Control::changed(Prop what) {
  // Changes made while the form is not open reach no backend; only the stored values remain.
  if (form_.is_open()) form_.app().backend().control_changed(*this, what);
}

void Control::move(std::optional<int> left, std::optional<int> top, std::optional<int> width,
                   std::optional<int> height) {
  guard();
  Rect r = rect_;
  if (left) r.left = *left;
  if (top) r.top = *top;
  // Here -1 means keep the value, and any other negative size clamps to 0, e.g. width -5 becomes
  // 0; left and top may stay negative.
  if (width && *width != -1) r.width = std::max(0, *width);
  if (height && *height != -1) r.height = std::max(0, *height);
  // An unchanged rectangle does nothing for child controls. A window still reports
  // GeometryAskedAgain, because the desktop may have moved the native window since.
  if (r == rect_) {
    if (is_window()) changed(Prop::GeometryAskedAgain);
    return;
  }
  rect_ = r;
  changed(Prop::Geometry);
}

void Control::set_width(int v) { move(std::nullopt, std::nullopt, v, std::nullopt); }
void Control::set_height(int v) { move(std::nullopt, std::nullopt, std::nullopt, v); }

void Control::raise_to_top() {
  guard();
  if (!parent_) return;
  auto& siblings = parent_->children_;
  auto it = std::find(siblings.begin(), siblings.end(), this);
  // Nothing is done without a parent, when the control is missing from its siblings, or when it is
  // already last, since the list runs from the bottom of the z-order to the top.
  if (it == siblings.end() || it + 1 == siblings.end()) return;
  siblings.erase(it);
  siblings.push_back(this);
  changed(Prop::ZOrder);
}

void Control::attach_child(Control& child) {
  guard();
  // Appending puts the child on top of its siblings; the backend is not told.
  child.parent_ = this;
  children_.push_back(&child);
}

void Control::set_visible(bool v) {
  guard();
  if (visible_ == v) return;
  visible_ = v;
  changed(Prop::Visible);
}

void Control::set_disabled(bool v) {
  guard();
  if (disabled_ == v) return;
  disabled_ = v;
  changed(Prop::Disabled);
}

bool Control::shown() const {
  guard();
  for (const Control* c = this; c; c = c->parent_) {
    if (!c->visible_) return false;
    // A tab control's child with page 0 or more is hidden unless that page is current; page -1
    // shows on every page. Example: page 2 under a tab control showing page 0 gives false.
    if (c->parent_ && c->parent_->kind_ == Kind::TabControl && c->page_ >= 0 &&
        c->page_ != c->parent_->current_page_)
      return false;
  }
  return true;
}

// ---- what a screen reader gets ----

Text Control::access_name() const {
  // The order is: its own name, then the named-from control's access_name (which may follow
  // another link), then the caption for kinds that show text, else empty.
  guard();
  if (!access_name_.empty()) return access_name_;
  if (access_name_from_) return access_name_from_->access_name();
  switch (kind_) {
    case Kind::Window:
    case Kind::Label:
    case Kind::TransparentLabel:
    case Kind::HyperlinkBox:
    case Kind::PictureButton:
    case Kind::CheckBox:
    case Kind::RadioButton:
      return caption_;
    default:
      return {};
  }
}

void Control::set_access_name(const Text& v) {
  guard();
  if (access_name_ == v) return;
  access_name_ = v;
  changed(Prop::Spoken);
}

void Control::set_access_role(AccessRole r) {
  guard();
  if (access_role_ == r) return;
  access_role_ = r;
  changed(Prop::Spoken);
}

bool Control::takes_input() const {
  guard();
  switch (kind_) {
    case Kind::PictureButton:
    case Kind::EditBox:
    case Kind::ListBox:
    case Kind::HyperlinkBox:
    case Kind::CheckBox:
    case Kind::RadioButton:
    case Kind::WebView:
      return true;
    case Kind::Timer:
    case Kind::BalloonTip:
      return false;
    default:
      // Labels, picture boxes, shape boxes, windows, tab controls and list views count as taking
      // input only when the form binds Clicked or LeftPressed to them.
      return form_.has_handler(*this, Event::Clicked) || form_.has_handler(*this, Event::LeftPressed);
  }
}

AccessRole Control::access_role() const {
  guard();
  if (access_role_ != AccessRole::Auto) return access_role_;
  switch (kind_) {
    case Kind::Window:
      // A window reads as a dialog when it is shown modally or its definition gives it the Dialog
      // role.
      return form_.modal() || form_.def().role == WindowRole::Dialog ? AccessRole::Dialog : AccessRole::Window;
    case Kind::PictureButton: return AccessRole::Button;
    case Kind::HyperlinkBox: return AccessRole::Link;
    case Kind::EditBox: return AccessRole::Entry;
    case Kind::ListBox: return AccessRole::List;
    case Kind::CheckBox: return AccessRole::CheckBox;
    case Kind::RadioButton: return AccessRole::RadioButton;
    case Kind::TabControl: return AccessRole::PageTabList;
    case Kind::WebView: return AccessRole::WebPage;
    // A text that is clicked leads somewhere; one that is not is read.
    case Kind::Label:
    case Kind::TransparentLabel:
      return takes_input() ? AccessRole::Link : AccessRole::Label;
    case Kind::PictureBox:
      if (takes_input()) return AccessRole::Button;
      // A clickable picture reads as a button, a named one as a picture, and an unnamed one as
      // decoration.
      return access_name_.empty() ? AccessRole::Decorative : AccessRole::Picture;
    case Kind::ShapeBox:
      return access_name_.empty() ? AccessRole::Decorative : AccessRole::Group;
    case Kind::ListView:
    case Kind::Timer:
    case Kind::BalloonTip:
      return AccessRole::Decorative;
  }
  return AccessRole::Decorative;
}

void Control::set_caption(const Text& v) {
  guard();
  if (caption_ == v) return;
  caption_ = v;
  changed(Prop::Caption);
  // changed runs first, so the backend has the new text before TextChanged handlers run; a closed
  // form raises no event.
  if (kind_ == Kind::EditBox && form_.is_open()) form_.app().raise_event(*this, Event::TextChanged);
}

void Control::backend_set_text(const Text& v) {
  guard();
  if (caption_ == v) return;
  caption_ = v;
  // The text came from the backend, so changed is not called; TextChanged is raised even when the
  // form is not open.
  form_.app().raise_event(*this, Event::TextChanged);
}

void Control::set_picture(const Bytes& v) {
  guard();
  if (picture_ == v) return;
  picture_ = v;
  // The prepared form belongs to the old bytes, so it is dropped.
  prepared_picture_.reset();
  changed(Prop::Picture);
}

void Control::set_back_color(uint32_t rgb) {
  guard();
  if (back_color_ == rgb) return;
  back_color_ = rgb;
  changed(Prop::Colors);
}

void Control::set_text_color(uint32_t rgb) {
  guard();
  if (style_.color == rgb) return;
  style_.color = rgb;
  changed(Prop::Colors);
}

void Control::set_picture(const Bytes& v, std::shared_ptr<const PreparedPicture> prepared) {
  guard();
  // The same bytes with a different prepared picture still store it and report Picture.
  if (picture_ == v && prepared_picture_ == prepared) return;
  picture_ = v;
  prepared_picture_ = std::move(prepared);
  changed(Prop::Picture);
}

void Control::set_background_picture(const Bytes& v) {
  guard();
  if (background_picture_ == v) return;
  background_picture_ = v;
  changed(Prop::BackgroundPicture);
}

void Control::set_button_pictures(const Bytes& normal, const Bytes& hover, const Bytes& pressed,
                                  const Bytes& disabled) {
  // No equality check: every call reports ButtonPictures.
  guard();
  picture_ = normal;
  hover_picture_ = hover;
  pressed_picture_ = pressed;
  disabled_picture_ = disabled;
  changed(Prop::ButtonPictures);
}

const Bytes& Control::current_button_picture() const {
  guard();
  // Empty alternatives fall through to the next case. Pressed while the pointer has left shows the
  // hover picture, e.g. pressed=true, hovered=false gives hover_picture_ when one is set.
  if (disabled_ && !disabled_picture_.empty()) return disabled_picture_;
  if (pressed_ && hovered_ && !pressed_picture_.empty()) return pressed_picture_;
  if ((hovered_ || pressed_) && !hover_picture_.empty()) return hover_picture_;
  return picture_;
}

void Control::set_look(bool hovered, bool pressed) {
  guard();
  if (hovered_ == hovered && pressed_ == pressed) return;
  hovered_ = hovered;
  pressed_ = pressed;
  changed(Prop::Look);
}

void Control::set_timer_period(int ms) {
  guard();
  // Negatives become 0. The app is told even when the value is the same, which restarts the count.
  timer_period_ = std::max(0, ms);
  form_.app().timer_period_written(*this);
}

void Control::add_item(const Text& item) {
  guard();
  // Always reports Items; the selection is left as it was.
  items_.push_back(item);
  changed(Prop::Items);
}

void Control::set_items(std::vector<Text> items) {
  guard();
  // Returns early only when the items are the same and nothing is selected; otherwise the
  // selection is cleared.
  if (items == items_ && selection_ == -1) return;
  items_ = std::move(items);
  selection_ = -1;
  changed(Prop::Items);
}

void Control::clear_items() {
  guard();
  if (items_.empty() && selection_ == -1) return;
  items_.clear();
  selection_ = -1;
  changed(Prop::Items);
}

Text Control::item_text(int index) const {
  guard();
  if (index < 0 || index >= item_count()) return Text();
  return items_[static_cast<size_t>(index)];
}

void Control::select(int index) {
  guard();
  // With 3 items, select(7) gives 2 and select(-4) gives -1; with no items, min(index, -1) gives
  // -1.
  int wanted = index <= -1 ? -1 : std::min(index, item_count() - 1);
  if (wanted == selection_) return;
  selection_ = wanted;
  changed(Prop::Selection);
}

void Control::set_link_address(const Text& v) {
  guard();
  if (link_address_ == v) return;
  link_address_ = v;
  changed(Prop::LinkAddress);
}

void Control::set_current_page(int page) {
  guard();
  if (current_page_ == page) return;
  // The page is not range-checked; shown compares each child's page to it.
  current_page_ = page;
  changed(Prop::TabPage);
}

void Control::register_tip(Control& target, const Text& text) {
  guard();
  // The text is stored on the target, and the target reports Tooltip; the balloon tip itself keeps
  // nothing.
  target.tooltip_ = text;
  target.changed(Prop::Tooltip);
}

void Control::set_address(const Text& url) {
  guard();
  // Writing the address navigates, even to the same address again.
  address_ = url;
  if (form_.is_open()) form_.app().backend().navigate(*this, url);
}

void Control::go_back() {
  guard();
  if (form_.is_open()) form_.app().backend().go_back(*this);
}

void Control::go_forward() {
  guard();
  if (form_.is_open()) form_.app().backend().go_forward(*this);
}

void Control::set_position(int v) {
  guard();
  position_ = v;
  // Reported even when unchanged, so writing the same state asks the backend again.
  changed(Prop::WindowState);
}

void Control::set_focus() {
  guard();
  Form& f = form_;
  Control* old = f.focus();
  if (old == this) return;
  // The focus is recorded first, so handlers see the new focus. When the form is open, the backend
  // learns of it, then LostFocus goes to the old control and GotFocus to this one.
  f.set_focus_control(this);
  if (f.is_open()) {
    f.app().backend().focus_changed(f, this);
    if (old) f.app().raise_event(*old, Event::LostFocus);
    f.app().raise_event(*this, Event::GotFocus);
  }
}

bool Control::has_focus() const {
  guard();
  return form_.focus() == this;
}

Point Control::origin_in_window() const {
  guard();
  Point p;
  // Adds the left and top of this control and of each ancestor below the window, but not the
  // window's own rectangle, which is in screen coordinates. Example: a button at (10,5) in a box
  // at (100,50) gives (110,55); a window gives (0,0).
  for (const Control* c = this; c && !c->is_window(); c = c->parent_) {
    p.x += c->rect_.left;
    p.y += c->rect_.top;
  }
  return p;
}

Rect intersection(Rect a, Rect b) {
  const int left = std::max(a.left, b.left), top = std::max(a.top, b.top);
  const int right = std::min(a.left + a.width, b.left + b.width);
  const int bottom = std::min(a.top + a.height, b.top + b.height);
  // Rectangles that only touch, or do not meet, give an empty one. Example: {0,0,10,10} with
  // {5,5,10,10} gives {5,5,5,5}.
  if (right <= left || bottom <= top) return {};
  return {left, top, right - left, bottom - top};
}

Point Control::reading_place() const {
  guard();
  if (!read_at_ || !parent_) return origin_in_window();
  // read_at_ is relative to the parent, so the parent's origin is added; a window parent adds
  // (0,0).
  const Point parent_origin = parent_->is_window() ? Point{} : parent_->origin_in_window();
  return {parent_origin.x + read_at_->x, parent_origin.y + read_at_->y};
}

Rect Control::seen_area() const {
  guard();
  if (!shown()) return {};
  Rect area = rect_in_window();
  // Each ancestor below the window clips the area; then the window's client rectangle clips it.
  for (const Control* p = parent_; p && !p->is_window(); p = p->parent_) area = intersection(area, p->rect_in_window());
  return intersection(area, Rect{0, 0, form_.window().width(), form_.window().height()});
}

Rect Control::rect_in_window() const {
  guard();
  // A window's rect_ is relative to the screen, so in its own client coordinates it starts at
  // (0,0).
  if (is_window()) return {0, 0, rect_.width, rect_.height};
  Point o = origin_in_window();
  return {o.x, o.y, rect_.width, rect_.height};
}

}  // namespace velk::tk
