#include "setup/install_window.h"

#include <cstdio>

#include "art/setup.h"
#include "platform/codepage.h"
#include "setup/install_places.h"
#include "setup/install_progress_window.h"
#include "setup/install_run.h"

namespace velk {

using namespace tk;
namespace art_setup = art::setup;

namespace {

constexpr Pointer Hand = Pointer::Hand;

// The archive goes beside the program first; when it cannot be written the
// unpack finds none and the install reports the failure.
void on_created(EventArgs& e) {
  if (!WriteArchive(Installer()))
    std::fprintf(stderr, "VelkSetup: the archive could not be written beside the program\n");
  e.form["编辑框1"].set_text(utf8_to_gbk(DefaultInstallFolder()));
  e.form["图形按钮3"].set_button_pictures(Bytes(art_setup::install_normal), Bytes(art_setup::install_hover),
                                          Bytes(art_setup::install_pressed), Bytes(art_setup::install_disabled));
  e.form["图形按钮1"].set_button_pictures(Bytes(art_setup::close_normal), Bytes(art_setup::close_hover),
                                          Bytes(art_setup::close_pressed), Bytes(art_setup::close_normal));
}

void on_图形按钮1_clicked(EventArgs&) { app().exit_program(0); }

// Browse: the chosen folder joined with "qz7"; a cancel keeps the box.
void on_图形按钮2_clicked(EventArgs& e) {
  if (const auto joined = JoinChosenFolder(app().choose_folder()))
    e.form["编辑框1"].set_text(utf8_to_gbk(*joined));
}

// Install: the progress window, modally. It ends the program when the
// installation is complete; it returns here only after a failure, and the
// user may choose another folder and try again.
void on_图形按钮3_clicked(EventArgs&) {
  app().show_modal(InstallProgressWindowDef());
  app().show(InstallWindowDef());
}

FormDef make_install_window() {
  FormDef def{
      "InstallWindow",
      {50, 50, 520, 355},
      {
          Spoken("关闭", {"图形按钮1", Kind::PictureButton, 506, 2, 12, 12, "", Hand}),
          Decorative({"外形框1", Kind::ShapeBox, 1, 314, 518, 40}),
          Spoken("安装位置", {"编辑框1", Kind::EditBox, 40, 4, 384, 31, "外形框1", Pointer::IBeam}),
          Spoken("浏览", {"图形按钮2", Kind::PictureButton, 424, 7, 75, 25, "外形框1", Hand}),
          Spoken("立即安装", {"图形按钮3", Kind::PictureButton, 193, 221, 144, 40, "", Hand}),
          // The common dialog 通用对话框1 is the toolkit's folder browser
          // (App::choose_folder), not a control.
      },
      {
          {"", Event::Created, on_created},
          {"", Event::LeftPressed, DragWindowOnPress},
          {"图形按钮1", Event::Clicked, on_图形按钮1_clicked},
          {"图形按钮2", Event::Clicked, on_图形按钮2_clicked},
          {"图形按钮3", Event::Clicked, on_图形按钮3_clicked},
      },
      "Velk 安装",
  };
  TextStyle folder_font;
  folder_font.family = "Cambria";
  folder_font.font_px = 13;
  def.looks = {
      {"", {}, {}, art_setup::install_background},
      {"图形按钮2", art_setup::browse_normal, art_setup::browse_hover},
      {"编辑框1", {}, {}, {}, folder_font},
  };
  return def;
}

}  // namespace

const FormDef& InstallWindowDef() {
  static const FormDef def = make_install_window();
  return def;
}

}  // namespace velk
