/*
 * Loads libcurl at run time with dlopen and fills the CurlLibrary table of function pointers with
 * dlsym, once per process. LoadedCurl runs load under call_once, so concurrent first callers wait
 * for a single load. Every later call returns the same cached outcome: the table, or nullptr with
 * the recorded reason. A library that lacks any of the sixteen symbols, or whose global
 * initialisation fails, stays unusable and is not loaded again.
 */
#include "platform/curl_library.h"

#include <dlfcn.h>

#include <mutex>

namespace velk {
namespace {

// libcurl's soname has been 4 since 2006; the updater, which links libcurl
// itself, gets the same library back from the loader.
constexpr const char* kSoname = "libcurl.so.4";

struct Loaded {
  CurlLibrary library{};
  bool ok = false;
  std::string why;
};

template <typename F>
bool find(void* handle, const char* name, F& into, std::string& why) {
  into = reinterpret_cast<F>(dlsym(handle, name));
  // Only the first missing symbol is recorded, so the message names one cause.
  if (!into && why.empty()) why = std::string(kSoname) + " has no " + name;
  return into != nullptr;
}

Loaded load() {
  Loaded l;
  // Kept loaded for the life of the process: transfers may run until exit.
  void* handle = dlopen(kSoname, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = dlerror();
    l.why = std::string("cannot load ") + kSoname + (error ? std::string(": ") + error : std::string());
    return l;
  }
  CurlLibrary& c = l.library;
  // `&=` keeps looking up the remaining symbols after a miss, but one miss is enough to make the
  // load fail.
  bool all = find(handle, "curl_global_init", c.global_init, l.why);
  all &= find(handle, "curl_easy_init", c.easy_init, l.why);
  all &= find(handle, "curl_easy_setopt", c.easy_setopt, l.why);
  all &= find(handle, "curl_easy_getinfo", c.easy_getinfo, l.why);
  all &= find(handle, "curl_easy_cleanup", c.easy_cleanup, l.why);
  all &= find(handle, "curl_easy_strerror", c.easy_strerror, l.why);
  all &= find(handle, "curl_slist_append", c.slist_append, l.why);
  all &= find(handle, "curl_slist_free_all", c.slist_free_all, l.why);
  all &= find(handle, "curl_multi_init", c.multi_init, l.why);
  all &= find(handle, "curl_multi_add_handle", c.multi_add_handle, l.why);
  all &= find(handle, "curl_multi_remove_handle", c.multi_remove_handle, l.why);
  all &= find(handle, "curl_multi_perform", c.multi_perform, l.why);
  all &= find(handle, "curl_multi_info_read", c.multi_info_read, l.why);
  all &= find(handle, "curl_multi_poll", c.multi_poll, l.why);
  all &= find(handle, "curl_multi_wakeup", c.multi_wakeup, l.why);
  all &= find(handle, "curl_multi_cleanup", c.multi_cleanup, l.why);
  if (!all) return l;
  // Global initialisation runs exactly once because it runs inside call_once.
  if (c.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
    l.why = std::string(kSoname) + " could not initialise";
    return l;
  }
  l.ok = true;
  return l;
}

}  // namespace

const CurlLibrary* LoadedCurl(std::string* why) {
  static std::once_flag once;
  static Loaded loaded;
  std::call_once(once, [] { loaded = load(); });
  // `why` is written only on failure; a successful call leaves it untouched.
  if (!loaded.ok && why) *why = loaded.why;
  return loaded.ok ? &loaded.library : nullptr;
}

}  // namespace velk
