// The payload unpacker on archives made here with minizip's writer (and
// patched where an archive must lie): nested folders, GBK names landing as
// UTF-8 names, a read-only file replaced, the user's files kept, and a table
// of hostile or damaged archives, each refused with nothing written outside
// the target folder.
#include "setup/zip_unpack.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "platform/codepage.h"
#include "tests/support/ended_process.h"
#include "tests/support/slurp.h"
#include "tests/support/temp_dir.h"

namespace velk {
namespace {

namespace fs = std::filesystem;

// One archive entry as write_zip should store it: the name goes in byte for byte, so a GBK name
// reaches the unpacker as GBK unless `utf8` flags it, and a nonzero `unix_mode` also marks the
// entry as made on Unix so that its mode is read from the attributes.
struct ZipEntry {
  std::string name;  // raw bytes as stored (GBK here)
  std::string data;
  bool folder = false;
  uint32_t unix_mode = 0;     // with version made by Unix: the mode in the attributes
  const char* password = nullptr;
  bool stored = false;        // method 0 instead of deflate
  bool utf8 = false;          // the name is flagged as UTF-8
};

using test::slurp;

// Builds the archive with minizip's writer, one entry after another; an ASSERT failure returns
// from here at once and fails the test that called it.
void write_zip(const std::string& path, const std::vector<ZipEntry>& entries) {
  zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
  ASSERT_NE(zip, nullptr);
  for (const ZipEntry& e : entries) {
    zip_fileinfo info{};
    // A Unix mode sits in the high 16 bits of the external attributes, so S_IFREG | 0755 marks an
    // executable file and S_IFLNK marks a symbolic link.
    info.external_fa = e.unix_mode << 16;
    // Folders and entries marked stored take method 0, so their bytes stand verbatim in the
    // archive; everything else is deflated.
    const int method = e.folder || e.stored ? 0 : Z_DEFLATED;
    // minizip's encryption header needs the entry's CRC in advance, so it is computed only for a
    // password-protected entry; plain entries pass 0.
    const unsigned long crc = e.password ? crc32(0, reinterpret_cast<const Bytef*>(e.data.data()),
                                                 static_cast<uInt>(e.data.size()))
                                         : 0;
    // Raw deflate (-MAX_WBITS), version made by 3 << 8 (Unix) only when a mode is given, and
    // general purpose bit 11, the UTF-8 name flag, only when `utf8` is set.
    ASSERT_EQ(zipOpenNewFileInZip4_64(zip, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                      Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY,
                                      e.password, crc, e.unix_mode ? (3 << 8) : 0, e.utf8 ? (1 << 11) : 0, 0),
              ZIP_OK);
    // An empty entry gets no write call at all, only its header.
    if (!e.data.empty()) {
      ASSERT_EQ(zipWriteInFileInZip(zip, e.data.data(), static_cast<unsigned>(e.data.size())), ZIP_OK);
    }
    ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
  }
  ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// Rewrites bytes of a written archive: `find` must occur once.
void patch(const std::string& path, const std::function<void(std::string&)>& change) {
  // The whole archive is read into memory, handed to `change` to edit in place, then written back
  // over the same path.
  std::string bytes = slurp(path);
  change(bytes);
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each test gets a fresh temporary folder holding both the archive and the target.
class Unpack : public ::testing::Test {
 protected:
  // The archive sits beside the install folder rather than inside it, so unpacking never lists it
  // as a file of the target.
  std::string archive() const { return dir_.native() + "/qz7.zip"; }
  // The target is two levels down, so the folders an unpack creates show up in everything() as
  // "install" and "install/qz7".
  std::string target() const { return dir_.native() + "/install/qz7"; }
  // Every path below the temporary folder, to see what an unpack wrote.
  std::set<std::string> everything() const {
    // Paths are taken relative to the temporary folder, which is why the tests compare against
    // strings beginning "install/qz7/".
    std::set<std::string> all;
    for (const auto& e : fs::recursive_directory_iterator(dir_.native()))
      all.insert(fs::relative(e.path(), dir_.native()).string());
    return all;
  }
  test::TempDir dir_;
};

TEST_F(Unpack, FoldersAndGbkNamesLandAsUtf8Names) {
  write_zip(archive(), {
                           {"Velk", "program", false, S_IFREG | 0755},
                           {"icon/", "", true},
                           {"icon/标签1.gif", "GIF89a..."},  // GBK: the sources are GBK
                           {"logo/tv/", "", true},
                           {"logo/tv/cctv .ec", "logo"},
                           {"EcVelk/VelkUpdate", "updater"},  // its folder has no entry of its own
                       });
  const UnpackResult r = UnpackArchive(archive(), target());
  ASSERT_TRUE(r.ok) << r.error;
  // Four files (Velk, the GIF, "cctv .ec" with its space, VelkUpdate) and two folders, matching
  // the two folder entries icon/ and logo/tv/.
  EXPECT_EQ(r.files, 4);
  EXPECT_EQ(r.folders, 2);
  EXPECT_EQ(slurp(target() + "/Velk"), "program");
  // The expected name is converted from the GBK literal, so the check passes only if the unpacker
  // decoded the stored GBK bytes.
  EXPECT_EQ(slurp(target() + gbk_to_utf8("/icon/标签1.gif")), "GIF89a...") << "a UTF-8 name on disk";
  EXPECT_EQ(slurp(target() + "/logo/tv/cctv .ec"), "logo");
  EXPECT_EQ(slurp(target() + "/EcVelk/VelkUpdate"), "updater");
  EXPECT_EQ(fs::status(target() + "/Velk").permissions() & fs::perms::owner_exec, fs::perms::owner_exec)
      << "an executable stays executable";
  // VelkUpdate was written with unix_mode 0, so it must not come out executable.
  EXPECT_EQ(fs::status(target() + "/EcVelk/VelkUpdate").permissions() & fs::perms::owner_exec, fs::perms::none);
  // No temporary part file may remain after a successful unpack.
  for (const std::string& p : everything()) EXPECT_EQ(p.find(".velk-part-"), std::string::npos) << p;
}

TEST_F(Unpack, AReadOnlyFileIsReplacedAndTheUsersFilesAreKept) {
  fs::create_directories(target() + "/icon");
  std::ofstream(target() + "/Velk") << "old program";
  // Owner-read only, so the unpacker has to replace the file rather than open it for writing.
  fs::permissions(target() + "/Velk", fs::perms::owner_read);
  std::ofstream(target() + "/velkEc.ec") << "[Marun]\r\n皮肤=皮肤4\r\n";
  write_zip(archive(), {{"Velk", "new program"}, {"velkEc.ec", "shipped skin"}, {"velkZui.t", "shipped tiles"}});
  // The keep predicate names two files; only velkEc.ec exists on disk, so that one is kept and
  // velkZui.t is written from the payload, giving kept == 1.
  const auto keep = [](const std::string& name) { return name == "velkEc.ec" || name == "velkZui.t"; };
  const UnpackResult r = UnpackArchive(archive(), target(), {}, keep);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(slurp(target() + "/Velk"), "new program");
  EXPECT_EQ(slurp(target() + "/velkEc.ec"), "[Marun]\r\n皮肤=皮肤4\r\n") << "the user's skin stays";
  EXPECT_EQ(slurp(target() + "/velkZui.t"), "shipped tiles") << "missing, so it comes from the payload";
  EXPECT_EQ(r.kept, 1);
}

TEST_F(Unpack, WhatAKilledUnpackLeftIsRemovedAndALiveOnesFilesAreNot) {
  fs::create_directories(target() + "/EcVelk");
  // The suffix after ".velk-part-" is a process id: a dead one marks leftovers to remove, the
  // parent of this test marks a running owner whose files must stay.
  const std::string dead = std::to_string(test::pid_of_an_ended_process());
  const std::string live = std::to_string(::getppid());  // runs as long as this test does
  std::ofstream(target() + "/EcVelk/VelkUpdate.velk-part-" + dead) << std::string(4096, 'x');
  std::ofstream(target() + "/Velk.velk-part-" + dead) << "half a program";
  std::ofstream(target() + "/Velk.velk-part-" + live) << "another installer at work";
  // A suffix that is not a process id is not treated as a leftover, so this file must stay.
  std::ofstream(target() + "/notes.velk-part-draft") << "not ours";
  write_zip(archive(), {{"Velk", "program"}});
  const UnpackResult r = UnpackArchive(archive(), target());
  ASSERT_TRUE(r.ok) << r.error;
  std::set<std::string> left;
  for (const std::string& p : everything())
    if (p.find(".velk-part-") != std::string::npos) left.insert(p);
  EXPECT_EQ(left, (std::set<std::string>{"install/qz7/Velk.velk-part-" + live, "install/qz7/notes.velk-part-draft"}));
}

// A link already standing in the folder (planted, or left by the user)
// would take the files elsewhere: the archive is refused before anything
// is written, wherever on the way the link stands.
TEST_F(Unpack, NoFileIsWrittenThroughALinkInTheFolder) {
  const std::string elsewhere = dir_.native() + "/elsewhere";
  // Three positions for the link: the folder the GIF goes into, the GIF itself inside a real
  // folder, and a top-level file.
  for (const std::string& link : {std::string("icon"), std::string("icon/标签1.gif"), std::string("Velk")}) {
    SCOPED_TRACE(link);
    fs::remove_all(target());
    fs::remove_all(elsewhere);
    fs::create_directories(elsewhere);
    fs::create_directories(target() + "/icon");
    std::ofstream(elsewhere + "/file") << "theirs";
    // The icon case needs the folder's name free, so the real folder is removed and the link takes
    // its place.
    if (link == "icon") fs::remove_all(target() + "/icon");
    // A folder link points at the elsewhere folder, a file link at the file inside it; the name is
    // converted so the link has the UTF-8 name an unpack would write to.
    fs::create_symlink(link == "icon" ? elsewhere : elsewhere + "/file", target() + "/" + gbk_to_utf8(link));
    write_zip(archive(), {{"Velk", "program"}, {"icon/标签1.gif", "GIF89a"}});
    const UnpackResult r = UnpackArchive(archive(), target());
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("symbolic link"), std::string::npos) << r.error;
    std::set<std::string> there;
    for (const auto& e : fs::directory_iterator(elsewhere)) there.insert(e.path().filename().string());
    // The elsewhere folder must still hold only its one file, unchanged.
    EXPECT_EQ(there, std::set<std::string>{"file"});
    EXPECT_EQ(slurp(elsewhere + "/file"), "theirs");
  }
}

TEST_F(Unpack, HostileOrDamagedArchivesAreRefused) {
  // 64 KiB of one byte, stored rather than deflated so that patch can find it verbatim.
  const std::string big(64 * 1024, 'z');
  const struct {
    const char* what;
    std::vector<ZipEntry> entries;
    std::function<void(std::string&)> damage;
    bool writes_first_file;  // the first, sound entry is written before the damage shows
    const char* reason;
  } cases[] = {
      {"a name climbing out", {{"Velk", "p"}, {"../x", "evil"}}, nullptr, false, "outside the folder"},
      {"a name climbing out from a folder", {{"Velk", "p"}, {"icon/../../x", "evil"}}, nullptr, false, "outside the folder"},
      {"an absolute name", {{"Velk", "p"}, {"/tmp/x", "evil"}}, nullptr, false, "outside the folder"},
      {"a drive name", {{"Velk", "p"}, {"C:x", "evil"}}, nullptr, false, "outside the folder"},
      {"a backslash climbing out", {{"Velk", "p"}, {"..\\x", "evil"}}, nullptr, false, "outside the folder"},
      {"a symbolic link", {{"Velk", "p"}, {"link", "/etc/passwd", false, S_IFLNK | 0777}}, nullptr, false, "symbolic link"},
      {"an encrypted entry", {{"Velk", "p"}, {"secret", "data", false, 0, "password"}}, nullptr, false, "encrypted"},
      {"a name twice", {{"Velk", "p"}, {"Velk", "evil"}}, nullptr, false, "twice"},
      {"a name twice once the separators agree", {{"icon/a.gif", "p"}, {"icon\\a.gif", "evil"}}, nullptr, false,
       "twice"},
      {"a name twice once GBK is decoded", {{"标签.gif", "p"}, {"\xE6\xA0\x87\xE7\xAD\xBE.gif", "evil", false, 0,
                                                                nullptr, false, true}},
       nullptr, false, "twice"},
      {"a file and a folder of one name", {{"icon", "p"}, {"icon/", "", true}}, nullptr, false, "twice"},
      {"a packing ratio no program has (2 MB of zeros)", {{"Velk", "p"}, {"bomb", std::string(2 << 20, '\0')}},
       nullptr, false, "a bomb"},
      {"an entry claiming 4 GB (the most a plain header can say)",
       {{"Velk", "p"}, {"huge", "small"}},
       [](std::string& b) {
         // The central directory's uncompressed size of the last entry.
         const std::size_t at = b.rfind(std::string("PK\x01\x02", 4));
         // A central directory header holds its uncompressed size at offset 24 (after signature,
         // versions, flags, method, time, date, CRC and compressed size), little-endian, so FE FF
         // FF FF reads as 4294967294.
         b.replace(at + 24, 4, std::string("\xFE\xFF\xFF\xFF", 4));
       },
       false, "claims 4294967294 bytes"},
      {"a CRC error",
       {{"Velk", "p"}, {"data", big, false, 0, nullptr, true}},
       [&big](std::string& b) {
         // The stored data is found in the archive and one byte in its middle is changed, so the
         // CRC check fails only while reading that entry, after Velk has been written.
         const std::size_t at = b.find(big);
         b[at + 100] = 'y';
       },
       true, "CRC"},
      {"not an archive", {}, [](std::string& b) { b = "this is no zip file"; }, false, "cannot open the archive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(target());
    fs::remove(archive());
    if (c.entries.empty()) {
      // An empty file stands in first, and the damage then overwrites its contents with text.
      std::ofstream(archive()) << "";
    } else {
      write_zip(archive(), c.entries);
    }
    if (c.damage) patch(archive(), c.damage);
    // Paths present before the unpack are excluded, so only what this unpack wrote is judged.
    const std::set<std::string> before = everything();
    const UnpackResult r = UnpackArchive(archive(), target());
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
    std::set<std::string> written;
    for (const std::string& p : everything())
      if (!before.count(p)) written.insert(p);
    std::set<std::string> allowed;
    // Only the CRC case may leave the first entry and its two parent folders behind.
    if (c.writes_first_file) allowed = {"install", "install/qz7", "install/qz7/Velk"};
    for (const std::string& p : written) EXPECT_TRUE(allowed.count(p)) << "wrote " << p;
    EXPECT_FALSE(fs::exists(dir_.native() + "/x"));
    // "/tmp/x" may exist for other reasons, so it counts only if it holds the evil payload.
    EXPECT_FALSE(fs::exists("/tmp/x") && slurp("/tmp/x") == "evil");
  }
  // An archive path that does not exist is refused too.
  EXPECT_FALSE(UnpackArchive(dir_.native() + "/missing.zip", target()).ok);
}

}  // namespace
}  // namespace velk
