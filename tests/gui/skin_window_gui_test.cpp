// The skin chooser end to end under Xvfb with the real Velk: the skin
// button, a press on 皮肤2 and on 皮肤4 (each previewed on the home window at
// once), save; the skin file holds 皮肤=皮肤4 and after a restart the home
// window shows skin 4. The chooser and the tile area over each of the five
// skins are saved as screenshots to be looked at.
#include <gtest/gtest.h>

#include "art/skins.h"
#include "platform/files.h"
#include "tests/gui/velk_program.h"
#include "tests/toolkit/test_pictures.h"
#include "toolkit/app.h"

namespace velk {
namespace {

// The chooser: 250 px right of the home window, level with its middle.
constexpr int kChooserX = 50 + 250, kChooserY = 50 + (600 - 250) / 2;
constexpr int kThumbLeft[5] = {4, 141, 276, 4, 141};
constexpr int kThumbTop[5] = {77, 77, 77, 163, 163};

class SkinProgram : public VelkProgram {
 protected:
  static bool chooser_shown() {
    return run("xdotool search --onlyvisible --name '^" + gbk_to_utf8("皮肤设置") + "$' >/dev/null 2>&1");
  }
  void press_thumbnail(int skin) {
    click_screen(kChooserX + kThumbLeft[skin - 1] + 60, kChooserY + kThumbTop[skin - 1] + 35);
  }
  // How many points of the home window's free left margin show `skin` as
  // the home window draws it (the whole picture covering 900x600).
  int points_showing(std::string_view skin) {
    const Shown shown = shown_as_background(skin, {900, 600});
    int matching = 0;
    for (int y = 120; y < 560; y += 40)
      for (int x = 10; x < 130; x += 30) matching += test::near_colour(screen(x, y), shown.at(x, y), 28);
    return matching;
  }
};

TEST_F(SkinProgram, TwoPressesAndSaveKeepSkinFourThroughARestart) {
  tk::App reader(std::make_unique<GtkBackend>());
  vendor_.on("/marun.html", HttpReply::ok("2.0", "text/plain"));
  start(vendor_.base_url());
  ASSERT_TRUE(wait_for_window(20s));
  constexpr int kPoints = 12 * 4;
  EXPECT_GT(points_showing(art::skins::skin3), kPoints * 3 / 4) << "the shipped skin 3";

  click(772 + 21, 1 + 25);  // the skin button
  ASSERT_TRUE(wait_until(chooser_shown, 10s)) << "no chooser";
  std::this_thread::sleep_for(300ms);
  GtkBackend::save_screenshot("skin_chooser.png");

  // Each skin previewed on the home window, for a person to look at.
  const std::string_view skins[5] = {art::skins::skin1, art::skins::skin2, art::skins::skin3, art::skins::skin4,
                                     art::skins::skin5};
  for (int n = 1; n <= 5; ++n) {
    press_thumbnail(n);
    EXPECT_TRUE(wait_until([&] { return points_showing(skins[n - 1]) > kPoints * 3 / 4; }, 3s)) << "skin " << n;
    GtkBackend::save_screenshot("skin_preview_" + std::to_string(n) + ".png");
  }
  press_thumbnail(2);
  EXPECT_TRUE(wait_until([&] { return points_showing(art::skins::skin2) > kPoints * 3 / 4; }, 3s));
  press_thumbnail(4);
  EXPECT_TRUE(wait_until([&] { return points_showing(art::skins::skin4) > kPoints * 3 / 4; }, 3s));
  click_screen(kChooserX + 276 + 60, kChooserY + 163 + 35);  // save
  EXPECT_TRUE(wait_until([] { return !chooser_shown(); }, 5s)) << "the save did not close the chooser";
  const Bytes skin_file = read_file(dir_.text() + "\\velkEc.ec");
  EXPECT_NE(skin_file.find("皮肤=皮肤4\r\n"), Bytes::npos) << skin_file;

  kill(pid_, SIGTERM);
  wait_for_exit(5s);
  start(vendor_.base_url());
  ASSERT_TRUE(wait_for_window(20s));
  EXPECT_GT(points_showing(art::skins::skin4), kPoints * 3 / 4) << "after a restart: skin 4";
  EXPECT_LT(points_showing(art::skins::skin3), kPoints / 4) << "the check tells the skins apart";
  GtkBackend::save_screenshot("skin_after_restart.png");
}

}  // namespace
}  // namespace velk
