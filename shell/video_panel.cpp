#include "shell/video_panel.h"

#include <string>

#include "art/main_window.h"
#include "shell/browser_window.h"
#include "shell/main_window.h"
#include "shell/shared_state.h"

namespace velk {

using namespace tk;
namespace art_mw = art::main_window;

namespace {

constexpr const char* kFocus[4] = {nullptr, "热播焦点1", "热播焦点2", "热播焦点3"};
constexpr const char* kThumbnail[4] = {nullptr, "热播省略1", "热播省略2", "热播省略3"};
constexpr const char* kThumbnailMark[4] = {nullptr, "热播省略标记1", "热播省略标记2", "热播省略标记3"};

// The four video tiles, their texts' index and where the zoom goes beside them.
struct VideoTile {
  const char* name;
  int index;  // in VideoTexts.VideoTileLink / VideoTileTitle
  int zoom_left;
};
constexpr VideoTile kTiles[] = {{"热播6", 0, 103}, {"热播77", 1, 208}, {"热播8", 2, -1}, {"热播9", 3, 104}};

std::string quick_label(int n) { return "焦点快看标签" + std::to_string(n); }

void open_if_any(const PublishedText& link) {
  OpenPortalLink(link.get());
}

bool any_thumbnail_disabled(Form& w) {
  return w[kThumbnail[1]].disabled() || w[kThumbnail[2]].disabled() || w[kThumbnail[3]].disabled();
}

// Focus slots 2, 3 and 1 in turn, 3 s each, paused while the user points at
// a thumbnail (one is disabled then): a step is skipped when a thumbnail is
// marked, and after a skipped last step the timer stays stopped until a
// re-arm hover.
Resumable on_热播焦点时钟1_fired(EventArgs e) {
  struct Step {
    int park, show;  // the slot parked and the slot shown, whose title shows
  };
  static constexpr Step kSteps[] = {{1, 2}, {2, 3}, {3, 1}};
  Form& w = e.form;
  e.control.set_timer_period(0);
  for (const Step& step : kSteps) {
    if (any_thumbnail_disabled(w)) continue;
    w["热播片名1"].set_caption(VideoTexts.FocusTitle[step.show].get());
    w[kFocus[step.park]].set_left(-500);
    w[kFocus[step.show]].set_left(0);
    if (&step == &kSteps[2]) {
      w["热播焦点时钟1"].set_timer_period(3000);
    } else {
      co_await Wait(3000);
    }
  }
}

// A thumbnail's mark: disabled, with the mark control laid over it to take
// the pointer's moves (a disabled control lets them through to the strip
// beneath, whose re-arm hover would clear every mark).
void set_marked(Form& w, int n, bool marked) {
  Control& thumbnail = w[kThumbnail[n]];
  thumbnail.set_disabled(marked);
  Control& mark = w[kThumbnailMark[n]];
  if (marked)
    mark.move(thumbnail.left(), thumbnail.top(), thumbnail.width(), thumbnail.height());
  else
    mark.move(0, 0, 0, 0);
}

// Pointing at thumbnail N shows its slot and marks the thumbnail for 300 ms;
// moves in the meantime run the handler again, and the marks clear 300 ms
// after the last one.
Resumable thumbnail_hover(EventArgs e, int n) {
  Form& w = e.form;
  w["热播片名1"].set_caption(VideoTexts.FocusTitle[n].get());
  for (int other : {3, 2, 1})
    if (other != n) w[kFocus[other]].set_left(-500);
  w[kFocus[n]].set_left(0);
  set_marked(w, n, true);
  for (int before = 1; before < n; ++before) set_marked(w, before, false);
  co_await Wait(300);
  for (int after = n; after <= 3; ++after) set_marked(w, after, false);
}

// A move over a marked thumbnail is the thumbnail's own.
void on_mark_mouse_moved(EventArgs& e, int n) {
  app().raise_event(e.form[kThumbnail[n]], Event::MouseMoved);
}

void on_rearm_hover(EventArgs& e) {
  Form& w = e.form;
  for (int n = 1; n <= 3; ++n) set_marked(w, n, false);
  w["热播焦点时钟1"].set_timer_period(3000);
}

// The zoom beside a tile, while the pointer moves over it; it goes 300 ms
// after the last move. Only a tile with a title has one.
Resumable tile_zoom(EventArgs e, VideoTile tile) {
  const Text title = VideoTexts.VideoTileTitle[tile.index].get();
  if (title.empty()) co_return;
  Form& w = e.form;
  Control& zoom = w["放大"];
  zoom.move(std::nullopt, std::nullopt, 210, 120);
  zoom.set_visible(true);
  zoom.set_picture(w[tile.name].picture());
  w["放大详情"].set_caption(title);
  zoom.move(tile.zoom_left, 223);
  co_await Wait(300);
  zoom.set_visible(false);
}

// Quick-view titles: grey under the pointer, black with blue text (1-3) or
// black (4-13) when the pointer is back on the panel.
Handler quick_label_hover(int n) {
  return [n](EventArgs& e) {
    e.control.set_back_color(0xC0C0C0);
    if (n <= 3) e.control.set_text_color(0xFFFFFF);
  };
}

void on_热播外形图片框9_mouse_moved(EventArgs& e) {
  for (int n = 1; n <= 13; ++n) {
    Control& label = e.form[quick_label(n)];
    label.set_back_color(0x000000);
    if (n <= 3) label.set_text_color(0x0088FF);
  }
}

TextStyle quick_label_style(bool top_three) {
  TextStyle s;
  s.color = top_three ? 0x0088FF : 0xE8ECF2;
  s.font_px = 12;
  s.indent_px = 4;
  return s;
}

TextStyle title_line_style() {
  TextStyle s;
  s.color = 0xFFFFFF;
  s.font_px = 13;
  s.bold = true;
  return s;
}

}  // namespace

FormPart VideoPanelPart() {
  constexpr Pointer Hand = Pointer::Hand;
  constexpr unsigned Fill = kFillPicture;
  FormPart part{
      "video panel",
      {
          // Rows from the top of the z-order down; the full-panel picture
          // lies behind everything else.
          {"放大", Kind::PictureBox, 16, 135, 0, 0, "网购精选", Pointer::Arrow, Fill},
          // Over a marked thumbnail, taking its moves; nowhere otherwise.
          {"热播省略标记1", Kind::TransparentLabel, 0, 0, 0, 0, "网购精选", Hand},
          {"热播省略标记2", Kind::TransparentLabel, 0, 0, 0, 0, "网购精选", Hand},
          {"热播省略标记3", Kind::TransparentLabel, 0, 0, 0, 0, "网购精选", Hand},
          {"放大详情", Kind::Label, -1, 98, 210, 20, "放大"},
          Decorative({"热播片名1", Kind::TransparentLabel, 6, 207, 310, 18, "网购精选"}),
          {"热播省略1", Kind::PictureBox, 321, 201, 30, 30, "网购精选", Hand, Fill},
          {"热播省略2", Kind::PictureBox, 355, 201, 30, 30, "网购精选", Hand, Fill},
          {"热播省略3", Kind::PictureBox, 389, 201, 30, 30, "网购精选", Hand, Fill},
          {"省略外形1", Kind::PictureBox, 319, 201, 101, 31, "网购精选"},
          Decorative({"省略外形", Kind::PictureButton, 5, 201, 414, 34, "网购精选"}),
          Spoken("热播视频", {"热播焦点1", Kind::PictureBox, 0, 0, 417, 240, "网购精选", Hand, Fill}, AccessRole::Link),
          Spoken("热播视频", {"热播焦点2", Kind::PictureBox, 0, 0, 417, 240, "网购精选", Hand, Fill}, AccessRole::Link),
          Spoken("热播视频", {"热播焦点3", Kind::PictureBox, 0, 0, 417, 240, "网购精选", Hand, Fill}, AccessRole::Link),
          Spoken("视频", {"热播6", Kind::PictureBox, 0, 243, 102, 100, "网购精选", Hand, Fill}, AccessRole::Link),
          Spoken("视频", {"热播77", Kind::PictureBox, 105, 243, 102, 100, "网购精选", Hand, Fill}, AccessRole::Link),
          Spoken("视频", {"热播8", Kind::PictureBox, 210, 243, 102, 100, "网购精选", Hand, Fill}, AccessRole::Link),
          Spoken("视频", {"热播9", Kind::PictureBox, 315, 243, 102, 100, "网购精选", Hand, Fill}, AccessRole::Link),
          {"焦点快看标签3", Kind::Label, 445, 72, 170, 19, "网购精选", Hand},
          {"焦点快看标签4", Kind::Label, 448, 124, 170, 19, "网购精选", Hand},
          {"焦点快看标签5", Kind::Label, 448, 146, 170, 19, "网购精选", Hand},
          {"焦点快看标签6", Kind::Label, 448, 168, 170, 19, "网购精选", Hand},
          {"焦点快看标签7", Kind::Label, 448, 191, 170, 19, "网购精选", Hand},
          {"焦点快看标签8", Kind::Label, 448, 213, 170, 19, "网购精选", Hand},
          {"焦点快看标签9", Kind::Label, 448, 235, 170, 19, "网购精选", Hand},
          {"焦点快看标签10", Kind::Label, 448, 257, 170, 19, "网购精选", Hand},
          {"焦点快看标签11", Kind::Label, 448, 279, 170, 19, "网购精选", Hand},
          {"焦点快看标签12", Kind::Label, 448, 301, 170, 19, "网购精选", Hand},
          {"焦点快看标签13", Kind::Label, 448, 323, 170, 19, "网购精选", Hand},
          {"热播榜", Kind::PictureBox, 420, 103, 200, 19, "网购精选"},
          {"图片框快看2", Kind::PictureBox, 423, 47, 20, 19, "网购精选"},
          {"图片框快看3", Kind::PictureBox, 423, 72, 20, 19, "网购精选"},
          {"焦点快看标签1", Kind::Label, 445, 24, 170, 19, "热播外形图片框9", Hand},
          {"焦点快看标签2", Kind::Label, 445, 47, 170, 19, "热播外形图片框9", Hand},
          {"焦点快看", Kind::PictureBox, 420, 0, 200, 19, "热播外形图片框9"},
          {"图片框快看1", Kind::PictureBox, 423, 24, 20, 19, "热播外形图片框9"},
          {"热播系列号图片框3", Kind::PictureBox, 421, 125, 23, 217, "热播外形图片框9"},
          Decorative({"热播外形图片框9", Kind::PictureBox, 0, 0, 620, 345, "网购精选"}),
          TimerRow("热播焦点时钟1", 300),
      },
      {
          {"热播外形图片框9", art_mw::video_panel},
          {"焦点快看", art_mw::video_quick_head},
          {"热播榜", art_mw::video_rank_head},
          {"图片框快看1", art_mw::video_quick_mark},
          {"图片框快看2", art_mw::video_quick_mark},
          {"图片框快看3", art_mw::video_quick_mark},
          {"热播系列号图片框3", art_mw::video_rank_numbers},
          {"省略外形1", art_mw::video_thumb_strip},
          {"省略外形", art_mw::video_title_strip, art_mw::video_title_strip},
          {"热播片名1", {}, {}, {}, title_line_style()},
          {"放大详情", {}, {}, {}, CaptionStripStyle(12, 6)},
      },
      {
          {"热播焦点时钟1", Event::TimerFired, on_热播焦点时钟1_fired},
          {"热播外形图片框9", Event::MouseMoved, on_热播外形图片框9_mouse_moved},
          {"省略外形1", Event::MouseMoved, on_rearm_hover},
          {"省略外形", Event::MouseMoved, on_rearm_hover},
      },
  };
  for (int n = 1; n <= 3; ++n) {
    part.bindings.push_back({kFocus[n], Event::MouseMoved, on_rearm_hover});
    part.bindings.push_back({kFocus[n], Event::LeftPressed,
                             [n](EventArgs&) { open_if_any(VideoTexts.FocusLink[n]); }});
    part.bindings.push_back({kThumbnail[n], Event::MouseMoved, [n](EventArgs& e) { thumbnail_hover(e, n); }});
    part.bindings.push_back({kThumbnailMark[n], Event::MouseMoved, [n](EventArgs& e) { on_mark_mouse_moved(e, n); }});
  }
  for (const VideoTile& tile : kTiles) {
    part.bindings.push_back({tile.name, Event::MouseMoved, [tile](EventArgs& e) { tile_zoom(e, tile); }});
    part.bindings.push_back({tile.name, Event::LeftPressed,
                             [index = tile.index](EventArgs&) { open_if_any(VideoTexts.VideoTileLink[index]); }});
  }
  for (int n = 1; n <= 13; ++n) {
    part.bindings.push_back({quick_label(n), Event::MouseMoved, quick_label_hover(n)});
    part.bindings.push_back({quick_label(n), Event::LeftPressed,
                             [n](EventArgs&) { open_if_any(VideoTexts.QuickLink[n]); }});
    part.looks.push_back({quick_label(n), {}, {}, {}, quick_label_style(n <= 3)});
  }
  return part;
}

}  // namespace velk
