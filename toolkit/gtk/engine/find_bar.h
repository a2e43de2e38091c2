#pragma once
// The find bar of the browser window's strip: finds text in the page with
// the engine's find controller, case-insensitive and wrapping, shows how
// many matches there are; Enter and Shift+Enter go to the next and the
// previous one, Escape closes it.
#include <webkit2/webkit2.h>

#include <string>

namespace velk::tk {

class FindBar {
 public:
  explicit FindBar(WebKitWebView* view);
  ~FindBar();
  FindBar(const FindBar&) = delete;
  FindBar& operator=(const FindBar&) = delete;

  GtkWidget* widget() const { return box_; }
  bool open() const { return gtk_widget_get_visible(box_); }
  // Shows the bar with the keyboard in its box, the text there selected.
  void show();
  // Hides it, clears the page's highlights and gives the keyboard back to the page.
  void close();

 private:
  void search();
  void step(bool backwards);
  void set_count(const std::string& text);

  static void changed_cb(GtkSearchEntry*, FindBar* self);
  static void activate_cb(GtkEntry*, FindBar* self);
  static gboolean key_cb(GtkWidget*, GdkEventKey* e, FindBar* self);
  static void counted_cb(WebKitFindController*, guint matches, FindBar* self);
  static void failed_cb(WebKitFindController*, FindBar* self);

  WebKitWebView* view_;
  WebKitFindController* finder_;
  GtkWidget* box_;
  GtkWidget* entry_;
  GtkWidget* count_;
};

}  // namespace velk::tk
