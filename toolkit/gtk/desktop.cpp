// The GTK backend's view of the desktop: the screen, its work area, the
// pointer, message boxes, and the screen reads tests use.
#include <gtk/gtk.h>

#include "platform/codepage.h"
#include "toolkit/gtk/gtk_backend.h"
#include "toolkit/gtk/native_widgets.h"
#include "toolkit/gtk/transparent_paint.h"
#include "toolkit/gtk/web_engine.h"

namespace velk::tk {

namespace {
// Falls back to monitor 0 when the display names no primary monitor. The result can still be null
// when there is no monitor at all, which is why every caller checks it.
GdkMonitor* primary_monitor() {
  GdkDisplay* display = gdk_display_get_default();
  GdkMonitor* m = gdk_display_get_primary_monitor(display);
  return m ? m : gdk_display_get_monitor(display, 0);
}

}  // namespace

// Looks only at visible windows of the toplevel type, so popups are skipped. A window with
// toplevel focus replaces the current pick; otherwise the first visible one in the list stays.
// Returns null when no such window is visible.
GtkWindow* UserWindow() {
  GtkWindow* found = nullptr;
  GList* all = gtk_window_list_toplevels();
  for (GList* w = all; w; w = w->next) {
    GtkWindow* window = GTK_WINDOW(w->data);
    if (!gtk_widget_get_visible(GTK_WIDGET(window)) || gtk_window_get_window_type(window) != GTK_WINDOW_TOPLEVEL)
      continue;
    if (!found || gtk_window_has_toplevel_focus(window)) found = window;
  }
  // Frees only the list: gtk_window_list_toplevels does not reference the windows in it.
  g_list_free(all);
  return found;
}

Size GtkBackend::screen_size() {
  // Starts zeroed, so with no monitor the size is 0x0 rather than undefined.
  GdkRectangle r{0, 0, 0, 0};
  if (GdkMonitor* m = primary_monitor()) gdk_monitor_get_geometry(m, &r);
  return {r.width, r.height};
}

Rect GtkBackend::work_area() {
  // The work area leaves out panels and docks; it is all zeros when there is no monitor.
  GdkRectangle r{0, 0, 0, 0};
  if (GdkMonitor* m = primary_monitor()) gdk_monitor_get_workarea(m, &r);
  return {r.x, r.y, r.width, r.height};
}

// Gives the default seat's pointer in screen coordinates, or (0, 0) when there is no seat or no
// pointer.
Point GtkBackend::mouse_position() {
  GdkDisplay* display = gdk_display_get_default();
  GdkSeat* seat = gdk_display_get_default_seat(display);
  int x = 0, y = 0;
  if (GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr)
    gdk_device_get_position(pointer, nullptr, &x, &y);
  return {x, y};
}

void GtkBackend::message_box(const Text& text, const Text& title) {
  // Over the program's window, with the button in the language of the rest
  // of the program, whatever the user's locale.
  GtkWindow* parent = UserWindow();
  // The "%s" format shows a percent sign in the text as it is, instead of reading it as a format
  // directive.
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_NONE, "%s",
                                             gbk_to_utf8(text).c_str());
  // The only button; both it and the default response answer GTK_RESPONSE_OK, so Enter closes the
  // box.
  gtk_dialog_add_button(GTK_DIALOG(dialog), gbk_to_utf8("确定").c_str(), GTK_RESPONSE_OK);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_OK);
  // Centred over the user's window when there is one, otherwise on the screen.
  gtk_window_set_position(GTK_WINDOW(dialog), parent ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_window_set_title(GTK_WINDOW(dialog), gbk_to_utf8(title).c_str());
  // Blocks in a nested main loop until any response, closing the window included; the response is
  // ignored and the dialog destroyed.
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

// Returns an empty string when the user cancels, closes the dialog, or the choice has no local
// filename.
std::string GtkBackend::choose_folder() {
  // GTK's folder chooser has a location field (Ctrl+L or typing) for a
  // path the user knows; the buttons speak the program's language.
  GtkWidget* dialog = gtk_file_chooser_dialog_new("", UserWindow(), GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER,
                                                  gbk_to_utf8("取消").c_str(), GTK_RESPONSE_CANCEL,
                                                  gbk_to_utf8("确定").c_str(), GTK_RESPONSE_ACCEPT, nullptr);
  gtk_file_chooser_set_create_folders(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
  std::string chosen;
  if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
    // gtk_file_chooser_get_filename returns a new string or null; it is copied, then freed.
    if (gchar* path = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      chosen = path;
      g_free(path);
    }
  }
  gtk_widget_destroy(dialog);
  return chosen;
}

// Captures the whole root window in one pixbuf. Returns false if either the capture or the PNG
// write fails.
bool GtkBackend::save_screenshot(const std::string& png_path) {
  GdkWindow* root = gdk_get_default_root_window();
  int w = gdk_window_get_width(root), h = gdk_window_get_height(root);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(root, 0, 0, w, h);
  if (!shot) return false;
  bool ok = gdk_pixbuf_save(shot, png_path.c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);
  return ok;
}

std::string GtkBackend::song_family() { return ResolvedSongFamily(); }

// Packs the pixel as 0xRRGGBB. For example, red 255, green 128, blue 0 gives 0xFF8000; any alpha
// channel is dropped.
std::optional<uint32_t> GtkBackend::screen_pixel(int x, int y) {
  GdkPixbuf* px = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, 1, 1);
  if (!px) return std::nullopt;
  const guchar* p = gdk_pixbuf_read_pixels(px);
  uint32_t rgb = (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  g_object_unref(px);
  return rgb;
}

void GtkBackend::set_web_engine_module_for_tests(const std::string& path) { SetWebEngineModuleForTests(path); }

void GtkBackend::set_web_memory_limit_for_tests(unsigned mb) { SetWebMemoryLimitForTests(mb); }

// Row by row, width × height values in the same 0xRRGGBB form. Empty when no pixbuf could be
// taken.
std::vector<uint32_t> GtkBackend::screen_area(Rect area) {
  std::vector<uint32_t> pixels;
  GdkPixbuf* shot =
      gdk_pixbuf_get_from_window(gdk_get_default_root_window(), area.left, area.top, area.width, area.height);
  if (!shot) return pixels;
  // Rows may be padded beyond width × channels, and a pixbuf can have 3 or 4 channels. So each
  // pixel is found through the stride and the channel count, never by assuming packed RGB.
  const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* data = gdk_pixbuf_read_pixels(shot);
  for (int y = 0; y < gdk_pixbuf_get_height(shot); ++y)
    for (int x = 0; x < gdk_pixbuf_get_width(shot); ++x) {
      const guchar* p = data + y * stride + x * channels;
      pixels.push_back((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
    }
  g_object_unref(shot);
  return pixels;
}

// Counts every visible toplevel, dialogs and popups included, unlike UserWindow.
int GtkBackend::shown_toplevel_count() {
  GList* all = gtk_window_list_toplevels();
  int shown = 0;
  for (GList* l = all; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) ++shown;
  g_list_free(all);
  return shown;
}

}  // namespace velk::tk
