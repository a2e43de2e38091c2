// The top-level window of a form as the desktop's window manager sees it:
// what the window is (a main window, a docking tool, a dialog of the window
// the user is in, modal or not), the part of it that lies on the screen, its
// shape, and where the manager put it, read back into the model.
//
// Managers differ in what they let a program do: mutter keeps a normal
// window that a program moves partly off screen fully on screen, openbox
// lets it go part-way. So no window is ever given to the manager partly off
// screen: the native window is the part of the model's window on the screen
// (a frame box shows the model's window through it), and the model keeps
// its own place, which may reach past the edge.
#include <gdk/gdkx.h>

#include <algorithm>
#include <string_view>

#include "platform/codepage.h"
#include "toolkit/app.h"
#include "toolkit/gtk/control_accessible.h"
#include "toolkit/gtk/native_widgets.h"
#include "toolkit/gtk/velk_box.h"
#include "toolkit/gtk/window_shape.h"
#include "toolkit/picture.h"

namespace velk::tk {

namespace {

// Where windows can be seen: the whole X screen (every monitor). On a
// Wayland display nobody may place a window, so nothing is cut there.
Rect screen_rect() {
  if (!GDK_IS_X11_DISPLAY(gdk_display_get_default())) return {-(1 << 20), -(1 << 20), 1 << 21, 1 << 21};
  GdkWindow* root = gdk_get_default_root_window();
  return {0, 0, gdk_window_get_width(root), gdk_window_get_height(root)};
}

GdkWindowTypeHint type_hint(const Form& form) {
  if (form.modal() || form.def().role == WindowRole::Dialog) return GDK_WINDOW_TYPE_HINT_DIALOG;
  if (form.def().role == WindowRole::Tool) return GDK_WINDOW_TYPE_HINT_UTILITY;
  return GDK_WINDOW_TYPE_HINT_NORMAL;
}

bool window_manager_running() {
  GdkScreen* screen = gdk_screen_get_default();
  return !GDK_IS_X11_SCREEN(screen) ||
         std::string_view(gdk_x11_screen_get_window_manager_name(screen)) != "unknown";
}

// GTK's own modality would also grab the input of the program's other
// windows, which the model already refuses: only the manager is told.
void set_modal_hint_cb(GtkWidget* window, gpointer) {
  if (GdkWindow* w = gtk_widget_get_window(window)) gdk_window_set_modal_hint(w, TRUE);
}

// The part of the model's window on the screen: the native window's place
// and size (never empty).
Rect shown_part(const Control& w) {
  const Rect shown = OnScreenPart(w.rect(), screen_rect());
  return {shown.left, shown.top, std::max(1, shown.width), std::max(1, shown.height)};
}

}  // namespace

gboolean NativeWidgets::window_delete_cb(GtkWidget*, GdkEvent*, FormView* fv) {
  fv->form->app().window_close_requested(*fv->form);
  return TRUE;  // the model closes it
}

gboolean NativeWidgets::window_focus_cb(GtkWidget*, GdkEventFocus* e, FormView* fv) {
  fv->form->app().window_focus(*fv->form, e->in);
  return FALSE;
}

// Where the window really is. A window manager says so in the synthetic
// notice it sends after every move; the server's own notices, with a manager
// that holds the window in a frame of its own, are relative to a frame that
// may not stand in its place yet (openbox's is at 0,0 while it maps).
// Without a manager the server's notices are the truth.
gboolean NativeWidgets::window_configure_cb(GtkWidget*, GdkEventConfigure* e, FormView* fv) {
  if (!e->send_event && window_manager_running()) return FALSE;
  Control& w = fv->form->window();
  const Point place{e->x - fv->clip.x, e->y - fv->clip.y};
  if (place.x != w.left() || place.y != w.top()) fv->form->app().window_moved(*fv->form, place);
  return FALSE;
}

// The native window has the size asked for: the move held back for it.
void NativeWidgets::frame_allocated_cb(GtkWidget*, GdkRectangle* a, FormView* fv) {
  if (!fv->held_move || a->width != fv->held_move->width || a->height != fv->held_move->height) return;
  gtk_window_move(GTK_WINDOW(fv->window), fv->held_move->left, fv->held_move->top);
  fv->held_move.reset();
}

void NativeWidgets::build_window(FormView& fv) {
  Form& form = *fv.form;
  Control& w = form.window();
  GtkWindow* window = GTK_WINDOW(fv.window = gtk_window_new(GTK_WINDOW_TOPLEVEL));
  // Every window draws its own skin and its own close button.
  gtk_window_set_decorated(window, FALSE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_type_hint(window, type_hint(form));
  if (form.def().role == WindowRole::Tool) {
    gtk_window_set_keep_above(window, TRUE);
    gtk_window_set_skip_taskbar_hint(window, TRUE);
    gtk_window_set_skip_pager_hint(window, TRUE);
  }
  if (type_hint(form) == GDK_WINDOW_TYPE_HINT_DIALOG) {
    // Kept above the window the user was in when it opened.
    if (GtkWindow* owner = UserWindow(); owner && owner != window) gtk_window_set_transient_for(window, owner);
    if (form.modal()) g_signal_connect_after(fv.window, "realize", G_CALLBACK(set_modal_hint_cb), nullptr);
  }
  gtk_window_set_title(window, gbk_to_utf8(w.caption()).c_str());
  g_signal_connect(fv.window, "delete-event", G_CALLBACK(window_delete_cb), &fv);
  g_signal_connect(fv.window, "focus-in-event", G_CALLBACK(window_focus_cb), &fv);
  g_signal_connect(fv.window, "focus-out-event", G_CALLBACK(window_focus_cb), &fv);
  g_signal_connect(fv.window, "configure-event", G_CALLBACK(window_configure_cb), &fv);
  g_signal_connect(fv.window, "key-press-event", G_CALLBACK(window_key_cb), &fv);

  // The frame is the native window's whole area; the window's own box
  // stands in it, moved up or left when the window reaches past the screen.
  fv.frame = velk_box_new(FALSE);
  gtk_container_add(GTK_CONTAINER(fv.window), fv.frame);
  g_signal_connect(fv.frame, "size-allocate", G_CALLBACK(frame_allocated_cb), &fv);
  gtk_widget_show(fv.frame);

  ControlView& root = new_view(fv, w);
  root.outer = velk_box_new(FALSE);
  AttachControlView(root.outer, &root);
  g_signal_connect(root.outer, "draw", G_CALLBACK(draw_cb), &root);
  g_signal_connect(root.outer, "realize", G_CALLBACK(realize_cb), &root);
  g_signal_connect(root.outer, "leave-notify-event", G_CALLBACK(leave_cb), &root);
  connect_pointer_events(root.outer, &root);
  gtk_fixed_put(GTK_FIXED(fv.frame), root.outer, 0, 0);
  gtk_widget_show(root.outer);
  for (Control* child : w.children())
    if (child->kind() != Kind::Timer && child->kind() != Kind::BalloonTip) build(fv, *child, root.outer);
  place_window(fv);
  // What the window is to a screen reader, whenever one comes to read it.
  SyncAccessibleRole(root);
}

void NativeWidgets::place_window(FormView& fv) {
  Control& w = fv.form->window();
  const Rect screen = screen_rect();
  const Rect shown = shown_part(w);
  fv.clip = {shown.left - w.left(), shown.top - w.top()};
  const int width = shown.width, height = shown.height;
  if (ControlView* root = fv.view(w)) {
    velk_box_set_size(VELK_BOX(root->outer), w.width(), w.height());
    gtk_fixed_move(GTK_FIXED(fv.frame), root->outer, -fv.clip.x, -fv.clip.y);
  }
  // mutter makes an undecorated window the size of the monitor full screen
  // by itself ("legacy full screen"), and a full-screen window keeps the
  // monitor's size: the browser window could not follow a panel that comes
  // later. Asked for any other size, it leaves that state first.
  if (GdkWindow* native = gtk_widget_get_window(fv.window);
      native && (gdk_window_get_state(native) & GDK_WINDOW_STATE_FULLSCREEN) &&
      (shown.width != screen.width || shown.height != screen.height))
    gtk_window_unfullscreen(GTK_WINDOW(fv.window));
  velk_box_set_size(VELK_BOX(fv.frame), width, height);
  gtk_window_set_default_size(GTK_WINDOW(fv.window), width, height);
  gtk_window_resize(GTK_WINDOW(fv.window), width, height);
  // A shown window moves at once with the size it has, and takes its new
  // size later. Where that size at the new place would stand partly off
  // screen (the bar docking: 304 pixels wide at the edge), the manager would
  // push it back: it moves once it has its new size.
  GtkAllocation now;
  gtk_widget_get_allocation(fv.frame, &now);
  const Rect moved_now{shown.left, shown.top, now.width, now.height};
  fv.held_move.reset();
  if (gtk_widget_get_mapped(fv.window) && OnScreenPart(moved_now, screen) != moved_now)
    fv.held_move = Rect{shown.left, shown.top, width, height};
  else
    gtk_window_move(GTK_WINDOW(fv.window), shown.left, shown.top);
  apply_shape(fv);
}

// A manager may answer a request with another size, or size the window back
// later (openbox, when a panel's strut changes as a window asks to fit the
// new work area). The program asking again is then sent on: GTK itself
// passes a size on only when it differs from the one it passed last.
void NativeWidgets::ask_size_again(FormView& fv) {
  GdkWindow* native = gtk_widget_get_window(fv.window);
  if (!native || !gtk_widget_get_mapped(fv.window)) return;
  const Rect asked = shown_part(fv.form->window());
  if (gdk_window_get_width(native) == asked.width && gdk_window_get_height(native) == asked.height) return;
  place_window(fv);
  gdk_window_resize(native, asked.width, asked.height);
}

void NativeWidgets::apply_shape(FormView& fv) {
  Form& f = *fv.form;
  if (!f.shape_colour()) {
    gtk_widget_shape_combine_region(fv.window, nullptr);
    gtk_widget_input_shape_combine_region(fv.window, nullptr);
    return;
  }
  Control& w = f.window();
  auto img = decode_picture(w.background_picture());
  if (!img) return;
  cairo_region_t* region = cairo_region_create();
  for (const Rect& run : KeptShapeRuns(*img, {w.width(), w.height()}, *f.shape_colour())) {
    cairo_rectangle_int_t r{run.left - fv.clip.x, run.top - fv.clip.y, run.width, run.height};
    cairo_region_union_rectangle(region, &r);
  }
  gtk_widget_shape_combine_region(fv.window, region);
  gtk_widget_input_shape_combine_region(fv.window, region);
  cairo_region_destroy(region);
}

}  // namespace velk::tk

