#include "toolkit/gtk/control_accessible.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>
#include <vector>

#include "platform/codepage.h"
#include "toolkit/app.h"
#include "toolkit/gtk/native_widgets.h"
#include "toolkit/gtk/velk_box.h"
#include "toolkit/keyboard.h"

// ------------------------------------------------------------- the GObject

struct VelkBoxAccessible {
  GtkContainerAccessible parent_instance;
};
struct VelkBoxAccessibleClass {
  GtkContainerAccessibleClass parent_class;
};

namespace velk::tk {
namespace {

constexpr char kViewKey[] = "velk-control-view";

ControlView* view_of(GtkWidget* w) {
  return w ? static_cast<ControlView*>(g_object_get_data(G_OBJECT(w), kViewKey)) : nullptr;
}

ControlView* view_of(AtkObject* accessible) {
  return view_of(gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible)));
}

AtkRole atk_role(AccessRole role) {
  switch (role) {
    case AccessRole::Button: return ATK_ROLE_PUSH_BUTTON;
    case AccessRole::Link: return ATK_ROLE_LINK;
    case AccessRole::Picture: return ATK_ROLE_IMAGE;
    case AccessRole::Label: return ATK_ROLE_LABEL;
    case AccessRole::Entry: return ATK_ROLE_ENTRY;
    case AccessRole::List: return ATK_ROLE_LIST;
    case AccessRole::CheckBox: return ATK_ROLE_CHECK_BOX;
    case AccessRole::RadioButton: return ATK_ROLE_RADIO_BUTTON;
    case AccessRole::PageTabList: return ATK_ROLE_PAGE_TAB_LIST;
    case AccessRole::PageTab: return ATK_ROLE_PAGE_TAB;
    case AccessRole::Group: return ATK_ROLE_GROUPING;
    case AccessRole::Window: return ATK_ROLE_FRAME;
    case AccessRole::Dialog: return ATK_ROLE_DIALOG;
    case AccessRole::WebPage:
    case AccessRole::Decorative:
    case AccessRole::Auto: break;
  }
  return ATK_ROLE_FILLER;
}

// How a control's box stands in the tree.
enum class Presence {
  Self,     // its own accessible
  Native,   // the native widget inside it stands for it
  Through,  // left out; its children stand in its place
};

Presence presence(GtkWidget* box) {
  ControlView* v = view_of(box);
  if (!v || v->control->is_window()) return Presence::Through;  // the window stands for its box
  if (v->native) return Presence::Native;
  return v->control->access_role() == AccessRole::Decorative ? Presence::Through : Presence::Self;
}

struct ReadChild {
  GtkWidget* widget;
  Point place;  // the control's designed place in its window
};

// Reading order: lines of 24 pixels from the top, left to right in a line,
// by the places the window was designed with (which do not move under the
// reader when a highlight follows the pointer).
void sort_for_reading(std::vector<ReadChild>& kids) {
  std::stable_sort(kids.begin(), kids.end(),
                   [](const ReadChild& a, const ReadChild& b) { return ReadsBefore(a.place, b.place); });
}

// The children a reader meets inside `box`, in reading order. A box left
// out gives its children in its own place, together.
std::vector<ReadChild> read_children(GtkWidget* box) {
  std::vector<ReadChild> kids;
  GList* list = gtk_container_get_children(GTK_CONTAINER(box));
  for (GList* l = list; l; l = l->next) {
    GtkWidget* child = GTK_WIDGET(l->data);
    ControlView* v = view_of(child);
    kids.push_back({child, v ? v->reading_place : Point{}});
  }
  g_list_free(list);
  sort_for_reading(kids);
  std::vector<ReadChild> out;
  for (const ReadChild& kid : kids) {
    if (!VELK_IS_BOX(kid.widget)) {
      out.push_back(kid);
      continue;
    }
    switch (presence(kid.widget)) {
      case Presence::Self: out.push_back(kid); break;
      case Presence::Native: out.push_back({view_of(kid.widget)->native, kid.place}); break;
      case Presence::Through: {
        const std::vector<ReadChild> inner = read_children(kid.widget);
        out.insert(out.end(), inner.begin(), inner.end());
        break;
      }
    }
  }
  return out;
}

// Whether a reader should count the control as on the screen: shown, not
// parked outside the window, and showing something.
bool reader_sees(const ControlView& v) {
  const Control& c = *v.control;
  if (c.is_window()) return c.visible();
  if (v.seen_at.width <= 0 || v.seen_at.height <= 0) return false;
  const bool text_only = c.kind() == Kind::Label || c.kind() == Kind::TransparentLabel ||
                         c.kind() == Kind::HyperlinkBox;
  if (text_only && c.access_name().empty() && c.picture().empty() && c.background_picture().empty())
    return false;
  return true;
}

}  // namespace
}  // namespace velk::tk

using velk::tk::ControlView;

static void velk_box_accessible_action_init(AtkActionIface* iface);

G_DEFINE_TYPE_WITH_CODE(VelkBoxAccessible, velk_box_accessible, GTK_TYPE_CONTAINER_ACCESSIBLE,
                        G_IMPLEMENT_INTERFACE(ATK_TYPE_ACTION, velk_box_accessible_action_init))

static gint velk_box_accessible_get_n_children(AtkObject* self) {
  GtkWidget* box = gtk_accessible_get_widget(GTK_ACCESSIBLE(self));
  return box ? static_cast<gint>(velk::tk::read_children(box).size()) : 0;
}

static AtkObject* velk_box_accessible_ref_child(AtkObject* self, gint i) {
  GtkWidget* box = gtk_accessible_get_widget(GTK_ACCESSIBLE(self));
  if (!box || i < 0) return nullptr;
  const auto kids = velk::tk::read_children(box);
  if (i >= static_cast<gint>(kids.size())) return nullptr;
  AtkObject* child = gtk_widget_get_accessible(kids[i].widget);
  // A child brought up through a box left out answers to this one.
  if (atk_object_get_parent(child) != self) atk_object_set_parent(child, self);
  // A native widget standing for its control takes the control's name.
  if (!VELK_IS_BOX(kids[i].widget))
    if (ControlView* v = velk::tk::view_of(gtk_widget_get_ancestor(kids[i].widget, VELK_TYPE_BOX));
        v && v->native == kids[i].widget)
      velk::tk::AccessibleMade(*v, child);
  return ATK_OBJECT(g_object_ref(child));
}

static AtkRole velk_box_accessible_get_role(AtkObject* self) {
  ControlView* v = velk::tk::view_of(self);
  if (!v || v->control->is_window()) return ATK_ROLE_FILLER;
  return velk::tk::atk_role(v->control->access_role());
}

static AtkStateSet* velk_box_accessible_ref_state_set(AtkObject* self) {
  AtkStateSet* set = ATK_OBJECT_CLASS(velk_box_accessible_parent_class)->ref_state_set(self);
  ControlView* v = velk::tk::view_of(self);
  if (!v) return set;
  const velk::tk::Control& c = *v->control;
  if (!velk::tk::reader_sees(*v)) {
    atk_state_set_remove_state(set, ATK_STATE_SHOWING);
    atk_state_set_remove_state(set, ATK_STATE_VISIBLE);
  }
  if (c.disabled()) {
    atk_state_set_remove_state(set, ATK_STATE_ENABLED);
    atk_state_set_remove_state(set, ATK_STATE_SENSITIVE);
  }
  if (c.kind() == velk::tk::Kind::CheckBox || c.kind() == velk::tk::Kind::RadioButton) {
    if (c.checked()) atk_state_set_add_state(set, ATK_STATE_CHECKED);
  }
  // The keyboard reaches the control (VelkBox itself never takes GTK's focus).
  if (velk::tk::IsTabStop(c)) atk_state_set_add_state(set, ATK_STATE_FOCUSABLE);
  if (velk::tk::FormView* fv = velk::tk::form_view(c.form()); fv && fv->ringed == &c)
    atk_state_set_add_state(set, ATK_STATE_FOCUSED);
  return set;
}

// Made when a reader first asks for the control: from then on the model's
// changes are told to it.
static void velk_box_accessible_initialize(AtkObject* self, gpointer widget) {
  ATK_OBJECT_CLASS(velk_box_accessible_parent_class)->initialize(self, widget);
  if (ControlView* v = velk::tk::view_of(GTK_WIDGET(widget))) velk::tk::AccessibleMade(*v, self);
}

static void velk_box_accessible_class_init(VelkBoxAccessibleClass* klass) {
  AtkObjectClass* atk = ATK_OBJECT_CLASS(klass);
  atk->initialize = velk_box_accessible_initialize;
  atk->get_n_children = velk_box_accessible_get_n_children;
  atk->ref_child = velk_box_accessible_ref_child;
  atk->get_role = velk_box_accessible_get_role;
  atk->ref_state_set = velk_box_accessible_ref_state_set;
}

static void velk_box_accessible_init(VelkBoxAccessible*) {}

// ------------------------------------------------------------- the action

static gint velk_box_action_count(AtkAction* action) {
  ControlView* v = velk::tk::view_of(ATK_OBJECT(action));
  return v && !v->control->is_window() && v->control->takes_input() ? 1 : 0;
}

static const gchar* velk_box_action_name(AtkAction* action, gint i) {
  return i == 0 && velk_box_action_count(action) ? "click" : nullptr;
}

// A reader's action returns at once; the click follows from the loop.
static gboolean velk_box_click_later(gpointer data) {
  auto* box = static_cast<GtkWidget*>(data);
  if (ControlView* v = velk::tk::view_of(box)) v->control->form().app().activate(*v->control);
  g_object_unref(box);
  return G_SOURCE_REMOVE;
}

static gboolean velk_box_do_action(AtkAction* action, gint i) {
  if (i != 0 || !velk_box_action_count(action)) return FALSE;
  GtkWidget* box = gtk_accessible_get_widget(GTK_ACCESSIBLE(action));
  g_idle_add(velk_box_click_later, g_object_ref(box));
  return TRUE;
}

static void velk_box_accessible_action_init(AtkActionIface* iface) {
  iface->get_n_actions = velk_box_action_count;
  iface->get_name = velk_box_action_name;
  iface->do_action = velk_box_do_action;
}

// ------------------------------------------------------------- syncing

namespace velk::tk {

GType velk_box_accessible_get_type() { return ::velk_box_accessible_get_type(); }

void AttachControlView(GtkWidget* box, ControlView* view) {
  g_object_set_data(G_OBJECT(box), kViewKey, view);
}

namespace {
// Whether a reader ever asked for a control of this program.
bool reader_asked = false;
}  // namespace

void AccessibleMade(ControlView& v, AtkObject* accessible) {
  if (v.accessible == accessible) return;
  reader_asked = true;
  v.accessible = accessible;
  v.reader_sees = reader_sees(v);
  v.reader_enabled = !v.control->disabled();
  SyncAccessibleName(v);
  SyncAccessibleRole(v);
}

void SyncAccessibleName(ControlView& v) {
  // The window's title is its name; nothing is told before a reader asks.
  if (v.control->is_window() || !v.accessible) return;
  AtkObject* acc = v.accessible;
  const std::string name = gbk_to_utf8(v.control->access_name());
  const char* now = atk_object_get_name(acc);
  if (name != (now ? now : "")) atk_object_set_name(acc, name.c_str());
}

void SyncNamesFrom(FormView& fv, const Control& c) {
  if (!reader_asked) return;  // no walk on every caption for a program nobody reads
  for (auto& [other, view] : fv.views)
    if (other->access_name_from() == &c) SyncAccessibleName(*view);
}

void SyncAccessibleRole(ControlView& v) {
  const Control& c = *v.control;
  if (c.is_window()) {
    GtkWidget* window = gtk_widget_get_toplevel(v.outer);
    if (GTK_IS_WINDOW(window)) atk_object_set_role(gtk_widget_get_accessible(window), atk_role(c.access_role()));
    return;
  }
  // A list is read as a list of its items, whatever widget shows it.
  if (v.native && v.accessible && c.access_role() == AccessRole::List)
    atk_object_set_role(v.accessible, ATK_ROLE_LIST);
  // The boxes answer their role from the model each time they are asked.
}

void SyncAccessibleFocus(const Control* was, const Control* now) {
  if (!reader_asked) return;
  for (const Control* c : {was, now}) {
    if (!c) continue;
    FormView* fv = form_view(c->form());
    ControlView* v = fv ? fv->view(*c) : nullptr;
    if (!v || v->native) continue;
    // Made now if the reader has not met it yet: the focus is news to it.
    AtkObject* acc = v->accessible ? v->accessible : gtk_widget_get_accessible(v->outer);
    atk_object_notify_state_change(acc, ATK_STATE_FOCUSED, c == now);
  }
}

void SyncAccessibleState(ControlView& v) {
  // GTK tells of its own widgets.
  if (v.native || v.control->is_window() || !v.accessible) return;
  const bool sees = reader_sees(v), enabled = !v.control->disabled();
  if (sees == v.reader_sees && enabled == v.reader_enabled) return;
  AtkObject* acc = v.accessible;
  if (sees != v.reader_sees) {
    v.reader_sees = sees;
    atk_object_notify_state_change(acc, ATK_STATE_SHOWING, sees);
    atk_object_notify_state_change(acc, ATK_STATE_VISIBLE, sees);
  }
  if (enabled != v.reader_enabled) {
    v.reader_enabled = enabled;
    atk_object_notify_state_change(acc, ATK_STATE_ENABLED, enabled);
    atk_object_notify_state_change(acc, ATK_STATE_SENSITIVE, enabled);
  }
}

}  // namespace velk::tk
