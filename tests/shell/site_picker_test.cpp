// The site picker on the headless backend over the home window, with a copy
// of the shipped tree: the numbering of its 120 boxes, the logos read at
// creation, the category pages, a pick replacing the tile under the
// highlight (on screen, in the tile's picture file and in the tiles file,
// nothing else touched), a highlight on no tile, the pick that leaves the
// window open, boxes that take no click, the close button and reopening.
// The picker is modal: what a test does in it runs from after(), whose
// timer fires inside the modal loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <thread>
#include <tuple>

#include "platform/files.h"
#include "platform/ini.h"
#include "shell/shared_state.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/ended_process.h"
#include "windows/site_directory.h"
#include "windows/site_picker_window.h"

namespace velk {
namespace {

using namespace tk;
using test::ShellTest;

class SitePicker : public ShellTest {
 protected:
  Form* picker() { return app().find(SitePickerWindowDef()); }
  Control& box(int n) { return (*picker())["图片框" + std::to_string(n)]; }

  // The home window past its start-up one-shots, the pointer on tile `n`
  // (0: the highlight left parked where start-up puts it).
  Form& home_on_tile(int n) {
    Form& home = start();
    app().wait_ms(1500);
    if (n > 0) hover(home["标签" + std::to_string(n)]);
    return home;
  }
  // Presses the pencil on the highlight (or, with the highlight parked out
  // of reach, opens the picker as the pencil does); `inside` runs while the
  // picker is open. Returns once it has closed.
  void open_picker(Form& home, std::function<void()> inside, bool by_pencil = true) {
    after(10, [this, inside] {
      ASSERT_NE(picker(), nullptr);
      inside();
      if (picker()) click((*picker())["图形按钮15"]);  // left open by the step
    });
    if (by_pencil) {
      press(home["图片框3"]);
    } else {
      app().show_modal(SitePickerWindowDef());
    }
  }

  // Everything a pick may change on disk.
  std::map<std::string, Bytes> files() {
    std::map<std::string, Bytes> all;
    all["velkZui.t"] = read_file(dir_.text() + "\\velkZui.t");
    for (int n = 1; n <= 12; ++n) {
      const std::string name = "\\icon\\标签" + std::to_string(n) + ".gif";
      all[name] = read_file(dir_.text() + name);
    }
    return all;
  }
  Bytes logo(const char* path) { return read_file(dir_.text() + path); }
};

TEST(SiteDirectory, BoxesAreNumberedForwardsOnTheFirstPageAndBackwardsOnTheOthers) {
  const struct {
    int box;
    BoxPlace place;
  } cases[] = {
      {1, {0, 1, 1}},   {3, {0, 1, 3}},   {4, {0, 2, 1}},   {15, {0, 5, 3}},  {30, {1, 1, 1}},
      {28, {1, 1, 3}},  {16, {1, 5, 3}},  {18, {1, 5, 1}},  {45, {2, 1, 1}},  {34, {2, 4, 3}},
      {31, {2, 5, 3}},  {60, {3, 1, 1}},  {75, {4, 1, 1}},  {90, {5, 1, 1}},  {99, {6, 3, 1}},
      {105, {6, 1, 1}}, {113, {7, 3, 2}}, {112, {7, 3, 3}}, {120, {7, 1, 1}}, {106, {7, 5, 3}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PlaceOfBox(c.box), c.place) << c.box;
    EXPECT_EQ(BoxAt(c.place.page, c.place.row, c.place.column), c.box) << c.box;
  }
  // Every box has a place of its own.
  std::set<std::tuple<int, int, int>> places;
  for (int n = 1; n <= 120; ++n) {
    const BoxPlace p = PlaceOfBox(n);
    places.insert({p.page, p.row, p.column});
  }
  EXPECT_EQ(places.size(), 120u);
}

TEST(SiteDirectory, HoldsSeventySixLogosAndSeventyTwoPicksWithHomePages) {
  int logos = 0, picks = 0;
  std::set<int> boxes;
  for (const DirectoryEntry& e : SiteDirectory()) {
    ++logos;
    boxes.insert(BoxOf(e));
    if (!e.title) continue;
    ++picks;
    const Text address = PickAddress(e);
    EXPECT_EQ(address.rfind("http://", 0), 0u) << e.title;
    EXPECT_EQ(address.back(), '/') << e.title;
    EXPECT_EQ(address.find('/', 7), address.size() - 1) << "a home page: " << address;
  }
  // The directory's pages list 76 boxes with a logo path (73 shipped files
  // and three paths not shipped), 72 of them with a pick.
  EXPECT_EQ(logos, 76);
  EXPECT_EQ(picks, 72);
  EXPECT_EQ(boxes.size(), 76u);
  // Spot checks against the directory as designed.
  const struct {
    int box;
    const char* title;
    const char* logo;
  } rows[] = {
      {1, "百度一下，你就知道", "\\logo\\baidu.ec"}, {2, "央视网", "\\logo\\cctv .ec"},
      {19, "爱奇艺", "\\logo\\tv\\jiayan.ec"},       {24, "PPTV电视剧", "\\logo\\tv\\pptv.ec"},
      {45, "中华网", "\\logo\\new\\china.ec"},       {40, "中军网", "\\logo\\new\\qqnew.ec"},
      {50, "天猫商城", "\\logo\\gou\\tmall.ec"},     {72, "猫扑大杂烩", "\\logo\\vi\\mao.ec"},
      {88, "17K小说", "\\logo\\wen\\xiaoshuow.ec"},  {99, "搜房", "\\logo\\fu\\7.ec"},
      {113, "新浪财经", "\\logo\\tou\\8.ec"},        {115, "1财网", "\\logo\\tou\\6.ec"},
      {18, nullptr, "\\logo\\tv\\cctv .ec"},         {34, nullptr, "\\logo\\new\\zhongjingzaix.ec"},
      {112, nullptr, "\\logo\\tou\\9.ec"},
  };
  for (const auto& r : rows) {
    const DirectoryEntry* e = EntryOfBox(r.box);
    ASSERT_NE(e, nullptr) << r.box;
    EXPECT_EQ(e->title ? Text(e->title) : Text("-"), r.title ? Text(r.title) : Text("-")) << r.box;
    EXPECT_EQ(Text(e->logo), r.logo) << r.box;
  }
  EXPECT_EQ(EntryOfBox(12), nullptr);
}

// The logo tree as shipped: the folders with their counts, every file a
// GIF89a of 120x73, and a logo for every box that carries a pick.
TEST_F(SitePicker, TheShippedLogoTreeHoldsALogoForEveryPick) {
  const std::map<std::string, int> counts = {{"", 11}, {"fu", 7}, {"gou", 11}, {"new", 12}, {"tou", 9},
                                             {"tv", 16}, {"vi", 9}, {"wen", 3}, {"zi", 1}};
  std::map<std::string, int> found;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_.native() + "/logo")) {
    if (!entry.is_regular_file()) continue;
    const std::string folder = entry.path().parent_path().filename() == "logo"
                                   ? ""
                                   : entry.path().parent_path().filename().string();
    ++found[folder];
    const std::string bytes = read_file(utf8_to_gbk(entry.path().string()));
    ASSERT_GE(bytes.size(), 10u) << entry.path();
    EXPECT_EQ(bytes.substr(0, 6), "GIF89a") << entry.path();
    EXPECT_EQ(static_cast<unsigned char>(bytes[6]) | static_cast<unsigned char>(bytes[7]) << 8, 120) << entry.path();
    EXPECT_EQ(static_cast<unsigned char>(bytes[8]) | static_cast<unsigned char>(bytes[9]) << 8, 73) << entry.path();
  }
  EXPECT_EQ(found, counts);
  EXPECT_TRUE(std::filesystem::exists(native("\\logo\\cctv .ec")));
  EXPECT_TRUE(std::filesystem::exists(native("\\logo\\tou\\9.ce")));
  int missing = 0;
  for (const DirectoryEntry& e : SiteDirectory()) {
    const bool shipped = std::filesystem::exists(native(e.logo));
    if (e.title) {
      EXPECT_TRUE(shipped) << e.logo;
    }
    missing += !shipped;
  }
  EXPECT_EQ(missing, 3);
}

TEST_F(SitePicker, ItsControlsReadTheLogosAndTheCategoryButtonsTurnThePages) {
  Form& home = home_on_tile(1);
  open_picker(home, [&] {
    Form& w = *picker();
    EXPECT_EQ(w.window().rect(), (Rect{50, 50, 410, 346}));
    EXPECT_EQ(w["高级选择夹1"].current_page(), 0);
    EXPECT_EQ(w["图片框121"].rect(), (Rect{-40, 216, 40, 56}));
    for (int n = 1; n <= 120; ++n) {
      const BoxPlace at = PlaceOfBox(n);
      Control& b = box(n);
      EXPECT_EQ(b.parent()->name(), "外形框" + std::to_string(at.page + 1)) << n;
      EXPECT_EQ(b.rect(), (Rect{kGridLefts[at.column - 1], kGridTops[at.row - 1], 120, 73})) << n;
    }
    // Each box shows its logo file's bytes; the three paths not shipped
    // leave their boxes empty, and so do the boxes outside the directory.
    int shown = 0;
    for (int n = 1; n <= 120; ++n) {
      const DirectoryEntry* e = EntryOfBox(n);
      EXPECT_EQ(box(n).picture(), e ? logo(e->logo) : Bytes()) << n;
      shown += !box(n).picture().empty();
    }
    EXPECT_EQ(shown, 73);
    for (int n : {17, 34, 112}) EXPECT_TRUE(box(n).picture().empty()) << n;
    for (int n = 8; n >= 1; --n) {
      click(w["图形按钮" + std::to_string(n)]);
      EXPECT_EQ(w["高级选择夹1"].current_page(), n - 1);
    }
  });
}

TEST_F(SitePicker, APickOnTileSevenReplacesThatTileAndNothingElse) {
  Form& home = home_on_tile(7);
  EXPECT_EQ(home["外形框2"].rect(), (Rect{253, 135, 120, 20}));
  const auto before = files();
  open_picker(home, [&] {
    click((*picker())["图形按钮8"]);
    press(box(113));  // 新浪财经
    EXPECT_EQ(picker(), nullptr) << "a pick closes the window";
  });
  const Bytes sina_finance = logo("\\logo\\tou\\8.ec");
  EXPECT_EQ(home["标签7"].background_picture(), sina_finance);
  EXPECT_EQ(home["透明标签1"].caption(), "新浪财经");
  EXPECT_EQ(PickedTitle, "新浪财经");
  EXPECT_EQ(PickedAddress, "http://finance.sina.com.cn/");
  EXPECT_EQ(home["时钟2"].timer_period(), 0) << "a pick does not arm the hint timer";

  const auto after_pick = files();
  EXPECT_EQ(after_pick.at("\\icon\\标签7.gif"), sina_finance);
  const Text tiles = dir_.text() + "\\velkZui.t";
  EXPECT_EQ(read_ini(tiles, "标签7", "标题"), "新浪财经");
  EXPECT_EQ(read_ini(tiles, "标签7", "地址"), "http://finance.sina.com.cn/");
  for (const auto& [name, bytes] : before) {
    if (name == "velkZui.t" || name == "\\icon\\标签7.gif") continue;
    EXPECT_EQ(after_pick.at(name), bytes) << name;
  }
  write_file(dir_.text() + "\\before.t", before.at("velkZui.t"));
  for (int n = 1; n <= 12; ++n) {
    if (n == 7) continue;
    const Text section = "标签" + std::to_string(n);
    EXPECT_EQ(read_ini_section(tiles, section), read_ini_section(dir_.text() + "\\before.t", section)) << section;
  }
  // The tile reload takes the new title and address within a second (of the
  // virtual clock; it leaves alone a file changed in the last 50 ms of real
  // time, which on the virtual clock would never pass).
  std::this_thread::sleep_for(std::chrono::milliseconds(kSettleQuietMs + 20));
  app().wait_ms(1100);
  EXPECT_EQ(TileTitle[7], "新浪财经");
  EXPECT_EQ(TileAddress[7], "http://finance.sina.com.cn/");
}

TEST_F(SitePicker, AHighlightOnNoTileChangesNothingButThePickStillCloses) {
  Form& home = home_on_tile(0);
  EXPECT_EQ(home["外形框2"].rect(), (Rect{0, 0, 0, 0}));
  const auto before = files();
  open_picker(home, [&] {
    press(box(7));  // 腾讯网
    EXPECT_EQ(picker(), nullptr);
  }, false);
  EXPECT_EQ(files(), before);
  EXPECT_NE(home["透明标签1"].caption(), "腾讯网");
}

TEST_F(SitePicker, TheChinaComPickLeavesTheWindowOpenForASecondPick) {
  Form& home = home_on_tile(2);
  open_picker(home, [&] {
    click((*picker())["图形按钮3"]);
    press(box(45));  // 中华网
    ASSERT_NE(picker(), nullptr) << "this pick leaves the window open";
    EXPECT_EQ(home["透明标签1"].caption(), "中华网");
    EXPECT_EQ(read_ini(dir_.text() + "\\velkZui.t", "标签2", "标题"), "中华网");
    press(box(43));  // 环球网
    EXPECT_EQ(picker(), nullptr);
  });
  EXPECT_EQ(home["标签2"].background_picture(), logo("\\logo\\new\\huanq.ec"));
  EXPECT_EQ(read_ini(dir_.text() + "\\velkZui.t", "标签2", "标题"), "环球网");
  EXPECT_EQ(read_ini(dir_.text() + "\\velkZui.t", "标签2", "地址"), "http://www.huanqiu.com/");
}

TEST_F(SitePicker, BoxesWithoutAPickOrWithoutALogoTakeNoClick) {
  // A pick whose logo file went missing would blank the tile: refused.
  std::filesystem::remove(native("\\logo\\sina.ec"));
  Form& home = home_on_tile(5);
  const auto before = files();
  open_picker(home, [&] {
    const struct {
      int page;
      int box;
      const char* what;
    } cases[] = {
        {2, 34, "no pick, no logo shipped"}, {7, 112, "no pick (its logo has another name)"},
        {1, 18, "no pick, hidden row"},      {0, 12, "outside the directory"},
        {0, 8, "a pick whose logo file is missing"},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      click((*picker())["图形按钮" + std::to_string(c.page + 1)]);
      press(box(c.box));
      ASSERT_NE(picker(), nullptr) << "the window stays open";
    }
    EXPECT_FALSE(box(18).picture().empty()) << "a box without a pick still shows its logo";
  });
  EXPECT_EQ(files(), before);
}

TEST_F(SitePicker, TheCloseButtonArmsTheHintTimerAndReopeningStartsOnTheFirstPage) {
  Form& home = home_on_tile(3);
  const auto before = files();
  int page_when_closed = -1;
  after(10, [&] {
    click((*picker())["图形按钮5"]);
    page_when_closed = (*picker())["高级选择夹1"].current_page();
    click((*picker())["图形按钮15"]);
  });
  press(home["图片框3"]);
  EXPECT_EQ(page_when_closed, 4);
  EXPECT_EQ(picker(), nullptr);
  EXPECT_EQ(home["时钟2"].timer_period(), 300);
  EXPECT_EQ(files(), before);

  hover(home["标签3"]);
  int page_on_reopening = -1;
  after(10, [&] {
    page_on_reopening = (*picker())["高级选择夹1"].current_page();
    click((*picker())["图形按钮15"]);
  });
  press(home["图片框3"]);
  EXPECT_EQ(page_on_reopening, 0);
}

// A pick or a skin save killed between its write and its rename leaves a
// temporary file; the next start removes it, and nothing else.
TEST_F(SitePicker, TheNextStartRemovesWhatAKilledSaveLeft) {
  const std::string dead = std::to_string(test::pid_of_an_ended_process());
  const std::string tiles_left = native("\\velkZui.t") + ".tmp-" + dead + "-0";
  const std::string picture_left = native("\\icon\\标签7.gif") + ".tmp-" + dead + "-1";
  const std::string skin_left = native("\\velkEc.ec") + ".tmp-" + dead + "-2";
  const std::string live = native("\\velkZui.t") + ".tmp-" + std::to_string(::getpid()) + "-9";
  for (const auto& path : {tiles_left, picture_left, skin_left, live}) std::ofstream(path) << "half";
  const Bytes tiles = read_file(dir_.text() + "\\velkZui.t");
  RemoveDebrisOfKilledRuns();
  for (const auto& path : {tiles_left, picture_left, skin_left}) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  EXPECT_TRUE(std::filesystem::exists(live)) << "a running Velk's write";
  EXPECT_EQ(read_file(dir_.text() + "\\velkZui.t"), tiles);
}

}  // namespace
}  // namespace velk
