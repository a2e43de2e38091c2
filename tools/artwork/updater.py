"""Artwork of the updater VelkUpdate's window (art/updater/).

The 420x230 background has the product's dark title strip (40 rows) with the
emblem and the title Velk 在线升级, over a white body. The body frames the
progress track (20,116 380x12: the program draws the track and its fill
itself, so the frame is a hair outside it) and carries, at its foot, a line
that says why the user can trust what runs: a shield and 下载的文件经签名和
校验后才会运行. The status and figures are the program's own text.

The close button (40x40 at 380,0) is the dialogs' close button blended over
this strip."""
from .chrome import FIELD_BORDER, MUTED, STRIP_BOTTOM, STRIP_LINE, STRIP_TOP, WHITE, draw_emblem, rgba
from .dialogs import write_window_art
from .gif import for_both_scales
from .fonts import cjk
from .raster import Canvas, hex_rgb, mix

SIZE = (420, 230)
STRIP_HEIGHT = 40
TITLE = "Velk 在线升级"
TRUST_LINE = "下载的文件经签名和校验后才会运行"
TRACK = (20, 116, 380, 12)
CLOSE_AT, CLOSE_SIZE = (380, 0), (40, 40)
SHIELD = hex_rgb("#3C9A5F")
BODY_BOTTOM = hex_rgb("#F2F7FD")


def _shield(c, x, y, size):
    """A small shield with a tick, left edge at x, top at y."""
    w, h = size * 0.8, size
    outline = [(x, y + h * 0.18), (x + w / 2, y), (x + w, y + h * 0.18), (x + w, y + h * 0.5),
               (x + w / 2, y + h), (x, y + h * 0.5)]
    c.polygon(outline, fill=rgba(SHIELD))
    c.polyline([(x + w * 0.26, y + h * 0.5), (x + w * 0.45, y + h * 0.68), (x + w * 0.76, y + h * 0.32)],
               rgba(WHITE), 1.6)


def background():
    w, h = SIZE
    c = Canvas(w, h, fill=rgba(WHITE))
    c.vertical_gradient((0, 150, w, h), WHITE, BODY_BOTTOM)
    c.vertical_gradient((0, 0, w, STRIP_HEIGHT - 1), STRIP_TOP, STRIP_BOTTOM)
    c.rect((0, STRIP_HEIGHT - 1, w, STRIP_HEIGHT), rgba(STRIP_LINE))
    draw_emblem(c, (8, 6, 36, 34))
    c.text((46 + len(TITLE) * 6, 20), TITLE, lambda s: cjk("bold", 15 * s), rgba(WHITE))
    left, top, width, height = TRACK
    c.rounded((left - 1.5, top - 1.5, left + width + 1.5, top + height + 1.5), 3,
              outline=rgba(FIELD_BORDER), width=1)
    c.rect((12, 190, w - 12, 191), rgba(mix(MUTED, WHITE, 0.75)))
    _shield(c, 20, 200, 16)
    c.text((40 + len(TRUST_LINE) * 6, 208), TRUST_LINE, lambda s: cjk("regular", 12 * s), rgba(MUTED))
    # A thin frame keeps the borderless window apart from what lies behind.
    c.rect((0, h - 1, w, h), rgba(FIELD_BORDER))
    c.rect((0, STRIP_HEIGHT, 1, h), rgba(FIELD_BORDER))
    c.rect((w - 1, STRIP_HEIGHT, w, h), rgba(FIELD_BORDER))
    return c.result()


def write_all(art):
    return for_both_scales(lambda scale: write_window_art(art / "updater", background(), CLOSE_AT, scale=scale))
