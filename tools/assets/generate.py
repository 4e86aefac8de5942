#!/usr/bin/env python3
"""Redraws the sample bundle: the user document, the image catalogue and the sample photos.

    python3 tools/assets/generate.py                 # everything
    python3 tools/assets/generate.py --document-only # only resources/search.json and test2.json
    python3 tools/assets/generate.py --svg-dir /tmp/svg  # also keep the SVG sources there

Pictures are drawn as SVG by the modules beside this file and rendered with rsvg-convert
(librsvg2-bin); the sample photos go through pngtopnm (netpbm) and cjpeg (libjpeg-turbo-progs).
"""

import argparse
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(__file__).resolve().parent))

from avatars import AVATARS, avatar_svg, placeholder_svg  # noqa: E402
from garments import HEIGHT as GARMENT_HEIGHT, WIDTH as GARMENT_WIDTH, garment_svg  # noqa: E402
from icons import ICONS  # noqa: E402
from photos import CAMERA_PICTURES, SAMPLE_PHOTOS, scene_svg  # noqa: E402
from sample_document import PICTURES, document_text  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
PHOTO_SIZE = (900, 1200)
JPEG_QUALITY = "86"
TOOLS = {"rsvg-convert": "librsvg2-bin", "pngtopnm": "netpbm", "cjpeg": "libjpeg-turbo-progs"}


def require_tools():
    missing = [f"{tool} (Debian package {package})" for tool, package in TOOLS.items()
               if shutil.which(tool) is None]
    if missing:
        sys.exit("generate.py: missing " + ", ".join(missing) + "; install with apt-get")


class Renderer:
    def __init__(self, svg_dir: Path):
        self.svg_dir = svg_dir
        self.written: set[Path] = set()

    def svg(self, name: str, text: str) -> Path:
        path = self.svg_dir / f"{name}.svg"
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")
        return path

    def png(self, name: str, text: str, size: tuple[int, int], out: Path):
        source = self.svg(name, text)
        out.parent.mkdir(parents=True, exist_ok=True)
        subprocess.run(["rsvg-convert", "-w", str(size[0]), "-h", str(size[1]), "-o", str(out),
                        str(source)], check=True)
        self.written.add(out.resolve())

    def jpeg(self, name: str, text: str, size: tuple[int, int], out: Path):
        png = self.svg_dir / f"{name}.png"
        self.png(name, text, size, png)
        out.parent.mkdir(parents=True, exist_ok=True)
        with open(png, "rb") as png_bytes, open(out, "wb") as jpeg_bytes:
            pnm = subprocess.run(["pngtopnm"], stdin=png_bytes, capture_output=True, check=True).stdout
            subprocess.run(["cjpeg", "-quality", JPEG_QUALITY, "-optimize", "-progressive"],
                           input=pnm, stdout=jpeg_bytes, check=True)
        png.unlink()
        self.written.discard(png.resolve())
        self.written.add(out.resolve())


def write_document(resources: Path):
    resources.mkdir(parents=True, exist_ok=True)
    (resources / "search.json").write_text(document_text(), encoding="utf-8")
    (resources / "test2.json").write_text("[]\n", encoding="utf-8")
    print("wrote search.json and test2.json")


def write_pictures(resources: Path, renderer: Renderer):
    assets = resources / "Assets"
    for name, garment in PICTURES.items():
        renderer.png(name, garment_svg(garment), (GARMENT_WIDTH, GARMENT_HEIGHT), assets / f"{name}.png")
    for name, avatar in AVATARS.items():
        renderer.png(name, avatar_svg(avatar), (400, 400), assets / f"{name}.png")
    # Shown for a person whose profPic names no picture (a neighbour who has just signed up).
    renderer.png("profile_placeholder", placeholder_svg(), (400, 400), assets / "profile_placeholder.png")
    # The settings screen asks for "images/wren.png": the signed-in user's own picture.
    renderer.png("images/wren", avatar_svg(AVATARS["profile_wren"]), (400, 400), assets / "images" / "wren.png")
    for name, (width, height, draw) in ICONS.items():
        renderer.png(name, draw(), (width, height), assets / f"{name}.png")
    for name, (width, height, scene) in CAMERA_PICTURES.items():
        # No film grain here: noise would make these PNGs several times larger.
        renderer.png(name, scene_svg(scene, width, height, grain=0), (width, height), assets / f"{name}.png")
    print(f"wrote {len(renderer.written)} catalogue pictures")

    photos = resources / "SamplePhotos"
    for name, scene in SAMPLE_PHOTOS.items():
        renderer.jpeg(f"photo-{name}", scene_svg(scene, *PHOTO_SIZE), PHOTO_SIZE, photos / f"{name}.jpg")
    print(f"wrote {len(SAMPLE_PHOTOS)} sample photos")
    report_stale(assets, "*.png", renderer.written)
    report_stale(photos, "*.jpg", renderer.written)


def report_stale(directory: Path, pattern: str, written: set):
    """Files that no table names any more are listed, never deleted: the user decides."""
    for path in sorted(directory.rglob(pattern)):
        if path.resolve() not in written:
            print(f"note: {path} is not drawn by this generator any more")


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--resources", type=Path, default=REPO / "resources",
                        help="bundle directory to write (default: the repository's resources/)")
    parser.add_argument("--document-only", action="store_true", help="write only the JSON documents")
    parser.add_argument("--svg-dir", type=Path, help="keep the SVG sources in this directory")
    args = parser.parse_args()

    write_document(args.resources)
    if args.document_only:
        return 0
    require_tools()
    if args.svg_dir:
        write_pictures(args.resources, Renderer(args.svg_dir))
    else:
        with tempfile.TemporaryDirectory(prefix="lendrobe-svg-") as scratch:
            write_pictures(args.resources, Renderer(Path(scratch)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
