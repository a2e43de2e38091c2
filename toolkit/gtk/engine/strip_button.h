#pragma once
// A button of the browser window's strip: flat, and leaving the keyboard
// where it was when clicked (on the page, or in the find box).
#include <gtk/gtk.h>

namespace velk::tk {

inline GtkWidget* StripButton(const char* label, const char* tooltip = nullptr) {
  GtkWidget* button = gtk_button_new_with_label(label);
  gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
  gtk_widget_set_focus_on_click(button, FALSE);
  if (tooltip) gtk_widget_set_tooltip_text(button, tooltip);
  return button;
}

}  // namespace velk::tk
