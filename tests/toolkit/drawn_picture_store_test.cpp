// The store of large pictures as last drawn: what it gives back, what it
// refuses to give back, and which files it lets go.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "toolkit/gtk/drawn_picture_store.h"

namespace velk::tk {
namespace {

// The test never decodes these bytes; they are only the content the store is keyed on, and
// appending one character to them is enough to miss.
const std::string kSkin = "the bytes of a skin, as a JPEG would be";
// The box {4, 2}, the fit 1 and the screen scale 1 are the three parts that the misses table below
// changes one at a time.
const DrawnFor kHow{{4, 2}, 1, 1};
// Width 6 and height 2 match the 6x2 pixel arrays kept below. The negative left must come back
// unchanged.
const Rect kPlace{-1, 0, 6, 2};

// Twelve opaque pixels make one 6x2 picture. Each seed gives its own values (seed 1 gives
// 0xFF000000 | (7919 + i)), so a picture read back under the wrong key would not compare equal.
std::vector<uint32_t> pixels(uint32_t seed) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < 12; ++i) out.push_back(0xFF000000u | (seed * 7919u + i));
  return out;
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// Sets both the access time and the modification time to the given second, so the order of use is
// fixed by the test. A failed ASSERT here ends only this helper, not the calling test.
void set_mtime(const std::string& path, time_t seconds) {
  const timespec times[2] = {{seconds, 0}, {seconds, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(DrawnPictureStore, GivesBackWhatWasKeptForTheSamePictureAndWayOfDrawingOnly) {
  test::TempDir dir;
  DrawnPictureStore store(dir.native() + "/drawn");
  const std::vector<uint32_t> kept = pixels(1);
  store.keep(kSkin, kHow, kPlace, kept.data(), 6, 2);

  const auto back = store.load(kSkin, kHow);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->place.left, kPlace.left);
  EXPECT_EQ(back->place.width, 6);
  EXPECT_EQ(back->image.width, 6);
  EXPECT_EQ(back->image.height, 2);
  EXPECT_EQ(back->image.pixels, kept);

  struct Miss {
    const char* what;
    std::string bytes;
    DrawnFor how;
  };
  // Each entry changes exactly one thing from what was kept, and that one change must be enough
  // for load to return nothing.
  const Miss misses[] = {
      {"other content", kSkin + "!", kHow},
      {"another box", kSkin, {{4, 3}, 1, 1}},
      {"another fit", kSkin, {{4, 2}, 0, 1}},
      {"another screen scale", kSkin, {{4, 2}, 1, 2}},
  };
  for (const Miss& m : misses) EXPECT_FALSE(store.load(m.bytes, m.how)) << m.what;
}

TEST(DrawnPictureStore, AFileThatDoesNotReadBackWholeIsIgnored) {
  struct Damage {
    const char* what;
    std::function<void(std::string&)> spoil;  // on the file's bytes
  };
  const Damage damages[] = {
      {"cut short, as by a crash during a copy", [](std::string& f) { f.resize(f.size() - 5); }},
      {"longer than its header says", [](std::string& f) { f += "xx"; }},
      {"not a drawn picture", [](std::string& f) { f[0] = 'X'; }},
      {"a header whose size disagrees with its place", [](std::string& f) { f[8 + 4 * 4] = 7; }},
      {"empty", [](std::string& f) { f.clear(); }},
  };
  // Each case gets a fresh directory and a fresh store, so one spoiled file cannot affect the next
  // case.
  for (const Damage& d : damages) {
    test::TempDir dir;
    DrawnPictureStore store(dir.native() + "/drawn");
    const std::vector<uint32_t> kept = pixels(2);
    store.keep(kSkin, kHow, kPlace, kept.data(), 6, 2);
    const std::string path = store.path_for(kSkin, kHow);
    std::string file;
    {
      std::ifstream in(path, std::ios::binary);
      file.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Loading before spoiling shows that the file was whole, so the later miss comes only from the
    // damage.
    ASSERT_TRUE(store.load(kSkin, kHow)) << d.what;
    d.spoil(file);
    // Truncating and rewriting at the same path leaves the spoiled bytes where the store looks for
    // this key.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << file;
    EXPECT_FALSE(store.load(kSkin, kHow)) << d.what;
  }
}

TEST(DrawnPictureStore, KeepsOnlyTheMostRecentlyUsedAndNeverFailsLoudly) {
  test::TempDir dir;
  // The limit of 2 shows up below: after three keeps, only two files remain.
  DrawnPictureStore store(dir.native() + "/drawn", 2);
  const std::vector<uint32_t> a = pixels(3), b = pixels(4), c = pixels(5);
  store.keep("a", kHow, kPlace, a.data(), 6, 2);
  // Times 1000 and 2000 make a the older file before it is read back.
  set_mtime(store.path_for("a", kHow), 1000);
  store.keep("b", kHow, kPlace, b.data(), 6, 2);
  set_mtime(store.path_for("b", kHow), 2000);
  // Reading a back makes it the most recently used; b is then the oldest.
  ASSERT_TRUE(store.load("a", kHow));
  // This third keep goes over the limit and lets go of b, which is the least recently used once a
  // has been loaded.
  store.keep("c", kHow, kPlace, c.data(), 6, 2);
  EXPECT_TRUE(exists(store.path_for("a", kHow)));
  EXPECT_FALSE(exists(store.path_for("b", kHow)));
  EXPECT_TRUE(exists(store.path_for("c", kHow)));

  // Pixels that do not fit the place, and a folder that cannot be made, keep nothing.
  store.keep("d", kHow, kPlace, c.data(), 5, 2);
  // A pixel width of 5 does not match the place's width of 6, so nothing is written.
  EXPECT_FALSE(exists(store.path_for("d", kHow)));
  std::ofstream(dir.native() + "/a file") << "x";
  // This folder would lie under a regular file, so it cannot be made. Keep must still return
  // quietly, and load must miss.
  DrawnPictureStore nowhere(dir.native() + "/a file/drawn");
  nowhere.keep(kSkin, kHow, kPlace, a.data(), 6, 2);
  EXPECT_FALSE(nowhere.load(kSkin, kHow));
}

}  // namespace
}  // namespace velk::tk
