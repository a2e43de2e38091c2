#!/usr/bin/python3
"""Regenerates Velk's artwork and shipped settings files.

Run from anywhere with Debian's Python (it has Pillow and numpy):
    /usr/bin/python3 tools/make_artwork.py
Every output is deterministic, so a rerun leaves the committed files as they
are unless the generator changed.
"""
import sys

sys.dont_write_bytecode = True  # keep the source tree free of __pycache__

from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools"))

from artwork import (browser, chrome, dialogs, feedback, portal, search_bar, settings_files, skins,  # noqa: E402
                     installer, logos, painter_glyphs, site_picker, skin_window, tile_bar, tiles, updater)  # noqa: E402
from artwork.fonts import MissingFont  # noqa: E402


def main():
    tree = ROOT / "install-tree"
    art = ROOT / "art"
    written = []
    try:
        written += settings_files.write_all(tree)
        written += tiles.write_all(tree)
        written += logos.write_all(tree)
        written += skins.write_all(art)
        written += chrome.write_all(art)
        written += tile_bar.write_all(art)
        written += browser.write_all(art)
        written += portal.write_all(ROOT)
        written += feedback.write_all(art)
        written += search_bar.write_all(art)
        written += dialogs.write_all(art)
        written += updater.write_all(art)
        written += site_picker.write_all(art)
        written += skin_window.write_all(art)
        written += painter_glyphs.write_all(ROOT)
        written += installer.write_all(art)
        written += installer.write_tree_files(tree)
    except MissingFont as error:
        print(f"make_artwork: {error}", file=sys.stderr)
        return 1
    for path in written:
        print(path.relative_to(ROOT))
    return 0


if __name__ == "__main__":
    sys.exit(main())
