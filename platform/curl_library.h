#pragma once
// libcurl, loaded by the first transfer rather than with the program. The
// library brings some twenty more with it (TLS, HTTP/2, LDAP, Kerberos, SSH,
// IDN) whose loading and relocation would come before main, so before the
// home window's first frame; the first transfer runs on a worker, which
// loads them while the window draws. Only the types come from libcurl's
// header here: every call goes through the table.
#include <curl/curl.h>

#include <string>

namespace velk {

struct CurlLibrary {
  decltype(&::curl_global_init) global_init;
  decltype(&::curl_easy_init) easy_init;
  decltype(&::curl_easy_setopt) easy_setopt;
  decltype(&::curl_easy_getinfo) easy_getinfo;
  decltype(&::curl_easy_cleanup) easy_cleanup;
  decltype(&::curl_easy_strerror) easy_strerror;
  decltype(&::curl_slist_append) slist_append;
  decltype(&::curl_slist_free_all) slist_free_all;
  decltype(&::curl_multi_init) multi_init;
  decltype(&::curl_multi_add_handle) multi_add_handle;
  decltype(&::curl_multi_remove_handle) multi_remove_handle;
  decltype(&::curl_multi_perform) multi_perform;
  decltype(&::curl_multi_info_read) multi_info_read;
  decltype(&::curl_multi_poll) multi_poll;
  decltype(&::curl_multi_wakeup) multi_wakeup;
  decltype(&::curl_multi_cleanup) multi_cleanup;
};

// The library, loaded and initialised once, by whichever thread asks first;
// nullptr when it cannot be loaded, with the reason in `why` (ASCII).
const CurlLibrary* LoadedCurl(std::string* why = nullptr);

}  // namespace velk
