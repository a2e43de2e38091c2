"""The installer's windows (art/setup/).

`install_background.jpg` (520x355): a soft sky, blurred, with clouds and a
hot-air balloon, crossed low by a green band that holds the folder row
(the shape box at 1,314 518x40); the product's title and 安装 at the top
left. Its buttons are blended over it where they lie:
`close_*.gif` (12x12 at 506,2: a small blue cross, normal, pointed at,
pressed), `browse_*.gif` (75x25 at 425,321 reading 浏览...),
`install_*.gif` (144x40 at 193,221 reading 快速安装 in normal, pointed-at,
pressed and disabled looks).

The progress window's pictures (200x200): `progress.jpg`, a pink band with
正在完成安装。; `finished.jpg`, a tick with 安装完毕; `failed.jpg`, a
cross with 安装失败 and a line on what to do (ours: a failed installation
is never reported as complete); `shortcut_failed.jpg`, a tick on amber with
Velk 已安装 and a line saying the desktop shortcut could not be made and a
press tries again.

The installed tree's `EcVelk/velk.png` (128x128): the program's icon, which
the installer's desktop entry names: a blue rounded square with a white V
and a small balloon."""
from PIL import ImageFilter

from .chrome import WHITE, rgba
from .dialogs import crop, jpeg_bytes
from .fonts import cjk
from .gif import for_both_scales, save_gifs, twin_name
from .raster import Canvas, hex_rgb, mix

SIZE = (520, 355)
BAND = (0, 306, 520, 355)
SKY_TOP, SKY_BOTTOM = hex_rgb("#6FB3EA"), hex_rgb("#D9EEFB")
GREEN, GREEN_DARK = hex_rgb("#3FA55A"), hex_rgb("#2C7F45")
BLUE, BLUE_DARK = hex_rgb("#2B7BE4"), hex_rgb("#1F63C6")
PINK, PINK_DARK = hex_rgb("#F28AA8"), hex_rgb("#D9577E")
INK = hex_rgb("#23344F")
CLOSE_AT, CLOSE_SIZE = (506, 2), (12, 12)
BROWSE_AT, BROWSE_SIZE = (425, 321), (75, 25)
INSTALL_AT, INSTALL_SIZE = (193, 221), (144, 40)


def _sky():
    w, h = SIZE
    c = Canvas(w, h)
    c.vertical_gradient((0, 0, w, h), SKY_TOP, SKY_BOTTOM)
    for x, y, r in ((70, 90, 38), (110, 80, 30), (140, 95, 26), (380, 150, 34), (420, 140, 28),
                    (455, 155, 24), (260, 260, 40), (300, 250, 30)):
        c.ellipse((x - r * 1.6, y - r, x + r * 1.6, y + r), fill=rgba(WHITE), opacity=0.55)
    # The balloon: an envelope in stripes, ropes and a basket.
    bx, by = 400, 92
    c.ellipse((bx - 42, by - 52, bx + 42, by + 46), fill=rgba(hex_rgb("#E8604C")))
    for i, colour in enumerate(("#F2B134", "#E8604C", "#F2B134")):
        dx = (i - 1) * 26
        c.ellipse((bx + dx - 9, by - 50, bx + dx + 9, by + 44), fill=rgba(hex_rgb(colour)), opacity=0.85)
    c.polyline([(bx - 30, by + 34), (bx - 10, by + 78)], rgba(INK), 1.2)
    c.polyline([(bx + 30, by + 34), (bx + 10, by + 78)], rgba(INK), 1.2)
    c.rounded((bx - 12, by + 76, bx + 12, by + 92), 3, fill=rgba(hex_rgb("#8A5A2B")))
    image = c.result()
    # The photograph's depth of field: everything soft.
    return image.filter(ImageFilter.GaussianBlur(2.2))


def background():
    w, h = SIZE
    c = Canvas(w, h)
    c.image = _sky().resize(c.image.size)
    x0, y0, x1, y1 = BAND
    c.vertical_gradient((x0, y0, x1, y1), GREEN, GREEN_DARK)
    c.rect((x0, y0, x1, y0 + 1), rgba(mix(GREEN, WHITE, 0.4)))
    c.text((92, 30), "Velk 浏览器", lambda s: cjk("bold", 24 * s), rgba(WHITE))
    c.rounded((30, 50, 84, 76), 13, fill=rgba(WHITE), opacity=0.9)
    c.text((57, 63), "安装", lambda s: cjk("bold", 16 * s), rgba(BLUE_DARK))
    c.text((140, 63), "门户浏览器 2.0", lambda s: cjk("bold", 13 * s), rgba(INK), opacity=0.75)
    # The folder row's white field behind the edit box (41,318 384x31).
    c.rounded((40.5, 317.5, 425.5, 349.5), 3, fill=rgba(WHITE))
    c.text((20, 333), "到", lambda s: cjk("bold", 13 * s), rgba(WHITE))
    return c.result()


def close_button(state):
    c = Canvas(*CLOSE_SIZE)
    ink = {"normal": BLUE, "hover": BLUE_DARK, "pressed": INK}[state]
    c.polyline([(2.5, 2.5), (9.5, 9.5)], rgba(ink), 1.8)
    c.polyline([(2.5, 9.5), (9.5, 2.5)], rgba(ink), 1.8)
    return c.result()


def text_button(size, text, fill, font_px, ink=WHITE):
    w, h = size
    c = Canvas(w, h)
    c.rounded((0.5, 0.5, w - 0.5, h - 0.5), 5, fill=rgba(fill))
    c.text((w / 2, h / 2), text, lambda s: cjk("bold", font_px * s), rgba(ink))
    return c.result()


def status_picture(top, bottom, mark, text, line=None):
    c = Canvas(200, 200, fill=rgba(WHITE))
    c.vertical_gradient((0, 0, 200, 200), top, bottom)
    c.rect((0, 120, 200, 160), rgba(WHITE), opacity=0.25)
    if mark == "tick":
        c.ellipse((70, 30, 130, 90), fill=rgba(WHITE))
        c.polyline([(84, 61), (96, 73), (117, 48)], rgba(GREEN_DARK), 5)
    elif mark == "cross":
        c.ellipse((70, 30, 130, 90), fill=rgba(WHITE))
        c.polyline([(87, 47), (113, 73)], rgba(hex_rgb("#C8312F")), 5)
        c.polyline([(87, 73), (113, 47)], rgba(hex_rgb("#C8312F")), 5)
    else:  # three dots: under way
        for i in range(3):
            c.ellipse((76 + i * 18, 54, 88 + i * 18, 66), fill=rgba(WHITE), opacity=0.6 + 0.2 * i)
    c.text((100, 140), text, lambda s: cjk("bold", 18 * s), rgba(WHITE))
    if line:
        c.text((100, 178), line, lambda s: cjk("regular", 11 * s), rgba(WHITE))
    return c.result()


def write_all(art):
    return for_both_scales(lambda scale: _write(art, scale))


def _write(art, scale):
    folder = art / "setup"
    folder.mkdir(parents=True, exist_ok=True)
    back = background()
    paths = []
    for name, image in (
        ("install_background.jpg", back),
        ("progress.jpg", status_picture(PINK, PINK_DARK, "dots", "正在完成安装。")),
        ("finished.jpg", status_picture(GREEN, GREEN_DARK, "tick", "安装完毕")),
        ("failed.jpg", status_picture(hex_rgb("#8A94A6"), hex_rgb("#5D6778"), "cross", "安装失败",
                                      "请检查文件夹后再试")),
        ("shortcut_failed.jpg", status_picture(hex_rgb("#E0A030"), hex_rgb("#B87A1A"), "tick", "Velk 已安装",
                                               "桌面快捷方式未能创建，点此重试")),
    ):
        path = folder / twin_name(name, scale)
        path.write_bytes(jpeg_bytes(image))
        paths.append(path)
    close_backdrop = crop(back, CLOSE_AT, CLOSE_SIZE)
    browse_backdrop = crop(back, BROWSE_AT, BROWSE_SIZE)
    install_backdrop = crop(back, INSTALL_AT, INSTALL_SIZE)
    pieces = {f"close_{s}.gif": (close_button(s), close_backdrop) for s in ("normal", "hover", "pressed")}
    pieces.update({
        "browse_normal.gif": (text_button(BROWSE_SIZE, "浏览...", BLUE, 13), browse_backdrop),
        "browse_hover.gif": (text_button(BROWSE_SIZE, "浏览...", BLUE_DARK, 13), browse_backdrop),
        "install_normal.gif": (text_button(INSTALL_SIZE, "快速安装", GREEN, 18), install_backdrop),
        "install_hover.gif": (text_button(INSTALL_SIZE, "快速安装", mix(GREEN, WHITE, 0.15), 18), install_backdrop),
        "install_pressed.gif": (text_button(INSTALL_SIZE, "快速安装", GREEN_DARK, 18), install_backdrop),
        "install_disabled.gif": (text_button(INSTALL_SIZE, "快速安装", hex_rgb("#A7B0BD"), 18), install_backdrop),
    })
    return paths + save_gifs(pieces, folder, scale)


def program_icon():
    c = Canvas(128, 128)
    c.rounded((4.5, 4.5, 123.5, 123.5), 26, fill=rgba(BLUE))
    c.rounded((4.5, 4.5, 123.5, 60), 26, fill=rgba(WHITE), opacity=0.12)
    c.polyline([(30, 34), (64, 100), (98, 34)], rgba(WHITE), 15)
    c.ellipse((84, 12, 110, 40), fill=rgba(hex_rgb("#E8604C")))
    c.rounded((93, 42, 101, 48), 1.5, fill=rgba(hex_rgb("#F2B134")))
    return c.result()


def write_tree_files(tree):
    path = tree / "EcVelk" / "velk.png"
    path.parent.mkdir(parents=True, exist_ok=True)
    program_icon().save(path, "PNG", optimize=True)
    return [path]
