"""The transparent painter's glyph picture (toolkit/glyphs/transparent_glyphs.bmp).

A 72x198 24-bit BMP (BITMAPINFOHEADER, pixels from byte 54, bottom-up) on
magenta (255, 0, 255). Two columns of 13x13 cells are used: check boxes at
x 0 and radio buttons at x 32; within a column the cell at y 0 is unchecked,
y 13 pointed at, y 26 pressed, y 39 unchecked and disabled, y 52 checked,
y 65 checked and pointed at, y 78 checked and pressed, y 91 checked and
disabled, y 104 indeterminate. 16x16 variants of the same states stand at
x 16 and x 48 (16 rows apart). The painter reads only the unchecked, checked
and disabled cells; the others complete the set."""
from PIL import Image, ImageDraw

SIZE = (72, 198)
MAGENTA = (255, 0, 255)
BORDER = (51, 94, 153)
BORDER_DISABLED = (168, 176, 188)
FILL = (255, 255, 255)
FILL_HOVER = (230, 240, 252)
FILL_PRESSED = (204, 222, 246)
FILL_DISABLED = (238, 240, 243)
MARK = (32, 80, 150)
MARK_DISABLED = (150, 158, 170)
STATES = [  # (checked, fill, border, mark)
    (False, FILL, BORDER, MARK), (False, FILL_HOVER, BORDER, MARK), (False, FILL_PRESSED, BORDER, MARK),
    (False, FILL_DISABLED, BORDER_DISABLED, MARK_DISABLED), (True, FILL, BORDER, MARK),
    (True, FILL_HOVER, BORDER, MARK), (True, FILL_PRESSED, BORDER, MARK),
    (True, FILL_DISABLED, BORDER_DISABLED, MARK_DISABLED), ("mixed", FILL, BORDER, MARK),
]


def _check(draw, x, y, n, checked, fill, border, mark):
    draw.rectangle((x, y, x + n - 1, y + n - 1), fill=fill, outline=border)
    if checked == "mixed":
        draw.rectangle((x + 3, y + 3, x + n - 4, y + n - 4), fill=mark)
    elif checked:
        s = n / 13
        draw.line([(x + 3 * s, y + 6 * s), (x + 5 * s, y + 9 * s), (x + 10 * s, y + 3 * s)], fill=mark,
                  width=max(2, round(2 * s)))


def _radio(draw, x, y, n, checked, fill, border, mark):
    draw.ellipse((x, y, x + n - 1, y + n - 1), fill=fill, outline=border)
    if checked == "mixed":
        draw.rectangle((x + 4, y + n // 2 - 1, x + n - 5, y + n // 2), fill=mark)
    elif checked:
        r = n * 0.2
        c = (n - 1) / 2
        draw.ellipse((x + c - r, y + c - r, x + c + r, y + c + r), fill=mark)


def glyphs():
    image = Image.new("RGB", SIZE, MAGENTA)
    draw = ImageDraw.Draw(image)
    for i, (checked, fill, border, mark) in enumerate(STATES):
        _check(draw, 0, 13 * i, 13, checked, fill, border, mark)
        _radio(draw, 32, 13 * i, 13, checked, fill, border, mark)
        if 16 * i + 16 <= SIZE[1]:
            _check(draw, 16, 16 * i, 16, checked, fill, border, mark)
            _radio(draw, 48, 16 * i, 16, checked, fill, border, mark)
    return image


def write_all(root):
    path = root / "toolkit" / "glyphs" / "transparent_glyphs.bmp"
    path.parent.mkdir(parents=True, exist_ok=True)
    glyphs().save(path, format="BMP")
    data = path.read_bytes()
    if data[:2] != b"BM" or int.from_bytes(data[10:14], "little") != 54:
        raise RuntimeError(f"{path} is not a plain 24-bit BMP")
    return [path]
