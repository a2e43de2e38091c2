#pragma once
// Downloads: what the engine cannot show, or what a server marks as an
// attachment, goes to the user's download folder under a safe name that no
// file has yet. The file is written under a hidden temporary name and takes
// its final name only once complete; a failed or cancelled download leaves
// nothing behind. Downloads belong to the process, not to a window: one
// running when the browser window closes goes on, and the next window's
// strip shows it.
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace velk::tk {

struct Download {
  enum class State { Running, Done, Failed, Cancelled };
  WebKitDownload* engine = nullptr;  // our reference; null once ended
  State state = State::Running;
  std::string name;        // the final name, in `folder`
  std::string folder;
  std::string temporary;   // where it is written until complete
  guint64 received = 0;
  guint64 total = 0;       // 0: not announced
  double seconds = 0;      // since it started
  std::string error;       // Failed: why
  guint report_later = 0;  // the next report of its progress, due soon
  std::string path() const { return folder + "/" + name; }
};

// Starts watching the context's downloads.
void WatchDownloads(WebKitWebContext* context);

// Every download of this run, oldest first.
const std::vector<std::shared_ptr<Download>>& Downloads();

// Calls `changed` whenever a download starts, moves on or ends, until the
// returned id is given to StopListening.
unsigned ListenToDownloads(std::function<void()> changed);
void StopListening(unsigned id);

void CancelDownload(Download& d);
// Drops an ended download from the list (the file stays).
void ForgetDownload(const Download& d);
// Opens the finished file, or its folder, with the desktop's handler.
void OpenDownloaded(const Download& d, bool folder);

// The user's download folder: `xdg-user-dir DOWNLOAD`, else ~/Downloads;
// made if missing.
std::string DownloadFolder();

}  // namespace velk::tk
