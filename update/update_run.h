#pragma once
// The whole update, run on a worker: fetch the signed manifest, check it,
// download the installer it names (resuming a partial file), check its
// checksum, and only then make it executable under its final name and start
// it. The window hears of every step; every refusal is said there in plain
// Chinese and leaves nothing runnable behind.
#include <cstdint>

#include "platform/text.h"
#include "toolkit/worker.h"

namespace velk {

struct UpdaterSetup {
  Text vendor;         // the vendor's base address, e.g. "http://host:port"
  Text folder;         // program path (GBK) of the folder the updater lives in
  Text installed;      // the version of this installation
  uint64_t max_size = uint64_t{1} << 30;  // no installer is larger
  long connect_timeout_ms = 15000;
  long stall_seconds = 30;
  uint64_t min_bytes_per_second = 1024;
  // A dropped transfer is taken up again where it stopped; this many tries
  // in a row that bring next to nothing (less than 64 KB) end the run.
  int retries_without_progress = 4;
  int64_t now = 0;  // the date (Unix seconds) against the manifest's expiry
  // Free space the download leaves on the disk, so that it never fills it.
  uint64_t disk_reserve = uint64_t{64} << 20;
};

// The vendor endpoint, the updater's own folder (EcVelk/) and this release.
UpdaterSetup DefaultUpdaterSetup();

enum class UpdateOutcome { started, refused };

// One updater at a time: two would write the same partial file. The lock
// is the file VelkUpdate.lock in the updater's folder, held (flock) for the
// life of this object; the system lets it go when the process ends, however
// it ends.
class UpdaterLock {
 public:
  explicit UpdaterLock(const Text& folder);
  ~UpdaterLock();
  UpdaterLock(const UpdaterLock&) = delete;
  UpdaterLock& operator=(const UpdaterLock&) = delete;
  bool held() const { return held_; }
  // Not held: another updater holds it (true), or the lock file could not
  // be made (the folder cannot be written): `error_number` says why.
  bool busy() const { return busy_; }
  int error_number() const { return error_number_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  bool busy_ = false;
  int error_number_ = 0;
};

UpdateOutcome RunUpdate(tk::Worker& worker, tk::WindowId window, const UpdaterSetup& setup);

// What the window says when it cannot go on.
// The highest version a valid manifest has announced, kept in the
// updater's folder: a replayed older manifest is refused.
inline constexpr const char* kSeenFile = "\\update-seen.ec";
inline constexpr const char* kAnotherUpdaterText = "另一个升级程序正在运行，请等待它完成";
inline constexpr const char* kNoKeyText = "找不到更新所需的公钥文件，无法验证更新";
inline constexpr const char* kNoNetworkText = "无法连接更新服务器，请检查网络后再试";
inline constexpr const char* kNoManifestText = "服务器上没有找到更新信息，请稍后再试";
inline constexpr const char* kTooLongText = "下载的文件比更新信息所说的大，已删除并停止更新";
inline constexpr const char* kTooShortText = "服务器上的文件比更新信息所说的小，已停止更新";
inline constexpr const char* kStalledText = "下载速度过慢（长时间低于每秒1 KB），已停止；已下载的部分下次继续";
inline constexpr const char* kBrokenOffText = "下载多次中断。已下载的部分会保留，下次继续";
inline constexpr const char* kRetryingText = "连接中断，正在从中断处继续下载。。。";
inline constexpr const char* kServerRefusedText = "服务器拒绝了下载请求，请稍后再试";
inline constexpr const char* kDiskErrorText = "无法写入下载的文件";
inline constexpr const char* kReadOnlyText = "更新文件夹不能写入（只读或没有权限），无法下载更新";
inline constexpr const char* kFileTooLargeText = "系统限制了文件的大小，无法保存下载的文件";
inline constexpr const char* kDiskFullText = "磁盘已满，无法继续下载；已下载的部分下次继续";
// Followed by the megabytes still needed.
inline constexpr const char* kNotEnoughSpaceText = "磁盘空间不足，下载更新还需要";
inline constexpr const char* kBadChecksumText = "下载的文件校验不符，已删除，请重新更新";
inline constexpr const char* kCannotStartText = "安装程序无法启动";
inline constexpr const char* kVerifyingText = "下载完成，正在校验文件。。。";
inline constexpr const char* kStartingText = "下载完成，正在启动安装程序。。。";

}  // namespace velk
