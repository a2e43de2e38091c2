#include "setup/zip_unpack.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/codepage.h"
#include "platform/files.h"

namespace velk {
namespace {

namespace fs = std::filesystem;

constexpr unsigned long kFlagEncrypted = 1u << 0;
constexpr unsigned long kFlagUtf8 = 1u << 11;
constexpr unsigned kHostUnix = 3;

struct ZipCloser {
  void operator()(void* zip) const { unzClose(zip); }
};

struct Entry {
  std::string name;  // UTF-8, '/'-separated, relative, checked
  bool folder = false;
  bool executable = false;  // a Unix entry with an execute bit
};

// A relative name of plain components, or nothing.
bool safe_relative(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) return false;
  if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
  if (name.find('\0') != std::string_view::npos) return false;
  std::size_t at = 0;
  while (at <= name.size()) {
    const std::size_t end = std::min(name.find('/', at), name.size());
    const std::string_view part = name.substr(at, end - at);
    if (part == "..") return false;
    if (end == name.size()) break;
    at = end + 1;
  }
  return true;
}

bool is_symlink(const unz_file_info64& info) {
  const unsigned host = static_cast<unsigned>(info.version >> 8);
  const unsigned mode = static_cast<unsigned>(info.external_fa >> 16);
  return host == kHostUnix && (mode & S_IFMT) == S_IFLNK;
}

// Every entry checked, or the reason the archive is refused.
bool list_entries(void* zip, const UnpackLimits& limits, std::vector<Entry>& entries, std::string& error) {
  uint64_t total = 0;
  std::map<std::string, bool> kinds;  // name: a folder
  int status = unzGoToFirstFile(zip);
  while (status == UNZ_OK) {
    unz_file_info64 info{};
    char raw[4096];
    if (unzGetCurrentFileInfo64(zip, &info, raw, sizeof raw, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename >= sizeof raw) {
      error = "an entry header cannot be read";
      return false;
    }
    const std::string_view raw_name(raw, info.size_filename);
    Entry e;
    e.name = info.flag & kFlagUtf8 ? std::string(raw_name) : gbk_to_utf8(raw_name);
    std::replace(e.name.begin(), e.name.end(), '\\', '/');  // some archivers write backslashes
    e.folder = !e.name.empty() && e.name.back() == '/';
    if (e.folder) e.name.pop_back();
    e.executable = (info.version >> 8) == kHostUnix && ((info.external_fa >> 16) & 0111) != 0;
    if (!safe_relative(e.name)) {
      error = "entry '" + e.name + "' would be written outside the folder";
      return false;
    }
    if (is_symlink(info)) {
      error = "entry '" + e.name + "' is a symbolic link";
      return false;
    }
    if (info.flag & kFlagEncrypted) {
      error = "entry '" + e.name + "' is encrypted";
      return false;
    }
    if (info.uncompressed_size > limits.max_entry_bytes) {
      error = "entry '" + e.name + "' claims " + std::to_string(info.uncompressed_size) + " bytes";
      return false;
    }
    if (info.uncompressed_size >= limits.ratio_from_bytes &&
        info.uncompressed_size / limits.max_ratio > info.compressed_size) {
      error = "entry '" + e.name + "' claims " + std::to_string(info.uncompressed_size) + " bytes from " +
              std::to_string(info.compressed_size) + " (a bomb)";
      return false;
    }
    total += info.uncompressed_size;
    if (total > limits.max_total_bytes || static_cast<int>(entries.size()) >= limits.max_entries) {
      error = "the archive is larger than any payload of ours";
      return false;
    }
    // A folder may be named twice; a file never, nor a file and a folder.
    const auto [seen, fresh] = kinds.emplace(e.name, e.folder);
    if (!fresh && !(seen->second && e.folder)) {
      error = "entry '" + e.name + "' is in the archive twice";
      return false;
    }
    entries.push_back(std::move(e));
    status = unzGoToNextFile(zip);
  }
  if (status != UNZ_END_OF_LIST_OF_FILE) {
    error = "the archive's directory is damaged";
    return false;
  }
  return true;
}

// The first part of `name` below `target` that is a symbolic link already
// there (a write would go where it points), or empty.
std::string link_on_the_way(const std::string& target, const std::string& name) {
  std::string path = target;
  std::size_t at = 0;
  while (at <= name.size()) {
    const std::size_t end = std::min(name.find('/', at), name.size());
    path += "/" + name.substr(at, end - at);
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return {};  // nothing there yet, nor below
    if (S_ISLNK(info.st_mode)) return path;
    at = end + 1;
  }
  return {};
}

// A file written under its temporary name, waiting to be renamed over its
// own once its bytes are on the disk.
struct Pending {
  fs::path temporary, path;
};

// The current entry's bytes into a temporary file in the same folder as
// `path`, added to `pending`; false with the reason (and no file left).
bool extract_current(void* zip, const fs::path& path, uint64_t cap, bool executable, std::vector<Pending>& pending,
                     std::string& error) {
  if (unzOpenCurrentFile(zip) != UNZ_OK) {
    error = "cannot open entry " + path.filename().string();
    return false;
  }
  const fs::path temporary = path.string() + kUnpackMarker + std::to_string(::getpid());
  // A new file of our own: never one that stands there, nor a link.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temporary.c_str(), flags, executable ? 0755 : 0644);
  if (fd < 0 && errno == EEXIST && ::unlink(temporary.c_str()) == 0)
    fd = ::open(temporary.c_str(), flags, executable ? 0755 : 0644);
  if (fd < 0) {
    unzCloseCurrentFile(zip);
    error = "cannot write " + temporary.string();
    return false;
  }
  bool ok = true;
  uint64_t written = 0;
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const int got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (got == 0) break;
    if (got < 0) {
      ok = false;
      error = "entry " + path.filename().string() + " is damaged";
      break;
    }
    written += static_cast<uint64_t>(got);
    if (written > cap) {  // the header lied about the size
      ok = false;
      error = "entry " + path.filename().string() + " is larger than it says";
      break;
    }
    for (int done = 0; done < got;) {
      const ssize_t n = ::write(fd, buffer.data() + done, static_cast<size_t>(got - done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = false;
        error = "cannot write " + path.string();
        break;
      }
      done += static_cast<int>(n);
    }
    if (!ok) break;
  }
  const int closed = unzCloseCurrentFile(zip);  // checks the CRC once all was read
  if (ok && closed == UNZ_CRCERROR) {
    ok = false;
    error = "entry " + path.filename().string() + " fails its CRC check";
  } else if (ok && closed != UNZ_OK) {
    ok = false;
    error = "entry " + path.filename().string() + " is damaged";
  }
  ok = (::close(fd) == 0 || !ok) && ok;
  if (!ok) {
    ::unlink(temporary.c_str());
    return false;
  }
  pending.push_back({temporary, path});
  return true;
}

// Puts the written files in place: their bytes reach the disk first, with
// one flush of the file system for all of them (a flush per file cost more
// than the unpacking itself), so that a crash after a rename never leaves
// an empty program under its name. rename() replaces a read-only file too:
// only the folder must be writable. False with the reason when one fails;
// the temporary files not put in place are removed.
bool put_in_place(const std::string& target, std::vector<Pending>& pending, std::string& error) {
  bool ok = true;
  if (!pending.empty()) {
    const int dir = ::open(target.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0 || ::syncfs(dir) != 0) {
      ok = false;
      error = "cannot write the unpacked files to the disk in " + target;
    }
    if (dir >= 0) ::close(dir);
  }
  for (const Pending& p : pending) {
    if (ok && ::rename(p.temporary.c_str(), p.path.c_str()) != 0) {
      ok = false;
      error = "cannot put " + p.path.string() + " in place";
    }
    if (!ok) ::unlink(p.temporary.c_str());
  }
  pending.clear();
  return ok;
}

}  // namespace

UnpackResult UnpackArchive(const std::string& archive, const std::string& target, const UnpackLimits& limits,
                           const std::function<bool(const std::string&)>& keep_existing) {
  UnpackResult result;
  std::unique_ptr<void, ZipCloser> zip(unzOpen64(archive.c_str()));
  if (!zip) {
    result.error = "cannot open the archive " + archive + " (missing or not a ZIP archive)";
    return result;
  }
  std::vector<Entry> entries;
  if (!list_entries(zip.get(), limits, entries, result.error)) return result;

  std::error_code ec;
  fs::create_directories(target, ec);
  if (!fs::is_directory(target)) {
    result.error = "cannot create the folder " + target;
    return result;
  }
  for (const Entry& e : entries) {
    if (const std::string link = link_on_the_way(target, e.name); !link.empty()) {
      result.error = "entry '" + e.name + "' would be written through the symbolic link " + link;
      return result;
    }
  }
  // What an unpack killed in the middle left (a 10 MB program half written).
  RemoveStaleTemporaryFiles(target, kUnpackMarker, true);
  // What was written before a failure is still put in place, each file whole.
  std::vector<Pending> pending;
  const auto stop = [&] {
    std::string ignored;
    put_in_place(target, pending, ignored);
    return result;
  };
  int status = unzGoToFirstFile(zip.get());
  for (std::size_t i = 0; i < entries.size() && status == UNZ_OK; ++i, status = unzGoToNextFile(zip.get())) {
    const Entry& e = entries[i];
    const fs::path path = fs::path(target) / e.name;
    if (e.folder) {
      fs::create_directories(path, ec);
      if (!fs::is_directory(path)) {
        result.error = "cannot create the folder " + path.string();
        return stop();
      }
      ++result.folders;
      continue;
    }
    fs::create_directories(path.parent_path(), ec);
    if (keep_existing && fs::exists(path) && keep_existing(e.name)) {
      ++result.kept;
      continue;
    }
    if (!extract_current(zip.get(), path, limits.max_entry_bytes, e.executable, pending, result.error)) return stop();
    ++result.files;
  }
  result.ok = put_in_place(target, pending, result.error);
  return result;
}

}  // namespace velk
