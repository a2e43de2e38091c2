// The web engine module: WebKitGTK behind the WebEngineView seam. Built as
// velk_web_engine.so and loaded by the GTK backend the first time a web view
// is made; nothing else of Velk links WebKit. This file is the page view and
// what a browser does around it: its keys, the strip's find bar, zoom level
// and downloads, certificate errors and permission requests.
#include <webkit2/webkit2.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "toolkit/gtk/engine/download_strip.h"
#include "toolkit/gtk/engine/engine_context.h"
#include "toolkit/gtk/engine/engine_texts.h"
#include "toolkit/gtk/engine/find_bar.h"
#include "toolkit/gtk/engine/page_keys.h"
#include "toolkit/gtk/engine/permissions.h"
#include "toolkit/gtk/engine/strip_button.h"
#include "toolkit/gtk/engine/tls_error_page.h"
#include "toolkit/gtk/web_engine.h"

namespace velk::tk {
namespace {

const char* request_uri(WebKitNavigationAction* action) {
  WebKitURIRequest* request = action ? webkit_navigation_action_get_request(action) : nullptr;
  return request ? webkit_uri_request_get_uri(request) : nullptr;
}

// A page view made ahead of need, its page process started on an empty
// page; the next view takes it over. Our own reference.
GtkWidget* spare_view = nullptr;

GtkWidget* new_page_view() {
  GtkWidget* view = webkit_web_view_new_with_context(shared_context());
  g_object_ref_sink(view);
  WebKitSettings* settings = webkit_web_view_get_settings(WEBKIT_WEB_VIEW(view));
  // Pages may not open windows on their own; after a click they ask, and
  // the host decides.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  return view;
}

void prepare_spare_view() {
  if (spare_view) return;
  spare_view = new_page_view();
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(spare_view), "about:blank");
}

// The scheme of the certificate error page's two links; the page can only
// be ours because each carries the nonce of the error it was made for.
constexpr const char* kCertificateScheme = "velk-certificate:";

GtkWidget* strip_bar_frame() {
  // A window of its own, so that it shows above the strip's skin.
  GtkWidget* frame = gtk_event_box_new();
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(
      css, ".velk-strip-bar { background-color: #f4f6f8; padding: 0 4px; }"
           ".velk-strip-bar button { padding: 0 4px; min-height: 0; }",
      -1, nullptr);
  GtkStyleContext* style = gtk_widget_get_style_context(frame);
  gtk_style_context_add_class(style, "velk-strip-bar");
  gtk_style_context_add_provider(style, GTK_STYLE_PROVIDER(css), GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
  // To a screen reader: the tool bar of the page's downloads and search.
  AtkObject* reader = gtk_widget_get_accessible(frame);
  atk_object_set_role(reader, ATK_ROLE_TOOL_BAR);
  atk_object_set_name(reader, utf8(u8"下载与页内查找"));
  return frame;
}

class WebKitView final : public WebEngineView, private PageActions {
 public:
  explicit WebKitView(WebEngineHost* host) : host_(host) {
    warm_ = spare_view != nullptr;
    view_ = warm_ ? std::exchange(spare_view, nullptr) : new_page_view();
    // Every signal of the view, in one place.
    g_signal_connect(view_, "notify::title", G_CALLBACK(title_cb), this);
    g_signal_connect(view_, "notify::uri", G_CALLBACK(uri_cb), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(load_changed_cb), this);
    g_signal_connect(view_, "mouse-target-changed", G_CALLBACK(mouse_target_cb), this);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(decide_policy_cb), this);
    g_signal_connect(view_, "create", G_CALLBACK(create_cb), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(terminated_cb), this);
    g_signal_connect(view_, "notify::is-web-process-responsive", G_CALLBACK(responsive_cb), this);
    g_signal_connect(view_, "load-failed-with-tls-errors", G_CALLBACK(tls_errors_cb), this);
    g_signal_connect(view_, "permission-request", G_CALLBACK(AskPermission), nullptr);
    g_signal_connect(view_, "hierarchy-changed", G_CALLBACK(hierarchy_cb), this);
    g_signal_connect(view_, "scroll-event", G_CALLBACK(scroll_cb), this);
    g_signal_connect(view_, "notify::zoom-level", G_CALLBACK(zoom_cb), this);

    // The strip's bar: downloads, the zoom level while it is not 100 %, and
    // the find bar.
    find_bar_ = std::make_unique<FindBar>(web());
    downloads_ = std::make_unique<DownloadStrip>();
    zoom_ = StripButton("", utf8(u8"恢复到 100% (Ctrl+0)"));
    gtk_widget_set_no_show_all(zoom_, TRUE);
    g_signal_connect_swapped(zoom_, "clicked", G_CALLBACK(+[](WebKitView* self) { self->zoom(0); }), this);
    GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(row), downloads_->widget(), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), zoom_, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(row), find_bar_->widget(), FALSE, FALSE, 0);
    bar_ = strip_bar_frame();
    g_object_ref_sink(bar_);
    gtk_container_add(GTK_CONTAINER(bar_), row);
    gtk_widget_show(row);
    gtk_widget_show(bar_);
  }

  ~WebKitView() override {
    watch_keys_of(nullptr);
    g_signal_handlers_disconnect_by_data(view_, this);
    find_bar_.reset();
    downloads_.reset();
    gtk_widget_destroy(bar_);
    g_object_unref(bar_);
    gtk_widget_destroy(view_);  // out of its box, and the engine closes the page
    g_object_unref(view_);
    if (tls_.certificate) g_object_unref(tls_.certificate);
  }

  GtkWidget* widget() override { return view_; }
  GtkWidget* strip_bar() override { return bar_; }
  void load(const char* uri) override { navigate({Step::Load, uri}); }
  void go_back() override { navigate({Step::Back, {}}); }
  void go_forward() override { navigate({Step::Forward, {}}); }

 private:
  // A navigation the user asked for, kept until the page commits, so that it
  // can be made again past a page that stopped responding.
  struct Navigation {
    enum class Step { None, Load, Back, Forward } step = Step::None;
    std::string uri;
  };
  using Step = Navigation::Step;

  void navigate(Navigation next) {
    warm_ = false;
    pending_ = std::move(next);
    // A page that stopped responding would never take the request: its
    // process goes, and the next one loads the page.
    if (!webkit_web_view_get_is_web_process_responsive(web())) end_unresponsive_process();
    start(pending_);
  }

  void start(const Navigation& n) {
    switch (n.step) {
      case Step::Load: webkit_web_view_load_uri(web(), n.uri.c_str()); break;
      case Step::Back: webkit_web_view_go_back(web()); break;
      case Step::Forward: webkit_web_view_go_forward(web()); break;
      case Step::None: break;
    }
  }

  void end_unresponsive_process() {
    ending_process_ = true;
    webkit_web_view_terminate_web_process(web());
  }

  // The engine noticed that the page stopped answering: a navigation asked
  // for in the meantime is made again past it.
  void responsiveness_changed() {
    if (webkit_web_view_get_is_web_process_responsive(web()) || pending_.step == Step::None) return;
    end_unresponsive_process();
    start(pending_);
  }
  WebKitWebView* web() const { return WEBKIT_WEB_VIEW(view_); }
  static WebKitView* self(gpointer data) { return static_cast<WebKitView*>(data); }

  // ---- the keys of a browser ----
  void reload(bool past_cache) override {
    if (past_cache)
      webkit_web_view_reload_bypass_cache(web());
    else
      webkit_web_view_reload(web());
  }
  void back() override { go_back(); }
  void forward() override { go_forward(); }
  void stop() override { webkit_web_view_stop_loading(web()); }
  void find() override { find_bar_->show(); }
  void zoom(int steps) override {
    webkit_web_view_set_zoom_level(web(), NextZoomLevel(webkit_web_view_get_zoom_level(web()), steps));
  }
  void print() override {
    WebKitPrintOperation* printing = webkit_print_operation_new(web());
    GtkWidget* top = gtk_widget_get_toplevel(view_);
    webkit_print_operation_run_dialog(printing, GTK_IS_WINDOW(top) ? GTK_WINDOW(top) : nullptr);
    g_object_unref(printing);
  }
  void toggle_full_screen() override {
    if (!toplevel_) return;
    GdkWindow* window = gtk_widget_get_window(toplevel_);
    // Window managers refuse full screen to a window of fixed size, which
    // the program's windows are: resizable while in full screen only.
    if (window && (gdk_window_get_state(window) & GDK_WINDOW_STATE_FULLSCREEN)) {
      gtk_window_unfullscreen(GTK_WINDOW(toplevel_));
      gtk_window_set_resizable(GTK_WINDOW(toplevel_), FALSE);
    } else {
      // The manager must have the new size hints before the request, which
      // GTK sends with the next frame.
      gtk_window_set_resizable(GTK_WINDOW(toplevel_), TRUE);
      g_timeout_add_full(G_PRIORITY_DEFAULT, 100, +[](gpointer w) -> gboolean {
        gtk_window_fullscreen(GTK_WINDOW(w));
        return G_SOURCE_REMOVE;
      }, g_object_ref(toplevel_), g_object_unref);
    }
  }

  // The window's keys reach here only when nothing took them first: the
  // page (a text field, an editor, a page's own key handler), or a box of
  // the strip.
  void watch_keys_of(GtkWidget* toplevel) {
    if (toplevel == toplevel_) return;
    if (toplevel_) {
      g_signal_handlers_disconnect_by_data(toplevel_, this);
      g_object_remove_weak_pointer(G_OBJECT(toplevel_), reinterpret_cast<gpointer*>(&toplevel_));
    }
    toplevel_ = toplevel;
    if (!toplevel_) return;
    g_object_add_weak_pointer(G_OBJECT(toplevel_), reinterpret_cast<gpointer*>(&toplevel_));
    g_signal_connect(toplevel_, "key-press-event", G_CALLBACK(window_key_before_page_cb), this);
    g_signal_connect_after(toplevel_, "key-press-event", G_CALLBACK(window_key_cb), this);
  }
  static gboolean window_key_cb(GtkWidget*, GdkEventKey* e, gpointer data) {
    return RunPageKey(*self(data), *e, KeyStage::AfterPage);
  }
  static gboolean window_key_before_page_cb(GtkWidget*, GdkEventKey* e, gpointer data) {
    return RunPageKey(*self(data), *e, KeyStage::BeforePage);
  }
  static void hierarchy_cb(GtkWidget* view, GtkWidget*, gpointer data) {
    GtkWidget* top = gtk_widget_get_toplevel(view);
    self(data)->watch_keys_of(GTK_IS_WINDOW(top) ? top : nullptr);
  }
  // Ctrl and the wheel zoom, as in every browser.
  static gboolean scroll_cb(GtkWidget*, GdkEventScroll* e, gpointer data) {
    if (!(e->state & GDK_CONTROL_MASK)) return FALSE;
    int steps = 0;
    if (e->direction == GDK_SCROLL_UP) steps = 1;
    if (e->direction == GDK_SCROLL_DOWN) steps = -1;
    if (e->direction == GDK_SCROLL_SMOOTH && e->delta_y != 0) steps = e->delta_y < 0 ? 1 : -1;
    if (steps) self(data)->zoom(steps);
    return TRUE;
  }
  static void zoom_cb(GObject*, GParamSpec*, gpointer data) {
    WebKitView& v = *self(data);
    const int percent = int(webkit_web_view_get_zoom_level(v.web()) * 100 + 0.5);
    const std::string text = std::to_string(percent) + "%";
    gtk_button_set_label(GTK_BUTTON(v.zoom_), text.c_str());
    gtk_widget_set_visible(v.zoom_, percent != 100);
  }

  // ---- certificate errors ----
  struct CertificateError {
    std::string uri, host, nonce;
    GTlsCertificate* certificate = nullptr;
  };
  static gboolean tls_errors_cb(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate,
                                GTlsCertificateFlags errors, gpointer data) {
    CertificateError& e = self(data)->tls_;
    if (e.certificate) g_object_unref(e.certificate);
    e.certificate = G_TLS_CERTIFICATE(g_object_ref(certificate));
    e.uri = uri;
    GUri* parsed = g_uri_parse(uri, G_URI_FLAGS_NONE, nullptr);
    e.host = parsed && g_uri_get_host(parsed) ? g_uri_get_host(parsed) : uri;
    if (parsed) g_uri_unref(parsed);
    gchar* nonce = g_uuid_string_random();
    e.nonce = nonce;
    g_free(nonce);
    const std::string page = TlsErrorPage(e.host, errors, std::string(kCertificateScheme) + "back/" + e.nonce,
                                          std::string(kCertificateScheme) + "continue/" + e.nonce);
    webkit_web_view_load_alternate_html(view, page.c_str(), uri, nullptr);
    return TRUE;
  }
  // A click on one of the error page's links.
  void certificate_choice(const std::string& what) {
    CertificateError& e = tls_;
    if (e.nonce.empty() || !e.certificate) return;
    if (what == "continue/" + e.nonce) {
      webkit_web_context_allow_tls_certificate_for_host(shared_context(), e.certificate, e.host.c_str());
      load(e.uri.c_str());
    } else if (what == "back/" + e.nonce) {
      if (webkit_web_view_can_go_back(web()))
        go_back();
      else
        load("about:blank");
    } else {
      return;  // not the page we made
    }
    e.nonce.clear();
  }

  void uri_changed(bool committed) {
    // While a load is only provisional the view's uri is the one asked for;
    // the host takes the committed one (and same-page moves). The empty
    // page of a view made ahead is nobody's address.
    if (!committed && webkit_web_view_is_loading(web())) return;
    if (warm_) return;
    if (const char* uri = webkit_web_view_get_uri(web())) host_->address_changed(uri);
  }

  static void title_cb(GObject*, GParamSpec*, gpointer data) {
    if (self(data)->warm_) return;
    self(data)->host_->title_changed(webkit_web_view_get_title(self(data)->web()));
  }
  static void uri_cb(GObject*, GParamSpec*, gpointer data) { self(data)->uri_changed(false); }
  static void load_changed_cb(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    self(data)->pending_ = {};
    self(data)->uri_changed(true);
  }
  static void responsive_cb(GObject*, GParamSpec*, gpointer data) { self(data)->responsiveness_changed(); }
  static void mouse_target_cb(WebKitWebView*, WebKitHitTestResult* hit, guint, gpointer data) {
    self(data)->host_->link_under_pointer(
        webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr);
  }
  static gboolean decide_policy_cb(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer data) {
    switch (type) {
      case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
        // target="_blank" and the like: refused here, so the engine never
        // goes on to "create" for the same request.
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        self(data)->host_->new_window_requested(request_uri(action));
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
        WebKitNavigationAction* action =
            webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
        const char* uri = request_uri(action);
        if (!uri || g_ascii_strncasecmp(uri, kCertificateScheme, strlen(kCertificateScheme)) != 0) return FALSE;
        webkit_policy_decision_ignore(decision);
        self(data)->certificate_choice(uri + strlen(kCertificateScheme));
        return TRUE;
      }
      case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
        // What the engine cannot show, or what the server sends as an
        // attachment, is saved instead of dropped.
        auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
        if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return FALSE;
        WebKitURIResponse* response = webkit_response_policy_decision_get_response(response_decision);
        if (webkit_response_policy_decision_is_mime_type_supported(response_decision) && !is_attachment(response))
          return FALSE;
        webkit_policy_decision_download(decision);
        return TRUE;
      }
    }
    return FALSE;
  }
  static bool is_attachment(WebKitURIResponse* response) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    char* disposition = nullptr;
    if (!headers || !soup_message_headers_get_content_disposition(headers, &disposition, nullptr)) return false;
    const bool attachment = g_ascii_strcasecmp(disposition, "attachment") == 0;
    g_free(disposition);
    return attachment;
  }
  // window.open and other paths that skip the new-window policy.
  static GtkWidget* create_cb(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
    self(data)->host_->new_window_requested(request_uri(action));
    return nullptr;
  }
  static void terminated_cb(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer data) {
    WebKitView& view = *self(data);
    const bool by_program = reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API && view.ending_process_;
    view.ending_process_ = false;
    view.host_->process_ended(by_program, reason == WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT ? "memory limit"
                                          : by_program ? "stopped responding"
                                                       : "crash");
  }

  WebEngineHost* host_;
  GtkWidget* view_ = nullptr;  // our own reference, besides the box's
  GtkWidget* bar_ = nullptr;   // the strip's bar, our own reference
  GtkWidget* zoom_ = nullptr;
  GtkWidget* toplevel_ = nullptr;  // whose keys we hear; weak
  std::unique_ptr<FindBar> find_bar_;
  std::unique_ptr<DownloadStrip> downloads_;
  CertificateError tls_;
  Navigation pending_;
  bool ending_process_ = false;  // the program asked the process to end
  bool warm_ = false;            // a view made ahead, still on its empty page
};

}  // namespace
}  // namespace velk::tk

extern "C" __attribute__((visibility("default"))) void velk_configure_web_engine_v4(
    const velk::tk::WebEngineSettings& settings) {
  velk::tk::engine_settings() = settings;
}

extern "C" __attribute__((visibility("default"))) velk::tk::WebEngineView* velk_new_web_engine_view_v4(
    velk::tk::WebEngineHost* host) {
  return new velk::tk::WebKitView(host);
}

extern "C" __attribute__((visibility("default"))) void velk_prepare_web_engine_v4() {
  velk::tk::prepare_spare_view();
}
