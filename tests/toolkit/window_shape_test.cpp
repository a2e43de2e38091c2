// The shape a window's background picture cuts: which runs of each row stay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/gtk/window_shape.h"

namespace velk::tk {
namespace {

constexpr uint32_t O = 0xFF2050C0;  // an opaque pixel that stays
constexpr uint32_t K = 0xFF000000;  // black, the cut colour
constexpr uint32_t T = 0x00000000;  // transparent

// Builds a w-by-h picture from pixels listed row by row, starting at the top left.
Image picture(int w, int h, std::vector<uint32_t> pixels) { return Image{w, h, std::move(pixels)}; }

// Writes each kept run as (left,top width), so a whole case compares as one string.
std::string runs_text(const std::vector<Rect>& runs) {
  std::string text;
  for (const Rect& r : runs)
    text += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) + ")";
  return text;
}

// In the first case, black at (1,0) splits row 0 into (0,0 1) and (2,0 2), and row 1 stays whole.
// A 4x4 picture on a 2x2 window is halved, so its black top-left 2x2 block cuts window pixel
// (0,0). A 4x2 picture on a 2x2 window keeps its height and is centred, showing only its opaque
// columns 1 and 2.
TEST(WindowShape, KeptRunsFollowThePictureAsTheBackgroundRulePlacesIt) {
  struct Case {
    const char* what;
    Image image;
    Size window;
    const char* runs;  // (left,top width) of each kept run, rows from the top
  };
  const std::vector<Case> cases = {
      {"a cut pixel splits its row", picture(4, 2, {O, K, O, O, O, O, O, O}), {4, 2}, "(0,0 1)(2,0 2)(0,1 4)"},
      {"transparent pixels are cut too", picture(3, 1, {T, O, T}), {3, 1}, "(1,0 1)"},
      {"a row cut whole keeps nothing", picture(2, 2, {K, K, O, O}), {2, 2}, "(0,1 2)"},
      {"a smaller picture stands at the top left; the rest is kept", picture(1, 1, {K}), {3, 2},
       "(1,0 2)(0,1 3)"},
      {"a larger picture is scaled down to cover", picture(4, 4, {K, K, O, O, K, K, O, O, O, O, O, O, O, O, O, O}),
       {2, 2}, "(1,0 1)(0,1 2)"},
      {"a wider picture is centred: its edges fall outside", picture(4, 2, {K, O, O, K, O, O, O, O}), {2, 2},
       "(0,0 2)(0,1 2)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(runs_text(KeptShapeRuns(c.image, c.window, 0x000000)), c.runs) << c.what;
}

// Only red, green and blue are compared. Magenta given with or without an alpha byte cuts both
// magenta pixels, while the black one stays.
TEST(WindowShape, OnlyTheGivenColourIsCut) {
  const Image image = picture(3, 1, {0xFFFF00FF, K, 0xFFFF00FF});
  EXPECT_EQ(runs_text(KeptShapeRuns(image, {3, 1}, 0xFF00FF)), "(1,0 1)");
  EXPECT_EQ(runs_text(KeptShapeRuns(image, {3, 1}, 0xFFFF00FF)), "(1,0 1)") << "the alpha byte of the colour is ignored";
}

// Rects are left, top, width, height, and the window is clipped to the screen. For example, x 1893
// on a 1920-wide screen keeps 1920 - 1893 = 27 columns, and y -20 with height 200 keeps 180 rows.
// A window wholly off the screen, or of size 0x0, comes back unchanged.
TEST(WindowShape, OnlyThePartOnTheScreenIsGivenToTheWindowSystem) {
  const Rect screen{0, 0, 1920, 1080};
  struct Case {
    const char* what;
    Rect window;
    Rect given;
  };
  const std::vector<Case> cases = {
      {"on the screen: the window itself", {50, 50, 900, 600}, {50, 50, 900, 600}},
      {"the docked bar: a 27-pixel strip at the right edge", {1893, 818, 304, 202}, {1893, 818, 27, 202}},
      {"past the left and top edges: the corner that shows", {-100, -20, 300, 200}, {0, 0, 200, 180}},
      {"past the bottom", {10, 1000, 100, 200}, {10, 1000, 100, 80}},
      {"exactly the screen", {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
      {"larger than the screen on every side", {-1, -1, 1922, 1082}, {0, 0, 1920, 1080}},
      {"wholly off screen: kept as it is", {1920, 0, 304, 202}, {1920, 0, 304, 202}},
      {"one column on the screen", {1919, 0, 304, 202}, {1919, 0, 1, 202}},
      {"a 0x0 window", {10, 10, 0, 0}, {10, 10, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(OnScreenPart(c.window, screen), c.given) << c.what;
  // A second monitor to the left: negative places are on the screen.
  EXPECT_EQ(OnScreenPart({-1000, 0, 300, 200}, {-1280, 0, 3200, 1080}), (Rect{-1000, 0, 300, 200}));
}

}  // namespace
}  // namespace velk::tk
