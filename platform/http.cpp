/*
 * Performs HTTP and HTTPS GET requests through the libcurl table loaded at run time. http_get
 * prepares one easy handle with the request's limits and collects the body through write_body_cb
 * into a Transfer that enforces a byte cap. perform runs that handle on a private multi handle, so
 * an HttpCancel on another thread can interrupt the wait. download_url reduces the response to the
 * body of a complete 2xx reply, or empty bytes. StartLoadingHttp and init_http only start the
 * library load ahead of the first request.
 */
#include "platform/http.h"

#include <memory>
#include <mutex>
#include <thread>

#include "platform/curl_library.h"
#include "platform/start_steps.h"

namespace velk {
namespace {

// The callback reaches this through CURLOPT_WRITEDATA.
struct Transfer {
  Bytes body;
  std::size_t max_body_bytes = 0;
  bool over_cap = false;
};

// The cap is enforced here, the same way for announced and chunked sizes: the
// body is kept up to the cap and the transfer ends there.
std::size_t write_body_cb(char* data, std::size_t size, std::size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::size_t bytes = size * count;
  // `room` cannot wrap because the body never exceeds the cap. With a cap of 100, a body of 90 and
  // 30 new bytes, 10 are kept, `over_cap` is set and the transfer ends.
  std::size_t room = transfer->max_body_bytes - transfer->body.size();
  if (bytes > room) {
    transfer->body.append(data, room);
    transfer->over_cap = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  transfer->body.append(data, bytes);
  return bytes;
}

// The deleters carry the table because the cleanup functions can only be reached through it.
struct EasyDeleter {
  const CurlLibrary* c;
  void operator()(CURL* easy) const { c->easy_cleanup(easy); }
};
struct ListDeleter {
  const CurlLibrary* c;
  void operator()(curl_slist* list) const { c->slist_free_all(list); }
};
struct MultiDeleter {
  const CurlLibrary* c;
  void operator()(CURLM* multi) const { c->multi_cleanup(multi); }
};

// Runs one transfer on a multi handle, so that HttpCancel can wake it.
CURLcode perform(const CurlLibrary& c, CURL* easy, HttpCancel* cancel) {
  std::unique_ptr<CURLM, MultiDeleter> multi(c.multi_init(), MultiDeleter{&c});
  // Either failure is reported as out of memory, and the easy handle is left to its own deleter.
  if (!multi || c.multi_add_handle(multi.get(), easy) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  // An HttpCancel that was already cancelled refuses the attach, so the transfer never starts.
  if (cancel && !cancel->attach(multi.get())) {
    c.multi_remove_handle(multi.get(), easy);
    return CURLE_ABORTED_BY_CALLBACK;
  }
  CURLcode result = CURLE_OK;
  for (bool done = false; !done;) {
    int running = 0;
    if (c.multi_perform(multi.get(), &running) != CURLM_OK) {
      result = CURLE_RECV_ERROR;
      break;
    }
    int left = 0;
    // The loop drains every queued message; the done message carries the transfer's own result
    // code.
    while (CURLMsg* message = c.multi_info_read(multi.get(), &left)) {
      if (message->msg == CURLMSG_DONE) {
        result = message->data.result;
        done = true;
      }
    }
    if (done) break;
    // Cancellation is checked after every perform step, which comes at least once a second or on a
    // wake-up.
    if (cancel && cancel->cancelled()) {
      result = CURLE_ABORTED_BY_CALLBACK;
      break;
    }
    c.multi_poll(multi.get(), nullptr, 0, 1000, nullptr);  // also ends on a wake-up
  }
  // The detach happens under the cancel mutex before the multi handle is freed. cancel() therefore
  // either wakes a live handle or finds none.
  if (cancel) cancel->detach();
  c.multi_remove_handle(multi.get(), easy);
  return result;
}

}  // namespace

void HttpCancel::cancel() {
  std::lock_guard lock(mutex_);
  cancelled_ = true;
  // A transfer is attached only once the library is loaded.
  if (multi_) LoadedCurl()->multi_wakeup(static_cast<CURLM*>(multi_));
}

bool HttpCancel::cancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

bool HttpCancel::attach(void* multi) {
  std::lock_guard lock(mutex_);
  if (cancelled_) return false;
  multi_ = multi;
  return true;
}

void HttpCancel::detach() {
  std::lock_guard lock(mutex_);
  multi_ = nullptr;
}

void StartLoadingHttp() {
  // The detached thread loads the library in the background and caches the result for the first
  // request.
  std::thread([] { LoadedCurl(); NoteStartStep("http loaded"); }).detach();
}

void init_http() { LoadedCurl(); }

// Only bytes 0x80 and above, spaces and tabs are percent-encoded; '%' passes through, so escapes
// already in the URL stay as they are. For example, "a b" becomes "a%20b" and the byte 0xC4
// becomes "%C4".
std::string escape_url(const Text& url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  escaped.reserve(url.size());
  for (unsigned char c : url) {
    if (c >= 0x80 || c == ' ' || c == '\t') {
      escaped.push_back('%');
      escaped.push_back(kHex[c >> 4]);
      escaped.push_back(kHex[c & 0x0F]);
    } else {
      escaped.push_back(static_cast<char>(c));
    }
  }
  return escaped;
}

HttpResponse http_get(const HttpRequest& request) {
  HttpResponse response;
  const CurlLibrary* library = LoadedCurl(&response.error);
  if (!library) return response;
  const CurlLibrary& c = *library;
  std::unique_ptr<CURL, EasyDeleter> easy(c.easy_init(), EasyDeleter{&c});
  if (!easy) {
    response.error = "cannot create a transfer";
    return response;
  }
  Transfer transfer;
  transfer.max_body_bytes = request.limits.max_body_bytes;

  std::unique_ptr<curl_slist, ListDeleter> headers(nullptr, ListDeleter{&c});
  if (request.no_cache) {
    curl_slist* list = c.slist_append(nullptr, "Cache-Control: no-cache");
    if (list) {
      headers.reset(list);
      // If the second append fails, reset frees the first entry and the request stops with "out of
      // memory".
      if (c.slist_append(list, "Pragma: no-cache") == nullptr) headers.reset();
    }
    if (!headers) {
      response.error = "out of memory";
      return response;
    }
  }

  const std::string url = escape_url(request.url);
  CURL* h = easy.get();
  c.easy_setopt(h, CURLOPT_URL, url.c_str());
  // NOSIGNAL keeps libcurl from using signals for its timeouts, which matters in a program with
  // several threads.
  c.easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Both the first URL and every redirect are limited to http and https.
  c.easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  c.easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  c.easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  c.easy_setopt(h, CURLOPT_MAXREDIRS, request.limits.max_redirects);
  c.easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, request.limits.connect_timeout_ms);
  c.easy_setopt(h, CURLOPT_TIMEOUT_MS, request.limits.total_timeout_ms);
  c.easy_setopt(h, CURLOPT_WRITEFUNCTION, write_body_cb);
  c.easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  if (!request.user_agent.empty()) c.easy_setopt(h, CURLOPT_USERAGENT, request.user_agent.c_str());
  if (headers) c.easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());

  CURLcode result = perform(c, h, request.cancel);
  long status = 0;
  // A status of 0 means no response line arrived, which `connected` reports.
  c.easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
  response.status = status;
  response.connected = status != 0;
  // `complete` describes the transfer, not the status, so a finished 404 reply still counts as
  // complete.
  response.complete = result == CURLE_OK;
  response.body = std::move(transfer.body);
  // The cap is checked first, so a transfer stopped by the callback reports the cap rather than a
  // generic write error.
  if (transfer.over_cap || result == CURLE_FILESIZE_EXCEEDED) {
    response.complete = false;
    response.error = "body over the size cap";
  } else if (result == CURLE_ABORTED_BY_CALLBACK) {
    response.error = "cancelled";
  } else if (result != CURLE_OK) {
    response.error = c.easy_strerror(result);
  }
  return response;
}

Bytes download_url(const Text& url, const HttpLimits& limits, HttpCancel* cancel) {
  HttpRequest request;
  request.url = url;
  request.limits = limits;
  request.cancel = cancel;
  HttpResponse response = http_get(request);
  // Any incomplete transfer or non-2xx status discards the body entirely.
  if (!response.complete || response.status < 200 || response.status > 299) return Bytes();
  return std::move(response.body);
}

}  // namespace velk
