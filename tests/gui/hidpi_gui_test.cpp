// Pictures on a screen of two pixels per point (GDK_SCALE=2, set before GTK
// starts): a picture scaled to its box, and a window's background, are
// decoded for the screen's pixels, so that detail finer than a point stays
// on the screen instead of being averaged away and enlarged; a built-in
// picture with a twin made at two pixels a point is drawn from its twin.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>

#include "tests/toolkit/test_pictures.h"
#include "toolkit/app.h"
#include "toolkit/gtk/gtk_backend.h"
#include "toolkit/picture.h"

namespace velk::tk {
namespace {

constexpr Point kFormAt{50, 50};  // in points

// Columns one pixel wide, black and white: what a picture shows at twice
// the size of the box it is drawn in.
Bytes stripes(int w, int h) {
  return test::make_bmp(w, h, [](int x, int) { return x % 2 ? 0xFFFFFFu : 0x000000u; });
}

// How far neighbouring pixels of one screen row differ, on average: near
// 255 where every pixel column is drawn, near 0 where the stripes were
// averaged into grey.
double row_contrast(Point at, int points) {
  const std::vector<uint32_t> area = GtkBackend::screen_area({at.x, at.y, points, 1});
  if (area.size() < 4) return 0;
  const std::vector<uint32_t> row(area.begin(), area.begin() + static_cast<long>(area.size() / 2));  // the first row
  double sum = 0;
  for (size_t i = 1; i < row.size(); ++i)
    sum += std::abs(static_cast<int>(row[i] & 0xFF) - static_cast<int>(row[i - 1] & 0xFF));
  return sum / static_cast<double>(row.size() - 1);
}

const FormDef& sharp_form() {
  static const FormDef def{
      "SharpForm",
      {kFormAt.x, kFormAt.y, 400, 300},
      {
          {"图片框1", Kind::PictureBox, 200, 50, 100, 100, "", Pointer::Arrow, kFillPicture},
          {"按钮1", Kind::PictureButton, 20, 50, 100, 40},
      },
  };
  return def;
}

TEST(HiDpi, PicturesScaledToTheirBoxKeepTheScreensPixels) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr);
  App app(std::make_unique<GtkBackend>());
  Form& f = app.show(sharp_form());
  // Both twice their boxes in pixels: at two pixels per point, one picture
  // pixel for each screen pixel.
  f.window().set_background_picture(stripes(800, 600));
  f["图片框1"].set_picture(stripes(200, 200));
  // A button's picture in grey, with its twin in stripes.
  static const Bytes grey = test::solid_bmp(100, 40, 0x808080), twin = stripes(200, 80);
  AddSharpTwin(grey, twin);
  f["按钮1"].set_button_pictures(grey, grey, Bytes(), Bytes());
  app.wait_ms(1000);
  ASSERT_EQ(GtkBackend::screen_area({0, 0, 10, 1}).size(), 40u) << "the screen is not at two pixels per point";
  const double background = row_contrast({kFormAt.x + 20, kFormAt.y + 220}, 100);
  const double picture = row_contrast({kFormAt.x + 210, kFormAt.y + 100}, 80);
  const double button = row_contrast({kFormAt.x + 25, kFormAt.y + 70}, 80);
  std::printf("contrast between neighbouring screen pixels: background %.0f, picture %.0f, button %.0f (of 255)\n",
              background, picture, button);
  GtkBackend::save_screenshot("hidpi_stripes.png");
  EXPECT_GT(background, 200) << "the background was drawn from a picture of one pixel per point";
  EXPECT_GT(picture, 200) << "the picture was drawn from a picture of one pixel per point";
  EXPECT_GT(button, 200) << "the button was not drawn from its twin";
}

}  // namespace
}  // namespace velk::tk

int main(int argc, char** argv) {
  // Before GTK reads its settings: every window at two pixels per point.
  setenv("GDK_SCALE", "2", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
