#!/usr/bin/python3
"""Cuts the page's fonts out of the shipped fonts and writes their @font-face rules.

   scripts/make-web-fonts.py        (Debian's python3, which has python3-fonttools and python3-brotli:
                                     scripts/install-deps.sh tests installs them)

For each font that resources/fonts/fonts.json names (the system font as "system"), two WOFF2
files go to web/fonts/:
  <name>-latin.woff2  every character the app's own texts use, and the Latin-1 letters and
                      punctuation a person types most; this is what a first load fetches;
  <name>-more.woff2   every other character the font has, with its unicode-range, so a
                      browser fetches it only for a screen that shows one of them.
A character neither has is drawn by the fallback font, as before.

It also rewrites the block between the markers in web/style.css: the faces above and, per
font, a fallback face on a font the device already has, scaled to this font's width and line
metrics, so the first screen is drawn at once and the swap to the real font moves nothing.
The output is committed; run this again after changing a font or the app's texts.
"""

import json
import pathlib
import re
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

ROOT = pathlib.Path(__file__).resolve().parent.parent
FONTS = ROOT / "resources" / "fonts"
OUT = ROOT / "web" / "fonts"
STYLE = ROOT / "web" / "style.css"
BEGIN = "/* Fonts: written by scripts/make-web-fonts.py; edit that, not this. */"
END = "/* End of the fonts. */"

# Printable ASCII, Latin-1 and the punctuation of typed text (dashes, quotes, bullet,
# ellipsis, euro, trade mark).
BASE = set(range(0x20, 0x7F)) | set(range(0xA0, 0x100)) | {
    0x0131, 0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x2013, 0x2014, 0x2018,
    0x2019, 0x201A, 0x201C, 0x201D, 0x201E, 0x2022, 0x2026, 0x2039, 0x203A, 0x20AC, 0x2122,
}

# Where the app's texts are: the storyboard, the sample documents, the code's strings and
# the page's own.
TEXT_SOURCES = ["resources/*.json", "model/**/*.cpp", "shell/**/*.cpp", "closet/**/*.cpp",
                "browse/**/*.cpp", "news/**/*.cpp", "platform/**/*.cpp", "web/*.mjs", "web/*.html"]

# Fonts a device already has, to draw with until the real font arrives. Each is its own family
# ("<font> on <local font>"): faces of one family with the same descriptors replace each other
# instead of falling back. Metrics as fractions of the em: ascender, descender, line gap, and
# the advances (per 1000) of "a".."z" and the space, from the fonts' published metrics.
HELVETICA_WIDTHS = [556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556, 556,
                    556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 278]
TIMES_WIDTHS = [444, 500, 444, 500, 444, 333, 500, 500, 278, 278, 500, 278, 778, 500, 500, 500, 500,
                333, 389, 278, 500, 500, 722, 500, 500, 444, 250]
LOCAL_SANS = [
    ("DejaVu Sans", None),  # the same font where it is installed: its own metrics
    ("Arial", (1854 / 2048, 434 / 2048, 67 / 2048, sum(HELVETICA_WIDTHS) / len(HELVETICA_WIDTHS) / 1000)),
]
LOCAL_SERIF = [
    ("DejaVu Serif", None),
    ("Times New Roman", (1825 / 2048, 443 / 2048, 87 / 2048, sum(TIMES_WIDTHS) / len(TIMES_WIDTHS) / 1000)),
]


def app_characters():
    found = set()
    for pattern in TEXT_SOURCES:
        for path in ROOT.glob(pattern):
            if path.is_file():
                found |= {ord(c) for c in path.read_text(encoding="utf-8", errors="ignore")}
    return {c for c in found if c >= 0x20}


def ranges(codepoints):
    """unicode-range text for a set of code points: runs become U+a-b."""
    points = sorted(codepoints)
    parts = []
    start = previous = points[0]
    for point in points[1:] + [None]:
        if point is not None and point == previous + 1:
            previous = point
            continue
        parts.append(f"U+{start:X}" if start == previous else f"U+{start:X}-{previous:X}")
        if point is not None:
            start = previous = point
    return ", ".join(parts)


def cut(source, codepoints, target):
    options = subset.Options()
    options.flavor = "woff2"
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    # Phones and high-density screens ignore hints; they were half of each file.
    options.hinting = False
    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=sorted(codepoints))
    subsetter.subset(font)
    subset.save_font(font, str(target), options)


def own_metrics(font):
    hhea = font["hhea"]
    upm = font["head"].unitsPerEm
    return (hhea.ascent / upm, -hhea.descent / upm, hhea.lineGap / upm, average_advance(font) / upm)


def average_advance(font):
    # The width that matters is that of running text: lower-case letters and the space.
    cmap = font.getBestCmap()
    metrics = font["hmtx"].metrics
    letters = "abcdefghijklmnopqrstuvwxyz "
    return sum(metrics[cmap[ord(c)]][0] for c in letters) / len(letters)


def fallback_faces(family, font, locals_):
    """The fallback faces' rules and the family names to list after the real font."""
    ascent, descent, gap, advance = own_metrics(font)
    faces, names = [], []
    for local, metrics in locals_:
        scale = 1.0 if metrics is None else advance / metrics[3]
        name = f"{family} on {local}"
        names.append(f'"{name}"')
        # Drawn at `scale`, the local font must take the real font's ascent, descent and gap.
        faces.append(
            "@font-face {\n"
            f'  font-family: "{name}";\n'
            f'  src: local("{local}");\n'
            f"  size-adjust: {scale * 100:.2f}%;\n"
            f"  ascent-override: {ascent / scale * 100:.2f}%;\n"
            f"  descent-override: {descent / scale * 100:.2f}%;\n"
            f"  line-gap-override: {gap / scale * 100:.2f}%;\n"
            "}\n")
    return faces, names


def main():
    index = json.loads((FONTS / "fonts.json").read_text())
    fonts = {"LendrobeSystem": ("system", index["system"])}
    for name, file in index.get("fonts", {}).items():
        if not re.fullmatch(r"[A-Za-z0-9_-]+", name):
            sys.exit(f"make-web-fonts: the font name {name!r} cannot be a file name")
        fonts[name] = (name, file)

    wanted = BASE | app_characters()
    OUT.mkdir(exist_ok=True)
    for stale in OUT.glob("*.woff2"):
        stale.unlink()
    rules = [BEGIN + "\n"]
    stacks = []
    for family, (route, file) in fonts.items():
        source = FONTS / file
        font = TTFont(source)
        has = set(font.getBestCmap())
        latin = wanted & has
        more = has - latin
        cut(source, latin, OUT / f"{route}-latin.woff2")
        rules.append(
            "@font-face {\n"
            f'  font-family: "{family}";\n'
            f'  src: url("fonts/{route}-latin.woff2") format("woff2");\n'
            "  font-display: swap;\n"
            f"  unicode-range: {ranges(latin)};\n"
            "}\n")
        if more:
            cut(source, more, OUT / f"{route}-more.woff2")
            rules.append(
                "@font-face {\n"
                f'  font-family: "{family}";\n'
                f'  src: url("fonts/{route}-more.woff2") format("woff2");\n'
                "  font-display: swap;\n"
                f"  unicode-range: {ranges(more)};\n"
                "}\n")
        serif = "Serif" in font["name"].getDebugName(1) or "serif" in file.lower()
        faces, names = fallback_faces(family, font, LOCAL_SERIF if serif else LOCAL_SANS)
        rules.extend(faces)
        stacks.append(f'  --font-{family}: "{family}", {", ".join(names)};\n')
    # The stacks a font name stands for, read by the page's code (names.mjs) and the rules below.
    rules.append(":root {\n" + "".join(stacks) + "}\n")
    rules.append(END)
    block = "\n".join(rules)

    style = STYLE.read_text()
    if BEGIN in style:
        before, rest = style.split(BEGIN, 1)
        after = rest.split(END, 1)[1]
        style = before + block + after
    else:
        sys.exit("make-web-fonts: web/style.css has no fonts block to rewrite")
    STYLE.write_text(style)
    for path in sorted(OUT.glob("*.woff2")):
        print(f"{path.relative_to(ROOT)}: {path.stat().st_size} bytes")


if __name__ == "__main__":
    main()
