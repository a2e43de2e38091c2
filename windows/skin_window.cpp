#include "windows/skin_window.h"

#include <string>

#include "art/main_window.h"
#include "art/skin_window.h"
#include "platform/ini.h"
#include "platform/paths.h"
#include "shell/main_window.h"
#include "shell/shared_state.h"
#include "shell/skin_pictures.h"

namespace velk {

using namespace tk;
namespace art_sw = art::skin_window;

namespace {

// The thumbnails in the order the save looks at them, with their skins.
constexpr const char* kThumbnails[5] = {"图片框3", "图片框4", "图片框5", "图片框6", "图片框7"};
constexpr const char* kSkinNames[5] = {"皮肤1", "皮肤2", "皮肤3", "皮肤4", "皮肤5"};

int thumbnail_index(const Control& c) {
  for (int i = 0; i < 5; ++i)
    if (c.name() == kThumbnails[i]) return i;
  return -1;
}

// The mark lies over the chosen thumbnail, or nowhere.
void place_mark(Form& w, int chosen) {
  Control& mark = w["选中标记"];
  if (chosen < 0) {
    mark.move(0, 0, 0, 0);
    return;
  }
  const Control& thumbnail = w[kThumbnails[chosen]];
  mark.move(thumbnail.left(), thumbnail.top(), thumbnail.width(), thumbnail.height());
}

// 250 px right of the home window's left edge, and (ours to choose) level
// with the home window's middle.
void on_created(EventArgs& e) {
  const Control& home = MainWindow().window();
  Control& w = e.form.window();
  w.set_left(home.left() + 250);
  w.set_top(home.top() + (home.height() - w.height()) / 2);
  for (int i = 0; i < 5; ++i) e.form[kThumbnails[i]].set_picture(Bytes(SkinPictureFor(kSkinNames[i])));
}

// A preview: the home window and this window take the skin; nothing is kept.
void on_thumbnail_pressed(EventArgs& e) {
  const int chosen = thumbnail_index(e.control);
  const Bytes skin(SkinPictureFor(kSkinNames[chosen]));
  MainWindow().window().set_background_picture(skin);
  e.form.window().set_background_picture(skin);
  for (int i = 0; i < 5; ++i) e.form[kThumbnails[i]].set_disabled(i == chosen);
  place_mark(e.form, chosen);
}

// Save: the chosen skin goes into the skin file; no choice, no save.
void on_图片框1_left_pressed(EventArgs& e) {
  Form& w = e.form;
  for (int i = 0; i < 5; ++i) {
    if (!w[kThumbnails[i]].disabled()) continue;
    SkinName = kSkinNames[i];
    const Bytes skin(SkinPictureFor(SkinName));
    MainWindow().window().set_background_picture(skin);
    w.window().set_background_picture(skin);
    write_ini(run_directory() + "\\velkEc.ec", "Marun", "皮肤", SkinName);
    app().close(w);
    return;
  }
}

// Close without saving: a previewed skin stays on the home window.
void on_图形按钮15_clicked(EventArgs& e) {
  RestoreHomeHintsSoon();
  app().close(e.form);
}

FormDef make_skin_window() {
  constexpr Pointer Hand = Pointer::Hand;
  FormDef def{
      "SkinWindow",
      {50, 50, 400, 250},
      {
          Spoken("保存", {"图片框1", Kind::PictureBox, 276, 163, 120, 70, "", Hand}),
          {"图片框122", Kind::PictureBox, 2, 0, 40, 40},
          Spoken("关闭", {"图形按钮15", Kind::PictureButton, 360, 0, 40, 40, "", Hand}),
          // The selection mark over the chosen thumbnail (the choice itself
          // is the thumbnail's disabled state); it takes the chosen one's
          // clicks, as a disabled thumbnail takes none.
          {"选中标记", Kind::PictureBox, 0, 0, 0, 0},
          Spoken(kSkinNames[4], {"图片框7", Kind::PictureBox, 141, 163, 120, 70, "", Hand, kStretchPicture}),
          Spoken(kSkinNames[3], {"图片框6", Kind::PictureBox, 4, 163, 120, 70, "", Hand, kStretchPicture}),
          Spoken(kSkinNames[2], {"图片框5", Kind::PictureBox, 276, 77, 120, 70, "", Hand, kStretchPicture}),
          Spoken(kSkinNames[1], {"图片框4", Kind::PictureBox, 141, 77, 120, 70, "", Hand, kStretchPicture}),
          Spoken(kSkinNames[0], {"图片框3", Kind::PictureBox, 4, 77, 120, 70, "", Hand, kStretchPicture}),
      },
      {
          {"", Event::Created, on_created},
          {"", Event::LeftPressed, DragWindowOnPress},
          {"图片框1", Event::LeftPressed, on_图片框1_left_pressed},
          {"图形按钮15", Event::Clicked, on_图形按钮15_clicked},
      },
      "皮肤设置",
  };
  for (const char* thumbnail : kThumbnails) def.bindings.push_back({thumbnail, Event::LeftPressed, on_thumbnail_pressed});
  def.looks = {
      {"", {}, {}, art_sw::background},
      {"图片框1", art_sw::save},
      {"图片框122", art::main_window::logo},
      {"图形按钮15", art_sw::close_normal, art_sw::close_hover},
      {"选中标记", art_sw::selected},
  };
  // A window of the home window's, opened beside it.
  def.role = WindowRole::Dialog;
  // Escape closes it as its close button does.
  def.escape_button = "图形按钮15";
  return def;
}

}  // namespace

const FormDef& SkinWindowDef() {
  static const FormDef def = make_skin_window();
  return def;
}

}  // namespace velk
