#include "windows/site_picker_window.h"

#include <string>

#include "art/main_window.h"
#include "art/site_picker.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "shell/main_window.h"
#include "shell/shared_state.h"
#include "windows/site_directory.h"

namespace velk {

using namespace tk;
namespace art_sp = art::site_picker;

namespace {

// The highlight's top over each row of tiles (tiles 1-4, 5-8, 9-12).
constexpr int kRowTops[3] = {54, 135, 216};
constexpr int kCategoryTops[8] = {71, 103, 134, 165, 196, 227, 258, 289};
// The categories' labels on their buttons, as a screen reader says them.
constexpr const char* kCategoryNames[8] = {"热站推荐", "影视视频", "新闻资讯", "商城网购",
                                           "社交微博", "文学小说", "生活服务", "投资理财"};
// The pick that leaves the window open.
constexpr int kPickThatStays = 45;

std::string box_name(int box) { return "图片框" + std::to_string(box); }

// The box number of a control named "图片框N", or 0.
int box_number(const Control& c) {
  const std::string prefix = "图片框";
  if (c.name().compare(0, prefix.size(), prefix) != 0) return 0;
  return std::atoi(c.name().c_str() + prefix.size());
}

void on_created(EventArgs& e) {
  Form& w = e.form;
  w["高级选择夹1"].set_current_page(0);
  const Text root = run_directory();
  for (const DirectoryEntry& entry : SiteDirectory()) {
    w[box_name(BoxOf(entry))].set_picture(read_file(root + entry.logo));
  }
}

void on_category_clicked(EventArgs& e) {
  const int n = std::atoi(e.control.name().c_str() + std::string("图形按钮").size());
  e.form["高级选择夹1"].set_current_page(n - 1);
}

// A box whose logo file was missing holds no picture: its pick would clear
// the tile's face and empty its picture file, so it is not taken.
void on_pick(EventArgs& e) {
  const int box = box_number(e.control);
  const DirectoryEntry* entry = EntryOfBox(box);
  if (!entry || !entry->title || e.control.picture().empty()) return;
  Form& w = e.form;
  w["图片框121"].set_picture(e.control.picture());
  PickedTitle = entry->title;
  PickedAddress = PickAddress(*entry);
  ApplyPickedSite();
  if (box != kPickThatStays) app().close(w);
}

void on_图形按钮15_clicked(EventArgs& e) {
  RestoreHomeHintsSoon();
  app().close(e.form);
}

FormDef make_site_picker_window() {
  constexpr Pointer Hand = Pointer::Hand;
  std::vector<ControlSpec> rows = {
      {"图片框122", Kind::PictureBox, 2, 0, 40, 40},
      Spoken("关闭", {"图形按钮15", Kind::PictureButton, 369, 0, 40, 40, "", Hand}),
  };
  for (int n = 1; n <= 8; ++n) {
    rows.push_back(Spoken(kCategoryNames[n - 1],
                          {"图形按钮" + std::to_string(n), Kind::PictureButton, 1, kCategoryTops[n - 1], 100, 30, "", Hand},
                          AccessRole::PageTab));
  }
  rows.push_back({"图片框121", Kind::PictureBox, -40, 216, 40, 56});
  rows.push_back(TimerRow("时钟1", 0));
  rows.push_back(Decorative({"高级选择夹1", Kind::TabControl, 15, 40, 390, 300}));
  for (int page = 0; page < 8; ++page) {
    rows.push_back(OnPage(page, {"外形框" + std::to_string(page + 1), Kind::ShapeBox, 27, 6, 368, 376, "高级选择夹1"}));
  }
  for (int box = 1; box <= 120; ++box) {
    const BoxPlace at = PlaceOfBox(box);
    const DirectoryEntry* entry = EntryOfBox(box);
    // A logo that picks a site is a button named by the site's title.
    rows.push_back(Spoken(entry && entry->title ? entry->title : "",
                          {box_name(box), Kind::PictureBox, kGridLefts[at.column - 1], kGridTops[at.row - 1], 120, 73,
                           "外形框" + std::to_string(at.page + 1), entry && entry->title ? Hand : Pointer::Arrow}));
  }

  FormDef def{"SitePickerWindow", {50, 50, 410, 346}, std::move(rows), {{"", Event::Created, on_created}}, "添加网址"};
  for (int n = 1; n <= 8; ++n) def.bindings.push_back({"图形按钮" + std::to_string(n), Event::Clicked, on_category_clicked});
  def.bindings.push_back({"图形按钮15", Event::Clicked, on_图形按钮15_clicked});
  for (const DirectoryEntry& entry : SiteDirectory()) {
    if (entry.title) def.bindings.push_back({box_name(BoxOf(entry)), Event::LeftPressed, on_pick});
  }

  def.looks = {
      {"", {}, {}, art_sp::background},
      {"图片框122", art::main_window::logo},
      {"图形按钮15", art_sp::close_normal, art_sp::close_hover},
      {"图形按钮1", art_sp::category_1_icon, art_sp::category_1_label},
      {"图形按钮2", art_sp::category_2_icon, art_sp::category_2_label},
      {"图形按钮3", art_sp::category_3_icon, art_sp::category_3_label},
      {"图形按钮4", art_sp::category_4_icon, art_sp::category_4_label},
      {"图形按钮5", art_sp::category_5_icon, art_sp::category_5_label},
      {"图形按钮6", art_sp::category_6_icon, art_sp::category_6_label},
      {"图形按钮7", art_sp::category_7_icon, art_sp::category_7_label},
      {"图形按钮8", art_sp::category_8_icon, art_sp::category_8_label},
  };
  // Escape closes it as its close button does.
  def.escape_button = "图形按钮15";
  return def;
}

}  // namespace

const FormDef& SitePickerWindowDef() {
  static const FormDef def = make_site_picker_window();
  return def;
}

void ApplyPickedSite() {
  Form& home = MainWindow();
  const Control& highlight = home["外形框2"];
  const Bytes logo = app().find(SitePickerWindowDef()) ? (*app().find(SitePickerWindowDef()))["图片框121"].picture()
                                                       : Bytes();
  for (int k = 1; k <= 12; ++k) {
    const Text section = "标签" + std::to_string(k);
    Control& tile = home[section];
    if (highlight.left() != tile.left() || highlight.top() != kRowTops[(k - 1) / 4]) continue;
    tile.set_background_picture(logo);
    home["透明标签1"].set_caption(PickedTitle);
    // Each file is replaced whole (a temporary file renamed over it), and the
    // title and the address go in one replace of the tiles file, so neither
    // a crash nor the tile reload ever sees half a pick.
    const Text root = run_directory();
    write_file(root + "\\icon\\" + section + ".gif", logo);
    write_ini_values(root + "\\velkZui.t", section, {{"标题", PickedTitle}, {"地址", PickedAddress}});
  }
}

}  // namespace velk
