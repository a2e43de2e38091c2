#pragma once
// Fetching the installer a manifest announces: into a partial file that an
// interrupted run resumes, never past the announced size, given up when the
// transfer stalls, through the proxy the environment names (libcurl reads
// http_proxy, https_proxy and no_proxy itself). Nothing here trusts the
// bytes: the caller checks the checksum before the file is used.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/text.h"

namespace velk {

struct DownloadJob {
  std::string url;           // as sent (already escaped)
  Text partial_path;  // program path (GBK) of the partial file
  uint64_t size = 0;         // the announced size in bytes
  long connect_timeout_ms = 15000;
  // A transfer slower than `min_bytes_per_second` over `stall_seconds`
  // (none at all included) is ended: a server that trickles a byte a second
  // would otherwise hold the updater for ever.
  long stall_seconds = 30;
  uint64_t min_bytes_per_second = 1024;
};

enum class DownloadEnd {
  complete,               // the partial file holds exactly `size` bytes
  no_connection,          // no reply from the server (or the proxy)
  server_refused,         // a reply other than 200 or a fitting 206
  longer_than_announced,  // the server sent more than `size`; the partial file is deleted
  shorter_than_announced, // the server ended the file early
  stalled,                // slower than the minimum speed for `stall_seconds`
  broken_off,             // the connection ended in the middle; resumable
  disk_error,             // the partial file could not be made or written: `error_number` says why
};

struct DownloadReport {
  DownloadEnd end = DownloadEnd::no_connection;
  uint64_t resumed_from = 0;  // bytes already there that the server continued
  long status = 0;            // HTTP status of the last reply
  uint64_t have = 0;          // bytes in the partial file at the end
  int error_number = 0;       // the errno of a disk error
  std::string detail;         // for the log (ASCII)
};

// The validator kept beside the partial file (its ETag, else its
// Last-Modified), which a resume sends as If-Range.
Text ValidatorPath(const Text& partial_path);

// Downloads `job.url` into `job.partial_path`. A partial file from an
// earlier run whose validator is known is continued with "Range: bytes=N-"
// and "If-Range"; a server that answers 200 instead (it ignores ranges, or
// the file changed) starts the file over from its first byte. `progress` is
// called from this thread with the bytes in the partial file, at most once
// per received block.
DownloadReport DownloadToPartial(const DownloadJob& job, const std::function<void(uint64_t have)>& progress);

}  // namespace velk
