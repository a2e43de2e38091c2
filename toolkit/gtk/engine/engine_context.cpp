#include "toolkit/gtk/engine/engine_context.h"

#include <glib/gstdio.h>

#include <string>
#include <string_view>

#include "toolkit/gtk/engine/downloads.h"

namespace velk::tk {

WebEngineSettings& engine_settings() {
  static WebEngineSettings settings;
  return settings;
}

namespace {

// Site data lasts from one run to the next, in the user's XDG folders, so
// that a login survives a restart.
WebKitWebsiteDataManager* new_data_manager(std::string& data_dir) {
  data_dir = std::string(g_get_user_data_dir()) + "/Velk";
  const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/Velk";
  g_mkdir_with_parents(data_dir.c_str(), 0700);
  g_mkdir_with_parents(cache_dir.c_str(), 0700);
  return webkit_website_data_manager_new("base-data-directory", data_dir.c_str(), "base-cache-directory",
                                         cache_dir.c_str(), nullptr);
}

// The accessibility bus the engine passes into the sandbox, found the way
// the engine finds it: the variable, else the session bus's answer. Empty
// when there is none.
std::string accessibility_bus_address() {
  if (const char* address = g_getenv("AT_SPI_BUS_ADDRESS")) return address;
  GDBusConnection* session = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!session) return {};
  std::string address;
  GVariant* reply = g_dbus_connection_call_sync(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                                nullptr, G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE, 1000, nullptr,
                                                nullptr);
  if (reply) {
    const char* text = nullptr;
    g_variant_get(reply, "(&s)", &text);
    address = text ? text : "";
    g_variant_unref(reply);
  }
  g_object_unref(session);
  return address;
}

// The socket file of a "unix:path=…" bus address, or empty.
std::string socket_path(const std::string& address) {
  constexpr std::string_view kPath = "unix:path=";
  if (address.rfind(kPath, 0) != 0) return {};
  const size_t end = address.find(',');
  gchar* path = g_uri_unescape_segment(address.c_str() + kPath.size(),
                                       end == std::string::npos ? nullptr : address.c_str() + end, nullptr);
  std::string result = path ? path : "";
  g_free(path);
  return result;
}

// Whether bubblewrap can make a sandbox here (it cannot in some containers,
// or where user namespaces are off): empty when it can, else why not.
std::string sandbox_unavailable() {
  gchar* bwrap = g_find_program_in_path("bwrap");
  if (!bwrap) return "bubblewrap (bwrap) is not installed";
  const gchar* argv[] = {bwrap, "--ro-bind", "/", "/", "--unshare-pid", "--unshare-ipc", "--unshare-uts",
                         "--unshare-user-try", "--die-with-parent", "true", nullptr};
  gchar* err = nullptr;
  gint status = 0;
  GError* error = nullptr;
  std::string why;
  if (!g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr, nullptr,
                    nullptr, &err, &status, &error)) {
    why = error->message;
    g_error_free(error);
  } else if (!g_spawn_check_wait_status(status, nullptr)) {
    why = "bwrap cannot make a sandbox here";
    if (err && *err) why += std::string(": ") + g_strchomp(err);
  }
  g_free(err);
  g_free(bwrap);
  if (!why.empty()) return why;
  // The engine hands the accessibility bus into the sandbox through a
  // proxy, and ends the whole program when that proxy cannot start: a bus
  // whose socket is gone (a session's cache folder cleaned, a bus that
  // died) means no sandbox rather than no program.
  const std::string bus = socket_path(accessibility_bus_address());
  if (!bus.empty() && !g_file_test(bus.c_str(), G_FILE_TEST_EXISTS))
    return "the accessibility bus (" + bus + ") cannot be reached";
  return {};
}

WebKitWebContext* make_context() {
  const WebEngineSettings& settings = engine_settings();
  // A page that eats memory gets its web process killed (the view reports
  // it and stays usable) instead of dragging the desktop into swap or the
  // kernel's out-of-memory killer: by default the engine never kills.
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_memory_limit(memory, settings.memory_limit_mb);
  webkit_memory_pressure_settings_set_conservative_threshold(memory, 0.33);
  webkit_memory_pressure_settings_set_strict_threshold(memory, 0.5);
  webkit_memory_pressure_settings_set_kill_threshold(memory, 1.0);
  // The engine looks at the memory every 30 s by default, so a page that
  // allocates fast would be far past the limit before it is seen.
  webkit_memory_pressure_settings_set_poll_interval(memory, 1.0);
  std::string data_dir;
  WebKitWebsiteDataManager* data = new_data_manager(data_dir);
  auto* c = WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory,
                                            "website-data-manager", data, nullptr));
  webkit_memory_pressure_settings_free(memory);
  // Cookies in SQLite: every change is a transaction of its own, so a kill
  // in the middle of browsing leaves the store readable.
  const std::string cookies = data_dir + "/cookies.sqlite";
  webkit_cookie_manager_set_persistent_storage(webkit_website_data_manager_get_cookie_manager(data),
                                               cookies.c_str(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  webkit_cookie_manager_set_accept_policy(webkit_website_data_manager_get_cookie_manager(data),
                                          WEBKIT_COOKIE_POLICY_ACCEPT_NO_THIRD_PARTY);
  g_object_unref(data);
  // A browser with back and forward buttons: keep the back-forward page
  // cache and the memory cache; the limits above bound them.
  webkit_web_context_set_cache_model(c, WEBKIT_CACHE_MODEL_WEB_BROWSER);
  // Pages run in bubblewrap's sandbox where it works; where it cannot,
  // pages still show, and the user is told once why they run without it.
  const std::string why = sandbox_unavailable();
  if (why.empty()) {
    webkit_web_context_set_sandbox_enabled(c, TRUE);
  } else {
    g_printerr("velk: web pages run without a sandbox: %s\n", why.c_str());
  }
  WatchDownloads(c);
  return c;
}

}  // namespace

WebKitWebContext* shared_context() {
  static WebKitWebContext* context = make_context();
  return context;
}

}  // namespace velk::tk
