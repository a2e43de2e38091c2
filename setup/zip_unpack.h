#pragma once
// Unpacking the installer's payload (a ZIP archive) into the install folder,
// as a careful unpacker does: every entry is checked before anything is
// written, and an archive with an entry that could write outside the folder
// (an absolute name, a ".." component), a symbolic link, an encrypted entry
// or an entry larger than any file of ours is refused whole. Each file is
// written under a temporary name and renamed over the old one, so an
// interrupted install never leaves a half-written program file, and a
// read-only file of an earlier installation is replaced too. Entry names
// are GBK (or UTF-8 when the entry says so) and land as UTF-8 file names.
// A file whose Unix mode has an execute bit is written executable (0755),
// every other file 0644.
#include <cstdint>
#include <functional>
#include <string>

namespace velk {

struct UnpackLimits {
  uint64_t max_entry_bytes = uint64_t{512} << 20;
  uint64_t max_total_bytes = uint64_t{1} << 30;
  int max_entries = 100000;
  // An entry of at least `ratio_from_bytes` that claims more than this
  // many times its packed size is a bomb, not a program of ours.
  uint64_t max_ratio = 100;
  uint64_t ratio_from_bytes = uint64_t{1} << 20;
};

struct UnpackResult {
  bool ok = false;
  int files = 0, folders = 0, kept = 0;
  std::string error;  // why it stopped (ASCII, for the log)
};

// What an entry's temporary file is called while it is written:
// <file>.velk-part-<pid>. An unpack removes those that a killed run left.
inline constexpr char kUnpackMarker[] = ".velk-part-";

// Unpacks `archive` (a file system path) into `target` (a folder path,
// created with its parents when missing). Refused whole, before anything is
// written: a name twice (after the GBK decoding and the separator rules),
// sizes or a packing ratio past the limits, and a name that would write
// through a symbolic link already standing in the target folder. `keep_existing` is asked for
// every file entry's name (UTF-8, '/'-separated, relative): true leaves an
// existing file of that name as it is (the user's settings of an earlier
// installation). A CRC error or a damaged archive stops the unpacking with
// an error; what was written before stays, each file whole.
UnpackResult UnpackArchive(const std::string& archive, const std::string& target, const UnpackLimits& limits = {},
                           const std::function<bool(const std::string&)>& keep_existing = {});

}  // namespace velk
