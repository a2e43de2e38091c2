// The built-in pictures' twins for screens of two pixels a point: every
// picture of the windows has one, and each twin is the same picture at
// exactly twice its size (a generator that placed a piece in pixels instead
// of points would show here as a twin of the wrong size).
#include <gtest/gtest.h>

#include "art/browser_window.h"
#include "art/dialogs.h"
#include "art/feedback_window.h"
#include "art/main_window.h"
#include "art/search_bar.h"
#include "art/setup.h"
#include "art/site_picker.h"
#include "art/skin_window.h"
#include "art/updater.h"
#include "toolkit/picture.h"

namespace velk {
namespace {

TEST(ArtworkTwins, EveryPictureHasATwinOfTwiceItsSize) {
  const struct {
    const char* folder;
    std::span<const std::pair<std::string_view, std::string_view>> twins;
    size_t pictures;  // how many pictures the folder builds in, twins aside
  } folders[] = {
      {"main", art::main_window::sharp_twins(), 55},
      {"browser", art::browser_window::sharp_twins(), 11},
      {"search_bar", art::search_bar::sharp_twins(), 4},
      {"dialogs", art::dialogs::sharp_twins(), 6},
      {"feedback", art::feedback_window::sharp_twins(), 6},
      {"updater", art::updater::sharp_twins(), 3},
      {"site_picker", art::site_picker::sharp_twins(), 19},
      {"skin_window", art::skin_window::sharp_twins(), 5},
      {"setup", art::setup::sharp_twins(), 14},
  };
  for (const auto& f : folders) {
    EXPECT_EQ(f.twins.size(), f.pictures) << f.folder;
    for (const auto& [one, two] : f.twins) {
      const std::optional<tk::Size> a = tk::picture_size(one), b = tk::picture_size(two);
      ASSERT_TRUE(a && b) << f.folder;
      EXPECT_EQ(b->width, 2 * a->width) << f.folder;
      EXPECT_EQ(b->height, 2 * a->height) << f.folder;
      EXPECT_TRUE(tk::decode_picture(two)) << f.folder << ": a twin that does not decode";
    }
  }
}

}  // namespace
}  // namespace velk
