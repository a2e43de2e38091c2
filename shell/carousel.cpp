/*
 * Steps the home window through three panels with two arrows, in the order 外形框1, 风云时讯, 网购精选. Which
 * panel shows is read from where it stands: 风云时讯 and 网购精选 at (140, 215), 外形框1 at (200, 225). A
 * panel that is not shown is moved to a negative left position. An arrow is hidden at the end it
 * cannot pass.
 */
#include "shell/carousel.h"

#include "art/main_window.h"
#include "shell/main_window.h"

namespace velk {

using namespace tk;
namespace art_mw = art::main_window;

namespace {

bool stands_at(Control& c, int left, int top) { return c.left() == left && c.top() == top; }

// The checks run in this order so that one press moves one step. Swapped, a press from 外形框1 would
// bring in 风云时讯 and then at once move on to 网购精选.
void on_右箭头_clicked(EventArgs& e) {
  Form& w = e.form;
  CollapseSearchPopups(w);
  if (stands_at(w["风云时讯"], 140, 215)) {
    w["风云时讯"].set_left(-620);
    w["网购精选"].move(140, 215);
    w["右箭头"].set_visible(false);
  }
  if (stands_at(w["外形框1"], 200, 225)) {
    w["外形框1"].set_left(-500);
    w["风云时讯"].move(140, 215);
    w["左箭头"].set_visible(true);
  }
}

// Here too the order keeps one step per press: swapped, a press from 网购精选 would pass through 风云时讯
// straight to 外形框1.
void on_左箭头_clicked(EventArgs& e) {
  Form& w = e.form;
  CollapseSearchPopups(w);
  if (stands_at(w["风云时讯"], 140, 215)) {
    w["风云时讯"].set_left(-620);
    w["外形框1"].move(200, 225);
    w["左箭头"].set_visible(false);
    w["右箭头"].set_visible(true);
  }
  if (stands_at(w["网购精选"], 140, 215)) {
    w["网购精选"].set_left(-800);
    w["风云时讯"].move(140, 215);
    w["左箭头"].set_visible(true);
    w["右箭头"].set_visible(true);
  }
}

}  // namespace

FormPart CarouselPart() {
  constexpr Pointer Hand = Pointer::Hand;
  return {
      "carousel",
      {
          // The two panels, parked off-screen as designed.
          Spoken("热播视频", {"网购精选", Kind::ShapeBox, -800, 215, 620, 345}, AccessRole::Group),
          Spoken("新闻", {"风云时讯", Kind::ShapeBox, -800, 215, 620, 340}, AccessRole::Group),
          // Read before the panel they turn, left then right.
          ReadAt({1, 214}, Spoken("下一栏", {"右箭头", Kind::PictureButton, 859, 333, 40, 75, "", Hand})),
          ReadAt({0, 214}, Spoken("上一栏", {"左箭头", Kind::PictureButton, 1, 333, 40, 75, "", Hand})),
      },
      {
          {"右箭头", art_mw::arrow_right_normal, art_mw::arrow_right_hover},
          {"左箭头", art_mw::arrow_left_normal, art_mw::arrow_left_hover},
      },
      {
          {"右箭头", Event::Clicked, on_右箭头_clicked},
          {"左箭头", Event::Clicked, on_左箭头_clicked},
      },
  };
}

}  // namespace velk
