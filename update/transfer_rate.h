#pragma once
// The figures the updater's window shows while a download runs: the speed
// averaged over the last seconds, the time left at that speed, and sizes
// as a user reads them.
#include <cstdint>
#include <deque>
#include <utility>

#include "platform/text.h"

namespace velk {

class TransferRate {
 public:
  explicit TransferRate(int64_t window_ms = 3000) : window_ms_(window_ms) {}

  // The bytes received so far at `now_ms` (any steady clock in ms).
  void add(int64_t now_ms, uint64_t bytes_so_far);
  // Bytes per second over the samples of the last window; 0 until two
  // samples lie at least a tenth of a second apart.
  double bytes_per_second() const;

 private:
  int64_t window_ms_;
  std::deque<std::pair<int64_t, uint64_t>> samples_;
};

// "850 KB", "12.3 MB", "1.50 GB" (1 KB = 1024 bytes; below 1 KB: "0 KB"
// rounded up to "1 KB" once any byte is there).
Text FormatSize(uint64_t bytes);
// "下载速度：123 KB/s"; "下载速度：--" at 0.
Text FormatSpeed(double bytes_per_second);
// "剩余时间：45秒", "剩余时间：3分05秒", "剩余时间：2小时04分"; "剩余时间：--"
// when the speed is 0.
Text FormatTimeLeft(uint64_t bytes_left, double bytes_per_second);

}  // namespace velk
