"""The portal's pictures: the news panel's card (GIF, art/main/), the
vendor's two promotion banners (GIF 247x80, vendor-site/tuiguang/) and the
pictures of the offline demo portal's news and videos (JPEG, demo/pictures/).

The card lies under the news panel (620x340): a white sheet with soft
placeholders where the focus picture (6,6 298x198) and the two picture-news
items (6,209 and 158,209, 146x124) go, so the panel looks laid out before
its pictures arrive, and hairlines under the five headline rows (rows of 61
pixels from 310,6; the third to fifth row one pixel higher). Its corners
are cut at half coverage, as every piece that stands on the skin."""
from PIL import Image

from . import skins
from .chrome import CARD_BORDER, INK, MUTED, rgba
from .fonts import cjk
from .gif import for_both_scales, save_gif, twin_name
from .raster import Canvas, hex_rgb, px

PANEL = (620, 340)
FOCUS = (6, 6, 298, 198)
PICTURE_NEWS = [(6, 209, 146, 124), (158, 209, 146, 124)]
HEADLINE_ROW_BOTTOMS = [67, 134, 200, 266]
PLACEHOLDER = hex_rgb("#EEF1F5")
PLACEHOLDER_MARK = hex_rgb("#CBD3DE")
TAG_RED = hex_rgb("#C8323A")
WHITE = (255, 255, 255)


def _placeholder(c, box):
    x, y, w, h = box
    c.rounded((x, y, x + w, y + h), 4, fill=rgba(PLACEHOLDER))
    # A small landscape mark: a sun over two hills.
    cx, cy, s = x + w / 2, y + h / 2, min(w, h) / 6
    c.ellipse((cx + s * 0.3, cy - s * 1.1, cx + s * 0.9, cy - s * 0.5), fill=rgba(PLACEHOLDER_MARK))
    c.polygon([(cx - s * 1.5, cy + s), (cx - s * 0.4, cy - s * 0.4), (cx + s * 0.5, cy + s)],
              rgba(PLACEHOLDER_MARK))
    c.polygon([(cx - s * 0.2, cy + s), (cx + s * 0.7, cy + s * 0.1), (cx + s * 1.5, cy + s)],
              rgba(PLACEHOLDER_MARK))


def news_card():
    c = Canvas(*PANEL)
    c.rounded((0, 0, PANEL[0], PANEL[1]), 8, fill=rgba(WHITE), outline=rgba(CARD_BORDER), width=1)
    _placeholder(c, FOCUS)
    for box in PICTURE_NEWS:
        _placeholder(c, box)
    for bottom in HEADLINE_ROW_BOTTOMS:
        c.rect((318, bottom, 606, bottom + 1), rgba(CARD_BORDER))
    # The headline column's heading, above the lead headline.
    c.rounded((312, 7, 372, 23), 3, fill=rgba(TAG_RED))
    c.text((342, 15), "今日要闻", lambda s: cjk("bold", 11 * s), rgba(WHITE))
    c.text((440, 15), "来自四家新闻网站", lambda s: cjk("regular", 11 * s), rgba(MUTED))
    return c.result()


# --- the video panel's static pictures ----------------------------------------

VIDEO_DARK = hex_rgb("#12161D")
VIDEO_COLUMN = hex_rgb("#1A2029")
VIDEO_ACCENT = hex_rgb("#FF6A3D")
VIDEO_MUTED = hex_rgb("#8C96A6")


def video_panel():
    """The full-panel picture (620x345): a dark sheet, the quick-view column
    a shade lighter, soft placeholders where the focus picture and the four
    tiles go."""
    c = Canvas(620, 345)
    c.rounded((0, 0, 620, 345), 8, fill=rgba(VIDEO_DARK))
    c.rounded((420, 0, 620, 345), 8, fill=rgba(VIDEO_COLUMN))
    c.rect((420, 0, 428, 345), rgba(VIDEO_COLUMN))
    for box in [(0, 0, 417, 240)] + [(x, 243, 102, 100) for x in (0, 105, 210, 315)]:
        x, y, w, h = box
        c.rounded((x, y, x + w, y + h), 3, fill=rgba(hex_rgb("#222A35")))
    return c.result()


def video_head(text):
    c = Canvas(200, 19)
    c.rect((0, 0, 200, 19), rgba(VIDEO_COLUMN))
    c.rect((4, 4, 7, 15), rgba(VIDEO_ACCENT))
    c.text((40, 9.5), text, lambda s: cjk("bold", 12 * s), rgba(WHITE))
    return c.result()


def video_quick_mark():
    c = Canvas(20, 19)
    c.rect((0, 0, 20, 19), rgba(VIDEO_DARK))
    c.polygon([(7, 5), (15, 9.5), (7, 14)], rgba(VIDEO_ACCENT))
    return c.result()


def video_rank_numbers():
    """Ranks 1 to 10 beside the ten titles (rows 22 pixels apart from y 0)."""
    c = Canvas(23, 217)
    c.rect((0, 0, 23, 217), rgba(VIDEO_COLUMN))
    for rank in range(1, 11):
        y = (rank - 1) * 21.9 + 9.5
        colour = VIDEO_ACCENT if rank <= 3 else VIDEO_MUTED
        c.text((11.5, y), str(rank), lambda s: cjk("bold", 11 * s), rgba(colour))
    return c.result()


def video_strip(size, opacity):
    w, h = size
    c = Canvas(w, h)
    c.rect((0, 0, w, h), rgba(hex_rgb("#000000")), opacity=opacity)
    return c.result()


def video_pieces():
    """{file name: (RGBA image, backdrop)} for art/main/."""
    panel = video_panel()
    focus_backdrop = Image.new("RGBA", px((414, 34)), rgba(hex_rgb("#222A35")))
    return {
        "video_panel.gif": (panel, None),
        "video_quick_head.gif": (video_head("焦点快看"), None),
        "video_rank_head.gif": (video_head("热播榜"), None),
        "video_quick_mark.gif": (video_quick_mark(), None),
        "video_rank_numbers.gif": (video_rank_numbers(), None),
        "video_thumb_strip.gif": (video_strip((101, 31), 0.55), Image.new("RGBA", px((101, 31)), rgba(hex_rgb("#222A35")))),
        "video_title_strip.gif": (video_strip((414, 34), 0.55), focus_backdrop),
    }


# --- the vendor's promotion banners ------------------------------------------

BANNERS = [
    ("推广1.gif", "换个皮肤 换种心情", "五款精选皮肤 一键切换", "#2B7BE4", "#5B4FD8"),
    ("推广2.gif", "浮动搜索条", "随时随地 一点即搜", "#E0792B", "#D8434F"),
]


def banner(title, line, left, right):
    c = Canvas(247, 80)
    strip = Image.linear_gradient("L").rotate(90, expand=True).resize((247 * 4, 80 * 4))
    a, b = hex_rgb(left), hex_rgb(right)
    colours = Image.merge("RGB", [strip.point(lambda t, i=i: round(a[i] + (b[i] - a[i]) * t / 255))
                                  for i in range(3)]).convert("RGBA")
    mask = c.shape_mask_rounded((0, 0, 247, 80), 8)
    colours.putalpha(mask.getchannel("A"))
    c.paste(colours)
    c.ellipse((180, -30, 290, 80), fill=rgba(WHITE), opacity=0.12)
    c.ellipse((200, 40, 260, 100), fill=rgba(WHITE), opacity=0.10)
    c.text((100, 30), title, lambda s: cjk("bold", 19 * s), rgba(WHITE))
    c.text((100, 56), line, lambda s: cjk("regular", 12 * s), rgba(WHITE), opacity=0.9)
    return c.result()


# --- the demo portal's news pictures -----------------------------------------

# (file, size, skin scene, seed, overlay text)
DEMO_PICTURES = [
    ("focus1.jpg", (600, 400), "spring", 11, "春耕"),
    ("focus2.jpg", (600, 400), "ocean", 12, "港口"),
    ("focus3.jpg", (600, 400), "dawn", 13, "晨光"),
    ("news1.jpg", (292, 248), "sunset", 14, "晚霞"),
    ("news2.jpg", (292, 248), "night", 15, "星空"),
    ("vfocus1.jpg", (834, 480), "dawn", 21, "山河"),
    ("vfocus2.jpg", (834, 480), "ocean", 22, "海洋"),
    ("vfocus3.jpg", (834, 480), "night", 23, "夜色"),
    ("vtile1.jpg", (204, 200), "sunset", 24, "美食"),
    ("vtile2.jpg", (204, 200), "spring", 25, "球场"),
    ("vtile3.jpg", (204, 200), "ocean", 26, "江南"),
    ("vtile4.jpg", (204, 200), "dawn", 27, "森林"),
]


def demo_picture(size, scene, seed, word):
    image = skins.render(size, scene, seed).convert("RGBA")
    c = Canvas(*size)
    c.image = image.resize((size[0] * 4, size[1] * 4))
    c.text((size[0] / 2, size[1] * 0.38), word, lambda s: cjk("bold", size[1] // 5 * s), rgba(INK),
           opacity=0.18)
    return c.result().convert("RGB")


def _write_panels(root, scale):
    """The panels' built-in pictures at `scale` pixels a point."""
    paths = []
    card = root / "art" / "main" / twin_name("news_panel.gif", scale)
    save_gif(news_card(), card)
    paths.append(card)
    for name, (image, backdrop) in video_pieces().items():
        path = root / "art" / "main" / twin_name(name, scale)
        save_gif(image, path, backdrop=backdrop)
        paths.append(path)
    return paths


def write_all(root):
    # The panels' pictures are built in and get twins; the banners and the
    # demo pictures are downloaded, as a portal's are, at one size.
    paths = for_both_scales(lambda scale: _write_panels(root, scale))
    for name, title, line, left, right in BANNERS:
        path = root / "vendor-site" / "tuiguang" / name
        save_gif(banner(title, line, left, right), path)
        paths.append(path)
    for name, size, scene, seed, word in DEMO_PICTURES:
        path = root / "demo" / "pictures" / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(skins.jpeg_bytes(demo_picture(size, scene, seed, word)))
        paths.append(path)
    return paths
