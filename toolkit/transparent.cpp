/*
 * Keeps a treated control's settings in its properties and paints it see-through:
 * MakeControlTransparent stores the kind, text format, colour and font, then subclasses the
 * control with TransparentControlProc. On each paint that procedure first replaces the stored
 * snapshot of what lies beneath, then draw() builds a Composition from the stored properties and
 * hands it to the PaintTarget. Fonts, caches and snapshots live in one process-wide handle table
 * behind a mutex, addressed by integer handles stored as properties. On destroy the procedure
 * restores the previous procedure, frees every handle and removes the properties.
 */
#include "toolkit/transparent.h"

#include <map>
#include <mutex>
#include <optional>

#include "tk/built_in.h"
#include "toolkit/app.h"

namespace velk::tk {
namespace {

// The properties kept on a treated control.
constexpr const char* kType = "HaloTranSparentType";
constexpr const char* kDrawFormat = "HaloTranSparent_DrawFormat";
constexpr const char* kTextColor = "HaloTranSparent_TextColor";
constexpr const char* kFont = "HaloTranSparent_hFont";
constexpr const char* kProc = "HaloTranSparentProc";
constexpr const char* kCacheDC = "HaloTranSparent_CacheDC";
constexpr const char* kBitmap = "HaloTranSparent_Bitmap";
constexpr const char* kOldBitmap = "HaloTranSparent_OldBitmap";

constexpr uint32_t kBsPushLike = 0x1000;
constexpr uint32_t kClipSiblings = 0x04000000;
constexpr uint32_t kClipChildren = 0x02000000;
constexpr uint32_t kExTransparent = 0x20;
// What a new cache holds before the first snapshot displaces it.
constexpr intptr_t kStockBitmap = 1;

// Handles of fonts, caches and snapshots. Everything runs on the GUI thread;
// the lock keeps tests that use several Apps honest.
struct Handles {
  std::mutex mutex;
  // One counter serves fonts, caches and snapshots, so no two handles share a value. It starts
  // above 0 and only grows, so 0 is never issued and lookups through value_or(0) on a missing
  // property find nothing.
  intptr_t next = 0x1000;
  std::map<intptr_t, FontSpec> fonts;
  std::map<intptr_t, std::shared_ptr<void>> snapshots;
  std::map<intptr_t, bool> caches;
  std::optional<Image> glyphs;
};
Handles& handles() {
  static Handles h;
  return h;
}

intptr_t new_font(const FontSpec& spec) {
  std::lock_guard lock(handles().mutex);
  const intptr_t h = handles().next++;
  handles().fonts[h] = spec;
  return h;
}
void delete_font(intptr_t h) {
  std::lock_guard lock(handles().mutex);
  handles().fonts.erase(h);
}
intptr_t new_cache() {
  std::lock_guard lock(handles().mutex);
  const intptr_t h = handles().next++;
  handles().caches[h] = true;
  return h;
}
void delete_cache(intptr_t h) {
  std::lock_guard lock(handles().mutex);
  handles().caches.erase(h);
}
intptr_t store_snapshot(std::shared_ptr<void> snapshot) {
  std::lock_guard lock(handles().mutex);
  const intptr_t h = handles().next++;
  handles().snapshots[h] = std::move(snapshot);
  return h;
}
std::shared_ptr<void> snapshot_of(intptr_t h) {
  std::lock_guard lock(handles().mutex);
  auto found = handles().snapshots.find(h);
  return found == handles().snapshots.end() ? nullptr : found->second;
}
void release_snapshot(intptr_t h) {
  std::lock_guard lock(handles().mutex);
  handles().snapshots.erase(h);
}

// Little-endian reads; the caller must have checked that at + 1 (le16) or at + 3 (le32) lies
// inside b.
uint16_t le16(std::string_view b, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
uint32_t le32(std::string_view b, std::size_t at) { return le16(b, at) | static_cast<uint32_t>(le16(b, at + 2)) << 16; }

// A 24-bit uncompressed BMP (the header after the 14-byte file header, the
// pixels where the file header says), bottom-up rows padded to 4 bytes.
std::optional<Image> read_bmp24(std::string_view b) {
  // 54 bytes is the 14-byte file header plus the 40-byte info header read below: pixel offset at
  // 10, width at 18, height at 22, bit count at 28, compression at 30.
  if (b.size() < 54 || b.substr(0, 2) != "BM") return std::nullopt;
  const uint32_t offset = le32(b, 10);
  const auto width = static_cast<int32_t>(le32(b, 18));
  const auto height = static_cast<int32_t>(le32(b, 22));
  // A negative height (a top-down file) is refused along with zero, so rows are always read
  // bottom-up.
  if (le16(b, 28) != 24 || le32(b, 30) != 0 || width <= 0 || height <= 0 || width > 4096 || height > 4096)
    return std::nullopt;
  // Rows are padded to 4 bytes: width 72 gives 216, already aligned; width 13 gives 39 + 3 = 42,
  // masked down to 40.
  const std::size_t stride = (static_cast<std::size_t>(width) * 3 + 3) & ~std::size_t{3};
  if (offset + stride * static_cast<std::size_t>(height) > b.size()) return std::nullopt;
  Image image{width, height, std::vector<uint32_t>(static_cast<std::size_t>(width) * height)};
  for (int y = 0; y < height; ++y) {
    // Image row y comes from file row height - 1 - y, because the file stores its bottom row
    // first.
    const std::size_t row = offset + stride * static_cast<std::size_t>(height - 1 - y);
    for (int x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(b.data() + row + 3 * static_cast<std::size_t>(x));
      // File bytes are blue, green, red; they become an opaque 0xFFRRGGBB pixel.
      image.pixels[static_cast<std::size_t>(y) * width + x] = 0xFF000000u | p[2] << 16 | p[1] << 8 | p[0];
    }
  }
  return image;
}

Control::WindowProc proc_of(intptr_t value) { return reinterpret_cast<Control::WindowProc>(value); }

// The snapshot of what lies beneath, taken anew on every paint.
void refresh_snapshot(Control& c, PaintTarget& target) {
  // The snapshot is taken at the outer size, while draw() composes at the client size.
  const Size outer = target.outer_size();
  if (!c.prop(kCacheDC)) c.set_prop(kCacheDC, new_cache());
  if (auto old = c.prop(kBitmap)) release_snapshot(*old);  // the stock bitmap goes back first
  // Each paint records the stock bitmap as the one the new snapshot displaced.
  c.set_prop(kOldBitmap, kStockBitmap);
  c.set_prop(kBitmap, store_snapshot(target.snapshot(outer)));
}

void draw(Control& c, PaintTarget& target) {
  // Without a cache the control has never been painted; refresh_snapshot always creates one before
  // draw runs.
  if (!c.prop(kCacheDC)) return;
  Composition comp;
  comp.size = target.client_size();
  const int w = comp.size.width, h = comp.size.height;
  comp.snapshot = snapshot_of(c.prop(kBitmap).value_or(0));
  comp.text_rect = {0, 0, w, h};
  comp.format = static_cast<uint32_t>(c.prop(kDrawFormat).value_or(0));
  const int kind = static_cast<int>(c.prop(kType).value_or(0));
  // Glyphs are drawn only for check boxes and radio buttons, and only after InitTransparentGlyphs;
  // otherwise the text fills the whole client area with the stored format.
  if ((kind == 5 || kind == 6) && TransparentGlyphs()) {
    int y = 0;
    // Cell rows follow the glyph map: checked adds 52 and disabled adds 39, so a checked, disabled
    // radio button takes the cell at x 32, y 91.
    if (app().send_message(c, msg::kGetCheck, 0, 0) != 0) y += 52;
    if (c.disabled()) y += 39;
    comp.glyphs = TransparentGlyphs();
    comp.cell = {kind == 5 ? 0 : 32, y, 13, 13};
    // The 13-pixel cell is centred vertically: a client height of 20 puts it at y 3. The text then
    // starts at x 15, two pixels right of the glyph, and the stored format is replaced.
    comp.cell_at = {0, (h - 13) / 2};
    comp.magenta_transparent = kind == 6;
    comp.text_rect = {15, 0, w - 15, h};
    comp.format = kDtVCenter | kDtSingleLine;
  }
  comp.text = c.caption();
  comp.colour = static_cast<uint32_t>(c.prop(kTextColor).value_or(0));
  if (const FontSpec* font = FontOfHandle(c.prop(kFont).value_or(0))) comp.font = *font;
  target.compose(comp);
}

}  // namespace

int TransparentKind(std::string_view class_name, uint32_t style) {
  if (class_name == "Static") return 1;
  if (class_name == "Button") {
    // Mapping by the low five style bits: 0 and 1 are push buttons; 2, 3, 5 and 6 are check boxes
    // and 4 and 9 radio buttons unless push-like, which makes them push buttons. Any other value
    // is 4 when its low three bits are set, else 0. For example, 0x1003 gives 3 and 7 gives 4.
    switch (style & 0x1F) {
      case 0:
      case 1: return 3;
      case 2:
      case 3:
      case 5:
      case 6: return style & kBsPushLike ? 3 : 5;
      case 4:
      case 9: return style & kBsPushLike ? 3 : 6;
      default: return (style & 7) != 0 ? 4 : 0;
    }
  }
  for (const char* refused : {"SysLink", "ComboBox", "SysListView32", "tooltips_class32", "msctls_progress32"})
    if (class_name == refused) return 0;
  if (class_name.substr(0, 4) == "Afx:") return 99;
  return 0;
}

void InitTransparentGlyphs() {
  std::lock_guard lock(handles().mutex);
  if (!handles().glyphs) handles().glyphs = read_bmp24(built_in::transparent_glyphs);
}

const Image* TransparentGlyphs() {
  std::lock_guard lock(handles().mutex);
  return handles().glyphs ? &*handles().glyphs : nullptr;
}

const FontSpec* FontOfHandle(intptr_t handle) {
  std::lock_guard lock(handles().mutex);
  auto found = handles().fonts.find(handle);
  return found == handles().fonts.end() ? nullptr : &found->second;
}

std::size_t LiveTransparentSnapshots() {
  std::lock_guard lock(handles().mutex);
  return handles().snapshots.size();
}

int MakeControlTransparent(Control* control, int horizontal, int vertical, int wrap, uint32_t text_colour,
                           int font_height, int bold, int underline, int italic) {
  if (!control) return 0;
  Control& c = *control;
  const int kind = TransparentKind(c.class_name(), c.window_style());
  // Refused kinds return before any property is written, so the control stays unchanged.
  if (kind == 0 || kind == 3 || kind == 4) return 0;
  c.set_prop(kType, kind);

  uint32_t format = 0;
  // Values outside 0 to 2 add no flag, which for horizontal and vertical leaves left and top, both
  // 0.
  if (horizontal == 0) format |= kDtLeft;
  if (horizontal == 1) format |= kDtCenter;
  if (horizontal == 2) format |= kDtRight;
  if (vertical == 0) format |= kDtTop;
  if (vertical == 1) format |= kDtVCenter;
  if (vertical == 2) format |= kDtBottom;
  format |= wrap != 0 ? kDtWordBreak : kDtSingleLine;
  c.set_prop(kDrawFormat, format);

  FontSpec font;
  font.height = font_height != 0 ? font_height : 12;
  font.weight = bold != 0 ? 700 : 400;
  font.italic = italic != 0;
  font.underline = underline != 0;
  const intptr_t handle = new_font(font);
  // The new font is sent to the control before the old handle is deleted, so the control is never
  // left holding a deleted font.
  app().send_message(c, msg::kSetFont, handle, 0);
  // A second treatment replaces the font; the first one is not kept alive.
  if (auto old = c.prop(kFont)) delete_font(*old);
  c.set_prop(kFont, handle);
  c.set_prop(kTextColor, text_colour);

  // Subclassing only when no previous procedure is stored keeps a second treatment from recording
  // TransparentControlProc as its own predecessor, which would make it call itself.
  if (c.prop(kProc).value_or(0) == 0) {
    c.set_prop(kProc, reinterpret_cast<intptr_t>(c.set_window_proc(TransparentControlProc)));
  }

  if (c.window_style() & kClipSiblings) c.set_window_style(c.window_style() & ~kClipSiblings);
  if (!(c.window_ex_style() & kExTransparent)) c.set_window_ex_style(c.window_ex_style() | kExTransparent);
  if (Control* parent = c.parent(); parent && (parent->window_style() & kClipChildren))
    parent->set_window_style(parent->window_style() & ~kClipChildren);
  // Invalidating the parent and the control makes both repaint with the new settings.
  if (Control* parent = c.parent()) parent->invalidate();
  c.invalidate();
  return 1;
}

intptr_t TransparentControlProc(Control& c, int message, intptr_t wparam, intptr_t lparam) {
  // The previous procedure is read before the switch because the destroy branch clears kProc.
  const Control::WindowProc previous = proc_of(c.prop(kProc).value_or(0));
  switch (message) {
    case msg::kPaint:
      // A paint without a target draws nothing but is still reported as handled.
      if (auto* target = reinterpret_cast<PaintTarget*>(wparam)) {
        refresh_snapshot(c, *target);
        draw(c, *target);
      }
      return 1;
    case msg::kDestroy:
      c.set_window_proc(previous);
      // kProc is reset to 0 so that a later treatment subclasses again.
      c.set_prop(kProc, 0);
      if (auto bitmap = c.prop(kBitmap)) release_snapshot(*bitmap);
      if (auto cache = c.prop(kCacheDC)) delete_cache(*cache);
      c.remove_prop(kCacheDC);
      c.remove_prop(kBitmap);
      c.remove_prop(kOldBitmap);
      // Ours to decide: the font and the settings go with the control too.
      if (auto font = c.prop(kFont)) delete_font(*font);
      for (const char* name : {kType, kDrawFormat, kTextColor, kFont}) c.remove_prop(name);
      return previous ? previous(c, message, wparam, lparam) : 0;
    default:
      // Controls subclassed with no previous procedure fall back to the toolkit's default
      // handling.
      return previous ? previous(c, message, wparam, lparam) : DefaultControlProc(c, message, wparam, lparam);
  }
}

}  // namespace velk::tk
