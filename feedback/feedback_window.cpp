#include "feedback/feedback_window.h"

#include "art/feedback_window.h"
#include "feedback/feedback_mail.h"

namespace velk {

using namespace tk;
namespace art_fw = art::feedback_window;

namespace {

constexpr Pointer Hand = Pointer::Hand;

void on_图形按钮15_clicked(EventArgs&) { app().exit_program(0); }

// Starts the send on a worker and returns at once. One send at a time: the
// button takes no press until the user has been told how it went.
void on_图形按钮1_clicked(EventArgs& e) {
  Form& w = e.form;
  w["图形按钮1"].set_disabled(true);
  app().start_worker([window = w.id(), comment = w["编辑框1"].text(), contact = w["编辑框2"].text()](
                         Worker& worker) { SendFeedback(worker, window, comment, contact); });
}

// The send button shows that a send is under way.
void on_created(EventArgs& e) {
  Control& send = e.form["图形按钮1"];
  send.set_button_pictures(Bytes(art_fw::send_normal), Bytes(art_fw::send_hover), Bytes(art_fw::send_hover),
                           Bytes(art_fw::send_busy));
}

// 11 px: the contact caption's five characters fit its 57 pixels.
TextStyle caption_style() {
  TextStyle s;
  s.color = 0x2A3445;
  s.font_px = 11;
  s.bold = true;
  return s;
}

TextStyle hint_style() {
  TextStyle s;
  s.color = 0x7A8699;
  s.font_px = 12;
  return s;
}

FormDef make_feedback_window() {
  FormDef def{
      "FeedbackWindow",
      {50, 50, 500, 400},
      {
          Spoken("关闭", {"图形按钮15", Kind::PictureButton, 458, 0, 40, 40, "", Hand}),
          {"透明标签1", Kind::TransparentLabel, 7, 58, 65, 12, "", Pointer::Arrow, 0, "反馈内容："},
          {"透明标签3", Kind::TransparentLabel, 61, 56, 272, 16, "", Pointer::Arrow, 0,
           "（你使Velk过程中产生的任何疑问或给我们建议）"},
          Spoken("反馈内容", {"编辑框1", Kind::EditBox, 5, 76, 490, 140, "", Pointer::IBeam, kMultiline}),
          {"透明标签2", Kind::TransparentLabel, 7, 227, 57, 12, "", Pointer::Arrow, 0, "联系方式："},
          {"透明标签4", Kind::TransparentLabel, 60, 228, 112, 12, "", Pointer::Arrow, 0, "（QQ/手机）"},
          Spoken("联系方式（QQ/手机）", {"编辑框2", Kind::EditBox, 5, 244, 490, 24, "", Pointer::IBeam}),
          Spoken("提交", {"图形按钮1", Kind::PictureButton, 5, 363, 490, 30, "", Hand}),
      },
      {
          {"", Event::Created, on_created},
          {"", Event::LeftPressed, DragWindowOnPress},
          {"图形按钮15", Event::Clicked, on_图形按钮15_clicked},
          {"图形按钮1", Event::Clicked, on_图形按钮1_clicked},
      },
      "用户反馈与建议",
  };
  def.looks = {
      {"", {}, {}, art_fw::background},
      {"图形按钮15", art_fw::close_normal, art_fw::close_hover},
      {"透明标签1", {}, {}, {}, caption_style()},
      {"透明标签3", {}, {}, {}, hint_style()},
      {"透明标签2", {}, {}, {}, caption_style()},
      {"透明标签4", {}, {}, {}, hint_style()},
  };
  return def;
}

}  // namespace

const FormDef& FeedbackWindowDef() {
  static const FormDef def = make_feedback_window();
  return def;
}

}  // namespace velk
