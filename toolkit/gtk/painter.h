#pragma once
// Draws the control model with cairo. Every drawn control has a GDK window of
// its own, so to look see-through it paints, within its own area, everything
// of the model that lies beneath it (parents, lower siblings and their
// children) before its own content: a transparent label over a skin shows the
// skin, a button's transparent corners show what is under them.
#include <cairo.h>
#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <vector>
#include <memory>
#include <optional>
#include <utility>

#include "toolkit/control.h"

namespace velk::tk {

class PictureCache {
 public:
  ~PictureCache();
  enum Slot { kPicture, kBackground, kHover, kPressed, kDisabled, kSlotCount };
  // A picture ready to draw and where it goes in its control.
  struct Placed {
    cairo_surface_t* surface = nullptr;
    Rect place;
  };
  // The picture of a control's slot as drawn: at its own size from the top
  // left, or, as the background of a `box`-sized control, placed by the
  // background rule (a larger picture scaled to cover the box). Only
  // the drawn form is kept: a JPEG is decoded at the smallest scale that
  // still covers the box, scaled once, and its full-size pixels let go.
  // Empty when the bytes do not decode.
  // `screen`: the surface being painted. A picture drawn onto the screen is
  // kept there (on the display server) from its first paint on, so that
  // every later paint is a copy on the server rather than an upload.
  // `box`: the control's size. A picture drawn at its own size is decoded
  // only as far as the box shows it.
  // How a picture goes into its control.
  enum class Fit {
    kOwnSize,     // at its own size from the top left, cut at the box
    kBackground,  // the background rule (picture.h)
    kCover,       // scaled to cover the box, centred, whatever its size
    kStretch,     // the whole picture scaled to the box in both directions
  };
  Placed get(const Control& c, Slot slot, const Bytes& bytes, Size box, Fit fit,
             cairo_surface_t* screen = nullptr);
  // A control's caption as drawn (text, backdrop, underline), kept until
  // any of what it was drawn from changes: a frame then copies it instead
  // of laying the text out again. `draw` draws it at the origin.
  struct CaptionKey {
    Text text;
    Size box;
    uint32_t color = 0;
    bool underline = false;
    bool multiline = false;
    bool link = false;
    int font_px = 0, indent_px = 0;
    bool bold = false, vcenter = true;
    int align = 0;
    uint32_t backdrop = 0;
    friend bool operator==(const CaptionKey&, const CaptionKey&) = default;
  };
  cairo_surface_t* caption(const Control& c, const CaptionKey& key, cairo_surface_t* screen,
                           const std::function<void(cairo_t*)>& draw);
  void forget(const Control& c);

 private:
  // Decodes and places a picture (no caching). `scale`: the screen's
  // scale factor; a picture scaled to its box is decoded for that many
  // pixels per point, so that it stays sharp on a HiDPI screen.
  static Placed make(const Bytes& bytes, Size box, Fit fit, cairo_surface_t* screen, int scale);
  // The same, read back from the drawn-picture store when it has it there,
  // and kept in it when not.
  static Placed make_stored(const Bytes& bytes, Size box, Fit fit, cairo_surface_t* screen, int scale);
  struct Caption {
    CaptionKey key;
    cairo_surface_t* surface = nullptr;
  };
  std::map<const Control*, Caption> captions_;
  struct Entry {
    Placed placed;
    Size box;  // the box it was made for
    Fit fit = Fit::kOwnSize;
    int scale = 1;
  };
  std::map<std::pair<const Control*, int>, Entry> entries_;
  // Large pictures (the skins) as drawn, by their content: a picture shown
  // again, in any control of the same size, is a copy instead of a decode.
  // The skin chooser's previews switch among five; each is decoded once.
  struct SharedKey {
    std::size_t hash = 0, size = 0;
    Size box;
    Fit fit = Fit::kOwnSize;
    int scale = 1;
    bool on_server = false;
    bool operator<(const SharedKey& o) const;
  };
  struct Shared {
    Placed placed;
    uint64_t used = 0;
  };
  std::map<SharedKey, Shared> shared_;
  uint64_t uses_ = 0;
};

// Loads the fonts of these caption styles in the background of the event
// loop (one style per idle turn), drawn onto a surface of the same kind as
// `window`'s (on the display server), so that the first caption drawn in a
// new size or weight does not stall a frame while its font is opened.
void warm_caption_fonts(const std::vector<TextStyle>& styles, GtkWidget* window);

class Painter {
 public:
  explicit Painter(PictureCache& cache) : cache_(cache) {}
  // `cr` is in the control's own coordinates (a GTK draw handler's).
  void paint_control_area(cairo_t* cr, const Control& c);
  // The keyboard's focus on the control: a rounded ring just inside its
  // edge, light over dark, so that it shows on every skin.
  static void paint_focus_ring(cairo_t* cr, const Control& c);
  // The whole window as the model has it (tests, shapes).
  void paint_window(cairo_t* cr, const Control& window);

 private:
  void paint_subtree(cairo_t* cr, const Control& c);
  // The window down to `c` and the siblings beneath it, in c's area; with
  // `with_own`, c's own content on top.
  void paint_beneath(cairo_t* cr, const Control& c, bool with_own);
  void paint_own(cairo_t* cr, const Control& c);
  void paint_picture(cairo_t* cr, const Control& c, PictureCache::Slot slot, const Bytes& bytes,
                     PictureCache::Fit fit);
  void paint_caption(cairo_t* cr, const Control& c, uint32_t color, bool underline);
  void draw_caption(cairo_t* cr, const Control& c, uint32_t color, bool underline);

  PictureCache& cache_;
};

}  // namespace velk::tk
