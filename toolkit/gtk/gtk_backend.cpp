// The GTK backend's own part: making and dropping a window's widgets, and
// passing each change of the model on to them. The widgets and their signals
// are in native_widgets.cpp, the loop and clock in gtk_loop.cpp, the desktop
// in desktop.cpp.
#include "toolkit/gtk/gtk_backend.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <algorithm>

#include "platform/codepage.h"
#include "toolkit/app.h"
#include "toolkit/gtk/control_accessible.h"
#include "toolkit/gtk/native_widgets.h"
#include "toolkit/gtk/web_engine.h"

namespace velk::tk {

namespace {

void queue_redraw(FormView& fv, Rect r) {
  if (r.width <= 0 || r.height <= 0) return;
  if (ControlView* root = fv.view(fv.form->window()))
    gtk_widget_queue_draw_area(root->outer, r.left, r.top, r.width, r.height);
}

// Notes where the control and everything inside it can now be seen.
// A screen reader hears of what came into sight or went out of it.
void note_seen_areas(FormView& fv, const Control& c) {
  if (ControlView* v = fv.view(c)) {
    v->seen_at = c.seen_area();
    SyncAccessibleState(*v);
  }
  for (const Control* child : c.children()) note_seen_areas(fv, *child);
}

}  // namespace

GtkBackend::GtkBackend() {
  // The windows are placed by the program (the floating bar docks at the
  // screen's edge, dialogs open beside the home window), which only an X
  // display allows: XWayland is taken where a Wayland session has it.
  gdk_set_allowed_backends("x11,*");
  if (!gtk_init_check(nullptr, nullptr)) {
    g_printerr("velk: cannot open the display\n");
    std::exit(1);
  }
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default()))
    g_printerr("velk: no X display (XWayland): the desktop places the windows, and the floating bar cannot dock\n");
  widgets_ = std::make_unique<NativeWidgets>();
}

GtkBackend::~GtkBackend() = default;

void GtkBackend::form_created(Form& form) {
  auto fv = std::make_shared<FormView>();
  fv->form = &form;
  form.backend_data = fv;
  widgets_->build_window(*fv);
  std::vector<TextStyle> styles;
  for (const auto& c : form.controls())
    if (c->kind() == Kind::Label || c->kind() == Kind::TransparentLabel || c->kind() == Kind::HyperlinkBox ||
        c->kind() == Kind::PictureButton)
      styles.push_back(c->style());
  warm_caption_fonts(styles, fv->window);
  note_seen_areas(*fv, form.window());
}

void GtkBackend::form_destroyed(Form& form) {
  FormView* fv = form_view(form);
  if (!fv) return;
  for (auto& [c, v] : fv->views) {
    widgets_->pictures.forget(*c);
    if (v->outer) AttachControlView(v->outer, nullptr);  // a reader asking later finds no control
    v->web.reset();  // quiet before the widgets go; ends the page's web process
  }
  if (fv->window) gtk_widget_destroy(fv->window);
  fv->window = nullptr;
  fv->views.clear();
}

void GtkBackend::control_changed(Control& c, Prop what) {
  FormView* fv = form_view(c.form());
  if (!fv || !fv->window) return;
  ControlView* v = fv->view(c);
  switch (what) {
    case Prop::Geometry:
      if (v) widgets_->sync_geometry(*fv, *v);
      break;
    case Prop::GeometryAskedAgain:
      widgets_->ask_size_again(*fv);
      return;  // nothing to draw unless the size changes
    case Prop::Visible:
      if (c.is_window()) {
        if (c.visible()) {
          widgets_->place_window(*fv);
          gtk_widget_show(fv->window);
        } else {
          gtk_widget_hide(fv->window);
        }
      } else if (v) {
        widgets_->sync_visibility(*v);
      }
      break;
    case Prop::Disabled:
      if (v && v->native) gtk_widget_set_sensitive(v->native, !c.disabled());
      if (v) SyncAccessibleState(*v);
      break;
    case Prop::Caption:
      if (c.is_window()) gtk_window_set_title(GTK_WINDOW(fv->window), gbk_to_utf8(c.caption()).c_str());
      if (v) {
        widgets_->sync_text(*v);
        SyncAccessibleName(*v);
        SyncAccessibleState(*v);
      }
      SyncNamesFrom(*fv, c);
      break;
    case Prop::Spoken:
      if (v) {
        SyncAccessibleName(*v);
        SyncAccessibleRole(*v);
        SyncAccessibleState(*v);
      }
      return;  // nothing to draw
    case Prop::Picture:
    case Prop::BackgroundPicture:
    case Prop::ButtonPictures:
      widgets_->pictures.forget(c);
      if (c.is_window()) widgets_->apply_shape(*fv);
      if (v) SyncAccessibleState(*v);
      break;
    case Prop::Items:
      if (v) widgets_->sync_items(*v);
      break;
    case Prop::Selection:
      if (v) widgets_->sync_selection(*v);
      break;
    case Prop::ZOrder:
      widgets_->restack(*fv, c);
      break;
    case Prop::TabPage:
      for (Control* child : c.children())
        if (ControlView* cv = fv->view(*child)) widgets_->sync_visibility(*cv);
      break;
    case Prop::Tooltip:
      if (v) gtk_widget_set_tooltip_text(v->native ? v->native : v->outer, gbk_to_utf8(c.tooltip()).c_str());
      break;
    case Prop::WindowState:
      if (c.is_window()) {
        if (c.position() == 2) gtk_window_iconify(GTK_WINDOW(fv->window));
        else if (c.position() == 3) gtk_window_maximize(GTK_WINDOW(fv->window));
        else gtk_window_deiconify(GTK_WINDOW(fv->window));
        widgets_->apply_shape(*fv);
      }
      break;
    case Prop::LinkAddress:
    case Prop::Look:
    case Prop::Colors:
      break;
  }
  // What a control shows may show through the controls above it. A change
  // that keeps the control where it is redraws its area only (with all that
  // lies above it there): a frame then paints a headline, not the window. A
  // move, resize, showing or hiding redraws where the control was seen and
  // where it is now (nothing, for a control out of sight before and after:
  // a rotation of the hidden video panel draws nothing). Every other change
  // redraws the whole window, which is never stale.
  if (!c.is_window() && (what == Prop::Geometry || what == Prop::Visible)) {
    if (v) {
      queue_redraw(*fv, v->seen_at);
      note_seen_areas(*fv, c);
      queue_redraw(*fv, v->seen_at);
    } else {
      gtk_widget_queue_draw(fv->window);
    }
    return;
  }
  // The pages' controls come and go, a window's size clips its controls.
  // A window coming into sight brings all its controls.
  if (what == Prop::TabPage || (c.is_window() && (what == Prop::Geometry || what == Prop::Visible)))
    note_seen_areas(*fv, c);
  const bool in_place = !c.is_window() && (what == Prop::Caption || what == Prop::Picture ||
                                           what == Prop::BackgroundPicture || what == Prop::ButtonPictures ||
                                           what == Prop::Look || what == Prop::Disabled ||
                                           what == Prop::Colors);
  if (what == Prop::LinkAddress) return;  // nothing to see
  if (in_place) {
    const Rect r = c.rect_in_window();
    if (ControlView* root = fv->view(c.form().window()))
      gtk_widget_queue_draw_area(root->outer, r.left, r.top, r.width, r.height);
  } else {
    gtk_widget_queue_draw(fv->window);
  }
}

void GtkBackend::focus_changed(Form& form, Control* c) {
  FormView* fv = form_view(form);
  if (!fv || !fv->window) return;
  ControlView* v = c ? fv->view(*c) : nullptr;
  if (v && v->native)
    gtk_widget_grab_focus(v->native);
  else  // a drawn control: the window hears the keys and hands them to the model
    gtk_window_set_focus(GTK_WINDOW(fv->window), nullptr);
  NativeWidgets::show_focus_ring(*fv);
}

void GtkBackend::begin_move_drag(Form& form) {
  FormView* fv = form_view(form);
  if (!fv || !widgets_->press_button) return;
  gtk_window_begin_move_drag(GTK_WINDOW(fv->window), static_cast<gint>(widgets_->press_button),
                             widgets_->press_x_root, widgets_->press_y_root, widgets_->press_time);
}

namespace {
WebView* web_view_of(Control& c) {
  FormView* fv = form_view(c.form());
  ControlView* v = fv && fv->window ? fv->view(c) : nullptr;
  return v ? v->web.get() : nullptr;
}
}  // namespace

void GtkBackend::navigate(Control& c, const Text& url) {
  if (WebView* web = web_view_of(c)) web->navigate(url);
}

void GtkBackend::go_back(Control& c) {
  if (WebView* web = web_view_of(c)) web->go_back();
}

void GtkBackend::go_forward(Control& c) {
  if (WebView* web = web_view_of(c)) web->go_forward();
}

void GtkBackend::prepare_web_view() {
  if (web_view_prepared_) return;
  web_view_prepared_ = true;
  PrepareWebEngineView();
}

}  // namespace velk::tk
