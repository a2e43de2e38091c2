#include "windows/about_window.h"

#include "art/dialogs.h"
#include "art/main_window.h"
#include "shell/main_window.h"
#include "windows/update_window.h"

namespace velk {

using namespace tk;
namespace art_dlg = art::dialogs;

namespace {

// 250 pixels right of the home window's left edge, and (ours to choose)
// halfway down it.
void on_created(EventArgs& e) {
  const Control& home = MainWindow().window();
  Control& w = e.form.window();
  w.set_left(home.left() + 250);
  w.set_top(home.top() + (home.height() - w.height()) / 2);
}

// The link opens the update window; this window goes a second after it.
void on_透明标签7_left_pressed(EventArgs& e) {
  app().show_modal(UpdateWindowDef());
  e.form["时钟1"].set_timer_period(1000);
}

void on_时钟1_fired(EventArgs& e) {
  e.control.set_timer_period(0);
  app().close(e.form);
}

void on_图形按钮15_clicked(EventArgs& e) {
  RestoreHomeHintsSoon();
  app().close(e.form);
}

TextStyle link_style() {
  TextStyle s;
  s.color = 0x1F63C6;
  s.font_px = 13;
  return s;
}

FormDef make_about_window() {
  constexpr Pointer Hand = Pointer::Hand;
  FormDef def{
      "AboutWindow",
      {50, 50, 304, 202},
      {
          {"图片框122", Kind::PictureBox, 2, 0, 40, 40},
          Spoken("关闭", {"图形按钮15", Kind::PictureButton, 264, 0, 40, 40, "", Hand}),
          Spoken("", {"透明标签7", Kind::TransparentLabel, 240, 172, 56, 24, "", Hand, 0, "检测新版"}, AccessRole::Link),
          TimerRow("时钟1", 0),
      },
      {
          {"", Event::Created, on_created},
          {"", Event::LeftPressed, DragWindowOnPress},
          {"透明标签7", Event::LeftPressed, on_透明标签7_left_pressed},
          {"时钟1", Event::TimerFired, on_时钟1_fired},
          {"图形按钮15", Event::Clicked, on_图形按钮15_clicked},
      },
      "关于Velk",
  };
  def.looks = {
      {"", {}, {}, art_dlg::about_background},
      {"图片框122", art::main_window::logo},
      {"图形按钮15", art_dlg::close_normal, art_dlg::close_hover},
      {"透明标签7", {}, {}, {}, link_style()},
  };
  // Escape closes it as its close button does.
  def.escape_button = "图形按钮15";
  return def;
}

}  // namespace

const FormDef& AboutWindowDef() {
  static const FormDef def = make_about_window();
  return def;
}

}  // namespace velk
