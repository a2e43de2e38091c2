"""The skin chooser's window (art/skin_window/).

The 400x250 background: the product's dark title strip (40 rows) reading
皮肤设置 over a white body with a thin frame and a hint line between the
strip and the thumbnails. The thumbnails themselves are the skins, drawn by
the program into their boxes (4,77 / 141,77 / 276,77 / 4,163 / 141,163, each
120x70).

`save.gif` is the save box's picture (120x70 at 276,163): 保存设置 on the
accent colour. `selected.gif` is the selection mark laid over the chosen
thumbnail: a ring in the accent colour with a tick badge in its corner,
transparent inside, so the skin shows through. The close button (40x40 at
360,0) is the dialogs' close button blended over this strip."""
from .chrome import (ACCENT, ACCENT_DARK, FIELD_BORDER, MUTED, STRIP_BOTTOM, STRIP_LINE, STRIP_TOP, WHITE,
                     draw_emblem, rgba)
from .dialogs import write_window_art
from .gif import for_both_scales, twin_name
from .fonts import cjk
from .gif import save_gif
from .raster import Canvas

SIZE = (400, 250)
STRIP_HEIGHT = 40
TITLE = "皮肤设置"
HINT = "点一下预览，保存后下次启动仍然有效"
THUMB = (120, 70)
CLOSE_AT, CLOSE_SIZE = (360, 0), (40, 40)
THUMB_PLACES = [(4, 77), (141, 77), (276, 77), (4, 163), (141, 163)]


def background():
    w, h = SIZE
    c = Canvas(w, h, fill=rgba(WHITE))
    c.vertical_gradient((0, 0, w, STRIP_HEIGHT - 1), STRIP_TOP, STRIP_BOTTOM)
    c.rect((0, STRIP_HEIGHT - 1, w, STRIP_HEIGHT), rgba(STRIP_LINE))
    draw_emblem(c, (8, 6, 36, 34))
    c.text((46 + len(TITLE) * 7.5, 20), TITLE, lambda s: cjk("bold", 15 * s), rgba(WHITE))
    c.text((w / 2, 58), HINT, lambda s: cjk("regular", 12 * s), rgba(MUTED))
    # A hairline around each thumbnail's place.
    for x, y in THUMB_PLACES:
        c.rect((x - 1, y - 1, x + THUMB[0] + 1, y + THUMB[1] + 1), rgba(FIELD_BORDER))
    for box in ((0, h - 1, w, h), (0, STRIP_HEIGHT, 1, h), (w - 1, STRIP_HEIGHT, w, h)):
        c.rect(box, rgba(FIELD_BORDER))
    return c.result()


def save_picture():
    w, h = THUMB
    c = Canvas(w, h, fill=rgba(WHITE))
    c.rounded((0.5, 0.5, w - 0.5, h - 0.5), 6, fill=rgba(ACCENT))
    c.text((w / 2, h / 2), "保存设置", lambda s: cjk("bold", 17 * s), rgba(WHITE))
    return c.result()


def selected_mark():
    w, h = THUMB
    c = Canvas(w, h)  # transparent inside
    for inset in range(3):
        c.rect((inset, inset, w - inset, inset + 1), rgba(ACCENT_DARK))
        c.rect((inset, h - inset - 1, w - inset, h - inset), rgba(ACCENT_DARK))
        c.rect((inset, inset, inset + 1, h - inset), rgba(ACCENT_DARK))
        c.rect((w - inset - 1, inset, w - inset, h - inset), rgba(ACCENT_DARK))
    c.ellipse((w - 24, h - 24, w - 4, h - 4), fill=rgba(ACCENT_DARK))
    c.polyline([(w - 19, h - 14), (w - 15, h - 10), (w - 9, h - 18)], rgba(WHITE), 2)
    return c.result()


def write_all(art):
    return for_both_scales(lambda scale: _write(art, scale))


def _write(art, scale):
    folder = art / "skin_window"
    paths = write_window_art(folder, background(), CLOSE_AT, scale=scale)
    for name, image in (("save.gif", save_picture()), ("selected.gif", selected_mark())):
        path = folder / twin_name(name, scale)
        save_gif(image, path)
        paths.append(path)
    return paths
