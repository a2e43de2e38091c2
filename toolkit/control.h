#pragma once
// One control of a window, with the properties the handlers read and write.
//
// The model holds exactly what was written: a 0x0 control at (0, 0) stays so,
// negative places stay negative and `picture` reads back the very bytes that
// were set. Backends draw from these values and never keep state of their own
// that handlers read. A setter that does not change the value does nothing,
// except where writing has an effect of its own (timer period, web address).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/gui_thread.h"
#include "toolkit/types.h"

namespace velk::tk {
struct PreparedPicture;
}

namespace velk::tk {

// What changed, so that a backend redraws only what it must.
enum class Prop {
  Geometry,
  // A window's place and size set to what the model already had: a desktop
  // that changed the native window since is asked again.
  GeometryAskedAgain,
  Visible,
  Disabled,
  Caption,
  Picture,
  BackgroundPicture,
  ButtonPictures,
  Items,
  Selection,
  LinkAddress,
  ZOrder,
  Look,        // pointed-at or pressed state of a picture button
  Colors,      // a label's background or text colour
  TabPage,
  Tooltip,
  WindowState, // minimised, restored, shape
  Spoken,      // the name or role a screen reader gives
};

// How a caption is drawn (labels, hyperlinks, picture buttons).
struct TextStyle {
  uint32_t color = 0x000000;  // 0xRRGGBB
  int font_px = 12;
  bool bold = false;
  enum class Align { Left, Center, Right } align = Align::Left;
  bool vcenter = true;
  uint32_t backdrop = 0;  // 0xAARRGGBB filled behind the caption; alpha 0: none
  int indent_px = 0;      // space before a left-aligned caption
  // Edit boxes: a font family of the design (with font_px); empty keeps the
  // kind's own font.
  std::string_view family;
};

class Control {
 public:
  Control(Form& form, std::string name, Kind kind);
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Identity and tree.
  const std::string& name() const { return name_; }
  Kind kind() const { return kind_; }
  Form& form() const { return form_; }
  Control* parent() const { guard(); return parent_; }
  // Children from the bottom of the z-order to the top.
  const std::vector<Control*>& children() const { guard(); return children_; }
  bool is_window() const { return kind_ == Kind::Window; }
  // Shown on the screen at all (timers and balloon tips never are).
  bool drawn() const { return kind_ != Kind::Timer && kind_ != Kind::BalloonTip; }

  // Geometry, relative to the parent's client area (a window's to the screen).
  int left() const { guard(); return rect_.left; }
  int top() const { guard(); return rect_.top; }
  int width() const { guard(); return rect_.width; }
  int height() const { guard(); return rect_.height; }
  Rect rect() const { guard(); return rect_; }
  void set_left(int v) { move(v, std::nullopt, std::nullopt, std::nullopt); }
  void set_top(int v) { move(std::nullopt, v, std::nullopt, std::nullopt); }
  void set_width(int v);
  void set_height(int v);
  // A given value is applied; an omitted one, and a width or height of -1,
  // keeps the current value. Moving to (0, 0, 0, 0) hides by size.
  void move(std::optional<int> left, std::optional<int> top = std::nullopt,
            std::optional<int> width = std::nullopt, std::optional<int> height = std::nullopt);
  // Raise to the top of the z-order among its siblings.
  void raise_to_top();

  bool visible() const { guard(); return visible_; }
  void set_visible(bool v);
  bool disabled() const { guard(); return disabled_; }
  void set_disabled(bool v);
  // Visible itself and along its parents, and on the current page of a tab
  // control: whether anything of it can be seen or hit.
  bool shown() const;

  Pointer pointer() const { guard(); return pointer_; }
  void set_pointer(Pointer p) { guard(); pointer_ = p; }

  // `caption` and `text` are the same property.
  const Text& caption() const { guard(); return caption_; }
  const Text& text() const { guard(); return caption_; }
  void set_caption(const Text& v);
  void set_text(const Text& v) { set_caption(v); }
  TextStyle& style() { guard(); return style_; }
  // Labels: the background colour (none: see-through) and the text colour,
  // as 0xRRGGBB; writing either redraws the label.
  std::optional<uint32_t> back_color() const { guard(); return back_color_; }
  void set_back_color(uint32_t rgb);
  uint32_t text_color() const { guard(); return style_.color; }
  void set_text_color(uint32_t rgb);
  const TextStyle& style() const { guard(); return style_; }
  bool multiline() const { guard(); return multiline_; }
  void set_multiline(bool v) { guard(); multiline_ = v; }
  // Picture boxes: the picture is drawn scaled to cover the box (a design
  // state; `picture` still reads back the very bytes written).
  bool picture_fills() const { guard(); return picture_fills_; }
  void set_picture_fills(bool v) { guard(); picture_fills_ = v; }
  // The whole picture stretched to the box, whatever its proportions.
  bool picture_stretches() const { guard(); return picture_stretches_; }
  void set_picture_stretches(bool v) { guard(); picture_stretches_ = v; }

  // Raw picture bytes (GIF, JPEG or BMP), read back exactly as written.
  const Bytes& picture() const { guard(); return picture_; }
  // With the picture made ready for drawing (a worker's work); it is
  // dropped when the picture changes again.
  void set_picture(const Bytes& v, std::shared_ptr<const PreparedPicture> prepared);
  const std::shared_ptr<const PreparedPicture>& prepared_picture() const { guard(); return prepared_picture_; }
  void set_picture(const Bytes& v);
  const Bytes& background_picture() const { guard(); return background_picture_; }
  void set_background_picture(const Bytes& v);
  // Picture buttons: `picture` is the normal look; these are the others.
  const Bytes& hover_picture() const { guard(); return hover_picture_; }
  const Bytes& pressed_picture() const { guard(); return pressed_picture_; }
  const Bytes& disabled_picture() const { guard(); return disabled_picture_; }
  void set_button_pictures(const Bytes& normal, const Bytes& hover, const Bytes& pressed,
                           const Bytes& disabled);
  // The picture a picture button shows now, from its state.
  const Bytes& current_button_picture() const;

  // Timers: fires every `timer_period` ms; 0 stops; writing restarts the count.
  int timer_period() const { guard(); return timer_period_; }
  void set_timer_period(int ms);

  // List boxes.
  void add_item(const Text& item);
  // All items at once, in one update; nothing is selected.
  void set_items(std::vector<Text> items);
  void clear_items();
  int item_count() const { guard(); return static_cast<int>(items_.size()); }
  Text item_text(int index) const;  // empty for no item
  const std::vector<Text>& items() const { guard(); return items_; }
  int selection() const { guard(); return selection_; }
  // Past the last item selects the last; -1 or less selects nothing.
  void select(int index);

  // Hyperlink boxes.
  const Text& link_address() const { guard(); return link_address_; }
  void set_link_address(const Text& v);

  // Tab controls: which page shows; children carry the page they belong to.
  int current_page() const { guard(); return current_page_; }
  void set_current_page(int page);
  int page() const { guard(); return page_; }
  void set_page(int page) { guard(); page_ = page; }

  // Balloon tips: registers `text` as the tooltip of `target`.
  void register_tip(Control& target, const Text& text);
  const Text& tooltip() const { guard(); return tooltip_; }

  // Web views: writing `address` navigates; `status text` and `title` are
  // the engine's and read only for handlers.
  const Text& address() const { guard(); return address_; }
  void set_address(const Text& url);
  const Text& status_text() const { guard(); return status_text_; }
  const Text& title() const { guard(); return title_; }
  void go_back();
  void go_forward();

  // Windows: `position` 2 minimises, 3 maximises, 0 and 1 restore.
  int position() const { guard(); return position_; }
  void set_position(int v);

  // What a screen reader says of the control. The name set here (GBK) wins;
  // without one, controls that show text are named by their caption. The
  // role set here wins over the one its kind and bindings give.
  Text access_name() const;
  void set_access_name(const Text& v);
  // Named by what another control of the window says, as it changes.
  const Control* access_name_from() const { guard(); return access_name_from_; }
  void set_access_name_from(const Control* c) { guard(); access_name_from_ = c; }
  AccessRole access_role() const;
  void set_access_role(AccessRole r);
  // Whether the user acts on it: clicked, typed into, picked from.
  bool takes_input() const;
  // Keys reach it through a widget of its own (typing, a list, a page);
  // the toolkit's keyboard walk does not act on it for them.
  bool keys_go_to_widget() const {
    return kind_ == Kind::EditBox || kind_ == Kind::ListBox || kind_ == Kind::WebView;
  }
  // The disabled box that the keyboard reaches through this control (a hint
  // laid over it, whose press opens the box); see KeyOpens in form.h.
  const Control* key_opens() const { guard(); return key_opens_; }
  void set_key_opens(const Control* box) { guard(); key_opens_ = box; }

  // Keyboard focus.
  void set_focus();
  bool has_focus() const;

  // Place of this control's origin in its window's client area.
  Point origin_in_window() const;
  // Where a screen reader and the Tab key take it to stand in the window:
  // its origin, unless its row gives a reading place of its own.
  Point reading_place() const;
  void set_read_at(Point in_parent) { guard(); read_at_ = in_parent; }
  // The form-relative rectangle (window client coordinates).
  Rect rect_in_window() const;
  // What of the control can be seen in its window: its rectangle within its
  // ancestors' (each clips what lies inside it), or nothing when hidden.
  Rect seen_area() const;

  // Pointed-at and pressed states, kept by the input handling.
  bool hovered() const { guard(); return hovered_; }
  bool pressed() const { guard(); return pressed_; }

  // Check boxes and radio buttons.
  bool checked() const { guard(); return checked_; }
  void set_checked(bool v);

  // ---- the control as the window system sees it ----
  // Every message sent to the control goes through its window procedure;
  // a procedure installed over another passes on what it does not handle.
  using WindowProc = intptr_t (*)(Control&, int message, intptr_t wparam, intptr_t lparam);
  WindowProc window_proc() const { guard(); return window_proc_; }
  WindowProc set_window_proc(WindowProc proc);  // the previous one
  // Named values kept on the control ("window properties").
  std::optional<intptr_t> prop(const std::string& name) const;
  void set_prop(const std::string& name, intptr_t value) { guard(); props_[name] = value; }
  void remove_prop(const std::string& name) { guard(); props_.erase(name); }
  // The class the control's kind is registered under: "Static" for labels,
  // "Button" for buttons, check boxes and radio buttons, "Edit", "ListBox",
  // "SysListView32", "tooltips_class32", and for the toolkit's own kinds
  // (windows, picture boxes, shape boxes, tab controls, web views, hyperlink
  // boxes) a name beginning with "Afx:".
  std::string class_name() const;
  // Style words: button styles in the low bits (0 push button, 3 check box,
  // 9 radio button, 0x1000 push-like), WS_ bits above.
  uint32_t window_style() const { guard(); return window_style_; }
  void set_window_style(uint32_t v) { guard(); window_style_ = v; }
  uint32_t window_ex_style() const { guard(); return window_ex_style_; }
  void set_window_ex_style(uint32_t v) { guard(); window_ex_style_ = v; }
  // The font handle set by WM_SETFONT (0: the kind's own font).
  intptr_t font() const { guard(); return font_; }
  void set_font(intptr_t handle) { guard(); font_ = handle; }
  // Asks the backend to repaint the control without erasing first.
  void invalidate();

  // ---- used by the toolkit and its backends only ----
  void attach_child(Control& child);  // on top of the existing children
  // Values reported by the backend (the user moved the window, the engine
  // changed its status text); they do not echo back to the backend.
  void backend_set_rect(Rect r) { guard(); rect_ = r; }
  void backend_set_text(const Text& v);  // the user typed: raises TextChanged
  void backend_set_status_text(const Text& v) { guard(); status_text_ = v; }
  void backend_set_title(const Text& v) { guard(); title_ = v; }
  void backend_set_address(const Text& v) { guard(); address_ = v; }
  void set_look(bool hovered, bool pressed);
  // Timer bookkeeping of the event loop.
  int64_t timer_due_ms = 0;
  bool timer_firing = false;

 private:
  void changed(Prop what);
  // Every accessor but the identity ones starts here.
  void guard() const {
    if (!on_gui_thread()) fail_off_gui_thread(name_);
  }

  Form& form_;
  std::string name_;
  Kind kind_;
  Control* parent_ = nullptr;
  std::vector<Control*> children_;

  Rect rect_;
  bool visible_ = true;
  bool disabled_ = false;
  bool multiline_ = false;
  bool picture_fills_ = false;
  bool picture_stretches_ = false;
  bool hovered_ = false;
  bool pressed_ = false;
  Pointer pointer_ = Pointer::Arrow;
  Text caption_;
  TextStyle style_;
  std::optional<uint32_t> back_color_;
  Bytes picture_, background_picture_;
  std::shared_ptr<const PreparedPicture> prepared_picture_;
  Bytes hover_picture_, pressed_picture_, disabled_picture_;
  int timer_period_ = 0;
  std::vector<Text> items_;
  int selection_ = -1;
  Text link_address_;
  int current_page_ = 0;
  int page_ = -1;
  Text tooltip_;
  Text access_name_;
  const Control* access_name_from_ = nullptr;
  const Control* key_opens_ = nullptr;
  std::optional<Point> read_at_;
  AccessRole access_role_ = AccessRole::Auto;
  Text address_, status_text_, title_;
  int position_ = 0;
  bool checked_ = false;
  WindowProc window_proc_;
  std::map<std::string, intptr_t> props_;
  uint32_t window_style_ = 0, window_ex_style_ = 0;
  intptr_t font_ = 0;
};

// The procedure every control starts with: the toolkit's own handling.
intptr_t DefaultControlProc(Control& control, int message, intptr_t wparam, intptr_t lparam);

}  // namespace velk::tk
