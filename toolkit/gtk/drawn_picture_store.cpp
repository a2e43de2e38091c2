/*
 * Keeps drawn pictures as cache files, each a raw Header followed by width × height 32-bit pixels.
 * path_for names the file from the SHA-256 of the source bytes plus the box size, fit and scale,
 * so load and keep for the same input meet at one path. keep writes a temporary file, renames it
 * into place, then trims the folder to the kept_ most recently modified files. load checks the
 * header and exact file size before trusting the pixels, and touches the file so that trimming
 * treats it as recent.
 */
#include "toolkit/gtk/drawn_picture_store.h"

#include <dirent.h>
#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace velk::tk {

namespace {

// Changes whenever the way pictures are decoded or scaled changes, so that a
// file drawn the old way is never taken for the new one.
constexpr char kMagic[8] = {'V', 'E', 'L', 'K', 'D', 'R', 'W', '1'};
constexpr char kSuffix[] = ".drawn";

// Written and read as raw bytes, so its in-memory layout is the file format.
struct Header {
  char magic[8];
  int32_t left, top, place_width, place_height, width, height;
};

// Retries after EINTR and after short writes. A write of 0 bytes or any other error returns false.
bool write_all(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// A read of 0 bytes, meaning the end of the file came before `size` bytes, counts as failure, so a
// truncated file is rejected.
bool read_all(int fd, void* data, size_t size) {
  char* p = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

DrawnPictureStore& DrawnPictureStore::user() {
  // Made on the first call, in GLib's user cache folder.
  static DrawnPictureStore store(std::string(g_get_user_cache_dir()) + "/Velk/drawn");
  return store;
}

std::string DrawnPictureStore::path_for(std::string_view bytes, const DrawnFor& how) const {
  gchar* digest = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(bytes.data()),
                                              bytes.size());
  // For example, a 640x480 box, fit 2, scale 2 gives "<digest>-640x480-f2-s2.drawn". The placement
  // is not in the name; it comes from the header.
  std::string path = folder_ + "/" + digest + "-" + std::to_string(how.box.width) + "x" +
                     std::to_string(how.box.height) + "-f" + std::to_string(how.fit) + "-s" +
                     std::to_string(how.scale) + kSuffix;
  g_free(digest);
  return path;
}

std::optional<DrawnPicture> DrawnPictureStore::load(std::string_view bytes, const DrawnFor& how) const {
  const std::string path = path_for(bytes, how);
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<DrawnPicture> out;
  struct stat st {};
  Header h{};
  // Each check guards the read that follows. A 320x240 placement at scale 2 must hold 640x480
  // pixels, and the file must be exactly sizeof(Header) + 1,228,800 bytes long.
  if (::fstat(fd, &st) == 0 && read_all(fd, &h, sizeof h) && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
      h.width > 0 && h.height > 0 && h.width <= kMaxPictureSide && h.height <= kMaxPictureSide &&
      h.place_width * how.scale == h.width && h.place_height * how.scale == h.height &&
      st.st_size == static_cast<off_t>(sizeof h + size_t(h.width) * size_t(h.height) * 4)) {
    DrawnPicture p;
    p.place = {h.left, h.top, h.place_width, h.place_height};
    p.image.width = h.width;
    p.image.height = h.height;
    p.image.pixels.resize(size_t(h.width) * size_t(h.height));
    if (read_all(fd, p.image.pixels.data(), p.image.pixels.size() * 4)) {
      ::futimens(fd, nullptr);  // recently used: kept longest
      out = std::move(p);
    }
  }
  ::close(fd);
  return out;
}

void DrawnPictureStore::keep(std::string_view bytes, const DrawnFor& how, const Rect& place,
                             const uint32_t* pixels, int width, int height) const {
  // The same size rule that load checks, so a kept file always passes it. Nothing is stored for an
  // empty picture.
  if (width <= 0 || height <= 0 || place.width * how.scale != width || place.height * how.scale != height) return;
  if (g_mkdir_with_parents(folder_.c_str(), 0700) != 0) return;
  // mkstemp fills in the X's in place. The leading dot and the missing suffix keep
  // drop_least_recent from counting this file.
  std::string temporary = folder_ + "/.new-XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return;
  Header h{};
  std::memcpy(h.magic, kMagic, sizeof kMagic);
  h.left = place.left;
  h.top = place.top;
  h.place_width = place.width;
  h.place_height = place.height;
  h.width = width;
  h.height = height;
  const bool written = write_all(fd, &h, sizeof h) && write_all(fd, pixels, size_t(width) * size_t(height) * 4);
  // close can report a failed write, so its result counts. rename replaces an existing file of the
  // same name in one step; on any failure the temporary file is removed.
  if (::close(fd) != 0 || !written || ::rename(temporary.c_str(), path_for(bytes, how).c_str()) != 0) {
    ::unlink(temporary.c_str());
    return;
  }
  drop_least_recent();
}

// Lists files ending in ".drawn", sorts them oldest first and deletes all but the kept_ newest.
// For example, with kept_ 8 and 10 files, the two oldest go.
void DrawnPictureStore::drop_least_recent() const {
  DIR* dir = ::opendir(folder_.c_str());
  if (!dir) return;
  std::vector<std::pair<struct timespec, std::string>> files;
  const size_t suffix = std::strlen(kSuffix);
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() <= suffix || name.compare(name.size() - suffix, suffix, kSuffix) != 0) continue;
    struct stat st {};
    // A file that vanishes between readdir and fstatat is simply skipped.
    if (::fstatat(dirfd(dir), entry->d_name, &st, 0) == 0) files.emplace_back(st.st_mtim, folder_ + "/" + name);
  }
  ::closedir(dir);
  if (files.size() <= static_cast<size_t>(kept_)) return;
  std::sort(files.begin(), files.end(), [](const auto& a, const auto& b) {
    return a.first.tv_sec != b.first.tv_sec ? a.first.tv_sec < b.first.tv_sec : a.first.tv_nsec < b.first.tv_nsec;
  });
  for (size_t i = 0; i + kept_ < files.size(); ++i) ::unlink(files[i].second.c_str());
}

}  // namespace velk::tk
