#include "toolkit/gtk/engine/downloads.h"

#include <fcntl.h>
#include <glib/gstdio.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <utility>
#include <map>

#include "toolkit/gtk/engine/download_names.h"
#include "toolkit/gtk/engine/engine_texts.h"

namespace velk::tk {

namespace {

std::vector<std::shared_ptr<Download>>& list() {
  static std::vector<std::shared_ptr<Download>> downloads;
  return downloads;
}

std::map<unsigned, std::function<void()>>& listeners() {
  static std::map<unsigned, std::function<void()>> all;
  return all;
}

void changed() {
  // A listener may stop listening while it runs.
  auto copy = listeners();
  for (auto& [id, call] : copy) call();
}

bool exists(const std::string& path) { return g_file_test(path.c_str(), G_FILE_TEST_EXISTS); }

void remove_partial(const Download& d) {
  if (d.temporary.empty()) return;
  g_unlink(d.temporary.c_str());
  g_unlink((d.temporary + ".wkdownload").c_str());  // the engine's own partial name, where it uses one
}

void end(Download& d, Download::State state) {
  d.state = state;
  if (d.report_later) g_source_remove(std::exchange(d.report_later, 0));
  if (d.engine) {
    g_signal_handlers_disconnect_matched(d.engine, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, &d);
    g_object_unref(d.engine);
    d.engine = nullptr;
  }
  changed();
}

gboolean decide_destination_cb(WebKitDownload* engine, gchar* suggested, gpointer data) {
  Download& d = *static_cast<Download*>(data);
  d.folder = DownloadFolder();
  d.name = FirstFreeName(SafeDownloadName(suggested ? suggested : "", utf8(u8"下载")),
                         [&](const std::string& n) { return exists(d.folder + "/" + n); });
  // Hidden while incomplete, and never a file that is there already.
  d.temporary = d.folder + "/" + FirstFreeName("." + d.name + ".part", [&](const std::string& n) {
                  return exists(d.folder + "/" + n) || exists(d.folder + "/" + n + ".wkdownload");
                });
  gchar* uri = g_filename_to_uri(d.temporary.c_str(), nullptr, nullptr);
  webkit_download_set_allow_overwrite(engine, FALSE);
  webkit_download_set_destination(engine, uri);
  g_free(uri);
  changed();
  return TRUE;
}

// How far the engine has come with it.
void take_progress(Download& d) {
  d.received = webkit_download_get_received_data_length(d.engine);
  d.seconds = webkit_download_get_elapsed_time(d.engine);
  if (WebKitURIResponse* response = webkit_download_get_response(d.engine))
    d.total = webkit_uri_response_get_content_length(response);
}

gboolean report_cb(gpointer data) {
  Download& d = *static_cast<Download*>(data);
  d.report_later = 0;
  take_progress(d);
  changed();
  return G_SOURCE_REMOVE;
}

// The engine reports every few kilobytes; the strip needs a few a second:
// one report, a quarter of a second after the data that asks for it.
void received_cb(WebKitDownload*, guint64, gpointer data) {
  Download& d = *static_cast<Download*>(data);
  if (!d.report_later) d.report_later = g_timeout_add(250, report_cb, &d);
}

// Complete: it takes its final name, or the next free one if a file came
// under that name meanwhile. No file is ever replaced.
void finished_cb(WebKitDownload* engine, gpointer data) {
  Download& d = *static_cast<Download*>(data);
  if (d.state != Download::State::Running) return;  // "failed" came first
  take_progress(d);
  bool encoded = false;  // the announced length is then not what is written
  if (WebKitURIResponse* response = webkit_download_get_response(engine)) {
    SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
    const char* encoding = headers ? soup_message_headers_get_one(headers, "Content-Encoding") : nullptr;
    encoded = encoding && g_ascii_strcasecmp(encoding, "identity") != 0;
  }
  // The engine calls a body the server cut short complete: less than the
  // announced length is a failure, and the part goes.
  if (!encoded && d.total > 0 && d.received < d.total) {
    d.error = utf8(u8"连接中断，文件不完整");
    remove_partial(d);
    end(d, Download::State::Failed);
    return;
  }
  for (int n = 0;; ++n) {
    const std::string name = NumberedName(d.name, n);
    const std::string path = d.folder + "/" + name;
    if (renameat2(AT_FDCWD, d.temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
      d.name = name;
      end(d, Download::State::Done);
      return;
    }
    if (errno != EEXIST) {
      d.error = g_strerror(errno);
      remove_partial(d);
      end(d, Download::State::Failed);
      return;
    }
  }
}

void failed_cb(WebKitDownload*, GError* error, gpointer data) {
  Download& d = *static_cast<Download*>(data);
  const bool cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER);
  d.error = error ? error->message : "";
  remove_partial(d);
  end(d, cancelled ? Download::State::Cancelled : Download::State::Failed);
}

void started_cb(WebKitWebContext*, WebKitDownload* engine, gpointer) {
  auto d = std::make_shared<Download>();
  d->engine = WEBKIT_DOWNLOAD(g_object_ref(engine));
  g_signal_connect(engine, "decide-destination", G_CALLBACK(decide_destination_cb), d.get());
  g_signal_connect(engine, "received-data", G_CALLBACK(received_cb), d.get());
  g_signal_connect(engine, "finished", G_CALLBACK(finished_cb), d.get());
  g_signal_connect(engine, "failed", G_CALLBACK(failed_cb), d.get());
  list().push_back(std::move(d));
  changed();
}

}  // namespace

void WatchDownloads(WebKitWebContext* context) {
  g_signal_connect(context, "download-started", G_CALLBACK(started_cb), nullptr);
}

const std::vector<std::shared_ptr<Download>>& Downloads() { return list(); }

unsigned ListenToDownloads(std::function<void()> call) {
  static unsigned next = 0;
  listeners()[++next] = std::move(call);
  return next;
}

void StopListening(unsigned id) { listeners().erase(id); }

void CancelDownload(Download& d) {
  if (d.engine) webkit_download_cancel(d.engine);  // "failed" follows, and cleans up
}

void ForgetDownload(const Download& d) {
  auto& all = list();
  all.erase(std::remove_if(all.begin(), all.end(),
                           [&](const auto& p) { return p.get() == &d && p->state != Download::State::Running; }),
            all.end());
  changed();
}

void OpenDownloaded(const Download& d, bool folder) {
  const std::string target = folder ? d.folder : d.path();
  const gchar* argv[] = {"xdg-open", target.c_str(), nullptr};
  GError* error = nullptr;
  if (!g_spawn_async(nullptr, const_cast<gchar**>(argv), nullptr,
                     GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr, nullptr,
                     &error)) {
    g_printerr("velk: cannot open %s: %s\n", target.c_str(), error->message);
    g_error_free(error);
  }
}

std::string DownloadFolder() {
  std::string folder;
  // What `xdg-user-dir DOWNLOAD` reads; GLib gives the home folder itself
  // for a name that is not set, which is no place to put downloads.
  if (const char* dir = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD))
    if (std::string(dir) != g_get_home_dir()) folder = dir;
  if (folder.empty()) folder = std::string(g_get_home_dir()) + "/Downloads";
  g_mkdir_with_parents(folder.c_str(), 0755);
  return folder;
}

}  // namespace velk::tk
