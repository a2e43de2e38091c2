/*
 * Builds the updater's window once and keeps it as a static form definition, then fills in its
 * labels and progress bar on request. make_updater_window sets out the controls, events and looks,
 * and UpdaterWindowDef returns the single stored copy. ShowStatus, ShowFileSize and ShowFigures
 * find controls by the same names the definition gives them, so a renamed control must be renamed
 * in both places. on_created centres the window and colours the bar and its track.
 */
#include "update/updater_window.h"

#include <algorithm>

#include "art/updater.h"
#include "update/transfer_rate.h"

namespace velk {

using namespace tk;
namespace art_up = art::updater;

namespace {

constexpr uint32_t kTrackColour = 0xE3E9F1;
constexpr uint32_t kBarColour = 0x3C9A5F;

// The download stops with the process; the partial file stays for a resume.
void on_图形按钮15_clicked(EventArgs&) { app().exit_program(0); }

// In the middle of the screen's work area, where a user looks for it.
void on_created(EventArgs& e) {
  // Centres within the work area rather than the whole screen. With a work area 1920 wide starting
  // at 0, the 420-wide window gets left = (1920 - 420) / 2 = 750.
  const Rect area = app().work_area();
  Control& w = e.form.window();
  w.move(area.left + (area.width - w.width()) / 2, area.top + (area.height - w.height()) / 2);
  // The track and the bar are plain labels, so their back colours are what make them visible.
  e.form["进度槽"].set_back_color(kTrackColour);
  e.form["进度条"].set_back_color(kBarColour);
}

TextStyle status_style() {
  TextStyle s;
  s.color = 0x2A3445;
  s.font_px = 14;
  s.bold = true;
  return s;
}

TextStyle figure_style() {
  TextStyle s;
  s.color = 0x4A5566;
  s.font_px = 12;
  return s;
}

// The bar starts at width 0 at the same place as its track. Because it is listed first, it sits
// above the track in the z-order and covers it as it widens.
FormDef make_updater_window() {
  constexpr Pointer Arrow = Pointer::Arrow;
  // Rows run from the top of the z-order down: the bar lies on its track.
  FormDef def{
      "UpdaterWindow",
      {0, 0, 420, 230},
      {
          Spoken("关闭", {"图形按钮15", Kind::PictureButton, 380, 0, 40, 40, "", Pointer::Hand}),
          {"状态", Kind::TransparentLabel, 20, 52, 380, 20, "", Arrow, 0, kConnectingText},
          {"文件大小", Kind::TransparentLabel, 20, 86, 190, 16, "", Arrow, 0, "文件大小：--"},
          {"已下载", Kind::TransparentLabel, 210, 86, 190, 16, "", Arrow, 0, "已下载：--"},
          {"进度条", Kind::Label, 20, 116, 0, 12, "", Arrow},
          {"进度槽", Kind::Label, 20, 116, kProgressTrackWidth, 12, "", Arrow},
          {"下载速度", Kind::TransparentLabel, 20, 146, 190, 16, "", Arrow, 0, "下载速度：--"},
          {"剩余时间", Kind::TransparentLabel, 210, 146, 190, 16, "", Arrow, 0, "剩余时间：--"},
      },
      {
          {"", Event::Created, on_created},
          {"", Event::LeftPressed, DragWindowOnPress},
          {"图形按钮15", Event::Clicked, on_图形按钮15_clicked},
      },
      "Velk 在线升级",
  };
  // The entry with an empty name gives the form itself its background picture.
  def.looks = {
      {"", {}, {}, art_up::background},
      {"图形按钮15", art_up::close_normal, art_up::close_hover},
      {"状态", {}, {}, {}, status_style()},
      {"文件大小", {}, {}, {}, figure_style()},
      {"已下载", {}, {}, {}, figure_style()},
      {"下载速度", {}, {}, {}, figure_style()},
      {"剩余时间", {}, {}, {}, figure_style()},
  };
  return def;
}

}  // namespace

// Built on the first call and then reused, so every caller gets the same definition.
const FormDef& UpdaterWindowDef() {
  static const FormDef def = make_updater_window();
  return def;
}

void ShowStatus(Form& window, const Text& status) { window["状态"].set_text(status); }

void ShowFileSize(Form& window, uint64_t size) { window["文件大小"].set_text("文件大小：" + FormatSize(size)); }

// have is capped at size, so the percentage never passes 100 and size - have cannot wrap. For
// example, 3 MB of 12 MB gives 25% and a bar 3 * 380 / 12 = 95 pixels wide. A size of 0 gives 0%
// and a bar of width 0.
void ShowFigures(Form& window, const DownloadFigures& f) {
  const uint64_t have = std::min(f.have, f.size);
  const int percent = f.size == 0 ? 0 : static_cast<int>(have * 100 / f.size);
  window["已下载"].set_text("已下载：" + FormatSize(have) + "（" + std::to_string(percent) + "%）");
  window["下载速度"].set_text(FormatSpeed(f.bytes_per_second));
  window["剩余时间"].set_text(FormatTimeLeft(f.size - have, f.bytes_per_second));
  Control& bar = window["进度条"];
  const int width = f.size == 0 ? 0 : static_cast<int>(have * kProgressTrackWidth / f.size);
  // The width is only ever raised.
  if (width > bar.width()) bar.set_width(width);
}

}  // namespace velk
