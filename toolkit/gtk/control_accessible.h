#pragma once
// What a screen reader gets of the controls: every drawn control's box has
// an accessible that takes its role, name and states from the model.
//
// The tree follows what a user meets, not how the window is built: a
// decorative box (a frame, a strip, a container without a name) is left out
// and its children stand in its place; an edit box, a list or a web view is
// its native widget alone. Children are read in the order of their designed
// places, top to bottom and left to right. A control that cannot be seen
// (hidden, of size 0, parked outside its window) is not showing, and a
// control that the user acts on offers one action, "click", which acts as
// a click does.
#include <gtk/gtk.h>

namespace velk::tk {

class Control;
struct ControlView;
struct FormView;

// The accessible type of the control boxes (velk_box.cpp).
GType velk_box_accessible_get_type();

// Ties a control's box to its view, for the accessible to read.
void AttachControlView(GtkWidget* box, ControlView* view);
// A reader asked for the control's accessible (its box's, or the native
// widget's that stands for it): it gets the name and role, and hears of
// their changes from then on. Nothing is made for a reader that never asks.
void AccessibleMade(ControlView& v, AtkObject* accessible);
// The model's role and name into the accessible of the control (the native
// widget's for an edit box or a list).
void SyncAccessibleName(ControlView& v);
void SyncAccessibleRole(ControlView& v);
// The names of the controls that `c`'s caption names (a picture under its
// caption), after the caption changed.
void SyncNamesFrom(FormView& fv, const Control& c);
// Tells a screen reader that the control became visible or invisible to it
// (shown, hidden, parked, emptied), or enabled or disabled.
void SyncAccessibleState(ControlView& v);
// The keyboard's focus moved from one drawn control to another (either may
// be none): the reader hears which one has it now.
void SyncAccessibleFocus(const Control* was, const Control* now);

}  // namespace velk::tk
