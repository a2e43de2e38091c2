/*
 * A GtkFixed with a GDK window of its own that reports the size given by velk_box_set_size as both
 * its minimum and natural width and height. Made with fill_child, it also gives each child its
 * whole area. Its window takes pointer motion, button and enter/leave events.
 */
#include "toolkit/gtk/velk_box.h"

#include "toolkit/gtk/control_accessible.h"

struct _VelkBox {
  GtkFixed parent_instance;
  gboolean fill_child;
  // Zero until velk_box_set_size is called, as GObject zero-fills the instance, so a new box asks
  // for 0 by 0.
  int width;
  int height;
};

G_DEFINE_TYPE(VelkBox, velk_box, GTK_TYPE_FIXED)

namespace {

void preferred_width_cb(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = *natural = VELK_BOX(widget)->width;
}

void preferred_height_cb(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = *natural = VELK_BOX(widget)->height;
}

void size_allocate_cb(GtkWidget* widget, GtkAllocation* allocation) {
  GTK_WIDGET_CLASS(velk_box_parent_class)->size_allocate(widget, allocation);
  VelkBox* box = VELK_BOX(widget);
  // Without fill_child, children keep the places GtkFixed gave them.
  if (!box->fill_child) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* l = children; l; l = l->next) {
    GtkWidget* child = GTK_WIDGET(l->data);
    int ignored_min, ignored_nat;
    // GTK wants a measure before an allocation.
    gtk_widget_get_preferred_width(child, &ignored_min, &ignored_nat);
    gtk_widget_get_preferred_height(child, &ignored_min, &ignored_nat);
    // The box has its own window, so 0,0 is its own top left: each child covers the whole box.
    GtkAllocation all = {0, 0, allocation->width, allocation->height};
    gtk_widget_size_allocate(child, &all);
  }
  g_list_free(children);
}

}  // namespace

static void velk_box_class_init(VelkBoxClass* klass) {
  GtkWidgetClass* widget_class = GTK_WIDGET_CLASS(klass);
  widget_class->get_preferred_width = preferred_width_cb;
  widget_class->get_preferred_height = preferred_height_cb;
  widget_class->size_allocate = size_allocate_cb;
  gtk_widget_class_set_accessible_type(widget_class, velk::tk::velk_box_accessible_get_type());
}

static void velk_box_init(VelkBox* box) {
  gtk_widget_set_has_window(GTK_WIDGET(box), TRUE);
  gtk_widget_add_events(GTK_WIDGET(box), GDK_POINTER_MOTION_MASK | GDK_BUTTON_PRESS_MASK |
                                             GDK_BUTTON_RELEASE_MASK | GDK_LEAVE_NOTIFY_MASK |
                                             GDK_ENTER_NOTIFY_MASK);
}

GtkWidget* velk_box_new(gboolean fill_child) {
  auto* box = VELK_BOX(g_object_new(VELK_TYPE_BOX, nullptr));
  box->fill_child = fill_child;
  return GTK_WIDGET(box);
}

void velk_box_set_size(VelkBox* box, int width, int height) {
  // An unchanged size queues no resize.
  if (box->width == width && box->height == height) return;
  box->width = width;
  box->height = height;
  gtk_widget_queue_resize(GTK_WIDGET(box));
}
