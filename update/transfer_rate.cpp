/*
 * Keeps timestamped samples of the bytes received and turns them into an average speed, and
 * formats sizes, speeds and remaining time for the window. add appends samples and trims the deque
 * to the window; bytes_per_second averages between the oldest and newest sample.
 */
#include "update/transfer_rate.h"

#include <cmath>
#include <cstdio>

namespace velk {

void TransferRate::add(int64_t now_ms, uint64_t bytes_so_far) {
  // A download that starts over (the server ignored the range) counts anew.
  if (!samples_.empty() && bytes_so_far < samples_.back().second) samples_.clear();
  samples_.emplace_back(now_ms, bytes_so_far);
  // Keep one sample at or before the window's start, so the average spans it.
  while (samples_.size() > 2 && samples_[1].first <= now_ms - window_ms_) samples_.pop_front();
}

double TransferRate::bytes_per_second() const {
  if (samples_.size() < 2) return 0;
  const auto& [first_ms, first_bytes] = samples_.front();
  const auto& [last_ms, last_bytes] = samples_.back();
  // Spans under 100 ms give 0.
  if (last_ms - first_ms < 100) return 0;
  return static_cast<double>(last_bytes - first_bytes) * 1000.0 / static_cast<double>(last_ms - first_ms);
}

Text FormatSize(uint64_t bytes) {
  char out[32];
  const double kb = static_cast<double>(bytes) / 1024.0;
  // 1536000 bytes are 1500 KB, giving "1.5 MB".
  if (kb < 1000) {
    const auto whole = static_cast<unsigned long long>(std::ceil(kb));
    std::snprintf(out, sizeof out, "%llu KB", whole);
  } else if (kb < 1000 * 1024) {
    std::snprintf(out, sizeof out, "%.1f MB", kb / 1024.0);
  } else {
    std::snprintf(out, sizeof out, "%.2f GB", kb / (1024.0 * 1024.0));
  }
  return out;
}

Text FormatSpeed(double bytes_per_second) {
  if (bytes_per_second <= 0) return "下载速度：--";
  char out[32];
  std::snprintf(out, sizeof out, "%.0f KB/s", bytes_per_second / 1024.0);
  return Text("下载速度：") + out;
}

Text FormatTimeLeft(uint64_t bytes_left, double bytes_per_second) {
  if (bytes_per_second <= 0) return "剩余时间：--";
  const auto seconds = static_cast<unsigned long long>(std::ceil(static_cast<double>(bytes_left) / bytes_per_second));
  char out[48];
  if (seconds < 60) {
    std::snprintf(out, sizeof out, "%llu秒", seconds);
  } else if (seconds < 3600) {
    // 125 s gives "2分05秒".
    std::snprintf(out, sizeof out, "%llu分%02llu秒", seconds / 60, seconds % 60);
  } else {
    std::snprintf(out, sizeof out, "%llu小时%02llu分", seconds / 3600, seconds % 3600 / 60);
  }
  return Text("剩余时间：") + out;
}

}  // namespace velk
