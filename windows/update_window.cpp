#include "windows/update_window.h"

#include "art/dialogs.h"
#include "art/main_window.h"
#include "platform/paths.h"
#include "platform/process.h"
#include "shell/main_window.h"
#include "shell/shared_state.h"

namespace velk {

using namespace tk;
namespace art_dlg = art::dialogs;

namespace {

constexpr const char* kConnecting = "正在连接服务器中。。。";
constexpr const char* kUpToDate = "当前为最新版本，无需更新";

bool offers_new_version(const Text& version) { return !version.empty() && version != kOwnVersion; }

void on_created(EventArgs& e) {
  // Centred over the home window (where it opens is ours to choose).
  const Control& home = MainWindow().window();
  Control& w = e.form.window();
  w.move(home.left() + (home.width() - w.width()) / 2, home.top() + (home.height() - w.height()) / 2);
  OfferedVersion = MainWindow()["编辑框3"].text();
  e.form["时钟1"].set_timer_period(5000);
  e.form["图形按钮2"].set_visible(false);
}

// Five seconds after opening: the status the version page gave at start-up.
void on_时钟1_fired(EventArgs& e) {
  e.control.set_timer_period(0);
  Control& status = e.form["透明标签1"];
  if (offers_new_version(OfferedVersion)) status.set_text(Text("你可以升级到：") + OfferedVersion);
  if (OfferedVersion == kOwnVersion) status.set_text(kUpToDate);
  if (status.text() != kConnecting && status.text() != kUpToDate) e.form["图形按钮2"].set_visible(true);
}

// The updater takes over; this program ends five seconds later, whether or
// not the updater could be started. Presses during those seconds start no
// second updater.
void on_图形按钮2_clicked(EventArgs& e) {
  e.control.set_disabled(true);
  run_program(run_directory() + "\\EcVelk\\VelkUpdate.exe");
  app().wait_ms(5000);
  app().exit_program(0);
}

void on_图形按钮15_clicked(EventArgs& e) {
  RestoreHomeHintsSoon();
  app().close(e.form);
}

TextStyle status_style() {
  TextStyle s;
  s.color = 0x2A3445;
  s.font_px = 14;
  return s;
}

FormDef make_update_window() {
  constexpr Pointer Hand = Pointer::Hand;
  FormDef def{
      "UpdateWindow",
      {50, 50, 400, 250},
      {
          Spoken("关闭", {"图形按钮15", Kind::PictureButton, 360, 0, 40, 40, "", Hand}),
          {"图片框122", Kind::PictureBox, 2, 0, 40, 40},
          TimerRow("时钟2", 0),  // never started
          Spoken("升级", {"图形按钮2", Kind::PictureButton, 292, 199, 100, 30, "", Hand}),
          {"透明标签1", Kind::TransparentLabel, 8, 194, 280, 40, "", Pointer::Arrow, 0, kConnecting},
          TimerRow("时钟1", 0),
      },
      {
          {"", Event::Created, on_created},
          {"时钟1", Event::TimerFired, on_时钟1_fired},
          {"图形按钮2", Event::Clicked, on_图形按钮2_clicked},
          {"图形按钮15", Event::Clicked, on_图形按钮15_clicked},
      },
      "Velk 新版更新",
  };
  def.looks = {
      {"", {}, {}, art_dlg::update_background},
      {"图形按钮15", art_dlg::close_normal, art_dlg::close_hover},
      {"图片框122", art::main_window::logo},
      {"图形按钮2", art_dlg::upgrade_normal, art_dlg::upgrade_hover},
      {"透明标签1", {}, {}, {}, status_style()},
  };
  // Escape closes it as its close button does.
  def.escape_button = "图形按钮15";
  return def;
}

}  // namespace

const FormDef& UpdateWindowDef() {
  static const FormDef def = make_update_window();
  return def;
}

void CheckForNewVersion() {
  if (offers_new_version(VersionText)) app().show_modal(UpdateWindowDef());
}

}  // namespace velk
