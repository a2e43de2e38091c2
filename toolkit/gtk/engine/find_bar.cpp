/*
 * Wraps the view's find controller in a strip box. Each edit of the search entry restarts both a
 * highlight search and a match count with the same options, the arrow buttons and
 * Enter/Shift+Enter step through the matches, and the controller's two signals write the count
 * label. The box holds its own reference so it lives until the destructor, which first disconnects
 * from the controller so that no later signal reaches a deleted bar.
 */
#include "toolkit/gtk/engine/find_bar.h"

#include "toolkit/gtk/engine/engine_texts.h"
#include "toolkit/gtk/engine/strip_button.h"

namespace velk::tk {

namespace {

// Shared by search() and the count so that the number shown counts exactly what is highlighted.
constexpr guint32 kFindOptions = WEBKIT_FIND_OPTIONS_CASE_INSENSITIVE | WEBKIT_FIND_OPTIONS_WRAP_AROUND;

}  // namespace

FindBar::FindBar(WebKitWebView* view) : view_(view), finder_(webkit_web_view_get_find_controller(view)) {
  box_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 2);
  // Takes the floating reference, so the box survives removal from a parent; the destructor drops
  // it after destroying the box.
  g_object_ref_sink(box_);
  entry_ = gtk_search_entry_new();
  gtk_entry_set_width_chars(GTK_ENTRY(entry_), 18);
  gtk_entry_set_placeholder_text(GTK_ENTRY(entry_), utf8(u8"在页面中查找"));
  count_ = gtk_label_new("");
  gtk_label_set_width_chars(GTK_LABEL(count_), 8);
  GtkWidget* previous = StripButton(utf8(u8"∧"), utf8(u8"上一个 (Shift+Enter)"));
  GtkWidget* next = StripButton(utf8(u8"∨"), utf8(u8"下一个 (Enter)"));
  GtkWidget* shut = StripButton(utf8(u8"×"), utf8(u8"关闭查找 (Esc)"));
  for (GtkWidget* w : {entry_, count_, previous, next, shut}) gtk_box_pack_start(GTK_BOX(box_), w, FALSE, FALSE, 0);
  // Children are shown while the box itself stays hidden, and no-show-all keeps a parent's
  // show_all from revealing it: only show() makes the bar appear.
  gtk_widget_show_all(box_);
  gtk_widget_hide(box_);
  gtk_widget_set_no_show_all(box_, TRUE);

  g_signal_connect(entry_, "search-changed", G_CALLBACK(changed_cb), this);
  g_signal_connect(entry_, "activate", G_CALLBACK(activate_cb), this);
  g_signal_connect(entry_, "key-press-event", G_CALLBACK(key_cb), this);
  g_signal_connect_swapped(previous, "clicked", G_CALLBACK(+[](FindBar* self) { self->step(true); }), this);
  g_signal_connect_swapped(next, "clicked", G_CALLBACK(+[](FindBar* self) { self->step(false); }), this);
  g_signal_connect_swapped(shut, "clicked", G_CALLBACK(+[](FindBar* self) { self->close(); }), this);
  g_signal_connect(finder_, "counted-matches", G_CALLBACK(counted_cb), this);
  g_signal_connect(finder_, "failed-to-find-text", G_CALLBACK(failed_cb), this);
}

FindBar::~FindBar() {
  // Disconnected before destruction because the controller belongs to the view and may still emit
  // once the bar is gone.
  g_signal_handlers_disconnect_by_data(finder_, this);
  gtk_widget_destroy(box_);
  g_object_unref(box_);
}

void FindBar::show() {
  gtk_widget_show(box_);
  gtk_widget_grab_focus(entry_);
  gtk_editable_select_region(GTK_EDITABLE(entry_), 0, -1);
  // Reopening with text left in the entry searches again, bringing back the highlights that
  // close() cleared.
  if (gtk_entry_get_text_length(GTK_ENTRY(entry_)) > 0) search();
}

void FindBar::close() {
  // Already hidden: return early, so focus is not pulled back to the page.
  if (!open()) return;
  webkit_find_controller_search_finish(finder_);
  gtk_widget_hide(box_);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void FindBar::search() {
  const char* text = gtk_entry_get_text(GTK_ENTRY(entry_));
  // An empty entry clears the highlights and the label rather than searching for nothing.
  if (!*text) {
    webkit_find_controller_search_finish(finder_);
    set_count("");
    return;
  }
  // G_MAXUINT sets no upper limit on the matches found or counted.
  webkit_find_controller_search(finder_, text, kFindOptions, G_MAXUINT);
  // The count arrives later through "counted-matches", handled by counted_cb.
  webkit_find_controller_count_matches(finder_, text, kFindOptions, G_MAXUINT);
}

void FindBar::step(bool backwards) {
  // With nothing typed no search is active, so there is nothing to step through.
  if (!*gtk_entry_get_text(GTK_ENTRY(entry_))) return;
  if (backwards)
    webkit_find_controller_search_previous(finder_);
  else
    webkit_find_controller_search_next(finder_);
}

void FindBar::set_count(const std::string& text) { gtk_label_set_text(GTK_LABEL(count_), text.c_str()); }

void FindBar::changed_cb(GtkSearchEntry*, FindBar* self) { self->search(); }

void FindBar::activate_cb(GtkEntry*, FindBar* self) { self->step(false); }

// Escape and Shift+Enter return TRUE so the entry does not handle them as well; plain Enter falls
// through to "activate", which steps forward.
gboolean FindBar::key_cb(GtkWidget*, GdkEventKey* e, FindBar* self) {
  if (e->keyval == GDK_KEY_Escape) {
    self->close();
    return TRUE;
  }
  if ((e->keyval == GDK_KEY_Return || e->keyval == GDK_KEY_KP_Enter) && (e->state & GDK_SHIFT_MASK)) {
    self->step(true);
    return TRUE;
  }
  return FALSE;
}

// For example 3 matches gives "3" followed by the match suffix; 0 gives the same no-match text as
// failed_cb.
void FindBar::counted_cb(WebKitFindController*, guint matches, FindBar* self) {
  self->set_count(matches == 0 ? utf8(u8"无匹配") : std::to_string(matches) + utf8(u8" 个匹配"));
}

void FindBar::failed_cb(WebKitFindController*, FindBar* self) { self->set_count(utf8(u8"无匹配")); }

}  // namespace velk::tk
