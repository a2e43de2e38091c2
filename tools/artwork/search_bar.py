"""The floating search bar (art/search_bar/): its shaped background, the
circular logo that brings the home window back, and the search field frame.

The 304x202 background gives the window its shape: every pixel of colour
exactly 0,0,0 is cut out. The panel fills columns 27..303 with rounded
corners (cut out, so what lies behind shows through them); columns 0..26
are cut out but for the left part of the circular logo (columns 2..52,
rows 76..125), so a bar pushed right until only those columns are on the
screen leaves the left half of the logo in view. Edges are cut at half
coverage and no kept pixel is pure black, so the cut follows the drawn
outline exactly. The logo button (56x53 at 0,74) draws the same circle,
transparent outside it; over the panel it is blended onto the panel.

The wide engine logos, the search button and the engine popup are the
home window's own (art/main/)."""
import numpy as np
from PIL import Image

from .chrome import (GLYPH, PILL_RIM, STRIP_BOTTOM, STRIP_TOP, WHITE, draw_emblem,
                     field_frame, rgba)
from .fonts import cjk
from . import raster
from .gif import _palette_of, save_gifs, twin_name
from .raster import Canvas, hex_rgb, mix, px

SIZE = (304, 202)
PANEL_LEFT = 27
PANEL_RADIUS = 14
LOGO_BOX = (2, 76, 53, 126)  # the circle over columns 2..52, rows 76..125
BUTTON_AT, BUTTON_SIZE = (0, 74), (56, 53)
FRAME_AT, FRAME_SIZE = (56, 45), (240, 32)
HEADER_BOTTOM = 40
FOOT_INK = mix(GLYPH, STRIP_BOTTOM, 0.45)
RING = hex_rgb("#DDE7F5")


def _logo_disc(c, dx, dy, hover):
    """The circular logo in LOGO_BOX, moved by (dx, dy)."""
    x0, y0, x1, y1 = LOGO_BOX[0] + dx, LOGO_BOX[1] + dy, LOGO_BOX[2] + dx, LOGO_BOX[3] + dy
    c.ellipse((x0, y0, x1, y1), fill=rgba(RING))
    cx, cy, inner = (x0 + x1) / 2, (y0 + y1) / 2, (y1 - y0) / 2 - 2.5
    draw_emblem(c, (cx - inner, cy - inner, cx + inner, cy + inner))
    if hover:
        c.ellipse((cx - inner, cy - inner, cx + inner, cy + inner), fill=rgba(WHITE), opacity=0.18)


def panel_and_logo():
    """The background before the cut: RGBA, transparent where it is cut out."""
    w, h = SIZE
    c = Canvas(w, h)
    c.rounded((PANEL_LEFT, 0, w, h), PANEL_RADIUS, fill=rgba(PILL_RIM))
    inner = c.shape_mask_rounded((PANEL_LEFT + 1, 1, w - 1, h - 1), PANEL_RADIUS - 1)
    c.vertical_gradient((0, 0, w, h), STRIP_TOP, STRIP_BOTTOM, clip=inner)
    # A lighter header band behind the engine logo.
    header = c.shape_mask_rounded((PANEL_LEFT + 1, 1, w - 1, HEADER_BOTTOM + PANEL_RADIUS), PANEL_RADIUS - 1)
    c.vertical_gradient((0, 0, w, HEADER_BOTTOM), mix(STRIP_TOP, WHITE, 0.10), mix(STRIP_TOP, WHITE, 0.04),
                        clip=header)
    c.rect((PANEL_LEFT + 1, HEADER_BOTTOM, w - 1, HEADER_BOTTOM + PANEL_RADIUS + 1),
           rgba(STRIP_TOP))  # squares off the header's lower corners
    c.vertical_gradient((PANEL_LEFT + 1, HEADER_BOTTOM, w - 1, h - PANEL_RADIUS), STRIP_TOP,
                        mix(STRIP_TOP, STRIP_BOTTOM, (HEADER_BOTTOM + 60) / h))
    c.rect((PANEL_LEFT + 1, HEADER_BOTTOM, w - 1, HEADER_BOTTOM + 1), rgba(PILL_RIM), opacity=0.7)
    c.text((176, 176), "移开鼠标，搜索条停靠到屏幕边缘", lambda s: cjk("regular", 11 * s), rgba(FOOT_INK))
    c.text((176, 158), "Velk 浮动搜索", lambda s: cjk("bold", 13 * s), rgba(mix(GLYPH, STRIP_BOTTOM, 0.2)))
    _logo_disc(c, 0, 0, hover=False)
    return c.result()


def logo_button(hover, panel):
    """The circle at the button's place; transparent outside it."""
    w, h = BUTTON_SIZE
    c = Canvas(w, h)
    _logo_disc(c, -BUTTON_AT[0], -BUTTON_AT[1], hover)
    image = c.result()
    # Over the panel the circle is blended onto it; elsewhere it is cut at
    # half coverage like the background, so the two outlines agree.
    # The button's rows lie clear of the panel's rounded corners, so from
    # the panel's first column on its backdrop is the panel.
    x, y = BUTTON_AT
    backdrop = panel.crop(px((x, y, x + w, y + h)))
    pw, ph = backdrop.size
    on_panel = np.broadcast_to(np.arange(pw)[None, :] + px(x) >= px(PANEL_LEFT), (ph, pw))
    backdrop.putalpha(Image.fromarray(np.where(on_panel, 255, 0).astype(np.uint8), "L"))
    return image, backdrop


def save_shaped_gif(rgba_image, path):
    """Writes the background: opaque where alpha reaches half, else exactly
    black (the shape's cut colour), which no kept pixel takes."""
    src = np.asarray(rgba_image.convert("RGBA"), dtype=np.float64)
    alpha = src[..., 3] / 255.0
    kept = alpha >= 0.5
    rgb = np.where(alpha[..., None] > 0, src[..., :3] / np.maximum(alpha[..., None], 1e-6), 0)
    rgb8 = np.clip(np.rint(rgb), 0, 255).astype(np.uint8)
    index, colours = _palette_of(rgb8, kept)
    colours = [c if c != (0, 0, 0) else (1, 1, 1) for c in colours]
    black = len(colours)
    colours.append((0, 0, 0))
    index = np.where(kept, index, black).astype(np.uint8)
    image = Image.fromarray(index, "P")
    flat = [v for c in colours for v in c]
    image.putpalette(flat + [0] * (768 - len(flat)))
    image.info["version"] = b"89a"
    path.parent.mkdir(parents=True, exist_ok=True)
    image.save(path, format="GIF", optimize=False)
    if not path.read_bytes().startswith(b"GIF89a"):
        raise RuntimeError(f"{path} was not written as GIF89a")
    return path


def write_all(art):
    """At one and, as name@2x twins, at two pixels a point."""
    folder = art / "search_bar"
    paths = []
    for scale in (1, 2):
        raster.OUT = scale
        try:
            panel = panel_and_logo()
            paths.append(save_shaped_gif(panel, folder / twin_name("background.gif", scale)))
            pieces = {}
            for state in ("normal", "hover"):
                image, backdrop = logo_button(state == "hover", panel)
                pieces[f"logo_{state}.gif"] = (image, backdrop)
            pieces["search_frame.gif"] = (field_frame(FRAME_SIZE[0]), None)
            paths += save_gifs(pieces, folder, scale)
        finally:
            raster.OUT = 1
    return paths
