#!/usr/bin/python3
"""Draws the icons of the installed app from the logo's own drawing (tools/assets/icons.py).

   scripts/make-web-icons.py      (needs rsvg-convert: Debian's librsvg2-bin)

Writes web/icons/icon-192.png and icon-512.png (the logo on the app's light ground, for
launchers that show the picture as it is) and maskable-512.png (the logo inside the middle
80%, which launchers that cut their own shape keep whole). The output is committed.
"""

import pathlib
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
sys.path.insert(0, str(ROOT / "tools" / "assets"))
import icons  # noqa: E402  (the logo's drawing)

GROUND = "#FBF7F2"  # the app's screens' ground (Main.storyboard.json)
OUT = ROOT / "web" / "icons"


def icon_svg(scale):
    """The 512-unit logo on a full ground, drawn at `scale` of the square around its middle."""
    logo = icons.logo_svg()
    body = logo[logo.index("</defs>") + len("</defs>"):logo.rindex("</svg>")]
    offset = 256 * (1 - scale)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="512" height="512" viewBox="0 0 512 512">'
            f'<rect width="512" height="512" fill="{GROUND}"/>'
            f'<g transform="translate({offset:.1f},{offset:.1f}) scale({scale})">{body}</g></svg>')


def render(svg, size, target):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", str(target)],
                   input=svg.encode(), check=True)
    print(f"{target.relative_to(ROOT)}: {target.stat().st_size} bytes")


def main():
    OUT.mkdir(exist_ok=True)
    # The logo's drawing leaves a margin of its own; 0.9 keeps it clear of a rounded corner.
    render(icon_svg(0.9), 192, OUT / "icon-192.png")
    render(icon_svg(0.9), 512, OUT / "icon-512.png")
    # Maskable: everything inside the middle circle of 40% radius.
    render(icon_svg(0.7), 512, OUT / "maskable-512.png")


if __name__ == "__main__":
    main()
