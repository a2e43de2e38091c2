// The skin chooser on the headless backend over the home window: its place
// and thumbnails, the preview on press (home window and chooser), the
// choice as the one disabled thumbnail, save before any press, two presses
// then save, press then close, the browser window's strip before and after
// a save, the drag, and the bar button closing it.
#include <gtest/gtest.h>

#include "art/skins.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "shell/browser_window.h"
#include "shell/skin_pictures.h"
#include "tests/shell/shell_fixture.h"
#include "windows/skin_window.h"

namespace velk {
namespace {

using namespace tk;
using test::ShellTest;

constexpr const char* kThumbnails[5] = {"图片框3", "图片框4", "图片框5", "图片框6", "图片框7"};

class SkinChooser : public ShellTest {
 protected:
  Form& home() { return *app().find(MainWindowDef()); }
  Form* chooser() { return app().find(SkinWindowDef()); }
  Form& open() {
    Form& h = start();
    app().wait_ms(1500);  // past the home window's start-up one-shots
    click(h["图形按钮17"]);
    return *chooser();
  }
  Bytes skin(const char* name) { return Bytes(SkinPictureFor(name)); }
  Bytes skin_file() { return read_file(dir_.text() + "\\velkEc.ec"); }
  // Which thumbnails are disabled, as a string of 0 and 1 in save order.
  std::string chosen(Form& w) {
    std::string marks;
    for (const char* t : kThumbnails) marks += w[t].disabled() ? '1' : '0';
    return marks;
  }
};

TEST_F(SkinChooser, OpensRightOfTheHomeWindowWithTheFiveSkinsAndNoChoice) {
  Form& w = open();
  EXPECT_EQ(w.window().left(), home().window().left() + 250);
  EXPECT_EQ(w.window().width(), 400);
  EXPECT_EQ(w.window().height(), 250);
  const char* names[5] = {"皮肤1", "皮肤2", "皮肤3", "皮肤4", "皮肤5"};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(w[kThumbnails[i]].picture(), skin(names[i])) << kThumbnails[i];
    EXPECT_TRUE(w[kThumbnails[i]].picture_stretches()) << "the whole skin, stretched";
    EXPECT_EQ(w[kThumbnails[i]].rect().width, 120);
  }
  EXPECT_EQ(chosen(w), "00000");
  // A second press on the skin button keeps the one window.
  click(home()["图形按钮17"]);
  EXPECT_EQ(chooser(), &w);
}

TEST_F(SkinChooser, SaveBeforeAnyPressDoesNothing) {
  Form& w = open();
  const Bytes before = skin_file();
  const Bytes background = home().window().background_picture();
  press(w["图片框1"]);
  EXPECT_EQ(chooser(), &w) << "the window stays open";
  EXPECT_EQ(skin_file(), before);
  EXPECT_EQ(home().window().background_picture(), background);
}

TEST_F(SkinChooser, TwoPressesThenSaveKeepTheLastOneAndClose) {
  Form& w = open();
  press(w["图片框4"]);  // 皮肤2
  EXPECT_EQ(chosen(w), "01000");
  EXPECT_EQ(home().window().background_picture(), skin("皮肤2")) << "the preview on the home window";
  EXPECT_EQ(w.window().background_picture(), skin("皮肤2")) << "and on the chooser";
  EXPECT_EQ(SkinName, "皮肤3") << "a preview is not a choice";
  press(w["图片框4"]);  // the chosen one takes no press
  EXPECT_EQ(chosen(w), "01000");
  press(w["图片框6"]);  // 皮肤4
  EXPECT_EQ(chosen(w), "00010");
  EXPECT_EQ(home().window().background_picture(), skin("皮肤4"));
  press(w["图片框1"]);
  EXPECT_EQ(chooser(), nullptr);
  EXPECT_EQ(SkinName, "皮肤4");
  EXPECT_EQ(read_ini(dir_.text() + "\\velkEc.ec", "Marun", "皮肤"), "皮肤4");
  EXPECT_NE(skin_file().find("皮肤=皮肤4\r\n"), Bytes::npos);
  EXPECT_EQ(home().window().background_picture(), skin("皮肤4"));
  EXPECT_EQ(home()["时钟2"].timer_period(), 0) << "the save does not arm the hint timer";
}

TEST_F(SkinChooser, PressThenCloseLeavesThePreviewAndWritesNothing) {
  Form& w = open();
  const Bytes before = skin_file();
  press(w["图片框7"]);  // 皮肤5
  click(w["图形按钮15"]);
  EXPECT_EQ(chooser(), nullptr);
  EXPECT_EQ(home().window().background_picture(), skin("皮肤5"));
  EXPECT_EQ(skin_file(), before);
  EXPECT_EQ(SkinName, "皮肤3");
  EXPECT_EQ(home()["时钟2"].timer_period(), 300);
  // Reopened, it starts with no choice.
  click(home()["图形按钮17"]);
  EXPECT_EQ(chosen(*chooser()), "00000");
}

TEST_F(SkinChooser, AnOpenBrowserWindowKeepsItsStripAndTheNextShowsTheSavedSkin) {
  Form& w = open();
  OpenInBrowserWindow("http://127.0.0.1/");
  Form& browser = *app().find(BrowserWindowDef());
  EXPECT_EQ(browser["皮肤"].picture(), skin("皮肤3"));
  press(w["图片框3"]);  // 皮肤1
  press(w["图片框1"]);
  EXPECT_EQ(browser["皮肤"].picture(), skin("皮肤3")) << "the open window keeps its strip";
  app().close(browser);
  app().process_pending();
  OpenInBrowserWindow("http://127.0.0.1/");
  EXPECT_EQ((*app().find(BrowserWindowDef()))["皮肤"].picture(), skin("皮肤1"));
}

TEST_F(SkinChooser, ItsSurfaceDragsItAndTheBarButtonClosesIt) {
  Form& w = open();
  app().left_pressed(w, {200, 20});  // on the title strip, clear of every control
  EXPECT_EQ(backend().drags, std::vector<std::string>{"SkinWindow"});
  click(home()["图形按钮16"]);
  EXPECT_EQ(chooser(), nullptr) << "the floating bar takes the chooser away";
}

}  // namespace
}  // namespace velk
