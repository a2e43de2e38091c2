/*
 * Packs a folder tree into one ZIP archive with minizip. The archive is written under a ".part"
 * name and renamed over the target only after it has been closed, so no half-written archive ever
 * stands under the real name. add_folder walks the tree recursively in sorted order, rejects names
 * that do not survive a GBK round trip, and hands each child to add_entry. add_entry stats the
 * child, sets the fixed date and the Unix mode, and streams the file's bytes in 64 KiB chunks.
 */
#include "setup/payload.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/codepage.h"

namespace velk {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kMadeByUnix = 3 << 8 | 20;  // Unix, version 2.0
// 2026-01-01 00:00 as an MS-DOS date and time.
constexpr unsigned long kFixedDosDate = ((2026u - 1980u) << 25) | (1u << 21) | (1u << 16);

// Deleter for unique_ptr: the archive is closed on every path out of the scope, including early
// failures.
struct ZipCloser {
  void operator()(void* zip) const { zipClose(zip, nullptr); }
};

bool add_entry(void* zip, const std::string& gbk_name, const fs::path& source, bool folder, std::string& error) {
  struct stat info {};
  if (::stat(source.c_str(), &info) != 0) {
    error = "cannot read " + source.string();
    return false;
  }
  zip_fileinfo zi{};
  zi.dosDate = kFixedDosDate;
  // The Unix type and permission bits go into the upper 16 bits of the external attributes, where
  // the unpacker reads back symlinks and execute bits.
  zi.external_fa = static_cast<uLong>(folder ? (S_IFDIR | 0755) : (S_IFREG | (info.st_mode & 0777))) << 16;
  // Method 0 stores folder entries uncompressed.
  const int method = folder ? 0 : Z_DEFLATED;
  // Level 9 with raw deflate (negative window bits); flag base 0 leaves the UTF-8 flag unset, and
  // the final 1 asks for Zip64 fields.
  if (zipOpenNewFileInZip4_64(zip, gbk_name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, method, 9, 0, -MAX_WBITS,
                              DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, kMadeByUnix, 0, 1) != ZIP_OK) {
    error = "cannot add " + source.string();
    return false;
  }
  bool ok = true;
  if (!folder) {
    std::ifstream in(source, std::ios::binary);
    std::vector<char> buffer(1 << 16);
    while (ok && in) {
      in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
      const auto got = static_cast<unsigned>(in.gcount());
      if (got > 0 && zipWriteInFileInZip(zip, buffer.data(), got) != ZIP_OK) ok = false;
    }
    // A short read ends the loop; unless it ended at end of file, it was a read error.
    if (!in.eof()) ok = false;
  }
  // The entry is closed even after a failed write, so the archive's structure stays consistent.
  if (zipCloseFileInZip(zip) != ZIP_OK) ok = false;
  if (!ok) error = "cannot pack " + source.string();
  return ok;
}

bool add_folder(void* zip, const fs::path& root, const fs::path& folder, std::string& error) {
  std::vector<fs::path> children;
  for (const auto& e : fs::directory_iterator(folder)) children.push_back(e.path());
  // Sorting fixes the entry order, so the same tree yields the same archive bytes.
  std::sort(children.begin(), children.end());
  for (const fs::path& child : children) {
    const bool is_folder = fs::is_directory(child);
    const std::string relative = fs::relative(child, root).generic_string() + (is_folder ? "/" : "");
    const Text gbk = utf8_to_gbk(relative);
    if (gbk.empty() || gbk_to_utf8(gbk) != relative) {
      error = "the name " + relative + " has no GBK form";
      return false;
    }
    if (!add_entry(zip, gbk, child, is_folder, error)) return false;
    // The folder's own entry is already written before its contents are added.
    if (is_folder && !add_folder(zip, root, child, error)) return false;
  }
  return true;
}

}  // namespace

bool BuildPayload(const std::string& tree, const std::string& zip_path, std::string& error) {
  if (!fs::is_directory(tree)) {
    error = "no tree at " + tree;
    return false;
  }
  const std::string partial = zip_path + ".part";
  {
    std::unique_ptr<void, ZipCloser> zip(zipOpen64(partial.c_str(), APPEND_STATUS_CREATE));
    if (!zip) {
      error = "cannot write " + partial;
      return false;
    }
    if (!add_folder(zip.get(), tree, tree, error)) return false;
  }
  std::error_code ec;
  // Runs only after the closer's scope has ended, so the file being renamed is complete.
  fs::rename(partial, zip_path, ec);
  if (ec) error = "cannot put " + zip_path + " in place";
  return !ec;
}

}  // namespace velk
