#pragma once
// The transparent painter: makes a child control see-through over whatever
// its parent and the siblings below it paint (a skin, say). It subclasses
// the control; on every paint it takes a snapshot of what lies beneath,
// composes the snapshot, a check-box or radio glyph and the control's text
// off-screen, and copies the result in one step. Its state lives in
// properties of the control (names below); destroying the control undoes
// it all.
#include <cstdint>
#include <memory>
#include <string_view>

#include "toolkit/control.h"
#include "toolkit/picture.h"

namespace velk::tk {

// Kind codes, from the class name (exact) and, for buttons, the style:
// 1 static text, 3 push button (refused), 4 group box and the like
// (refused), 5 check box, 6 radio button, 99 the toolkit's own windows
// ("Afx:" classes), 0 anything else (refused).
int TransparentKind(std::string_view class_name, uint32_t style);

// Builds the glyph surface from the picture built into the program (a
// 72x198 24-bit BMP on magenta: check-box cells at x 0, radio cells at x 32;
// y 0 unchecked, 39 unchecked and disabled, 52 checked, 91 checked and
// disabled). Once, before the first window.
void InitTransparentGlyphs();
const Image* TransparentGlyphs();  // nullptr before InitTransparentGlyphs

// Treats `control`: 1 when it was treated, 0 (and no change) for no control
// or a refused kind. horizontal 0/1/2 left/centre/right, vertical 0/1/2
// top/middle/bottom, wrap: word breaks instead of one line, text colour as
// 0x00BBGGRR, font height 0 meaning 12, bold, underline, italic. A control
// treated again keeps its one subclassing; kind, format, colour and font
// are replaced.
int MakeControlTransparent(Control* control, int horizontal = 0, int vertical = 0, int wrap = 0,
                           uint32_t text_colour = 0, int font_height = 0, int bold = 0, int underline = 0,
                           int italic = 0);

// The window procedure MakeControlTransparent installs.
intptr_t TransparentControlProc(Control& control, int message, intptr_t wparam, intptr_t lparam);

// Text format flags (as DrawText's).
inline constexpr uint32_t kDtLeft = 0, kDtCenter = 1, kDtRight = 2, kDtTop = 0, kDtVCenter = 4, kDtBottom = 8,
                          kDtWordBreak = 16, kDtSingleLine = 32;

// A font made for a treated control.
struct FontSpec {
  int height = 12;
  int weight = 400;
  bool italic = false;
  bool underline = false;
  int charset = 134;  // GB2312
  Text face = "宋体";
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};
const FontSpec* FontOfHandle(intptr_t handle);  // nullptr for no such font

// What a window procedure draws on while it handles WM_PAINT (the backend
// passes one as wparam).
struct Composition {
  Size size;                        // the client area
  std::shared_ptr<void> snapshot;   // drawn first, from (0, 0); made by the target
  const Image* glyphs = nullptr;  // then this cell of the glyph surface
  Rect cell;
  Point cell_at;
  bool magenta_transparent = false;  // radio cells are keyed on magenta
  Text text;                      // then the text, when not empty
  Rect text_rect;
  uint32_t format = 0;
  uint32_t colour = 0;  // 0x00BBGGRR
  FontSpec font;
};
class PaintTarget {
 public:
  virtual ~PaintTarget() = default;
  virtual Size outer_size() const = 0;
  virtual Size client_size() const = 0;
  // A snapshot of what the target holds now at `size` from its top left
  // (what the parent and the siblings below have painted there), in a form
  // of the target's own (on the display server, for the screen).
  virtual std::shared_ptr<void> snapshot(Size size) = 0;
  // Draws `c` off-screen and copies it to the target at (0, 0) in one step.
  virtual void compose(const Composition& c) = 0;
};

// The snapshots kept for treated controls (tests: how many are alive).
std::size_t LiveTransparentSnapshots();

}  // namespace velk::tk
