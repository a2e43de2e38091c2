/*
 * Builds the GTK widgets for a form's controls and wires their signals back into the app's model.
 * Each control gets a box placed in its parent's box; edit boxes, list boxes and web views also
 * get a GTK widget of their own inside it, while other controls are drawn by the painter in
 * draw_cb. Signal handlers turn pointer, key, edit and selection events into calls on the app, and
 * the sync functions write model state into the widgets. A ControlView's updating counter is
 * raised while a sync writes, so the widgets' change signals do not report the model's own changes
 * back to it.
 */
#include "toolkit/gtk/native_widgets.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/process.h"
#include "platform/start_steps.h"
#include "toolkit/app.h"
#include "toolkit/gtk/control_accessible.h"
#include "toolkit/gtk/velk_box.h"
#include "toolkit/picture.h"

namespace velk::tk {

namespace {

// Applies to every widget carrying the "velk" class (added in build): flat, frameless white boxes
// with fixed font sizes, and selected list rows shown blue on white text.
const char* kCss = R"css(
entry.velk, textview.velk, textview.velk text {
  min-height: 0; padding: 0 4px; margin: 0; border: none; border-radius: 0;
  box-shadow: none; background: #ffffff; color: #202020;
  font-family: "Noto Sans CJK SC"; font-size: 14px;
}
entry.velk:disabled { background: #ffffff; color: #909090; }
treeview.velk { background: #ffffff; color: #202020; font-family: "Noto Sans CJK SC"; font-size: 13px; }
treeview.velk:selected { background: #2b7be4; color: #ffffff; }
)css";

// Maps a GDK keyval to the toolkit's key code. Keypad variants give the same code, and lowercase
// letters come out uppercase: 'q' (0x71) gives 0x71 - 0x61 + 0x41 = 0x51, 'Q'. Anything else gives
// 0, which key_cb and window_key_cb take as a key the model does not hear.
int virtual_key(guint keyval) {
  switch (keyval) {
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter: return key::kEnter;
    case GDK_KEY_Up:
    case GDK_KEY_KP_Up: return key::kUp;
    case GDK_KEY_Down:
    case GDK_KEY_KP_Down: return key::kDown;
    case GDK_KEY_Left: return key::kLeft;
    case GDK_KEY_Right: return key::kRight;
    case GDK_KEY_BackSpace: return key::kBackspace;
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab: return key::kTab;
    case GDK_KEY_F6: return key::kF6;
    case GDK_KEY_Escape: return key::kEscape;
    case GDK_KEY_Delete: return key::kDelete;
    default: break;
  }
  // Keyvals with no character give 0 here and so fall through to the final return 0.
  guint32 ch = gdk_keyval_to_unicode(keyval);
  if (ch >= 'a' && ch <= 'z') return static_cast<int>(ch - 'a' + 'A');
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ') return static_cast<int>(ch);
  return 0;
}

// The names are CSS cursor names looked up by gdk_cursor_new_from_name; the return after the
// switch covers a value outside the enum.
const char* cursor_name(Pointer p) {
  switch (p) {
    case Pointer::Hand: return "pointer";
    case Pointer::IBeam: return "text";
    case Pointer::Arrow: return "default";
  }
  return "default";
}

// An edit box designed with a font of its own (the installer's folder box):
// the family first, a serif face where it is missing.
void apply_design_font(GtkWidget* widget, const TextStyle& style) {
  // With no family the screen-wide kCss alone styles the widget.
  if (style.family.empty()) return;
  const std::string css = "entry.velk, textview.velk, textview.velk text { font-family: \"" +
                          std::string(style.family) + "\", serif; font-size: " +
                          std::to_string(style.font_px) + "px; }";
  // The priority one above APPLICATION lets this rule beat kCss for this one widget; the style
  // context keeps its own reference, so the provider is released right after.
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  g_object_unref(provider);
}

// Only these kinds get a GTK widget of their own inside their box (see build); every other control
// is painted.
bool native_kind(Kind k) { return k == Kind::EditBox || k == Kind::ListBox || k == Kind::WebView; }

}  // namespace

NativeWidgets::NativeWidgets() {
  // Added once for the whole default screen; css_ is kept only to drop the reference in the
  // destructor.
  css_ = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css_, kCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css_),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

NativeWidgets::~NativeWidgets() {
  if (css_) g_object_unref(css_);
}

// ---------------------------------------------------------------- signals

Point NativeWidgets::window_point(const Control& c, double x, double y) {
  // Event coordinates are relative to the control's own widget; adding the control's origin gives
  // window coordinates, fractions cut: origin (10,20) and event (3.7,5.2) give (13,25).
  Point o = c.origin_in_window();
  return {o.x + static_cast<int>(x), o.y + static_cast<int>(y)};
}

gboolean NativeWidgets::draw_cb(GtkWidget*, cairo_t* cr, ControlView* v) {
  // Paints the control's area first, then, on the form's first draw, notes the start steps once
  // (drawn stays set). The focus ring is painted after the control, so it lies over it.
  v->owner->painter.paint_control_area(cr, *v->control);
  FormView* fv = form_view(v->control->form());
  if (fv && !fv->drawn) {
    fv->drawn = true;
    NoteStartStep("first paint");
    // Once the first frame is out, what making the window decoded and laid
    // out ahead of it is given back.
    g_idle_add_full(G_PRIORITY_LOW, +[](gpointer) -> gboolean {
      NoteStartStep("first frame done");
      ReleaseFreedMemory();
      return G_SOURCE_REMOVE;
    }, nullptr, nullptr);
  }
  if (fv && fv->ringed == v->control) v->owner->painter.paint_focus_ring(cr, *v->control);
  return FALSE;  // children draw next
}

gboolean NativeWidgets::motion_cb(GtkWidget*, GdkEventMotion* e, ControlView* v) {
  Control& c = *v->control;
  c.form().app().mouse_moved(c.form(), window_point(c, e->x, e->y));
  // A drawn control keeps the event (TRUE); for a native widget FALSE lets GTK go on handling it.
  return !v->native;
}

gboolean NativeWidgets::press_cb(GtkWidget*, GdkEventButton* e, ControlView* v) {
  // Only a single left press reaches the model; double and triple presses and other buttons are
  // stopped for drawn controls and passed on for native ones.
  if (e->type != GDK_BUTTON_PRESS || e->button != 1) return !v->native;
  Control& c = *v->control;
  NativeWidgets& widgets = *v->owner;
  // Kept for GtkBackend::begin_move_drag, which needs the button, root position and time of the
  // press that starts the drag, and does nothing while press_button is still zero.
  widgets.press_button = e->button;
  widgets.press_x_root = static_cast<gint>(e->x_root);
  widgets.press_y_root = static_cast<gint>(e->y_root);
  widgets.press_time = e->time;
  bool native = v->native != nullptr;
  c.form().app().left_pressed(c.form(), window_point(c, e->x, e->y));
  return !native;  // native widgets also handle the press themselves
}

gboolean NativeWidgets::release_cb(GtkWidget*, GdkEventButton* e, ControlView* v) {
  if (e->button != 1) return !v->native;
  Control& c = *v->control;
  bool native = v->native != nullptr;
  c.form().app().left_released(c.form(), window_point(c, e->x, e->y));
  return !native;
}

// A pointer that jumps onto a control may bring only a crossing event, no
// motion: entering counts as a move to that place.
gboolean NativeWidgets::enter_cb(GtkWidget*, GdkEventCrossing* e, ControlView* v) {
  Control& c = *v->control;
  c.form().app().mouse_moved(c.form(), window_point(c, e->x, e->y));
  return FALSE;
}

gboolean NativeWidgets::leave_cb(GtkWidget*, GdkEventCrossing* e, ControlView* v) {
  // Only the window's box reports leaving, and GDK_NOTIFY_INFERIOR means the pointer went into a
  // child widget and is still inside, so only a real exit counts.
  if (e->detail != GDK_NOTIFY_INFERIOR && v->control->is_window())
    v->control->form().app().mouse_left(v->control->form());
  return FALSE;
}

void NativeWidgets::realize_cb(GtkWidget* w, ControlView* v) {
  // The box's GdkWindow exists only once realized, so the cursor is set here; native widgets keep
  // their own cursors. The GdkWindow holds its own reference to the cursor.
  GdkWindow* win = gtk_widget_get_window(w);
  if (!win || v->native) return;
  GdkCursor* cursor =
      gdk_cursor_new_from_name(gtk_widget_get_display(w), cursor_name(v->control->pointer()));
  gdk_window_set_cursor(win, cursor);
  if (cursor) g_object_unref(cursor);
}

void NativeWidgets::entry_changed_cb(GtkEditable* e, ControlView* v) {
  // Nonzero while sync_text writes the model's caption, which must not come back as a user edit.
  if (v->updating) return;
  Control& c = *v->control;
  c.form().app().user_edited(c, utf8_to_gbk(gtk_entry_get_text(GTK_ENTRY(e))));
}

void NativeWidgets::text_buffer_changed_cb(GtkTextBuffer* b, ControlView* v) {
  if (v->updating) return;
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(b, &start, &end);
  gchar* text = gtk_text_buffer_get_text(b, &start, &end, FALSE);
  Control& c = *v->control;
  c.form().app().user_edited(c, utf8_to_gbk(text));
  g_free(text);
}

gboolean NativeWidgets::key_cb(GtkWidget* widget, GdkEventKey* e, ControlView* v) {
  Control& c = *v->control;
  // A key reaching a widget the model did not have focused moves the model's focus there first, so
  // key_pressed sees the right control.
  if (c.form().focus() != &c) {
    c.form().set_focus_control(&c);
    if (FormView* fv = form_view(c.form())) show_focus_ring(*fv);
  }
  const int vk = virtual_key(e->keyval);
  // A key with code 0 skips the model and goes straight to the widget; shift is passed as a flag.
  const bool taken = vk && c.form().app().key_pressed(c.form(), vk, e->state & GDK_SHIFT_MASK);
  // Up and down mean nothing to a one-line box but GTK's move to the next
  // widget, which would take the keys that follow away from the box (the
  // suggestion keys walk the list from the box). Every other key the
  // toolkit left (typing, the caret's moves) reaches the widget.
  return taken || (GTK_IS_ENTRY(widget) && (vk == key::kUp || vk == key::kDown));
}

gboolean NativeWidgets::focus_in_cb(GtkWidget*, GdkEvent*, ControlView* v) {
  v->control->form().set_focus_control(v->control);
  if (FormView* fv = form_view(v->control->form())) show_focus_ring(*fv);
  return FALSE;
}

// Keys while no widget of the window has GTK's focus: the model's focus is
// on a drawn control, or on nothing. A widget with the focus hears its
// keys itself (key_cb).
gboolean NativeWidgets::window_key_cb(GtkWidget* window, GdkEventKey* e, FormView* fv) {
  // Only when no widget holds GTK's focus; otherwise FALSE lets the key reach the focused widget
  // and its key_cb.
  if (gtk_window_get_focus(GTK_WINDOW(window))) return FALSE;
  const int vk = virtual_key(e->keyval);
  if (!vk) return FALSE;
  const bool taken = fv->form->app().key_pressed(*fv->form, vk, e->state & GDK_SHIFT_MASK);
  // GTK's own Tab would move into the native widgets by an order of its own.
  return taken || vk == key::kTab;
}

void NativeWidgets::show_focus_ring(FormView& fv) {
  // The ring is drawn only around a drawn control. When the ringed control is unchanged nothing is
  // redrawn; otherwise both the old and the new control are redrawn, so the old ring is erased,
  // and accessibility hears of both.
  Control* focus = fv.form->focus();
  ControlView* now = focus ? fv.view(*focus) : nullptr;
  if (now && now->native) now = nullptr;  // the widget shows its own focus
  const Control* ringed = now ? now->control : nullptr;
  if (ringed == fv.ringed) return;
  auto redraw = [&](const Control* c) {
    if (!c) return;
    if (ControlView* v = fv.view(*c)) gtk_widget_queue_draw(v->outer);
  };
  redraw(fv.ringed);
  const Control* was = fv.ringed;
  fv.ringed = ringed;
  redraw(ringed);
  SyncAccessibleFocus(was, ringed);
}

void NativeWidgets::row_selected_cb(GtkTreeSelection* selection, ControlView* v) {
  if (v->updating) return;
  GtkTreeModel* model = nullptr;
  GtkTreeIter row;
  // With nothing selected (after unselect_all, or an empty list) nothing is reported. The rows are
  // a flat list, so the path's first index is the item's index.
  if (!gtk_tree_selection_get_selected(selection, &model, &row)) return;
  GtkTreePath* path = gtk_tree_model_get_path(model, &row);
  const int index = gtk_tree_path_get_indices(path)[0];
  gtk_tree_path_free(path);
  Control& c = *v->control;
  c.form().app().user_selected(c, index);
}

// ---------------------------------------------------------------- building

void NativeWidgets::sync_visibility(ControlView& v) {
  Control& c = *v.control;
  // A window's visibility is handled by showing and hiding the GtkWindow in control_changed.
  if (c.is_window()) return;
  bool on_page = true;
  // A child of a tab control with page 0 or more shows only on the current page; a page below 0
  // shows on every page. Zero width or height also hides it, e.g. a 0x30 control.
  if (c.parent() && c.parent()->kind() == Kind::TabControl && c.page() >= 0)
    on_page = c.page() == c.parent()->current_page();
  gtk_widget_set_visible(v.outer, c.visible() && on_page && c.width() > 0 && c.height() > 0);
}

void NativeWidgets::sync_geometry(FormView& fv, ControlView& v) {
  Control& c = *v.control;
  if (c.is_window()) {
    place_window(fv);
    return;
  }
  // The box takes the size, and the parent's GtkFixed takes the position; with no view for the
  // parent only the size changes.
  velk_box_set_size(VELK_BOX(v.outer), c.width(), c.height());
  if (ControlView* pv = fv.view(*c.parent()))
    gtk_fixed_move(GTK_FIXED(pv->outer), v.outer, c.left(), c.top());
  sync_visibility(v);
}

void NativeWidgets::sync_text(ControlView& v) {
  Control& c = *v.control;
  if (!v.native) return;
  // A counter rather than a flag, so the nested call from sync_items to sync_selection leaves it
  // raised until the outermost sync ends.
  ++v.updating;
  std::string text = gbk_to_utf8(c.caption());
  if (GTK_IS_ENTRY(v.native)) {
    // Setting only a different text means the user's own typing, echoed back as a caption change,
    // leaves the entry and its caret alone; the text view is always rewritten.
    if (text != gtk_entry_get_text(GTK_ENTRY(v.native)))
      gtk_entry_set_text(GTK_ENTRY(v.native), text.c_str());
  } else if (GTK_IS_TEXT_VIEW(v.native)) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v.native)), text.data(),
                             static_cast<int>(text.size()));
  }
  --v.updating;
}

// The items go into a fresh store, filled before the view sees it; the view
// has rows of one fixed height and draws only those in sight, so the cost
// of a list does not grow with the rows out of view.
void NativeWidgets::sync_items(ControlView& v) {
  Control& c = *v.control;
  if (!v.native || !GTK_IS_TREE_VIEW(v.native)) return;
  ++v.updating;
  // One string column. The view holds its own reference to the store, so it is released after
  // set_model; the selection is then applied to the new store.
  GtkListStore* store = gtk_list_store_new(1, G_TYPE_STRING);
  for (const Text& item : c.items())
    gtk_list_store_insert_with_values(store, nullptr, -1, 0, gbk_to_utf8(item).c_str(), -1);
  gtk_tree_view_set_model(GTK_TREE_VIEW(v.native), GTK_TREE_MODEL(store));
  g_object_unref(store);
  sync_selection(v);
  --v.updating;
}

void NativeWidgets::sync_selection(ControlView& v) {
  Control& c = *v.control;
  if (!v.native || !GTK_IS_TREE_VIEW(v.native)) return;
  ++v.updating;
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(v.native));
  // A selection below 0 clears it; otherwise the row is selected and scrolled into view with no
  // alignment.
  if (c.selection() >= 0) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(c.selection(), -1);
    gtk_tree_selection_select_path(selection, path);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(v.native), path, nullptr, FALSE, 0, 0);
    gtk_tree_path_free(path);
  } else {
    gtk_tree_selection_unselect_all(selection);
  }
  --v.updating;
}

void NativeWidgets::connect_pointer_events(GtkWidget* w, ControlView* v) {
  g_signal_connect(w, "motion-notify-event", G_CALLBACK(motion_cb), v);
  g_signal_connect(w, "button-press-event", G_CALLBACK(press_cb), v);
  g_signal_connect(w, "button-release-event", G_CALLBACK(release_cb), v);
}

ControlView& NativeWidgets::new_view(FormView& fv, Control& c) {
  // The views are owned through unique_ptr, so the ControlView's address stays fixed while the map
  // changes; the signal handlers hold that address.
  auto owned = std::make_unique<ControlView>();
  ControlView& v = *owned;
  v.owner = this;
  v.control = &c;
  fv.views[&c] = std::move(owned);
  return v;
}

ControlView& NativeWidgets::build(FormView& fv, Control& c, GtkWidget* parent_box) {
  ControlView& v = new_view(fv, c);
  v.outer = velk_box_new(native_kind(c.kind()));
  // Links the box to its view for accessibility; form_destroyed clears the link before the views
  // go.
  AttachControlView(v.outer, &v);
  v.reading_place = c.reading_place();
  g_signal_connect(v.outer, "draw", G_CALLBACK(draw_cb), &v);
  g_signal_connect(v.outer, "realize", G_CALLBACK(realize_cb), &v);
  g_signal_connect(v.outer, "leave-notify-event", G_CALLBACK(leave_cb), &v);
  g_signal_connect(v.outer, "enter-notify-event", G_CALLBACK(enter_cb), &v);
  connect_pointer_events(v.outer, &v);

  if (c.kind() == Kind::EditBox) {
    if (c.multiline()) {
      // A multi-line box never scrolls sideways and wraps at words, or at characters within a word
      // too long; its changes come from the buffer, not the view.
      GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
      gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                     GTK_POLICY_AUTOMATIC);
      v.native = gtk_text_view_new();
      gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(v.native), GTK_WRAP_WORD_CHAR);
      gtk_container_add(GTK_CONTAINER(scroll), v.native);
      gtk_container_add(GTK_CONTAINER(v.outer), scroll);
      g_signal_connect(gtk_text_view_get_buffer(GTK_TEXT_VIEW(v.native)), "changed",
                       G_CALLBACK(text_buffer_changed_cb), &v);
    } else {
      v.native = gtk_entry_new();
      // One character keeps the entry's own width request small, so the size the box is given
      // decides its width.
      gtk_entry_set_width_chars(GTK_ENTRY(v.native), 1);
      gtk_entry_set_has_frame(GTK_ENTRY(v.native), FALSE);
      gtk_container_add(GTK_CONTAINER(v.outer), v.native);
      g_signal_connect(v.native, "changed", G_CALLBACK(entry_changed_cb), &v);
    }
    gtk_style_context_add_class(gtk_widget_get_style_context(v.native), "velk");
    apply_design_font(v.native, c.style());
    g_signal_connect(v.native, "key-press-event", G_CALLBACK(key_cb), &v);
    g_signal_connect(v.native, "focus-in-event", G_CALLBACK(focus_in_cb), &v);
    connect_pointer_events(v.native, &v);
    gtk_widget_set_sensitive(v.native, !c.disabled());
    sync_text(v);
  } else if (c.kind() == Kind::ListBox) {
    GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                   GTK_POLICY_AUTOMATIC);
    v.native = gtk_tree_view_new();
    GtkTreeView* view = GTK_TREE_VIEW(v.native);
    gtk_tree_view_set_headers_visible(view, FALSE);
    gtk_tree_view_set_enable_search(view, FALSE);
    gtk_widget_set_can_focus(v.native, FALSE);  // the keys stay with the box that fills it
    GtkCellRenderer* text = gtk_cell_renderer_text_new();
    // Every row is 23 pixels high; fixed height mode (below) needs such a fixed row and a column
    // of FIXED sizing.
    gtk_cell_renderer_set_fixed_size(text, -1, 23);
    gtk_cell_renderer_set_padding(text, 6, 0);
    GtkTreeViewColumn* column = gtk_tree_view_column_new_with_attributes("", text, "text", 0, nullptr);
    gtk_tree_view_column_set_sizing(column, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_append_column(view, column);
    gtk_tree_view_set_fixed_height_mode(view, TRUE);
    gtk_style_context_add_class(gtk_widget_get_style_context(v.native), "velk");
    gtk_container_add(GTK_CONTAINER(scroll), v.native);
    gtk_container_add(GTK_CONTAINER(v.outer), scroll);
    g_signal_connect(gtk_tree_view_get_selection(view), "changed", G_CALLBACK(row_selected_cb), &v);
    sync_items(v);
  } else if (c.kind() == Kind::WebView) {
    // The web view builds its widget inside the box; its native widget is what the focus and
    // sensitivity calls work on.
    v.web = std::make_unique<WebView>(c, v.outer);
    v.native = v.web->widget();
    // The model hears the pointer and keys over the page too; the engine
    // still gets them all.
    connect_pointer_events(v.native, &v);
    g_signal_connect(v.native, "key-press-event", G_CALLBACK(key_cb), &v);
    g_signal_connect(v.native, "focus-in-event", G_CALLBACK(focus_in_cb), &v);
    gtk_widget_set_sensitive(v.native, !c.disabled());
  }
  if (!c.tooltip().empty()) gtk_widget_set_tooltip_text(v.outer, gbk_to_utf8(c.tooltip()).c_str());

  // Native widgets are shown together with their inner parts; the box's own visibility is then
  // left to sync_visibility.
  gtk_fixed_put(GTK_FIXED(parent_box), v.outer, c.left(), c.top());
  velk_box_set_size(VELK_BOX(v.outer), c.width(), c.height());
  if (v.native) gtk_widget_show_all(v.outer);
  sync_visibility(v);
  // Children are built after their parent, so they sit above it. Timers and balloon tips get no
  // view, so fv.view gives nothing for them and each caller checks for that.
  for (Control* child : c.children())
    if (child->kind() != Kind::Timer && child->kind() != Kind::BalloonTip)
      build(fv, *child, v.outer);
  return v;
}

void NativeWidgets::restack(FormView& fv, Control& c) {
  ControlView* v = fv.view(c);
  ControlView* pv = c.parent() ? fv.view(*c.parent()) : nullptr;
  if (!v || !pv) return;
  // GtkFixed cannot restack: taking the child out and putting it back makes
  // it the topmost (drawn last, its window stacked above).
  g_object_ref(v->outer);
  gtk_container_remove(GTK_CONTAINER(pv->outer), v->outer);
  gtk_fixed_put(GTK_FIXED(pv->outer), v->outer, c.left(), c.top());
  g_object_unref(v->outer);
  sync_visibility(*v);
}

}  // namespace velk::tk
