"""The site picker window (art/site_picker/).

The 410x346 background: the product's dark title strip (40 rows) reading
添加网址, over a white body with a thin dark border. The icon on the strip
is the home window's emblem (art/main/logo.gif, shown by the window's
picture box); the close button (40x40 at 369,0) is the dialogs' close
button blended over this strip.

The eight category buttons (100x30 at the window's left, 1,71 to 1,289)
have two pictures each: `category_N_icon.gif`, the category's icon alone
(a rounded square in the category's colour with its character), on white
that is transparent, so the logos behind the button stay in view; and
`category_N_label.gif`, the icon with the category's label on opaque
white, shown while the pointer is on the button."""
from .chrome import FRAME, INK, STRIP_BOTTOM, STRIP_LINE, STRIP_TOP, WHITE, rgba
from .dialogs import write_window_art
from .gif import for_both_scales, twin_name
from .fonts import cjk
from .gif import save_gif
from .raster import Canvas, hex_rgb, mix

SIZE = (410, 346)
STRIP_HEIGHT = 40
TITLE = "添加网址"
CLOSE_AT, CLOSE_SIZE = (369, 0), (40, 40)
BUTTON_SIZE = (100, 30)
ICON_BOX = (3, 3, 27, 27)

# (character on the icon, label, colour), in button order.
CATEGORIES = [
    ("热", "热站推荐", "#E5484D"),
    ("影", "影视视频", "#8E52CC"),
    ("新", "新闻资讯", "#2B7BE4"),
    ("商", "商城网购", "#F07C1F"),
    ("社", "社交微博", "#1E9BD7"),
    ("文", "文学小说", "#8A5A2B"),
    ("生", "生活服务", "#35A35B"),
    ("投", "投资理财", "#C8312F"),
]


def background():
    w, h = SIZE
    c = Canvas(w, h, fill=rgba(WHITE))
    c.vertical_gradient((0, 0, w, STRIP_HEIGHT - 1), STRIP_TOP, STRIP_BOTTOM)
    c.rect((0, STRIP_HEIGHT - 1, w, STRIP_HEIGHT), rgba(STRIP_LINE))
    c.text((46 + len(TITLE) * 7.5, 20), TITLE, lambda s: cjk("bold", 15 * s), rgba(WHITE))
    for box in ((0, 0, w, 1), (0, h - 1, w, h), (0, 0, 1, h), (w - 1, 0, w, h)):
        c.rect(box, rgba(FRAME))
    return c.result()


def _icon(c, char, colour):
    c.rounded(ICON_BOX, 6, fill=rgba(hex_rgb(colour)))
    x0, y0, x1, y1 = ICON_BOX
    c.text(((x0 + x1) / 2, (y0 + y1) / 2), char, lambda s: cjk("bold", 15 * s), rgba(WHITE))


def icon_button(char, colour):
    c = Canvas(*BUTTON_SIZE)  # transparent: the white behind it shows
    _icon(c, char, colour)
    return c.result()


def label_button(char, label, colour):
    w, h = BUTTON_SIZE
    c = Canvas(w, h, fill=rgba(WHITE))
    c.rounded((0.5, 0.5, w - 0.5, h - 0.5), 4, fill=rgba(mix(hex_rgb(colour), WHITE, 0.88)))
    _icon(c, char, colour)
    c.text((32 + len(label) * 7, h / 2), label, lambda s: cjk("bold", 14 * s), rgba(INK))
    return c.result()


def write_all(art):
    return for_both_scales(lambda scale: _write(art, scale))


def _write(art, scale):
    folder = art / "site_picker"
    paths = write_window_art(folder, background(), CLOSE_AT, scale=scale)
    for n, (char, label, colour) in enumerate(CATEGORIES, start=1):
        for name, image in ((f"category_{n}_icon.gif", icon_button(char, colour)),
                            (f"category_{n}_label.gif", label_button(char, label, colour))):
            path = folder / twin_name(name, scale)
            save_gif(image, path)
            paths.append(path)
    return paths
