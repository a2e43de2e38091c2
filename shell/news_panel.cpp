#include "shell/news_panel.h"

#include <string>

#include "art/main_window.h"
#include "shell/browser_window.h"
#include "shell/main_window.h"

namespace velk {

using namespace tk;
namespace art_mw = art::main_window;

namespace {

// The relay labels and the hyperlink box each one fills.
struct Relay {
  const char* label;
  const char* link;
};
constexpr Relay kRelays[] = {
    {"图闻标签1", "超级图闻1"}, {"图闻标签2", "超级图闻2"}, {"头条标签1", "超级头条1"},
    {"头条标签2", "超级头条2"}, {"头条标签3", "超级头条3"}, {"头条标签4", "超级头条4"},
    {"头条标签5", "超级头条5"}, {"标签焦点1", "超级焦点1"}, {"标签焦点2", "超级焦点2"},
    {"标签焦点3", "超级焦点3"},
};

// The picture (or headline) clicked and the hyperlink box whose address it opens.
struct ClickTarget {
  const char* clicked;
  const char* link;
};
constexpr ClickTarget kClicks[] = {
    {"焦点1", "超级焦点1"}, {"焦点2", "超级焦点2"}, {"焦点3", "超级焦点3"},
    {"图闻1", "超级图闻1"}, {"图闻2", "超级图闻2"},
    {"超级头条1", "超级头条1"}, {"超级头条2", "超级头条2"}, {"超级头条3", "超级头条3"},
    {"超级头条4", "超级头条4"}, {"超级头条5", "超级头条5"},
    // A caption strip lies over its picture and takes the click itself; it
    // opens the same address as the picture.
    {"超级焦点1", "超级焦点1"}, {"超级焦点2", "超级焦点2"}, {"超级焦点3", "超级焦点3"},
    {"超级图闻1", "超级图闻1"}, {"超级图闻2", "超级图闻2"},
};

// A relay label's feedback: the worker sends the link's text and address by
// reference and waits until they are taken.
Handler relay_into(const char* link) {
  return [link](EventArgs& e) {
    const Text& text = *reinterpret_cast<const Text*>(e.wparam);
    const Text& address = *reinterpret_cast<const Text*>(e.lparam);
    Control& box = e.form[link];
    box.set_caption(text);
    box.set_link_address(address);
  };
}

Handler open_link_of(const char* link) {
  return [link](EventArgs& e) {
    OpenPortalLink(e.form[link].link_address());
  };
}

// Focus pictures 2, 3 and 1 in turn, about 3 s each, for the life of the
// window; each caption strip moves with its picture.
Resumable on_时钟4_fired(EventArgs e) {
  Form& w = e.form;
  e.control.set_timer_period(0);
  w["焦点1"].set_left(-500);
  w["焦点2"].set_left(6);
  co_await Wait(3000);
  w["焦点2"].set_left(-500);
  w["焦点3"].set_left(6);
  co_await Wait(3000);
  w["焦点1"].set_left(6);
  w["焦点3"].set_left(-500);
  w["时钟4"].set_timer_period(3000);
}

TextStyle headline(bool lead) {
  TextStyle s;
  s.color = lead ? 0xB0242B : 0x1A3A7A;
  s.font_px = lead ? 15 : 14;
  s.bold = lead;
  return s;
}

}  // namespace

FormPart NewsPanelPart() {
  constexpr Pointer Hand = Pointer::Hand;
  constexpr unsigned Fill = kFillPicture;
  FormPart part{
      "news panel",
      {
          // Rows from the top of the z-order down: the headline links lie
          // over the labels behind their rows.
          SpokenBy("超级焦点1", {"焦点1", Kind::PictureBox, 6, 6, 298, 198, "风云时讯", Hand, Fill}, AccessRole::Link),
          SpokenBy("超级焦点2", {"焦点2", Kind::PictureBox, -500, 6, 298, 198, "风云时讯", Hand, Fill}, AccessRole::Link),
          SpokenBy("超级焦点3", {"焦点3", Kind::PictureBox, -500, 6, 298, 198, "风云时讯", Hand, Fill}, AccessRole::Link),
          Decorative({"超级焦点1", Kind::HyperlinkBox, 0, 175, 300, 24, "焦点1", Hand}),
          Decorative({"超级焦点2", Kind::HyperlinkBox, 0, 175, 300, 24, "焦点2", Hand}),
          Decorative({"超级焦点3", Kind::HyperlinkBox, 0, 175, 300, 24, "焦点3", Hand}),
          {"超级头条1", Kind::HyperlinkBox, 311, 25, 288, 24, "风云时讯", Hand},
          {"超级头条2", Kind::HyperlinkBox, 312, 91, 288, 24, "风云时讯", Hand},
          {"超级头条3", Kind::HyperlinkBox, 312, 158, 288, 24, "风云时讯", Hand},
          {"超级头条4", Kind::HyperlinkBox, 312, 224, 288, 24, "风云时讯", Hand},
          {"超级头条5", Kind::HyperlinkBox, 312, 291, 288, 24, "风云时讯", Hand},
          SpokenBy("超级图闻1", {"图闻1", Kind::PictureBox, 6, 209, 146, 124, "风云时讯", Hand, Fill}, AccessRole::Link),
          SpokenBy("超级图闻2", {"图闻2", Kind::PictureBox, 158, 209, 146, 124, "风云时讯", Hand, Fill}, AccessRole::Link),
          Decorative({"超级图闻1", Kind::HyperlinkBox, 0, 106, 146, 16, "图闻1", Hand}),
          Decorative({"超级图闻2", Kind::HyperlinkBox, 0, 106, 146, 16, "图闻2", Hand}),
          {"标签头条", Kind::Label, 310, 6, 304, 61, "风云时讯"},
          {"标签头条1", Kind::Label, 310, 73, 304, 61, "风云时讯"},
          {"标签头条2", Kind::Label, 310, 139, 304, 61, "风云时讯"},
          {"标签头条3", Kind::Label, 310, 205, 304, 61, "风云时讯"},
          {"标签头条4", Kind::Label, 310, 272, 304, 61, "风云时讯"},
          {"超级列表框头条4", Kind::ListView, 312, 296, 280, 24, "风云时讯"},
          // Beyond the panel's width: never seen.
          {"外形框3", Kind::ShapeBox, 640, 32, 48, 240, "风云时讯"},
          {"标签焦点2", Kind::Label, 8, 0, 40, 24, "外形框3"},
          {"标签焦点1", Kind::Label, 8, 24, 48, 24, "外形框3"},
          {"标签焦点3", Kind::Label, 8, 40, 48, 24, "外形框3"},
          {"头条标签1", Kind::Label, 8, 72, 32, 16, "外形框3"},
          {"头条标签2", Kind::Label, 8, 88, 32, 16, "外形框3"},
          {"头条标签3", Kind::Label, 8, 104, 32, 16, "外形框3"},
          {"头条标签4", Kind::Label, 8, 120, 32, 16, "外形框3"},
          {"头条标签5", Kind::Label, 8, 136, 32, 16, "外形框3"},
          {"图闻标签1", Kind::Label, 8, 160, 40, 16, "外形框3"},
          {"图闻标签2", Kind::Label, 8, 176, 40, 16, "外形框3"},
          TimerRow("时钟4", 3000),
      },
      {
          {"风云时讯", {}, {}, art_mw::news_panel},
          {"超级焦点1", {}, {}, {}, CaptionStripStyle(13, 8)},
          {"超级焦点2", {}, {}, {}, CaptionStripStyle(13, 8)},
          {"超级焦点3", {}, {}, {}, CaptionStripStyle(13, 8)},
          {"超级图闻1", {}, {}, {}, CaptionStripStyle(11, 4)},
          {"超级图闻2", {}, {}, {}, CaptionStripStyle(11, 4)},
          {"超级头条1", {}, {}, {}, headline(true)},
      },
      {
          {"时钟4", Event::TimerFired, on_时钟4_fired},
      },
  };
  for (int n = 2; n <= 5; ++n) part.looks.push_back({"超级头条" + std::to_string(n), {}, {}, {}, headline(false)});
  for (const Relay& r : kRelays) part.bindings.push_back({r.label, Event::Feedback, relay_into(r.link)});
  for (const ClickTarget& c : kClicks) part.bindings.push_back({c.clicked, Event::LeftPressed, open_link_of(c.link)});
  return part;
}

}  // namespace velk
