#include "toolkit/gtk/painter.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/codepage.h"
#include "toolkit/app.h"
#include "toolkit/gtk/drawn_picture_store.h"
#include "toolkit/gtk/transparent_paint.h"
#include "toolkit/picture.h"

namespace velk::tk {

namespace {

void set_rgb(cairo_t* cr, uint32_t rgb) {
  cairo_set_source_rgb(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0,
                       (rgb & 0xFF) / 255.0);
}

void fill_rect(cairo_t* cr, const Rect& r, uint32_t rgb) {
  set_rgb(cr, rgb);
  cairo_rectangle(cr, r.left, r.top, r.width, r.height);
  cairo_fill(cr);
}

cairo_surface_t* surface_from(const Image& img) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, img.width, img.height);
  cairo_surface_flush(s);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < img.height; ++y)
    std::memcpy(data + static_cast<size_t>(y) * stride, &img.pixels[static_cast<size_t>(y) * img.width],
                static_cast<size_t>(img.width) * 4);
  cairo_surface_mark_dirty(s);
  return s;
}

// A decoded image's pixels as a surface, without copying them: they are
// 0xAARRGGBB words with premultiplied colour, which is cairo's ARGB32 on
// this machine, so the surface takes over the image's buffer.
cairo_surface_t* surface_from(Image&& img) {
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, img.width) != img.width * 4) return surface_from(img);
  auto* pixels = new std::vector<uint32_t>(std::move(img.pixels));
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels->data()),
                                                          CAIRO_FORMAT_ARGB32, img.width, img.height, img.width * 4);
  static cairo_user_data_key_t owned_pixels;
  const auto release = [](void* p) { delete static_cast<std::vector<uint32_t>*>(p); };
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    release(pixels);  // an inert error surface, which draws nothing
    return s;
  }
  if (cairo_surface_set_user_data(s, &owned_pixels, pixels, release) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    const Image back{img.width, img.height, std::move(*pixels)};
    release(pixels);
    return surface_from(back);
  }
  return s;
}

}  // namespace

// ---------------------------------------------------------------- cache

namespace {
// Pictures from this size on are shared by content; up to this many are kept.
constexpr std::size_t kSharedFromBytes = 16 * 1024;
constexpr std::size_t kSharedKept = 12;
// Pictures drawn into boxes of this many points or more are kept as drawn
// between runs: reading them back is a fraction of decoding and scaling
// them. Only window-sized ones (a skin, a window's frame): the panels'
// pictures come and go with the portals' pages.
constexpr long kStoredFromPoints = 250000;
}  // namespace

bool PictureCache::SharedKey::operator<(const SharedKey& o) const {
  return std::tie(hash, size, box.width, box.height, fit, scale, on_server) <
         std::tie(o.hash, o.size, o.box.width, o.box.height, o.fit, o.scale, o.on_server);
}

PictureCache::~PictureCache() {
  for (auto& [key, e] : entries_)
    if (e.placed.surface) cairo_surface_destroy(e.placed.surface);
  for (auto& [key, s] : shared_) cairo_surface_destroy(s.placed.surface);
  for (auto& [c, caption] : captions_) cairo_surface_destroy(caption.surface);
}

cairo_surface_t* PictureCache::caption(const Control& c, const CaptionKey& key, cairo_surface_t* screen,
                                       const std::function<void(cairo_t*)>& draw) {
  auto it = captions_.find(&c);
  if (it != captions_.end()) {
    if (it->second.key == key) return it->second.surface;
    cairo_surface_destroy(it->second.surface);
    captions_.erase(it);
  }
  cairo_surface_t* surface =
      screen ? cairo_surface_create_similar(screen, CAIRO_CONTENT_COLOR_ALPHA, key.box.width, key.box.height)
             : cairo_image_surface_create(CAIRO_FORMAT_ARGB32, key.box.width, key.box.height);
  cairo_t* cr = cairo_create(surface);
  draw(cr);
  cairo_destroy(cr);
  captions_.emplace(&c, Caption{key, surface});
  return surface;
}

void PictureCache::forget(const Control& c) {
  if (auto it = captions_.find(&c); it != captions_.end()) {
    cairo_surface_destroy(it->second.surface);
    captions_.erase(it);
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->first.first == &c) {
      if (it->second.placed.surface) cairo_surface_destroy(it->second.placed.surface);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

namespace {

// `decoded` scaled to `to` pixels, on a new image surface; `decoded` goes.
cairo_surface_t* scaled_copy(cairo_surface_t* decoded, Size from, Size to) {
  cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, to.width, to.height);
  cairo_t* cr = cairo_create(out);
  cairo_scale(cr, static_cast<double>(to.width) / from.width, static_cast<double>(to.height) / from.height);
  cairo_set_source_surface(cr, decoded, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(decoded);
  return out;
}

// The pixels per point of the surface being painted (2 on a HiDPI screen).
int scale_of(cairo_surface_t* screen) {
  double x = 1, y = 1;
  if (screen) cairo_surface_get_device_scale(screen, &x, &y);
  return std::max(1, static_cast<int>(std::lround(x)));
}

// The same pixels on the surface's kind of the screen surface. Sizes are in
// points: a surface made similar to the screen takes its scale.
cairo_surface_t* moved_to(cairo_surface_t* image, cairo_surface_t* screen) {
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(image, &sx, &sy);
  const int w = static_cast<int>(std::lround(cairo_image_surface_get_width(image) / sx));
  const int h = static_cast<int>(std::lround(cairo_image_surface_get_height(image) / sy));
  cairo_surface_t* moved = cairo_surface_create_similar(screen, CAIRO_CONTENT_COLOR_ALPHA, w, h);
  if (cairo_surface_status(moved) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(moved);
    return image;
  }
  cairo_t* cr = cairo_create(moved);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, image, 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(image);
  return moved;
}

}  // namespace

PictureCache::Placed PictureCache::get(const Control& c, Slot slot, const Bytes& bytes, Size box,
                                       Fit fit, cairo_surface_t* screen) {
  if (bytes.empty() || box.width <= 0 || box.height <= 0) return {};
  const int scale = scale_of(screen);
  auto [it, made] = entries_.try_emplace({&c, slot});
  Entry& e = it->second;
  if (!made && e.box == box && e.fit == fit && e.scale == scale) return e.placed;
  if (e.placed.surface) cairo_surface_destroy(e.placed.surface);
  e = Entry{{}, box, fit, scale};
  // Made ready by a worker (for one pixel per point): only copied here.
  const PreparedPicture* ready =
      slot == kPicture && fit == Fit::kCover && scale == 1 ? c.prepared_picture().get() : nullptr;
  if (ready && ready->box == box) {
    e.placed = {surface_from(ready->image), ready->place};
    if (screen && cairo_surface_get_type(screen) != CAIRO_SURFACE_TYPE_IMAGE)
      e.placed.surface = moved_to(e.placed.surface, screen);
    return e.placed;
  }
  const bool on_server = screen && cairo_surface_get_type(screen) != CAIRO_SURFACE_TYPE_IMAGE;
  std::optional<SharedKey> shared_key;
  if (bytes.size() >= kSharedFromBytes) {
    shared_key = SharedKey{std::hash<std::string_view>{}(bytes), bytes.size(), box, fit, scale, on_server};
    if (auto found = shared_.find(*shared_key); found != shared_.end()) {
      found->second.used = ++uses_;
      e.placed = found->second.placed;
      cairo_surface_reference(e.placed.surface);
      return e.placed;
    }
  }
  e.placed = long{box.width} * box.height >= kStoredFromPoints ? make_stored(bytes, box, fit, screen, scale)
                                                               : make(bytes, box, fit, screen, scale);
  if (shared_key && e.placed.surface) {
    if (shared_.size() >= kSharedKept) {
      auto oldest = std::min_element(shared_.begin(), shared_.end(),
                                     [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
      cairo_surface_destroy(oldest->second.placed.surface);
      shared_.erase(oldest);
    }
    shared_[*shared_key] = Shared{e.placed, ++uses_};
    cairo_surface_reference(e.placed.surface);
  }
  return e.placed;
}

PictureCache::Placed PictureCache::make_stored(const Bytes& bytes, Size box, Fit fit, cairo_surface_t* screen,
                                               int scale) {
  const DrawnFor how{box, static_cast<int>(fit), scale};
  Placed placed;
  if (std::optional<DrawnPicture> stored = DrawnPictureStore::user().load(bytes, how)) {
    placed = {surface_from(std::move(stored->image)), stored->place};
    cairo_surface_set_device_scale(placed.surface, scale, scale);
  } else {
    placed = make(bytes, box, fit, nullptr, scale);
    if (!placed.surface) return {};
    cairo_surface_flush(placed.surface);
    const int stride = cairo_image_surface_get_stride(placed.surface);
    const int width = cairo_image_surface_get_width(placed.surface);
    if (stride == width * 4)
      DrawnPictureStore::user().keep(bytes, how, placed.place,
                                     reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(placed.surface)),
                                     width, cairo_image_surface_get_height(placed.surface));
  }
  if (screen && cairo_surface_get_type(screen) != CAIRO_SURFACE_TYPE_IMAGE)
    placed.surface = moved_to(placed.surface, screen);
  return placed;
}

PictureCache::Placed PictureCache::make(const Bytes& bytes, Size box, Fit fit, cairo_surface_t* screen,
                                        int scale) {
  // A built-in picture made at two pixels a point draws in its place.
  const std::optional<std::string_view> twin = scale > 1 ? SharpTwin(bytes) : std::nullopt;
  if (twin || (scale > 1 && fit != Fit::kOwnSize)) {
    // Placed by the picture's own size, in points, as on any screen; then
    // decoded and scaled for the screen's pixels.
    const std::optional<Size> natural = picture_size(bytes);
    if (!natural || natural->width <= 0 || natural->height <= 0) return {};
    const Rect place = fit == Fit::kBackground ? background_placement(*natural, box)
                       : fit == Fit::kCover    ? cover_placement(*natural, box)
                       : fit == Fit::kStretch  ? Rect{0, 0, box.width, box.height}
                                               : Rect{0, 0, std::min(natural->width, box.width),
                                                      std::min(natural->height, box.height)};
    if (place.width <= 0 || place.height <= 0) return {};
    const Size pixels{place.width * scale, place.height * scale};
    std::optional<Image> img;
    if (fit == Fit::kOwnSize) {
      // The twin at its own size, cut where the box ends.
      img = decode_picture(*twin, {}, pixels);
    } else {
      img = decode_picture(twin ? *twin : std::string_view(bytes), pixels);
    }
    if (!img) return {};
    const Size decoded{img->width, img->height};
    Placed placed{scaled_copy(surface_from(std::move(*img)), decoded, pixels), place};
    cairo_surface_set_device_scale(placed.surface, scale, scale);
    if (screen && cairo_surface_get_type(screen) != CAIRO_SURFACE_TYPE_IMAGE)
      placed.surface = moved_to(placed.surface, screen);
    return placed;
  }
  Placed placed;
  // A picture scaled to its box is decoded no larger than it must be; a
  // picture at its own size no further than the box shows it.
  auto img = fit == Fit::kOwnSize ? decode_picture(bytes, {}, box) : decode_picture(bytes, box);
  if (!img) return {};
  const Size natural{img->width, img->height};
  cairo_surface_t* decoded = surface_from(std::move(*img));
  img.reset();
  const Rect place = fit == Fit::kBackground ? background_placement(natural, box)
                     : fit == Fit::kCover    ? cover_placement(natural, box)
                     : fit == Fit::kStretch  ? Rect{0, 0, box.width, box.height}
                                             : Rect{0, 0, natural.width, natural.height};
  if (place.width <= 0 || place.height <= 0) {
    cairo_surface_destroy(decoded);
    return {};
  }
  placed.place = place;
  if (place.width == natural.width && place.height == natural.height) {
    placed.surface = decoded;
  } else {
    placed.surface = scaled_copy(decoded, natural, {place.width, place.height});
  }
  if (screen && cairo_surface_get_type(screen) != CAIRO_SURFACE_TYPE_IMAGE)
    placed.surface = moved_to(placed.surface, screen);
  return placed;
}

// ---------------------------------------------------------------- painting

void Painter::paint_picture(cairo_t* cr, const Control& c, PictureCache::Slot slot,
                            const Bytes& bytes, PictureCache::Fit fit) {
  const PictureCache::Placed p =
      cache_.get(c, slot, bytes, {c.width(), c.height()}, fit, cairo_get_target(cr));
  if (!p.surface) return;
  cairo_set_source_surface(cr, p.surface, p.place.left, p.place.top);
  cairo_paint(cr);
}

namespace {

PangoFontDescription* caption_font(const TextStyle& st) {
  PangoFontDescription* font = pango_font_description_from_string("Noto Sans CJK SC");
  pango_font_description_set_absolute_size(font, st.font_px * PANGO_SCALE);
  if (st.bold) pango_font_description_set_weight(font, PANGO_WEIGHT_BOLD);
  return font;
}

struct FontWarmUp {
  std::vector<TextStyle> pending;
  GtkWidget* window;  // held until the warm-up ends
};

gboolean warm_one_font(gpointer data) {
  auto* warm = static_cast<FontWarmUp*>(data);
  GdkWindow* target = gtk_widget_get_window(warm->window);
  // A window not shown by the time the loop idles is left cold.
  if (warm->pending.empty() || !target) {
    g_object_unref(warm->window);
    delete warm;
    return G_SOURCE_REMOVE;
  }
  const TextStyle st = warm->pending.back();
  warm->pending.pop_back();
  cairo_surface_t* surface = gdk_window_create_similar_surface(target, CAIRO_CONTENT_COLOR_ALPHA, 64, 32);
  cairo_t* cr = cairo_create(surface);
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = caption_font(st);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  const char* sample = "\xE6\x96\xB0\xE9\x97\xBB Velk 1";  // a CJK word, Latin letters, a digit
  pango_layout_set_text(layout, sample, -1);
  pango_cairo_show_layout(cr, layout);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  return G_SOURCE_CONTINUE;
}

}  // namespace

void warm_caption_fonts(const std::vector<TextStyle>& styles, GtkWidget* window) {
  auto* warm = new FontWarmUp{{}, GTK_WIDGET(g_object_ref(window))};
  for (const TextStyle& st : styles) {
    const bool known = std::any_of(warm->pending.begin(), warm->pending.end(), [&](const TextStyle& o) {
      return o.font_px == st.font_px && o.bold == st.bold;
    });
    if (!known) warm->pending.push_back(st);
  }
  g_idle_add_full(G_PRIORITY_LOW, warm_one_font, warm, nullptr);
}

void Painter::paint_caption(cairo_t* cr, const Control& c, uint32_t color, bool underline) {
  if (c.caption().empty() || c.width() <= 0 || c.height() <= 0) return;
  const TextStyle& st = c.style();
  const PictureCache::CaptionKey key{c.caption(), {c.width(), c.height()}, color, underline, c.multiline(),
                                     c.kind() == Kind::HyperlinkBox, st.font_px, st.indent_px, st.bold,
                                     st.vcenter, static_cast<int>(st.align), st.backdrop};
  cairo_surface_t* drawn = cache_.caption(c, key, cairo_get_target(cr),
                                          [&](cairo_t* into) { draw_caption(into, c, color, underline); });
  cairo_set_source_surface(cr, drawn, 0, 0);
  cairo_paint(cr);
}

void Painter::draw_caption(cairo_t* cr, const Control& c, uint32_t color, bool underline) {
  const TextStyle& st = c.style();
  std::string utf8 = gbk_to_utf8(c.caption());
  PangoLayout* layout = pango_cairo_create_layout(cr);
  PangoFontDescription* font = caption_font(st);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  const int indent = std::clamp(st.indent_px, 0, c.width());
  pango_layout_set_width(layout, (c.width() - 2 * indent) * PANGO_SCALE);
  if (c.multiline()) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    // A link's text too long for its box ends in an ellipsis rather than a cut glyph.
    pango_layout_set_ellipsize(layout, c.kind() == Kind::HyperlinkBox ? PANGO_ELLIPSIZE_END
                                                                       : PANGO_ELLIPSIZE_NONE);
    pango_layout_set_single_paragraph_mode(layout, TRUE);
  }
  pango_layout_set_alignment(layout, st.align == TextStyle::Align::Center  ? PANGO_ALIGN_CENTER
                                     : st.align == TextStyle::Align::Right ? PANGO_ALIGN_RIGHT
                                                                           : PANGO_ALIGN_LEFT);
  if (underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  int text_w, text_h;
  pango_layout_get_pixel_size(layout, &text_w, &text_h);
  double y = st.vcenter ? (c.height() - text_h) / 2.0 : 0;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, c.width(), c.height());
  cairo_clip(cr);
  if (st.backdrop >> 24) {
    // A strip that keeps the text readable over any picture beneath it.
    cairo_set_source_rgba(cr, ((st.backdrop >> 16) & 0xFF) / 255.0, ((st.backdrop >> 8) & 0xFF) / 255.0,
                          (st.backdrop & 0xFF) / 255.0, (st.backdrop >> 24) / 255.0);
    cairo_paint(cr);
  }
  set_rgb(cr, color);
  cairo_move_to(cr, indent, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

// The control's own content, at its origin (cr already translated there).
void Painter::paint_own(cairo_t* cr, const Control& c) {
  const Rect own{0, 0, c.width(), c.height()};
  switch (c.kind()) {
    case Kind::Window:
      fill_rect(cr, own, 0xF0F0F0);
      paint_picture(cr, c, PictureCache::kBackground, c.background_picture(), PictureCache::Fit::kBackground);
      break;
    case Kind::PictureBox:
    case Kind::ShapeBox:
      paint_picture(cr, c, PictureCache::kBackground, c.background_picture(), PictureCache::Fit::kBackground);
      paint_picture(cr, c, PictureCache::kPicture, c.picture(),
                    c.picture_stretches() ? PictureCache::Fit::kStretch
                    : c.picture_fills()   ? PictureCache::Fit::kCover
                                          : PictureCache::Fit::kOwnSize);
      break;
    case Kind::Label:
      if (c.back_color()) fill_rect(cr, own, *c.back_color());
      paint_picture(cr, c, PictureCache::kBackground, c.background_picture(), PictureCache::Fit::kBackground);
      paint_caption(cr, c, c.style().color, false);
      break;
    case Kind::TransparentLabel:
      paint_caption(cr, c, c.style().color, false);
      break;
    case Kind::HyperlinkBox:
      // Links look like links: the pointed-at one is underlined.
      paint_caption(cr, c, c.style().color, c.hovered());
      break;
    case Kind::PictureButton: {
      PictureCache::Slot slot = PictureCache::kPicture;
      const Bytes& now = c.current_button_picture();
      if (&now == &c.hover_picture()) slot = PictureCache::kHover;
      if (&now == &c.pressed_picture()) slot = PictureCache::kPressed;
      if (&now == &c.disabled_picture()) slot = PictureCache::kDisabled;
      paint_picture(cr, c, slot, now, PictureCache::Fit::kOwnSize);
      paint_caption(cr, c, c.disabled() ? 0x808080 : c.style().color, false);
      break;
    }
    case Kind::EditBox:
    case Kind::ListBox:
    case Kind::WebView:
      // The native widget draws itself; beneath a control above it, this
      // stands in for it.
      fill_rect(cr, own, 0xFFFFFF);
      break;
    case Kind::ListView:
      // Nothing ever fills a list view: a plain white area, without a frame
      // that would cut through the text lying over it.
      fill_rect(cr, own, 0xFFFFFF);
      break;
    case Kind::TabControl:
      fill_rect(cr, own, 0xF7F7F7);
      break;
    case Kind::CheckBox:
    case Kind::RadioButton:
      // The glyph cell of its state at the left, the caption from x 15.
      if (const Image* glyphs = TransparentGlyphs()) {
        Composition comp;
        comp.size = {c.width(), c.height()};
        comp.glyphs = glyphs;
        comp.cell = {c.kind() == Kind::CheckBox ? 0 : 32, (c.checked() ? 52 : 0) + (c.disabled() ? 39 : 0), 13, 13};
        comp.cell_at = {0, (c.height() - 13) / 2};
        comp.magenta_transparent = true;
        comp.text = c.caption();
        comp.text_rect = {15, 0, c.width() - 15, c.height()};
        comp.format = kDtVCenter | kDtSingleLine;
        const uint32_t rgb = c.disabled() ? 0x808080 : c.style().color;
        comp.colour = (rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16;
        ComposeOnto(cr, comp);
      }
      break;
    case Kind::Timer:
    case Kind::BalloonTip:
      break;
  }
}

void Painter::paint_subtree(cairo_t* cr, const Control& c) {
  if (!c.drawn() || !c.shown() || c.width() <= 0 || c.height() <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, c.left(), c.top());
  cairo_rectangle(cr, 0, 0, c.width(), c.height());
  cairo_clip(cr);
  paint_own(cr, c);
  for (const Control* child : c.children()) paint_subtree(cr, *child);
  cairo_restore(cr);
}

void Painter::paint_window(cairo_t* cr, const Control& window) {
  cairo_save(cr);
  paint_own(cr, window);
  for (const Control* child : window.children()) paint_subtree(cr, *child);
  cairo_restore(cr);
}

namespace {

// What a subclassed control paints on: the cairo context of its own GDK
// window, with what lies beneath it available as a fresh snapshot.
class CairoPaintTarget : public PaintTarget {
 public:
  CairoPaintTarget(const Control& c, cairo_t* cr, std::function<void(cairo_t*)> paint_beneath)
      : c_(c), cr_(cr), paint_beneath_(std::move(paint_beneath)) {}
  Size outer_size() const override { return {c_.width(), c_.height()}; }
  Size client_size() const override { return {c_.width(), c_.height()}; }
  // Kept where the screen is (on the display server): the pictures it is
  // painted from lie there already, so the snapshot never crosses over.
  std::shared_ptr<void> snapshot(Size size) override {
    cairo_surface_t* s = cairo_surface_create_similar(cairo_get_target(cr_), CAIRO_CONTENT_COLOR_ALPHA,
                                                      std::max(1, size.width), std::max(1, size.height));
    cairo_t* into = cairo_create(s);
    paint_beneath_(into);
    cairo_destroy(into);
    return std::shared_ptr<void>(s, [](void* p) { cairo_surface_destroy(static_cast<cairo_surface_t*>(p)); });
  }
  void compose(const Composition& comp) override { ComposeOnto(cr_, comp); }

 private:
  const Control& c_;
  cairo_t* cr_;
  std::function<void(cairo_t*)> paint_beneath_;
};

}  // namespace

void Painter::paint_focus_ring(cairo_t* cr, const Control& c) {
  const double w = c.width(), h = c.height();
  if (w < 8 || h < 8) return;
  const double x = 1.5, y = 1.5, rw = w - 3, rh = h - 3, r = std::min(4.0, std::min(rw, rh) / 4);
  cairo_save(cr);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + rw - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + rw - r, y + rh - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + rh - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
  cairo_set_line_width(cr, 3.5);
  cairo_set_source_rgba(cr, 0x10 / 255.0, 0x18 / 255.0, 0x20 / 255.0, 0.85);  // the caption strips' dark
  cairo_stroke_preserve(cr);
  cairo_set_line_width(cr, 2);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void Painter::paint_control_area(cairo_t* cr, const Control& c) {
  // A subclassed control paints itself through its window procedure.
  if (c.window_proc() != DefaultControlProc) {
    CairoPaintTarget target(c, cr, [&](cairo_t* into) { paint_beneath(into, c, false); });
    Control& control = const_cast<Control&>(c);  // a procedure keeps its state on the control
    control.form().app().send_message(control, msg::kPaint, reinterpret_cast<intptr_t>(&target), 0);
    return;
  }
  paint_beneath(cr, c, true);
}

void Painter::paint_beneath(cairo_t* cr, const Control& c, bool with_own) {
  // The chain from the window down to the control.
  std::vector<const Control*> chain;
  for (const Control* p = &c; p; p = p->parent()) chain.push_back(p);
  std::reverse(chain.begin(), chain.end());

  cairo_save(cr);
  Point o = c.origin_in_window();
  cairo_translate(cr, -o.x, -o.y);  // window coordinates from here on
  cairo_rectangle(cr, o.x, o.y, c.width(), c.height());
  cairo_clip(cr);
  for (size_t i = 0; i < chain.size(); ++i) {
    const Control& node = *chain[i];
    if (i > 0) {
      cairo_translate(cr, node.left(), node.top());
      cairo_rectangle(cr, 0, 0, node.width(), node.height());
      cairo_clip(cr);
    }
    if (i + 1 < chain.size() || with_own) paint_own(cr, node);
    if (i + 1 == chain.size()) break;
    // Siblings beneath the next control of the chain show through it.
    for (const Control* child : node.children()) {
      if (child == chain[i + 1]) break;
      paint_subtree(cr, *child);
    }
  }
  cairo_restore(cr);
}

}  // namespace velk::tk
