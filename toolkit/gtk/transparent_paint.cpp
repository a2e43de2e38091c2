#include "toolkit/gtk/transparent_paint.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"

namespace velk::tk {
namespace {

// "宋体" first (a system that has it uses it), then the serif family, which
// fontconfig resolves for Chinese to a Song/Ming face (Noto Serif CJK here).
constexpr const char* kSongFamilies = "宋体,SimSun,serif";

PangoLayout* layout_for(cairo_t* cr, const FontSpec& spec) {
  PangoLayout* layout = pango_cairo_create_layout(cr);
  pango_context_set_language(pango_layout_get_context(layout), pango_language_from_string("zh-cn"));
  PangoFontDescription* font = pango_font_description_new();
  // Our sources are GBK: the face name travels as UTF-8.
  std::string families = gbk_to_utf8(kSongFamilies);
  if (spec.face != "宋体") families = gbk_to_utf8(spec.face) + "," + families;
  pango_font_description_set_family(font, families.c_str());
  pango_font_description_set_absolute_size(font, std::max(1, spec.height) * PANGO_SCALE);
  pango_font_description_set_weight(font, spec.weight >= 700 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  pango_font_description_set_style(font, spec.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  pango_layout_set_font_description(layout, font);
  pango_font_description_free(font);
  if (spec.underline) {
    PangoAttrList* attrs = pango_attr_list_new();
    pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);
  }
  return layout;
}

void draw_text(cairo_t* cr, const Composition& c) {
  if (c.text.empty() || c.text_rect.width <= 0 || c.text_rect.height <= 0) return;
  PangoLayout* layout = layout_for(cr, c.font);
  const std::string utf8 = gbk_to_utf8(c.text);
  pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
  pango_layout_set_width(layout, c.text_rect.width * PANGO_SCALE);
  if (c.format & kDtWordBreak) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
  } else {
    pango_layout_set_single_paragraph_mode(layout, TRUE);
  }
  pango_layout_set_alignment(layout, c.format & kDtCenter  ? PANGO_ALIGN_CENTER
                                     : c.format & kDtRight ? PANGO_ALIGN_RIGHT
                                                           : PANGO_ALIGN_LEFT);
  int text_w = 0, text_h = 0;
  pango_layout_get_pixel_size(layout, &text_w, &text_h);
  int y = c.text_rect.top;
  // As DrawText: vertical placement applies to a single line only.
  if (c.format & kDtSingleLine) {
    if (c.format & kDtVCenter) y += (c.text_rect.height - text_h) / 2;
    else if (c.format & kDtBottom) y += c.text_rect.height - text_h;
  }
  cairo_save(cr);
  cairo_rectangle(cr, c.text_rect.left, c.text_rect.top, c.text_rect.width, c.text_rect.height);
  cairo_clip(cr);
  // COLORREF: 0x00BBGGRR.
  cairo_set_source_rgb(cr, (c.colour & 0xFF) / 255.0, ((c.colour >> 8) & 0xFF) / 255.0,
                       ((c.colour >> 16) & 0xFF) / 255.0);
  cairo_move_to(cr, c.text_rect.left, y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
  g_object_unref(layout);
}

// The glyph cell as a small picture (magenta left out when keyed), copied
// over what is there.
void draw_cell(cairo_t* into, const Composition& c) {
  if (!c.glyphs || c.cell.width <= 0 || c.cell.height <= 0) return;
  cairo_surface_t* cell = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, c.cell.width, c.cell.height);
  cairo_surface_flush(cell);
  unsigned char* data = cairo_image_surface_get_data(cell);
  const int stride = cairo_image_surface_get_stride(cell);
  for (int dy = 0; dy < c.cell.height; ++dy) {
    for (int dx = 0; dx < c.cell.width; ++dx) {
      const int sx = c.cell.left + dx, sy = c.cell.top + dy;
      uint32_t p = 0;  // transparent
      if (sx >= 0 && sy >= 0 && sx < c.glyphs->width && sy < c.glyphs->height) {
        p = c.glyphs->at(sx, sy);
        if (c.magenta_transparent && (p & 0xFFFFFF) == 0xFF00FF) p = 0;
      }
      std::memcpy(data + static_cast<size_t>(dy) * stride + static_cast<size_t>(dx) * 4, &p, 4);
    }
  }
  cairo_surface_mark_dirty(cell);
  cairo_set_source_surface(into, cell, c.cell_at.x, c.cell_at.y);
  cairo_paint(into);
  cairo_surface_destroy(cell);
}

}  // namespace

void ComposeOnto(cairo_t* cr, const Composition& c) {
  if (c.size.width <= 0 || c.size.height <= 0) return;
  // Nothing to lay over the snapshot (a container without text, as the tile
  // area): the snapshot itself is the one copy.
  if (c.snapshot && !c.glyphs && c.text.empty()) {
    cairo_set_source_surface(cr, static_cast<cairo_surface_t*>(c.snapshot.get()), 0, 0);
    cairo_paint(cr);
    return;
  }
  // Off-screen where the screen is, so that the one copy stays there.
  cairo_surface_t* off =
      cairo_surface_create_similar(cairo_get_target(cr), CAIRO_CONTENT_COLOR_ALPHA, c.size.width, c.size.height);
  cairo_t* into = cairo_create(off);
  if (c.snapshot) {
    cairo_set_source_surface(into, static_cast<cairo_surface_t*>(c.snapshot.get()), 0, 0);
    cairo_paint(into);
  }
  draw_cell(into, c);
  draw_text(into, c);
  cairo_destroy(into);
  // The one copy to the screen.
  cairo_set_source_surface(cr, off, 0, 0);
  cairo_paint(cr);
  cairo_surface_destroy(off);
}

std::string ResolvedSongFamily() {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
  cairo_t* cr = cairo_create(s);
  PangoLayout* layout = layout_for(cr, FontSpec{});
  pango_layout_set_text(layout, "\xE5\xAE\x8B", -1);  // a Chinese character
  std::string family;
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) {
    PangoFontDescription* d = pango_font_describe(run->item->analysis.font);
    family = pango_font_description_get_family(d);
    pango_font_description_free(d);
  }
  pango_layout_iter_free(iter);
  g_object_unref(layout);
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return family;
}

}  // namespace velk::tk
