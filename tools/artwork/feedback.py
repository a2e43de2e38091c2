"""Artwork of the feedback mailer's window (art/feedback/).

The 500x400 background has the dark title strip of the product (40 rows)
with the emblem and the title 用户反馈与建议, over a pale blue body. The body
frames the two edit boxes (the boxes themselves draw white inside their own
places: 5,76 490x140 and 5,244 490x24) and, between the contact box and the
send button, a smiling face with the slogan. It is a JPEG: its gradients
would band in a 256-colour GIF.

The close button (40x40 at 458,0) and the send button (490x30 at 5,363) are
GIFs blended over the background where they lie, so their edges are clean
without GIF transparency."""
from .chrome import (ACCENT, ACCENT_DARK, FIELD_BORDER, STRIP_BOTTOM, STRIP_LINE, STRIP_TOP, WHITE,
                     draw_emblem, rgba)
from .dialogs import crop, write_window_art
from .gif import for_both_scales
from .fonts import cjk
from .raster import Canvas, hex_rgb

SIZE = (500, 400)
STRIP_HEIGHT = 40
BODY_TOP = hex_rgb("#E3EFFC")
BODY_BOTTOM = hex_rgb("#F4F9FF")
SLOGAN_INK = hex_rgb("#2C5D9E")
FACE = hex_rgb("#FFC93D")
FACE_RIM = hex_rgb("#E8A41C")
FACE_INK = hex_rgb("#6B4210")
PINK = hex_rgb("#F27A9B")
SEND_IDLE = hex_rgb("#9AA8BC")

TITLE = "用户反馈与建议"
SLOGAN = "你的问题我们会密切关注"
SEND_TEXT = "提交反馈"
SENDING_TEXT = "正在提交…"

# The edit boxes of the window, as (left, top, width, height).
COMMENT_BOX = (5, 76, 490, 140)
CONTACT_BOX = (5, 244, 490, 24)
CLOSE_AT, CLOSE_SIZE = (458, 0), (40, 40)
SEND_AT, SEND_SIZE = (5, 363), (490, 30)


def _field_frame(c, box):
    left, top, width, height = box
    c.rounded((left - 1.5, top - 1.5, left + width + 1.5, top + height + 1.5), 3,
              fill=rgba(WHITE), outline=rgba(FIELD_BORDER), width=1)


def _smiling_face(c, cx, cy, r):
    c.ellipse((cx - r - 1, cy - r - 1, cx + r + 1, cy + r + 1), fill=rgba(FACE_RIM))
    c.ellipse((cx - r, cy - r, cx + r, cy + r), fill=rgba(FACE))
    eye_y, eye_dx, eye_r = cy - r * 0.22, r * 0.34, r * 0.11
    for dx in (-eye_dx, eye_dx):
        c.ellipse((cx + dx - eye_r, eye_y - eye_r * 1.4, cx + dx + eye_r, eye_y + eye_r * 1.4),
                  fill=rgba(FACE_INK))
    # Rosy cheeks and a wide smile.
    for dx in (-r * 0.58, r * 0.58):
        c.ellipse((cx + dx - r * 0.16, cy + r * 0.1, cx + dx + r * 0.16, cy + r * 0.3),
                  fill=rgba(PINK), opacity=0.45)
    smile = [(cx - r * 0.48 + i * r * 0.03, cy + r * 0.18 + (r * 0.32) * (1 - ((i - 16) / 16) ** 2))
             for i in range(33)]
    c.polyline(smile, rgba(FACE_INK), r * 0.1)


def background():
    w, h = SIZE
    c = Canvas(w, h)
    c.vertical_gradient((0, STRIP_HEIGHT, w, h), BODY_TOP, BODY_BOTTOM)
    c.vertical_gradient((0, 0, w, STRIP_HEIGHT - 1), STRIP_TOP, STRIP_BOTTOM)
    c.rect((0, STRIP_HEIGHT - 1, w, STRIP_HEIGHT), rgba(STRIP_LINE))
    draw_emblem(c, (8, 6, 36, 34))
    title_font = lambda s: cjk("bold", 15 * s)
    c.text((46 + 52.5, 20), TITLE, title_font, rgba(WHITE))
    _field_frame(c, COMMENT_BOX)
    _field_frame(c, CONTACT_BOX)
    # The face and the slogan share the band between the contact box and
    # the send button.
    band_mid = (CONTACT_BOX[1] + CONTACT_BOX[3] + SEND_AT[1]) / 2
    _smiling_face(c, 140, band_mid, 27)
    c.text((290, band_mid), SLOGAN, lambda s: cjk("bold", 20 * s), rgba(SLOGAN_INK))
    # A thin frame keeps the borderless window apart from what lies behind.
    c.rect((0, 0, w, 1), rgba(STRIP_TOP))
    c.rect((0, h - 1, w, h), rgba(FIELD_BORDER))
    c.rect((0, 0, 1, h), rgba(FIELD_BORDER))
    c.rect((w - 1, 0, w, h), rgba(FIELD_BORDER))
    return c.result()


def send_button(fill, text):
    c = Canvas(*SEND_SIZE)
    w, h = SEND_SIZE
    c.rounded((0.5, 0.5, w - 0.5, h - 0.5), 5, fill=rgba(fill))
    c.text((w / 2, h / 2), text, lambda s: cjk("bold", 15 * s), rgba(WHITE))
    return c.result()


def write_all(art):
    return for_both_scales(lambda scale: _write(art, scale))


def _write(art, scale):
    back = background()
    send_backdrop = crop(back, SEND_AT, SEND_SIZE)
    return write_window_art(art / "feedback", back, CLOSE_AT, {
        "send_normal.gif": (send_button(ACCENT, SEND_TEXT), send_backdrop),
        "send_hover.gif": (send_button(ACCENT_DARK, SEND_TEXT), send_backdrop),
        "send_busy.gif": (send_button(SEND_IDLE, SENDING_TEXT), send_backdrop),
    }, scale)
