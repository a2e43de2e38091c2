/*
 * AskPermission turns a request into a phrase; that phrase together with the page's scheme, host
 * and port is the key of a map of answers that lives in memory for the rest of the process. A
 * known key is answered at once; otherwise a dialog opens, holding its own reference on the
 * request, and response_cb stores the answer, replies to the engine and frees its state.
 */
#include "toolkit/gtk/engine/permissions.h"

#include <map>
#include <string>
#include <utility>

#include "toolkit/gtk/engine/engine_texts.h"

namespace velk::tk {

namespace {

// What the page asks for, in words; null for kinds that are never asked.
const char* what_is_asked(WebKitPermissionRequest* request) {
  // The phrase is also half of the map key, so camera alone and camera with microphone are kept as
  // separate answers.
  if (WEBKIT_IS_GEOLOCATION_PERMISSION_REQUEST(request)) return utf8(u8"获取您的位置");
  if (WEBKIT_IS_NOTIFICATION_PERMISSION_REQUEST(request)) return utf8(u8"向您发送通知");
  // A media request for neither audio nor video falls through to null and is denied.
  if (WEBKIT_IS_USER_MEDIA_PERMISSION_REQUEST(request)) {
    auto* media = WEBKIT_USER_MEDIA_PERMISSION_REQUEST(request);
    const bool audio = webkit_user_media_permission_is_for_audio_device(media);
    const bool video = webkit_user_media_permission_is_for_video_device(media);
    if (audio && video) return utf8(u8"使用您的摄像头和麦克风");
    if (video) return utf8(u8"使用您的摄像头");
    if (audio) return utf8(u8"使用您的麦克风");
  }
  return nullptr;
}

// The site as the user knows it: scheme, host and port of the page.
std::string site_of(WebKitWebView* view) {
  const char* uri = webkit_web_view_get_uri(view);
  GUri* parsed = uri ? g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr) : nullptr;
  // An unparseable address becomes the site as it stands; no address gives the empty site, shared
  // by all such views.
  if (!parsed) return uri ? uri : "";
  std::string site = std::string(g_uri_get_scheme(parsed)) + "://" + (g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "");
  if (g_uri_get_port(parsed) > 0) site += ":" + std::to_string(g_uri_get_port(parsed));
  g_uri_unref(parsed);
  return site;
}

// The answers of this run, by site and by what was asked.
std::map<std::pair<std::string, std::string>, bool>& answers() {
  static std::map<std::pair<std::string, std::string>, bool> kept;
  return kept;
}

void answer(WebKitPermissionRequest* request, bool allowed) {
  if (allowed)
    webkit_permission_request_allow(request);
  else
    webkit_permission_request_deny(request);
}

// Carries the request and its key from AskPermission to response_cb; allocated on the heap there
// and deleted here.
struct Asking {
  WebKitPermissionRequest* request;
  std::pair<std::string, std::string> key;
};

void response_cb(GtkDialog* dialog, gint response, gpointer data) {
  auto* asking = static_cast<Asking*>(data);
  // Every response other than Allow, closing the dialog included, counts as a refusal and is
  // stored as one.
  const bool allowed = response == GTK_RESPONSE_ACCEPT;
  // Stored before replying, so a later request with the same site and phrase is answered without a
  // prompt.
  answers()[asking->key] = allowed;
  answer(asking->request, allowed);
  // Drops the reference taken when the dialog was opened.
  g_object_unref(asking->request);
  delete asking;
  gtk_widget_destroy(GTK_WIDGET(dialog));
}

}  // namespace

gboolean AskPermission(WebKitWebView* view, WebKitPermissionRequest* request) {
  const char* what = what_is_asked(request);
  if (!what) {
    webkit_permission_request_deny(request);
    // TRUE even after denying, so the engine takes this as the decision.
    return TRUE;
  }
  const std::string site = site_of(view);
  const auto key = std::make_pair(site, std::string(what));
  if (auto kept = answers().find(key); kept != answers().end()) {
    answer(request, kept->second);
    return TRUE;
  }
  GtkWidget* top = gtk_widget_get_toplevel(GTK_WIDGET(view));
  // Parented only when the view is inside a window.
  GtkWidget* dialog = gtk_message_dialog_new(GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr,
                                             GTK_DIALOG_DESTROY_WITH_PARENT, GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE,
                                             "%s %s%s", site.c_str(), utf8(u8"想要"), what);
  gtk_window_set_title(GTK_WINDOW(dialog), utf8(u8"网站权限请求"));
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                           utf8(u8"您的回答在 Velk 关闭之前对这个网站一直有效。"));
  gtk_dialog_add_buttons(GTK_DIALOG(dialog), utf8(u8"拒绝"), GTK_RESPONSE_REJECT, utf8(u8"允许"),
                         GTK_RESPONSE_ACCEPT, nullptr);
  // Enter on the dialog refuses.
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_REJECT);
  // The handler returns before the user answers, so the request is kept alive by this reference
  // until response_cb.
  auto* asking = new Asking{WEBKIT_PERMISSION_REQUEST(g_object_ref(request)), key};
  g_signal_connect(dialog, "response", G_CALLBACK(response_cb), asking);
  gtk_widget_show(dialog);
  return TRUE;
}

}  // namespace velk::tk
