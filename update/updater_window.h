#pragma once
// The updater's one window: what the download is doing (connecting, the
// file's size, how much arrived, a progress bar, the speed, the time left,
// the end) and a close button that ends the updater at any moment; a partial
// download stays for the next run.
#include <cstdint>

#include "toolkit/app.h"

namespace velk {

const tk::FormDef& UpdaterWindowDef();

// The figures of a running download, shown together.
struct DownloadFigures {
  uint64_t have = 0;   // bytes received, the resumed ones included
  uint64_t size = 0;   // announced size
  double bytes_per_second = 0;
};

// Called on the GUI thread (through a Worker's update).
void ShowStatus(tk::Form& window, const Text& status);
void ShowFileSize(tk::Form& window, uint64_t size);
// The bar only moves forward: a download that starts over keeps it where it
// stood until the new bytes pass it.
void ShowFigures(tk::Form& window, const DownloadFigures& figures);

inline constexpr const char* kConnectingText = "正在连接服务器。。。";
inline constexpr int kProgressTrackWidth = 380;

}  // namespace velk
