#include "update/update_run.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/endpoints.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "platform/version.h"
#include "update/release_download.h"
#include "update/release_manifest.h"
#include "update/transfer_rate.h"
#include "update/updater_window.h"

namespace velk {
namespace {

// The manifest and its signature are a few hundred bytes.
constexpr std::size_t kMaxManifestBytes = 64 * 1024;
// A try of a dropped download that brings less than this brought nothing.
constexpr uint64_t kUsefulTry = 64 * 1024;
// The window hears of the download this often at most.
constexpr int64_t kShowEveryMs = 200;

// Real time: the transfer runs on the real network whatever the toolkit's
// clock (<chrono> is left out: its "µs" has no GBK form).
int64_t steady_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

void show_status(tk::Worker& worker, tk::WindowId window, const Text& status) {
  worker.update(window, [status](tk::Form& w) { ShowStatus(w, status); });
}

UpdateOutcome refuse(tk::Worker& worker, tk::WindowId window, const Text& status, const std::string& why) {
  std::fprintf(stderr, "VelkUpdate: %s\n", why.c_str());
  show_status(worker, window, status);
  return UpdateOutcome::refused;
}

HttpResponse fetch_small(const UpdaterSetup& setup, const Text& path) {
  HttpRequest request;
  request.url = setup.vendor + path;
  request.no_cache = true;
  request.limits.connect_timeout_ms = setup.connect_timeout_ms;
  request.limits.total_timeout_ms = setup.connect_timeout_ms + 15000;
  request.limits.max_body_bytes = kMaxManifestBytes;
  return http_get(request);
}

// Hands the figures to the window a few times a second, and always the last.
class ProgressReporter {
 public:
  ProgressReporter(tk::Worker& worker, tk::WindowId window, uint64_t size)
      : worker_(worker), window_(window), size_(size) {}

  void bytes(uint64_t have, bool last = false) {
    const int64_t now = steady_ms();
    rate_.add(now, have);
    if (!last && shown_ms_ >= 0 && now - shown_ms_ < kShowEveryMs) return;
    shown_ms_ = now;
    const DownloadFigures figures{have, size_, last ? 0.0 : rate_.bytes_per_second()};
    worker_.update(window_, [figures](tk::Form& w) { ShowFigures(w, figures); });
  }

 private:
  tk::Worker& worker_;
  tk::WindowId window_;
  uint64_t size_;
  TransferRate rate_;
  int64_t shown_ms_ = -1;
};

// What a failed write or open means to the user.
Text disk_refusal(int error_number) {
  switch (error_number) {
    case EROFS:
    case EACCES:
    case EPERM: return kReadOnlyText;
    case EFBIG: return kFileTooLargeText;
    case ENOSPC:
    case EDQUOT: return kDiskFullText;
    default: return kDiskErrorText;
  }
}

Text refusal_for(const DownloadReport& report) {
  switch (report.end) {
    case DownloadEnd::complete: return Text();
    case DownloadEnd::no_connection: return kNoNetworkText;
    case DownloadEnd::server_refused: return kServerRefusedText;
    case DownloadEnd::longer_than_announced: return kTooLongText;
    case DownloadEnd::shorter_than_announced: return kTooShortText;
    case DownloadEnd::stalled: return kStalledText;
    case DownloadEnd::broken_off: return kBrokenOffText;
    case DownloadEnd::disk_error: return disk_refusal(report.error_number);
  }
  return kBrokenOffText;
}

uint64_t file_size(const Text& path) {
  struct stat info {};
  return ::stat(native_path(path).c_str(), &info) == 0 ? static_cast<uint64_t>(info.st_size) : 0;
}

// Bytes free to this user on the file system of `folder`; none known: as
// many as could be wanted.
uint64_t free_bytes(const Text& folder) {
  struct statvfs info {};
  if (::statvfs(native_path(folder).c_str(), &info) != 0) return UINT64_MAX;
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

// Downloads, taking a dropped transfer up again where it stopped: a second
// after a try that brought something (64 KB at least), then 1, 2, 4 …
// seconds after tries that brought next to nothing, so many of which in a
// row end it.
DownloadReport download_with_retries(tk::Worker& worker, tk::WindowId window, const UpdaterSetup& setup,
                                     const DownloadJob& job, ProgressReporter& reporter) {
  int fruitless = 0;
  for (;;) {
    const uint64_t before = file_size(job.partial_path);
    const DownloadReport report = DownloadToPartial(job, [&reporter](uint64_t have) { reporter.bytes(have); });
    if (report.end != DownloadEnd::broken_off) return report;
    fruitless = report.have >= before + kUsefulTry ? 0 : fruitless + 1;
    if (fruitless > setup.retries_without_progress) return report;
    std::fprintf(stderr, "VelkUpdate: the transfer broke off at %llu bytes (%s); trying again\n",
                 static_cast<unsigned long long>(report.have), report.detail.c_str());
    reporter.bytes(report.have, true);
    show_status(worker, window, kRetryingText);
    worker.wait_ms(1000 << std::clamp(fruitless - 1, 0, 5));
  }
}

void remove_file(const Text& path) { std::remove(native_path(path).c_str()); }

}  // namespace

UpdaterLock::UpdaterLock(const Text& folder) {
  fd_ = ::open(native_path(folder + "\\VelkUpdate.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) {
    error_number_ = errno;
    return;
  }
  held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  if (!held_) {
    error_number_ = errno;
    busy_ = errno == EWOULDBLOCK;
  }
}

UpdaterLock::~UpdaterLock() {
  if (fd_ >= 0) ::close(fd_);  // lets the lock go
}

UpdaterSetup DefaultUpdaterSetup() {
  UpdaterSetup setup;
  setup.vendor = endpoint("vendor");
  setup.folder = run_directory();
  setup.installed = kOwnVersion;
  setup.now = static_cast<int64_t>(std::time(nullptr));
  return setup;
}

UpdateOutcome RunUpdate(tk::Worker& worker, tk::WindowId window, const UpdaterSetup& setup) {
  const UpdaterLock lock(setup.folder);
  if (lock.busy()) return refuse(worker, window, kAnotherUpdaterText, "another updater is running");
  if (!lock.held()) {
    return refuse(worker, window, disk_refusal(lock.error_number()),
                  std::string("cannot write in the update folder: ") + std::strerror(lock.error_number()));
  }
  show_status(worker, window, kConnectingText);
  const Bytes key = read_file(setup.folder + "\\update-key.pem", kMaxManifestBytes);
  if (key.empty()) return refuse(worker, window, kNoKeyText, "no update-key.pem beside the updater");

  const HttpResponse manifest = fetch_small(setup, "/update/latest.ini");
  if (!manifest.connected) return refuse(worker, window, kNoNetworkText, "no connection: " + manifest.error);
  const HttpResponse signature = fetch_small(setup, "/update/latest.ini.sig");
  if (!signature.connected) return refuse(worker, window, kNoNetworkText, "no connection: " + signature.error);
  if (manifest.status != 200 || signature.status != 200 || !manifest.complete || !signature.complete) {
    return refuse(worker, window, kNoManifestText,
                  "manifest or signature not served (" + std::to_string(manifest.status) + ", " +
                      std::to_string(signature.status) + ")");
  }

  Text refusal;
  const std::optional<ReleaseManifest> release =
      AcceptRelease(manifest.body, signature.body, key, setup.installed, setup.max_size, refusal);
  if (!release) return refuse(worker, window, refusal, "release refused");
  const Text seen_file = setup.folder + kSeenFile;
  const Text highest_seen = read_ini(seen_file, "update", "highest");
  if (const Text stale = StaleReleaseRefusal(*release, setup.now, highest_seen); !stale.empty()) {
    return refuse(worker, window, stale,
                  "stale release " + release->version + " (highest seen " + highest_seen + ")");
  }
  if (highest_seen.empty() || CompareVersions(release->version, highest_seen).value_or(0) > 0)
    write_ini(seen_file, "update", "highest", release->version);

  worker.update(window, [release = *release](tk::Form& w) {
    ShowStatus(w, "正在下载 Velk " + release.version + " 。。。");
    ShowFileSize(w, release.size);
  });

  const Text final_path = setup.folder + "\\" + release->file;
  DownloadJob job;
  job.url = escape_url(setup.vendor + "/update/" + release->file);
  job.partial_path = final_path + ".partial";
  job.size = release->size;
  job.connect_timeout_ms = setup.connect_timeout_ms;
  job.stall_seconds = setup.stall_seconds;
  job.min_bytes_per_second = setup.min_bytes_per_second;
  // Never fill the disk: what is still missing, and a reserve, must fit.
  const uint64_t missing = release->size - std::min<uint64_t>(release->size, file_size(job.partial_path));
  const uint64_t free = free_bytes(setup.folder);
  if (free < missing + setup.disk_reserve) {
    const uint64_t short_mb = (missing + setup.disk_reserve - free + (1 << 20) - 1) >> 20;
    return refuse(worker, window, kNotEnoughSpaceText + std::to_string(short_mb) + " MB",
                  "not enough free space: " + std::to_string(free) + " bytes free");
  }
  ProgressReporter reporter(worker, window, release->size);
  const DownloadReport report = download_with_retries(worker, window, setup, job, reporter);
  if (report.end != DownloadEnd::complete) {
    reporter.bytes(report.have, true);  // what is kept for the next run
    return refuse(worker, window, refusal_for(report),
                  "download ended (HTTP " + std::to_string(report.status) + "): " + report.detail);
  }
  reporter.bytes(release->size, true);

  show_status(worker, window, kVerifyingText);
  // The file is checked, made executable and started through one handle:
  // what runs is exactly what was checked, whatever its name ends in (a
  // name ending in ".exe" would otherwise start another file).
  const int file = ::open(native_path(job.partial_path).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0 || Sha256OfDescriptor(file) != release->sha256) {
    if (file >= 0) ::close(file);
    // No resume can mend it: the next run starts from the first byte.
    remove_file(job.partial_path);
    remove_file(ValidatorPath(job.partial_path));
    return refuse(worker, window, kBadChecksumText, "checksum mismatch");
  }
  // Only a verified file becomes executable, and only under its final name.
  if (::fchmod(file, 0755) != 0 ||
      std::rename(native_path(job.partial_path).c_str(), native_path(final_path).c_str()) != 0) {
    ::close(file);
    return refuse(worker, window, kDiskErrorText, "cannot put the installer in place");
  }
  remove_file(ValidatorPath(job.partial_path));
  show_status(worker, window, kStartingText);
  const bool started = run_program_from(file);
  ::close(file);
  if (!started) return refuse(worker, window, kCannotStartText, "the installer did not start");
  return UpdateOutcome::started;
}

}  // namespace velk
