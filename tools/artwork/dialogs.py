"""The update and about windows of the browser (art/dialogs/).

Both have the dark title strip of the product, 40 rows, whose left 40x40
square holds the program's icon (the home window's emblem, art/main/logo.gif,
drawn by the window's picture box) and whose right end holds the close
button. The update window (400x250) reads 新版更新 on its strip over a white
body crossed by a wide blue band with a large figure 2; its status line and
upgrade button stand below the band. The about window (304x202) carries all
its content: 关于Velk on the strip, the product name with the figure 2, a
maker's line and a contact line; its link 检测新版 is the program's own text
at 240,172.

The backgrounds are JPEGs (their gradients would band in a GIF); the close
and upgrade buttons are GIFs blended over the background where they lie."""
import io

from .chrome import (ACCENT, ACCENT_DARK, GLYPH, INK, MUTED, STRIP_BOTTOM, STRIP_LINE, STRIP_TOP,
                     WHITE, rgba)
from .fonts import cjk
from .gif import for_both_scales, save_gifs, twin_name
from .raster import Canvas, hex_rgb, mix, px

STRIP_HEIGHT = 40
BAND_TOP = hex_rgb("#3C8CF0")
BAND_BOTTOM = hex_rgb("#1E5CC0")
PINK = hex_rgb("#F27A9B")
QUALITY = 92

UPDATE_SIZE = (400, 250)
ABOUT_SIZE = (304, 202)
UPDATE_CLOSE_AT = (360, 0)
UPGRADE_AT, UPGRADE_SIZE = (292, 199), (100, 30)
CLOSE_SIZE = (40, 40)


def _strip(c, width, title):
    c.vertical_gradient((0, 0, width, STRIP_HEIGHT - 1), STRIP_TOP, STRIP_BOTTOM)
    c.rect((0, STRIP_HEIGHT - 1, width, STRIP_HEIGHT), rgba(STRIP_LINE))
    c.text((46 + len(title) * 7.5, 20), title, lambda s: cjk("bold", 15 * s), rgba(WHITE))


def _frame(c, width, height):
    c.rect((0, height - 1, width, height), rgba(mix(STRIP_LINE, WHITE, 0.6)))
    c.rect((0, STRIP_HEIGHT, 1, height), rgba(mix(STRIP_LINE, WHITE, 0.6)))
    c.rect((width - 1, STRIP_HEIGHT, width, height), rgba(mix(STRIP_LINE, WHITE, 0.6)))


def _big_two(c, centre, size):
    """The version figure: a bold 2 with a soft shadow."""
    x, y = centre
    font = lambda s: cjk("bold", size * s)
    c.text((x + 2, y + 3), "2", font, rgba((0, 0, 0)), opacity=0.18)
    c.text((x, y), "2", font, rgba(WHITE))


def update_background():
    w, h = UPDATE_SIZE
    c = Canvas(w, h, fill=rgba(WHITE))
    # The band across the body, with rings behind the figure (they fade out
    # on the white; the strip drawn after them covers their tops).
    c.vertical_gradient((0, 62, w, 172), BAND_TOP, BAND_BOTTOM)
    for i, alpha in enumerate((0.10, 0.07, 0.05)):
        r = 60 + 30 * i
        c.ellipse((310 - r, 117 - r, 310 + r, 117 + r), fill=rgba(WHITE), opacity=alpha)
    _strip(c, w, "新版更新")
    _big_two(c, (310, 112), 92)
    c.text((140, 100), "Velk 浏览器", lambda s: cjk("bold", 26 * s), rgba(WHITE))
    c.text((140, 138), "更快 · 更稳 · 更好用", lambda s: cjk("regular", 14 * s),
           rgba(mix(WHITE, BAND_TOP, 0.15)))
    c.rect((8, 186, w - 8, 187), rgba(mix(MUTED, WHITE, 0.7)))
    _frame(c, w, h)
    return c.result()


def about_background():
    w, h = ABOUT_SIZE
    c = Canvas(w, h, fill=rgba(WHITE))
    _strip(c, w, "关于Velk")
    c.vertical_gradient((0, STRIP_HEIGHT, w, 118), mix(BAND_TOP, WHITE, 0.85), WHITE)
    c.text((118, 79), "Velk", lambda s: cjk("bold", 34 * s), rgba(ACCENT_DARK))
    c.rounded((176, 56, 214, 102), 8, fill=rgba(ACCENT))
    c.text((195, 78), "2", lambda s: cjk("bold", 34 * s), rgba(WHITE))
    c.text((152, 118), "门户浏览器 2.0", lambda s: cjk("regular", 12 * s), rgba(MUTED))
    c.rect((16, 134, w - 16, 135), rgba(mix(MUTED, WHITE, 0.75)))
    c.text((152, 150), "Corvane 软件工作室 出品", lambda s: cjk("regular", 12 * s), rgba(INK))
    c.text((120, 184), "客服：velk-support@example.com", lambda s: cjk("regular", 10 * s), rgba(MUTED))
    _frame(c, w, h)
    return c.result()


def close_button(hover):
    c = Canvas(*CLOSE_SIZE)
    x, y, r = 20, 20, 6
    if hover:
        c.ellipse((x - 14, y - 14, x + 14, y + 14), fill=rgba(PINK))
    ink = rgba(WHITE if hover else GLYPH)
    c.polyline([(x - r, y - r), (x + r, y + r)], ink, 2)
    c.polyline([(x - r, y + r), (x + r, y - r)], ink, 2)
    return c.result()


def upgrade_button(hover):
    c = Canvas(*UPGRADE_SIZE)
    w, h = UPGRADE_SIZE
    c.rounded((0.5, 0.5, w - 0.5, h - 0.5), 5, fill=rgba(ACCENT_DARK if hover else ACCENT))
    c.text((w / 2, h / 2), "一键升级", lambda s: cjk("bold", 14 * s), rgba(WHITE))
    return c.result()


def crop(image, place, size):
    """The part of `image` at `place`, `size` large (points)."""
    x, y = place
    return image.crop(px((x, y, x + size[0], y + size[1])))


def jpeg_bytes(image):
    out = io.BytesIO()
    image.convert("RGB").save(out, format="JPEG", quality=QUALITY, optimize=True,
                              progressive=False, subsampling="4:4:4")
    return out.getvalue()


def write_window_art(folder, back, close_at, pieces=None, scale=1):
    """Writes a window's background as folder/background.jpg and its close
    button (close_normal.gif, close_hover.gif) blended over the background
    at `close_at`, with any further `pieces` (name -> (picture, backdrop)),
    all made at `scale` pixels a point (named for it)."""
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / twin_name("background.jpg", scale)
    path.write_bytes(jpeg_bytes(back))
    close_backdrop = crop(back, close_at, CLOSE_SIZE)
    everything = {
        "close_normal.gif": (close_button(False), close_backdrop),
        "close_hover.gif": (close_button(True), close_backdrop),
    }
    everything.update(pieces or {})
    return [path] + save_gifs(everything, folder, scale)


def write_all(art):
    return for_both_scales(lambda scale: _write_dialogs(art, scale))


def _write_dialogs(art, scale):
    folder = art / "dialogs"
    folder.mkdir(parents=True, exist_ok=True)
    update = update_background()
    paths = []
    for name, image in (("update_background.jpg", update), ("about_background.jpg", about_background())):
        path = folder / twin_name(name, scale)
        path.write_bytes(jpeg_bytes(image))
        paths.append(path)
    # The strip is the same in both windows, so one close button serves both.
    close_backdrop = crop(update, UPDATE_CLOSE_AT, CLOSE_SIZE)
    upgrade_backdrop = crop(update, UPGRADE_AT, UPGRADE_SIZE)
    pieces = {
        "close_normal.gif": (close_button(False), close_backdrop),
        "close_hover.gif": (close_button(True), close_backdrop),
        "upgrade_normal.gif": (upgrade_button(False), upgrade_backdrop),
        "upgrade_hover.gif": (upgrade_button(True), upgrade_backdrop),
    }
    return paths + save_gifs(pieces, folder, scale)
