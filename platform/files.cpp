/*
 * Reads and writes whole files through POSIX descriptors. read_file refuses non-regular and
 * oversized files. read_file_settled brackets read_file with two stat calls and accepts the bytes
 * only when identity, size and change time held still across the read. write_file fills a uniquely
 * named temporary beside the target, flushes it and renames it over the target, so a reader sees
 * either the old contents or the new. Temporary names carry the writer's pid, and
 * RemoveStaleTemporaryFiles parses it back to delete files whose writer has exited.
 */
#include "platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <ctime>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/paths.h"

namespace velk {
namespace {

// A single write may take fewer bytes than asked, so the loop resumes at the first unwritten byte.
// EINTR retries, and any other error returns false with part of the data written.
bool write_all(int fd, const Bytes& bytes) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd, p, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += written;
    left -= static_cast<std::size_t>(written);
  }
  return true;
}

// For example, "a/b/c" gives "a/b", "/x" gives "/" and "x" gives ".".
std::string folder_of(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A fresh name beside the target; O_EXCL in the caller makes it ours alone.
std::string temporary_name(const std::string& target) {
  // The atomic counter keeps names distinct across threads, and the pid keeps them distinct across
  // processes, as in "tiles.ini.tmp-4312-0".
  static std::atomic<unsigned> counter{0};
  return target + kTemporaryMarker + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));
}

}  // namespace

Bytes read_file(const Text& path, std::size_t max_bytes) {
  // Non-blocking, so that a named pipe or a device standing where a file
  // should be is refused below instead of waiting for a writer for good.
  int fd = ::open(native_path(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return Bytes();
  Bytes bytes;
  struct stat info {};
  // Checking the size before reading rejects an oversized file without reading any of it.
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || static_cast<std::size_t>(info.st_size) > max_bytes) {
    ::close(fd);
    return Bytes();
  }
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // A read error clears the buffer, so the caller sees the same empty result as for a missing
      // file.
      bytes.clear();
      break;
    }
    if (got == 0) break;
    // The file may have grown since fstat. This comparison cannot overflow because the body never
    // exceeds `max_bytes`.
    if (static_cast<std::size_t>(got) > max_bytes - bytes.size()) {  // grew while read
      bytes.clear();
      break;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

namespace {
bool same_moment(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_dev == b.st_dev && a.st_size == b.st_size &&
         a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}
}  // namespace

// Whether the file changed within the quiet period. This compares the file
// system's own time stamp with the wall clock: it is about the file, not
// about the program's timers.
bool changed_just_now(const struct stat& info) {
  struct timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  // A modification time in the future gives a negative age and counts as settled. For example, a
  // file changed 30 ms ago is too recent and one changed 60 ms ago is not.
  const long long age_ms = (now.tv_sec - info.st_mtim.tv_sec) * 1000LL +
                           (now.tv_nsec - info.st_mtim.tv_nsec) / 1000000LL;
  return age_ms >= 0 && age_ms < kSettleQuietMs;
}

std::optional<FileStamp> file_stamp(const Text& path) {
  struct stat info {};
  if (::stat(native_path(path).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return FileStamp{info.st_dev, info.st_ino, info.st_size, info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

std::optional<Bytes> read_file_settled(const Text& path, std::size_t max_bytes) {
  const std::string native = native_path(path);
  for (int attempt = 0; attempt < 5; ++attempt) {
    struct stat before {}, after {};
    // A missing or non-regular file gives empty bytes rather than nullopt, so the caller treats it
    // as absent instead of retrying.
    if (::stat(native.c_str(), &before) != 0 || !S_ISREG(before.st_mode)) return Bytes();
    // A recent change gives up at once instead of using one of the five attempts.
    if (changed_just_now(before)) return std::nullopt;
    if (static_cast<std::size_t>(before.st_size) > max_bytes) return Bytes();
    Bytes bytes = read_file(path, max_bytes);
    if (::stat(native.c_str(), &after) != 0) return Bytes();
    // read_file returns empty bytes on any failure. The size match rejects that result unless the
    // file really is empty.
    if (same_moment(before, after) && bytes.size() == static_cast<std::size_t>(after.st_size))
      return bytes;
  }
  return std::nullopt;
}

bool write_file(const Text& path, const Bytes& bytes) {
  const std::string target = native_path(path);
  if (target.empty()) return false;
  std::string temporary;
  int fd = -1;
  // Only a name clash (EEXIST) tries a new name, up to 16 times; any other open error gives up.
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    temporary = temporary_name(target);
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;

  struct stat old_info {};
  bool ok = true;
  if (::stat(target.c_str(), &old_info) == 0) {
    // An existing target that is not a regular file, such as a folder, fails the write before any
    // data is written.
    if (!S_ISREG(old_info.st_mode)) ok = false;
    // The settings files keep whatever permissions they were given.
    else if (::fchmod(fd, old_info.st_mode & 07777) != 0) ok = false;
  }
  // fsync comes before the rename, so after a power cut the name never points at data that was
  // never flushed.
  ok = ok && write_all(fd, bytes) && ::fsync(fd) == 0;
  // close is evaluated first, so the descriptor is closed even when earlier steps failed.
  ok = (::close(fd) == 0) && ok;
  ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  // Makes the rename itself durable; the file is already in place.
  int folder = ::open(folder_of(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failed folder fsync is ignored, because the new contents are already in place.
  if (folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return true;
}

namespace {

// The process id in a name of the form <name><marker><pid>[-<n>], or 0.
pid_t writer_of(std::string_view name, std::string_view marker) {
  // Take "tiles.ini.tmp-4312-7" with marker ".tmp-": `rest` is "4312-7", the pid part is "4312"
  // and the count is "7", giving 4312. A name that starts with the marker, a count such as "7-2"
  // or a non-digit pid gives 0.
  const std::size_t at = name.rfind(marker);
  if (at == std::string_view::npos || at == 0) return 0;
  std::string_view rest = name.substr(at + marker.size());
  const std::size_t dash = rest.find('-');
  std::string_view pid = rest.substr(0, dash);
  std::string_view count = dash == std::string_view::npos ? std::string_view() : rest.substr(dash + 1);
  const auto digits = [](std::string_view s) {
    return !s.empty() && s.size() <= 10 && s.find_first_not_of("0123456789") == std::string_view::npos;
  };
  if (!digits(pid) || (dash != std::string_view::npos && !digits(count))) return 0;
  const long value = std::strtol(std::string(pid).c_str(), nullptr, 10);
  // The ten-digit limit keeps strtol in range, and values above INT32_MAX give 0.
  return value > 0 && value <= INT32_MAX ? static_cast<pid_t>(value) : 0;
}

// Signal 0 only tests whether the process exists. EPERM means it exists under another user, so its
// file is kept.
bool still_runs(pid_t pid) { return ::kill(pid, 0) == 0 || errno == EPERM; }

}  // namespace

int RemoveStaleTemporaryFiles(const std::string& folder, std::string_view marker, bool recursive) {
  int removed = 0;
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat info {};
    // lstat does not follow links, so a link to a folder is never entered and a link never passes
    // the regular-file test.
    if (::lstat(path.c_str(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      if (recursive) removed += RemoveStaleTemporaryFiles(path, marker, true);
      continue;
    }
    if (!S_ISREG(info.st_mode)) continue;
    const pid_t writer = writer_of(name, marker);
    if (writer == 0 || still_runs(writer)) continue;
    if (::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace velk
