/*
 * Downloads one file into a partial file on disk, resuming from its current length when a stored
 * validator allows a ranged request. DownloadToPartial opens and sizes the partial file, then
 * calls attempt, which runs one libcurl transfer whose three callbacks share a single Transfer
 * record. on_header reads each reply's status and validators and decides whether its body is
 * accepted; on_body writes accepted bytes at the current offset; on_tick ends a transfer that
 * falls below the minimum speed. attempt turns the curl result and the Transfer flags into one
 * DownloadEnd. A 416 reply leads to one fresh attempt from byte zero, and a body longer than
 * announced deletes the partial file and its validator.
 */
#include "update/release_download.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "platform/files.h"
#include "platform/http.h"
#include "platform/paths.h"

namespace velk {
namespace {

// Lets unique_ptr free the curl handle and the header list on every return path of attempt.
struct EasyDeleter {
  void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Closes the descriptor when it goes out of scope; copying is deleted so it is closed once, and a
// negative descriptor from a failed open is not closed.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// Header names are matched without regard to case, so "etag: x" matches "ETag:"; only A to Z are
// folded.
bool starts_with_letters(std::string_view line, std::string_view prefix) {
  if (line.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(line[i]) != lower(prefix[i])) return false;
  }
  return true;
}

// `name_length` covers the name and its colon. For example, "ETag: \"abc\"\r\n" with 5 gives
// "\"abc\"".
std::string header_value(std::string_view line, std::size_t name_length) {
  line.remove_prefix(name_length);
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n' || line.back() == ' ')) line.remove_suffix(1);
  return std::string(line);
}

// One attempt: what the replies said and what reached the file.
struct Transfer {
  const DownloadJob* job = nullptr;
  const std::function<void(uint64_t)>* progress = nullptr;
  // Owned by the FileDescriptor in DownloadToPartial; nothing here closes it.
  int fd = -1;
  // Also the file offset where the next body block is written.
  uint64_t have = 0;       // bytes in the partial file
  uint64_t requested = 0;  // the range's start; 0: the whole file
  // Of the reply being received (a redirect's headers come first).
  long status = 0;
  std::string etag, last_modified, content_range;
  bool accepted = false;  // a 200 or a 206 continuing at `requested`
  bool too_long = false;
  // Set by either the header or the body callback, with errno saved at once, before later calls
  // can change it.
  bool disk_error = false;
  int error_number = 0;
  bool stalled = false;
  // The speed check: bytes in the partial file when the current period of
  // `stall_seconds` began, and when it began.
  uint64_t period_start_have = 0;
  int64_t period_start_ms = 0;
};

// A monotonic clock keeps wall-clock changes from shortening or stretching a stall period. For
// example, 5 s and 250000000 ns give 5250.
int64_t monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// An empty validator removes the stored one, so a later run cannot send an If-Range value that no
// longer belongs to the file.
bool write_validator(const Text& partial_path, const std::string& validator) {
  if (validator.empty()) {
    std::remove(native_path(ValidatorPath(partial_path)).c_str());
    return true;
  }
  return write_file(ValidatorPath(partial_path), validator);
}

// Called by libcurl once per header line of every reply, the status line and
// the blank line that ends the head included.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
  // `user` is the HEADERDATA pointer, which attempt sets to its Transfer.
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  const std::string_view line(data, bytes);
  // A new status line starts a new head, so the previous head's values are dropped and a
  // redirect's headers do not carry over.
  if (starts_with_letters(line, "HTTP/")) {
    t->status = 0;
    t->etag.clear();
    t->last_modified.clear();
    t->content_range.clear();
    t->accepted = false;
    const std::size_t blank = line.find(' ');
    // The three characters after the first space are read as the status: "HTTP/1.1 206 Partial
    // Content" gives 206, and "HTTP/2 200" gives 200.
    if (blank != std::string_view::npos) t->status = std::strtol(std::string(line.substr(blank + 1, 3)).c_str(), nullptr, 10);
  } else if (starts_with_letters(line, "ETag:")) {
    t->etag = header_value(line, 5);
  } else if (starts_with_letters(line, "Last-Modified:")) {
    t->last_modified = header_value(line, 14);
  } else if (starts_with_letters(line, "Content-Range:")) {
    t->content_range = header_value(line, 14);
  } else if (line == "\r\n" || line == "\n") {
    // Decided only at the end of the head, because Content-Range and ETag may come after the
    // status line.
    if (t->status == 200) {
      // The whole file comes (ranges ignored, or the file changed): start over.
      if (::ftruncate(t->fd, 0) != 0) {
        t->disk_error = true;
        t->error_number = errno;
      }
      t->have = 0;
      t->period_start_have = 0;
      t->accepted = true;
    } else if (t->status == 206) {
      const std::string expected = "bytes " + std::to_string(t->requested) + "-";
      // A 206 counts only when a range was asked for and it starts there. With `requested` at
      // 4096, the reply needs "bytes 4096-…"; any other start leaves `accepted` false, and on_body
      // then ends the transfer.
      t->accepted = t->requested > 0 && t->content_range.rfind(expected, 0) == 0;
    }
    // Only an accepted reply stores its validator, preferring the ETag over Last-Modified; a
    // redirect's head stores nothing.
    if (t->accepted && !write_validator(t->job->partial_path, t->etag.empty() ? t->last_modified : t->etag)) {
      t->disk_error = true;
      t->error_number = errno;
    }
  }
  return bytes;
}

// Returning fewer bytes than were passed makes libcurl end the transfer with a write error.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t bytes = size * count;
  if (!t->accepted || t->disk_error) return 0;  // ends the transfer
  // Checked before writing, so the file never grows past `job.size`. With a size of 1000, 900
  // bytes held and 200 more arriving, nothing is written and `too_long` is set.
  if (t->have + bytes > t->job->size) {
    t->too_long = true;
    return 0;
  }
  std::size_t done = 0;
  while (done < bytes) {
    // Writes at an explicit offset and loops over short writes; EINTR is retried, and a write of 0
    // bytes is reported as ENOSPC.
    ssize_t wrote = ::pwrite(t->fd, data + done, bytes - done, static_cast<off_t>(t->have + done));
    if (wrote <= 0) {
      if (wrote < 0 && errno == EINTR) continue;
      t->disk_error = true;
      t->error_number = wrote < 0 ? errno : ENOSPC;
      return 0;
    }
    done += static_cast<std::size_t>(wrote);
  }
  t->have += bytes;
  // Called once the whole block is on disk; an empty std::function is skipped.
  if (*t->progress) (*t->progress)(t->have);
  return bytes;
}


// libcurl calls this about once a second even when nothing arrives. The
// transfer ends when a whole period of the stall time brought fewer bytes
// than the minimum speed asks for (none at all, or a trickle).
int on_tick(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  const int64_t now = monotonic_ms();
  const int64_t period_ms = t->job->stall_seconds * 1000;
  // The speed is judged only once a full period has passed; until then the transfer goes on.
  if (now - t->period_start_ms < period_ms) return 0;
  // With the defaults, 1024 bytes a second for 30 s means 30720 bytes must arrive per period.
  const uint64_t wanted = t->job->min_bytes_per_second * static_cast<uint64_t>(t->job->stall_seconds);
  // A file that already holds every byte is not ended as stalled.
  if (t->have < t->period_start_have + wanted && !(t->have == t->job->size && t->have > 0)) {
    t->stalled = true;
    return 1;  // ends the transfer with CURLE_ABORTED_BY_CALLBACK
  }
  // Each period is judged on its own, not as an average since the start.
  t->period_start_ms = now;
  t->period_start_have = t->have;
  return 0;
}

DownloadReport attempt(const DownloadJob& job, int fd, uint64_t have,
                       const std::function<void(uint64_t)>& progress) {
  DownloadReport report;
  Transfer t;
  t.job = &job;
  t.progress = &progress;
  t.fd = fd;
  t.have = have;

  std::string validator;
  // Resuming needs a non-empty validator without CR or LF, because it is copied verbatim into a
  // header line.
  if (have > 0) validator = read_file(ValidatorPath(job.partial_path), 1024);
  if (have > 0 && !validator.empty() && validator.find_first_of("\r\n") == std::string::npos) {
    t.requested = have;
  } else if (have > 0) {
    // Without a validator a resume could splice two different files.
    if (::ftruncate(fd, 0) != 0) {
      report.end = DownloadEnd::disk_error;
      report.error_number = errno;
      report.have = have;
      return report;
    }
    t.have = 0;
  }
  // The speed check counts from the bytes already present.
  t.period_start_have = t.have;

  std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
  std::unique_ptr<curl_slist, ListDeleter> headers;
  // The report keeps its default end, no_connection.
  if (!easy) {
    report.detail = "cannot create a transfer";
    return report;
  }
  CURL* h = easy.get();
  if (t.requested > 0) {
    // Range "N-" with If-Range gets a 206 from N while the validator still matches, and otherwise
    // a 200 with the whole file, which on_header handles.
    const std::string if_range = "If-Range: " + validator;
    headers.reset(curl_slist_append(nullptr, if_range.c_str()));
    curl_easy_setopt(h, CURLOPT_RANGE, (std::to_string(t.requested) + "-").c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
  }
  curl_easy_setopt(h, CURLOPT_URL, job.url.c_str());
  // Keeps libcurl from using signals for its timeouts.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Only HTTP and HTTPS are allowed, for redirects too, with at most 5 redirects.
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, job.connect_timeout_ms);
  // The first period starts just before the transfer, so the time spent connecting counts toward
  // it.
  t.period_start_ms = monotonic_ms();
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, on_tick);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &t);
  // The transfer-info callback is only called when progress is switched on.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, on_header);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, on_body);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &t);
  // Also the most bytes one on_body call receives.
  curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024);

  const CURLcode result = curl_easy_perform(h);
  report.status = t.status;
  report.have = t.have;
  report.error_number = t.error_number;
  report.resumed_from = t.status == 206 && t.accepted ? t.requested : 0;
  report.detail = curl_easy_strerror(result);
  curl_off_t connect_time = 0;
  // The connect time tells a stall after connecting apart from never connecting.
  curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connect_time);

  // The callback flags are checked first, because the write error or abort they cause would
  // otherwise look like a broken connection. A 404, or a 206 starting at the wrong place, ends as
  // server_refused; CURLE_OK with fewer than `size` bytes ends as shorter_than_announced.
  if (t.too_long) {
    report.end = DownloadEnd::longer_than_announced;
  } else if (t.disk_error) {
    report.end = DownloadEnd::disk_error;
  } else if (t.stalled) {
    report.end = connect_time > 0 || t.status != 0 ? DownloadEnd::stalled : DownloadEnd::no_connection;
  } else if (result == CURLE_OPERATION_TIMEDOUT) {
    report.end = DownloadEnd::no_connection;
  } else if (t.status != 0 && !t.accepted) {
    report.end = DownloadEnd::server_refused;
  } else if (result == CURLE_OK) {
    report.end = t.have == job.size ? DownloadEnd::complete : DownloadEnd::shorter_than_announced;
  } else if (t.accepted) {
    // The accepted bytes stay in the file for the next run to resume.
    report.end = DownloadEnd::broken_off;
  } else {
    report.end = DownloadEnd::no_connection;
  }
  return report;
}

}  // namespace

Text ValidatorPath(const Text& partial_path) { return partial_path + ".validator"; }

DownloadReport DownloadToPartial(const DownloadJob& job, const std::function<void(uint64_t have)>& progress) {
  init_http();
  DownloadReport report;
  // Never through a link planted where the partial file goes.
  FileDescriptor file(::open(native_path(job.partial_path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  struct stat info {};
  // The size of the existing file is the point to resume from.
  if (file.get() < 0 || ::fstat(file.get(), &info) != 0) {
    report.end = DownloadEnd::disk_error;
    report.error_number = errno;
    report.detail = std::string("cannot open the partial file: ") + std::strerror(errno);
    return report;
  }
  uint64_t have = static_cast<uint64_t>(info.st_size);
  // A file larger than announced cannot be a prefix of the download, so it is emptied.
  if (have > job.size) {
    if (::ftruncate(file.get(), 0) != 0) {
      report.end = DownloadEnd::disk_error;
      report.error_number = errno;
      return report;
    }
    have = 0;
  }
  report.have = have;
  // Nothing is fetched; the progress callback still gets the count.
  if (have == job.size) {
    // An earlier run got every byte; the checksum decides whether they hold.
    report.end = DownloadEnd::complete;
    report.resumed_from = have;
    if (progress) progress(have);
    return report;
  }
  if (progress) progress(have);
  report = attempt(job, file.get(), have, progress);
  // The second attempt's report replaces the first; it runs only once.
  if (report.status == 416 && have > 0) {
    // The server has no such range (the file is shorter now): start over once.
    if (::ftruncate(file.get(), 0) != 0) {
      report.end = DownloadEnd::disk_error;
      report.error_number = errno;
      return report;
    }
    std::remove(native_path(ValidatorPath(job.partial_path)).c_str());
    report = attempt(job, file.get(), 0, progress);
  }
  // Both the partial file and its validator are removed, so the next run starts empty.
  if (report.end == DownloadEnd::longer_than_announced) {
    std::remove(native_path(job.partial_path).c_str());
    std::remove(native_path(ValidatorPath(job.partial_path)).c_str());
    report.have = 0;
  }
  return report;
}

}  // namespace velk
