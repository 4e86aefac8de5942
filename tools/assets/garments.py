"""Flat vector drawings of clothes laid out on a light ground, 600x780 (the tile aspect 1:1.3).

Every picture is described by a Garment: its kind (shirt, tee, pant, shorts, skirt, dress, jacket),
its colour word (a key of drawing.PALETTE), an optional fabric pattern and a style that picks the
cut. garment_svg() turns one into an SVG document.
"""

from dataclasses import dataclass
from typing import Optional

from drawing import (BACKGROUND, FLOOR_SHADOW, PALETTE, THREAD, Shade, mirror_x,
                     pattern_defs, polygon_path, svg_document)

WIDTH, HEIGHT = 600, 780


@dataclass(frozen=True)
class Garment:
    kind: str
    colour: str
    pattern: Optional[str] = None  # "plaid", "striped", "dots", "denim"
    style: str = "plain"


class Canvas:
    """Collects the layers of one picture: defs, the garment's own shapes and its details."""

    def __init__(self, garment: Garment):
        self.garment = garment
        self.shade: Shade = PALETTE[garment.colour]
        self.defs: list[str] = []
        self.shapes: list[str] = []
        self.fill = self.shade.base
        if garment.pattern:
            self.defs.append(pattern_defs("fabric", garment.pattern, self.shade))
            self.fill = "url(#fabric)"

    # A garment piece: the fabric with the outline on top.
    def piece(self, path: str, fill: Optional[str] = None, width: float = 3):
        self.shapes.append(
            f'<path d="{path}" fill="{fill or self.fill}" stroke="{self.shade.line}" '
            f'stroke-width="{width}" stroke-linejoin="round"/>'
        )

    # A darker or lighter wash over part of a piece (folds, bands, cuffs).
    def wash(self, path: str, colour: str = "#000000", opacity: float = 0.14):
        self.shapes.append(f'<path d="{path}" fill="{colour}" opacity="{opacity}"/>')

    def line(self, path: str, width: float = 2.5, opacity: float = 1.0, colour: Optional[str] = None,
             dash: Optional[str] = None):
        extra = f' stroke-dasharray="{dash}"' if dash else ""
        self.shapes.append(
            f'<path d="{path}" fill="none" stroke="{colour or self.shade.line}" '
            f'stroke-width="{width}" stroke-linecap="round" stroke-linejoin="round" '
            f'opacity="{opacity}"{extra}/>'
        )

    def stitch(self, path: str):
        """Denim top-stitching; a plain seam on other fabrics."""
        if self.garment.pattern == "denim" or self.garment.style == "denim":
            self.line(path, width=2, colour=THREAD, dash="7 5")
        else:
            self.line(path, width=1.5, opacity=0.45, dash="6 5")

    def button(self, x: float, y: float, r: float = 6, colour: Optional[str] = None):
        fill = colour or self.shade.light
        self.shapes.append(
            f'<circle cx="{x}" cy="{y}" r="{r}" fill="{fill}" stroke="{self.shade.line}" stroke-width="2"/>'
        )

    def document(self, outline: str, shift_y: float = 0) -> str:
        shadow = f'<path d="{outline}" fill="{FLOOR_SHADOW}" transform="translate(10,12)"/>'
        body = "\n".join(self.shapes)
        content = (
            f'<rect width="{WIDTH}" height="{HEIGHT}" fill="{BACKGROUND}"/>\n'
            f'<g transform="translate(0,{shift_y})">{shadow}\n{body}</g>'
        )
        return svg_document(WIDTH, HEIGHT, content, "".join(self.defs))


# --- shirts -----------------------------------------------------------------------------------

SHIRT = ("M252,128 C270,150 330,150 348,128 L422,160 C440,170 452,190 458,215 L502,545 L450,560 "
         "L410,300 L412,650 Q300,690 188,650 L190,300 L150,560 L98,545 L142,215 "
         "C148,190 160,170 178,160 Z")


def draw_shirt(c: Canvas) -> str:
    c.piece(SHIRT)
    # Sleeve seams and cuffs.
    for side in (1, -1):
        def x(v):
            return v if side == 1 else 600 - v
        c.line(f"M{x(178)},160 C{x(186)},210 {x(190)},260 {x(190)},300", opacity=0.5)
        c.wash(polygon_path([(x(98), 545), (x(150), 560), (x(155), 526), (x(103), 511)]),
               c.shade.dark, 0.55)
        c.line(f"M{x(103)},511 L{x(155)},526", width=2)
        c.button(x(125), 540, 4)
    # Placket and buttons.
    c.line("M292,166 L292,668", width=2)
    c.line("M308,166 L308,668", width=2)
    for y in range(215, 640, 62):
        c.button(300, y, 5.5)
    # Chest pocket.
    c.line("M338,228 L386,228 L386,282 Q362,292 338,282 Z", width=2)
    c.stitch("M340,240 L384,240")
    # Collar on top.
    left = [(252, 128), (300, 166), (270, 204), (234, 146)]
    c.piece(polygon_path(left), fill=c.fill)
    c.piece(polygon_path(mirror_x(left)), fill=c.fill)
    c.wash(polygon_path(left), "#FFFFFF", 0.12)
    c.wash(polygon_path(mirror_x(left)), "#FFFFFF", 0.12)
    return SHIRT


TEE = ("M255,122 C272,165 328,165 345,122 L425,150 L505,245 L452,292 L414,258 L414,662 "
       "Q300,684 186,662 L186,258 L148,292 L95,245 L175,150 Z")


def draw_tee(c: Canvas) -> str:
    c.piece(TEE)
    for poly in ([(95, 245), (148, 292), (160, 281), (107, 234)],):
        c.wash(polygon_path(poly), c.shade.dark, 0.45)
        c.wash(polygon_path(mirror_x(poly)), c.shade.dark, 0.45)
    c.line("M107,234 L160,281", width=2, opacity=0.6)
    c.line("M493,234 L440,281", width=2, opacity=0.6)
    c.line("M175,150 C184,190 186,225 186,258", opacity=0.4)
    c.line("M425,150 C416,190 414,225 414,258", opacity=0.4)
    c.line("M188,642 Q300,664 412,642", width=2, opacity=0.45)
    # Rib collar.
    c.line("M258,127 C276,168 324,168 342,127", width=12, colour=c.shade.dark)
    c.line("M255,122 C272,165 328,165 345,122", width=3)
    if c.garment.style == "graphic":
        # A sun over two hills, printed on the chest.
        c.shapes.append(
            '<g transform="translate(300,330)">'
            '<circle cx="22" cy="-24" r="30" fill="#F2D67F"/>'
            '<path d="M-78,44 L-22,-20 L20,28 L44,4 L86,44 Z" fill="#FFFFFF" opacity="0.92"/>'
            '<rect x="-86" y="44" width="172" height="8" rx="4" fill="#FFFFFF" opacity="0.92"/>'
            "</g>"
        )
    return TEE


# --- trousers and shorts ----------------------------------------------------------------------

PANT_CUTS = {  # outer and inner x of the right leg at the hem (the left leg mirrors it)
    "plain": (430, 318),
    "wide": (462, 312),
    "skinny": (408, 320),
}


def legs_outline(outer: float, inner: float, hem_y: float, inner_hem_y: float) -> str:
    right = [(404, 100), (407, 142), (outer, hem_y), (inner, inner_hem_y), (300, 318)]
    left = mirror_x(right)[1:]
    return polygon_path([(196, 100)] + right + left)


def draw_waist(c: Canvas, elastic: bool = False):
    band = "M196,100 L404,100 L407,142 L193,142 Z"
    c.wash(band, c.shade.dark, 0.5)
    c.line("M193,142 L407,142", width=2.5)
    if elastic:
        for x in range(206, 400, 14):
            c.line(f"M{x},104 L{x},138", width=1.5, opacity=0.35)
        c.line("M292,142 Q282,176 272,196", width=3, colour="#FFFFFF")
        c.line("M308,142 Q318,176 330,192", width=3, colour="#FFFFFF")
        return
    for x in (214, 282, 386):
        c.piece(f"M{x},94 L{x + 12},94 L{x + 12},150 L{x},150 Z", width=2)
    metal = "#C98B3A" if c.garment.pattern == "denim" else c.shade.light
    c.button(300, 121, 7, metal)


def draw_trouser_front(c: Canvas, fly_to: float = 262):
    c.line(f"M318,142 L318,{fly_to} Q318,{fly_to + 26} 300,{fly_to + 38}", width=2.2)
    c.line("M252,142 Q246,200 196,214", width=2.2)
    c.line("M348,142 Q354,200 404,214", width=2.2)
    c.stitch(f"M326,148 L326,{fly_to - 4} Q326,{fly_to + 22} 306,{fly_to + 34}")
    c.stitch("M262,146 Q254,210 198,226")
    c.stitch("M338,146 Q346,210 402,226")


def draw_pant(c: Canvas) -> str:
    outer, inner = PANT_CUTS[c.garment.style if c.garment.style in PANT_CUTS else "plain"]
    outline = legs_outline(outer, inner, 690, 690)
    c.piece(outline)
    lo, li = 600 - outer, 600 - inner
    # Hems and creases.
    c.line(f"M{lo + 2},664 L{li - 1},664", width=2, opacity=0.5)
    c.line(f"M{inner + 1},664 L{outer - 2},664", width=2, opacity=0.5)
    c.line(f"M{(196 + 300) / 2 - 4},160 L{(lo + li) / 2},686", width=2, opacity=0.22)
    c.line(f"M{(404 + 300) / 2 + 4},160 L{(outer + inner) / 2},686", width=2, opacity=0.22)
    c.wash(f"M300,318 L{li},690 L{li + 6},690 L300,330 Z", "#000000", 0.12)
    if c.garment.pattern == "denim":
        c.stitch(f"M{lo + 3},676 L{li - 2},676")
        c.stitch(f"M{inner + 2},676 L{outer - 3},676")
    if c.garment.style == "corduroy":
        for i in range(1, 9):
            t = i / 9
            c.line(f"M{196 + (300 - 196) * t},150 L{lo + (li - lo) * t},686", width=2, opacity=0.18)
            c.line(f"M{404 - (404 - 300) * t},150 L{outer - (outer - inner) * t},686", width=2,
                   opacity=0.18)
    draw_trouser_front(c)
    draw_waist(c)
    return outline


def draw_shorts(c: Canvas) -> str:
    style = c.garment.style
    outline = legs_outline(442, 312, 440, 458)
    c.piece(outline)
    c.wash("M300,318 L312,458 L318,456 L300,330 Z", "#000000", 0.12)
    if style == "cutoff":
        for x in range(166, 286, 9):
            y = 441 + (x - 158) * 17 / 130
            c.line(f"M{x},{y} L{x + 2},{y + 12}", width=2, colour="#F4F6FA")
        for x in range(318, 438, 9):
            y = 457 - (x - 312) * 17 / 130
            c.line(f"M{x},{y} L{x - 2},{y + 12}", width=2, colour="#F4F6FA")
    else:
        c.line("M164,414 L286,431", width=2, opacity=0.55)
        c.line("M436,414 L314,431", width=2, opacity=0.55)
    if style == "sport":
        c.line("M194,150 L160,436", width=8, colour="#FFFFFF")
        c.line("M406,150 L440,436", width=8, colour="#FFFFFF")
    if style == "cargo":
        for x0 in (180, 332):
            c.piece(f"M{x0},300 L{x0 + 86},300 L{x0 + 88},392 L{x0 + 2},392 Z", width=2)
            c.piece(f"M{x0 - 2},292 L{x0 + 90},292 L{x0 + 90},322 L{x0 - 2},322 Z", width=2)
            c.button(x0 + 44, 310, 4)
    if style == "velvet":
        c.wash("M214,160 Q236,300 200,420 L220,424 Q250,300 232,160 Z", "#FFFFFF", 0.16)
        c.wash("M386,160 Q364,300 400,420 L380,424 Q350,300 368,160 Z", "#FFFFFF", 0.16)
    draw_trouser_front(c, fly_to=232)
    draw_waist(c, elastic=style in ("sport", "velvet"))
    return outline


# --- skirts and dresses -----------------------------------------------------------------------

SKIRT_CUTS = {  # hem y and half width at the hem
    "plain": (610, 175),
    "pleated": (600, 190),
    "mini": (470, 150),
    "midi": (680, 185),
}


def draw_skirt(c: Canvas) -> tuple[str, float]:
    style = c.garment.style
    hem_y, half = SKIRT_CUTS.get(style, SKIRT_CUTS["plain"])
    outline = (f"M202,150 L398,150 L400,188 L{300 + half},{hem_y} "
               f"Q300,{hem_y + 24} {300 - half},{hem_y} L200,188 Z")
    c.piece(outline)
    if style == "pleated":
        count = 10
        for i in range(1, count):
            t = i / count
            x_top = 200 + 200 * t
            x_hem = 300 - half + 2 * half * t
            sag = 12 * (1 - (2 * t - 1) ** 2)
            c.line(f"M{x_top},190 L{x_hem},{hem_y + sag}", width=2, opacity=0.45)
            c.wash(f"M{x_top},190 L{x_hem},{hem_y + sag} L{x_hem + 10},{hem_y + sag} "
                   f"L{x_top + 3},190 Z", "#000000", 0.10)
    else:
        c.line(f"M270,194 Q262,{(190 + hem_y) / 2} 236,{hem_y + 6}", width=2, opacity=0.25)
        c.line(f"M330,194 Q338,{(190 + hem_y) / 2} 364,{hem_y + 6}", width=2, opacity=0.25)
    if style == "satin":
        c.wash(f"M250,200 Q238,{hem_y * 0.6} 212,{hem_y - 10} L236,{hem_y - 4} "
               f"Q258,{hem_y * 0.6} 262,200 Z", "#FFFFFF", 0.28)
        c.wash(f"M352,200 Q366,{hem_y * 0.6} 392,{hem_y - 14} L404,{hem_y - 20} "
               f"Q378,{hem_y * 0.6} 360,200 Z", "#FFFFFF", 0.2)
    if c.garment.pattern == "denim":
        c.line(f"M300,188 L300,{hem_y + 20}", width=2.2)
        c.stitch(f"M308,190 L308,{hem_y + 18}")
        c.line("M250,188 Q248,232 212,242", width=2.2)
        c.line("M350,188 Q352,232 388,242", width=2.2)
        c.stitch(f"M{300 - half + 6},{hem_y - 14} Q300,{hem_y + 8} {300 + half - 6},{hem_y - 14}")
        for y in range(220, int(hem_y) - 40, 48):
            c.button(300, y, 5, "#C98B3A")
    # Waistband.
    c.wash("M202,150 L398,150 L400,188 L200,188 Z", c.shade.dark, 0.45)
    c.line("M200,188 L400,188", width=2.5)
    c.button(372, 169, 6)
    return outline, hem_y


def draw_dress(c: Canvas) -> str:
    style = c.garment.style
    hem_y, half = {"slip": (660, 150), "sundress": (668, 205), "maxi": (730, 175),
                   "midi": (672, 190), "wrap": (668, 195), "lace": (640, 185)}[style]
    strapped = style in ("slip", "sundress", "maxi")
    if strapped:
        outline = (f"M230,190 Q300,214 370,190 L380,300 L364,372 L{300 + half},{hem_y} "
                   f"Q300,{hem_y + 26} {300 - half},{hem_y} L236,372 L220,300 Z")
        for x0, x1 in ((246, 256), (354, 344)):
            c.line(f"M{x0},198 L{x1},92", width=9, colour=c.shade.line)
            c.line(f"M{x0},198 L{x1},92", width=5, colour=c.shade.base)
    else:
        outline = (f"M256,108 Q300,150 344,108 L396,126 L442,196 L402,226 L374,196 L366,372 "
                   f"L{300 + half},{hem_y} Q300,{hem_y + 26} {300 - half},{hem_y} L234,372 "
                   f"L226,196 L198,226 L158,196 L204,126 Z")
    c.piece(outline)
    # Waist seam and skirt folds.
    c.line("M236,372 Q300,384 364,372", width=2.5, opacity=0.8)
    for x_top, x_hem in ((262, 300 - half * 0.55), (300, 300), (338, 300 + half * 0.55)):
        c.line(f"M{x_top},390 Q{(x_top + x_hem) / 2 - 6},{(390 + hem_y) / 2} {x_hem},{hem_y + 14}",
               width=2, opacity=0.22)
    if style == "sundress":
        c.line("M236,372 Q300,388 364,372", width=10, colour=c.shade.dark)
        c.shapes.append(
            f'<g transform="translate(300,378)" fill="{c.shade.dark}" stroke="{c.shade.line}" '
            'stroke-width="2"><path d="M0,0 L-34,-16 L-34,16 Z"/><path d="M0,0 L34,-16 L34,16 Z"/>'
            '<path d="M0,0 L-14,70 L-2,66 Z"/><path d="M0,0 L16,66 L4,70 Z"/>'
            '<circle r="7"/></g>'
        )
    if style == "slip":
        c.wash(f"M262,210 Q246,{hem_y * 0.65} 206,{hem_y - 10} L232,{hem_y - 2} "
               f"Q262,{hem_y * 0.65} 276,212 Z", "#FFFFFF", 0.14)
        c.line("M232,196 Q300,224 368,196", width=5, colour=c.shade.dark)
    if style == "wrap":
        c.line("M256,108 L352,372", width=2.5)
        c.wash("M256,108 Q300,150 344,108 L320,300 Z", c.shade.dark, 0.35)
        c.line("M344,108 L300,250", width=2.5)
        c.line("M360,374 Q392,420 384,468", width=7, colour=c.shade.dark)
        c.line("M360,374 Q376,430 352,470", width=7, colour=c.shade.dark)
    if not strapped and style != "wrap":
        c.line("M256,108 Q300,150 344,108", width=8, colour=c.shade.dark)
        c.line("M226,196 L198,226", width=5, colour=c.shade.dark)
        c.line("M374,196 L402,226", width=5, colour=c.shade.dark)
    if style == "lace":
        c.defs.append(
            '<pattern id="lace" width="26" height="26" patternUnits="userSpaceOnUse">'
            '<circle cx="13" cy="13" r="6" fill="none" stroke="#CFCBC0" stroke-width="1.6"/>'
            '<circle cx="0" cy="0" r="2" fill="#CFCBC0"/></pattern>'
        )
        c.shapes.append(f'<path d="{outline}" fill="url(#lace)" opacity="0.85"/>')
        scallops = " ".join(
            f"A13,13 0 0 0 {300 - half + 26 * (i + 1)},{hem_y + 6}" for i in range(int(2 * half // 26))
        )
        c.line(f"M{300 - half},{hem_y + 6} {scallops}", width=3, colour="#CFCBC0")
    return outline


# --- jackets ----------------------------------------------------------------------------------

def jacket_outline(hem_y: float) -> str:
    return ("M250,118 C268,132 332,132 350,118 L430,150 C452,160 465,185 470,215 L512,560 "
            f"L458,574 L418,300 L420,{hem_y} L180,{hem_y} L182,300 L142,574 L88,560 L130,215 "
            "C135,185 148,160 170,150 Z")


JACKET_HEMS = {"coat": 722, "cropped": 520, "puffer": 640}


def jacket_cuffs(c: Canvas, band_colour: str, opacity: float = 0.6, ribbed: bool = False):
    left = [(88, 560), (142, 574), (147, 540), (92, 527)]
    for poly in (left, mirror_x(left)):
        c.wash(polygon_path(poly), band_colour, opacity)
        if ribbed:
            for i in range(1, 9):
                t = i / 9
                x_bottom = poly[0][0] + (poly[1][0] - poly[0][0]) * t
                x_top = poly[3][0] + (poly[2][0] - poly[3][0]) * t
                y_bottom = poly[0][1] + (poly[1][1] - poly[0][1]) * t
                y_top = poly[3][1] + (poly[2][1] - poly[3][1]) * t
                c.line(f"M{x_bottom},{y_bottom} L{x_top},{y_top}", width=1.5, opacity=0.35)


def hem_band(c: Canvas, hem_y: float, height: float = 40, ribbed: bool = False):
    c.wash(f"M180,{hem_y - height} L420,{hem_y - height} L420,{hem_y} L180,{hem_y} Z",
           c.shade.dark, 0.55)
    c.line(f"M181,{hem_y - height} L419,{hem_y - height}", width=2)
    if ribbed:
        for x in range(190, 420, 12):
            c.line(f"M{x},{hem_y - height + 4} L{x},{hem_y - 4}", width=1.5, opacity=0.3)


def zipper(c: Canvas, top: float, bottom: float, x: float = 300):
    c.line(f"M{x},{top} L{x},{bottom}", width=6, colour="#C9CBD0")
    c.line(f"M{x},{top} L{x},{bottom}", width=6, colour="#7B7E86", dash="2 3")
    c.shapes.append(f'<rect x="{x - 6}" y="{top + 4}" width="12" height="24" rx="3" fill="#D7D9DE" '
                    f'stroke="#6B6E75" stroke-width="1.5"/>')


def lapels(c: Canvas, depth: float, notch: bool = True):
    """An open V front with folded lapels, the shirt beneath showing in the V."""
    c.wash(f"M256,122 L344,122 L300,{depth} Z", "#FBFAF7", 1.0)
    c.line("M268,122 Q300,150 332,122", width=2, opacity=0.35)
    c.line(f"M256,122 L300,{depth} L344,122", width=2)
    left = [(250, 118), (212, 170), (232, 192), (204, 214), (300, depth), (262, 148)] if notch else \
           [(250, 118), (206, 200), (300, depth), (262, 148)]
    c.piece(polygon_path(left), width=2.5)
    c.piece(polygon_path(mirror_x(left)), width=2.5)
    c.wash(polygon_path(left), "#000000", 0.1)
    c.wash(polygon_path(mirror_x(left)), "#000000", 0.1)


def draw_jacket(c: Canvas) -> str:
    style = c.garment.style
    hem_y = JACKET_HEMS.get(style, 650)
    outline = jacket_outline(hem_y)
    c.piece(outline)
    c.line("M170,150 C178,200 182,250 182,300", opacity=0.45)
    c.line("M430,150 C422,200 418,250 418,300", opacity=0.45)
    if style == "denim":
        c.line(f"M300,128 L300,{hem_y}", width=2.5)
        c.stitch(f"M310,132 L310,{hem_y - 4}")
        c.stitch("M172,226 Q236,236 296,214")
        c.stitch("M428,226 Q364,236 304,214")
        for x0 in (206, 320):
            c.piece(f"M{x0},246 L{x0 + 74},246 L{x0 + 74},274 L{x0 + 37},288 L{x0},274 Z", width=2)
            c.stitch(f"M{x0 + 5},252 L{x0 + 69},252")
            c.button(x0 + 37, 272, 5, "#C98B3A")
            c.stitch(f"M{x0 + 24},290 L{x0 + 24},400")
            c.stitch(f"M{x0 + 50},290 L{x0 + 50},400")
        hem_band(c, hem_y, 44)
        c.stitch(f"M184,{hem_y - 36} L416,{hem_y - 36}")
        jacket_cuffs(c, c.shade.dark, 0.5)
        for y in range(180, hem_y - 30, 78):
            c.button(300, y, 6, "#C98B3A")
        collar = [(250, 118), (300, 150), (262, 196), (214, 150)]
        c.piece(polygon_path(collar), width=2.5)
        c.piece(polygon_path(mirror_x(collar)), width=2.5)
        c.stitch("M252,130 L292,152 L264,184")
        c.stitch("M348,130 L308,152 L336,184")
    elif style == "leather":
        lapels(c, 330)
        zipper(c, 340, hem_y - 40, x=308)
        c.line("M214,420 L262,470", width=4, colour="#C9CBD0")
        c.line("M386,420 L338,470", width=4, colour="#C9CBD0")
        c.line("M340,250 L398,238", width=4, colour="#C9CBD0")
        hem_band(c, hem_y, 38)
        c.shapes.append(f'<rect x="384" y="{hem_y - 32}" width="26" height="26" rx="4" fill="none" '
                        'stroke="#C9CBD0" stroke-width="4"/>')
        jacket_cuffs(c, "#000000", 0.3)
        c.wash("M200,180 Q214,300 202,420 L214,420 Q226,300 214,180 Z", "#FFFFFF", 0.12)
    elif style == "bomber":
        zipper(c, 134, hem_y - 6)
        c.piece("M250,118 C268,132 332,132 350,118 L346,96 C330,110 270,110 254,96 Z", width=2)
        c.wash("M250,118 C268,132 332,132 350,118 L346,96 C330,110 270,110 254,96 Z",
               c.shade.dark, 0.6)
        hem_band(c, hem_y, 46, ribbed=True)
        jacket_cuffs(c, c.shade.dark, 0.7, ribbed=True)
        c.line("M214,420 L232,500", width=3)
        c.line("M386,420 L368,500", width=3)
        c.piece("M104,300 L146,292 L150,340 L108,348 Z", width=2)
    elif style == "rain":
        hood = "M226,124 C214,84 250,56 300,56 C350,56 386,84 374,124 C346,104 254,104 226,124 Z"
        c.piece(hood)
        c.wash(hood, "#000000", 0.12)
        c.line("M270,126 Q264,190 268,220", width=2.5, colour="#FFFFFF")
        c.line("M330,126 Q336,190 332,220", width=2.5, colour="#FFFFFF")
        c.piece(f"M290,128 L310,128 L310,{hem_y} L290,{hem_y} Z", width=2)
        for y in range(170, hem_y - 20, 70):
            c.button(300, y, 5, "#FFFFFF")
        for x0 in (196, 326):
            c.piece(f"M{x0},430 L{x0 + 78},430 L{x0 + 78},520 L{x0},520 Z", width=2)
            c.piece(f"M{x0 - 3},420 L{x0 + 81},420 L{x0 + 81},448 L{x0 - 3},448 Z", width=2)
        jacket_cuffs(c, c.shade.dark, 0.45)
    elif style == "puffer":
        for y in range(205, hem_y - 10, 62):
            c.line(f"M182,{y} Q300,{y + 10} 418,{y}", width=2.5, opacity=0.6)
            c.wash(f"M182,{y} Q300,{y + 10} 418,{y} L418,{y + 14} Q300,{y + 24} 182,{y + 14} Z",
                   "#000000", 0.1)
        for i in range(1, 6):
            t = i / 6
            for side in (1, -1):
                x_out = 130 + (88 - 130) * t
                x_in = 182 + (142 - 182) * t
                y_out = 215 + (560 - 215) * t
                y_in = 300 + (574 - 300) * t
                if side == -1:
                    x_out, x_in = 600 - x_out, 600 - x_in
                c.line(f"M{x_out},{y_out} L{x_in},{y_in}", width=2.5, opacity=0.6)
        c.piece("M250,118 C268,132 332,132 350,118 L348,90 C330,104 270,104 252,90 Z", width=2)
        zipper(c, 96, hem_y - 4)
        jacket_cuffs(c, c.shade.dark, 0.5)
    elif style == "utility":
        c.piece(f"M290,130 L310,130 L310,{hem_y} L290,{hem_y} Z", width=2)
        for y in range(170, hem_y - 20, 72):
            c.button(300, y, 5.5)
        for x0, y0, w, h in ((204, 230, 70, 76), (326, 230, 70, 76), (196, 440, 84, 96),
                             (320, 440, 84, 96)):
            c.piece(f"M{x0},{y0} L{x0 + w},{y0} L{x0 + w},{y0 + h} L{x0},{y0 + h} Z", width=2)
            c.piece(f"M{x0 - 3},{y0 - 8} L{x0 + w + 3},{y0 - 8} L{x0 + w + 3},{y0 + 20} "
                    f"L{x0 + w / 2},{y0 + 28} L{x0 - 3},{y0 + 20} Z", width=2)
            c.button(x0 + w / 2, y0 + 16, 4)
        collar = [(250, 118), (296, 142), (262, 182), (216, 148)]
        c.piece(polygon_path(collar), width=2.5)
        c.piece(polygon_path(mirror_x(collar)), width=2.5)
        jacket_cuffs(c, c.shade.dark, 0.45)
    elif style == "coat":
        lapels(c, 360)
        for x in (266, 334):
            for y in (400, 480, 560):
                c.button(x, y, 7, c.shade.dark)
        c.line(f"M300,360 L300,{hem_y}", width=2, opacity=0.5)
        c.line("M196,520 L270,520", width=2.5)
        c.line("M404,520 L330,520", width=2.5)
        c.line(f"M184,{hem_y - 10} L416,{hem_y - 10}", width=1.5, opacity=0.4)
        jacket_cuffs(c, c.shade.dark, 0.4)
    elif style == "cropped":
        lapels(c, 250, notch=False)
        for y in (300, 380, 460):
            c.button(300, y, 6.5, "#D7C28A")
        hem_band(c, hem_y, 30)
        jacket_cuffs(c, c.shade.dark, 0.5)
    else:
        raise ValueError(f"unknown jacket style {style!r}")
    return outline


DRAWERS = {
    "shirt": draw_shirt,
    "tee": draw_tee,
    "pant": draw_pant,
    "shorts": draw_shorts,
    "jacket": draw_jacket,
    "dress": draw_dress,
}


def garment_svg(garment: Garment) -> str:
    canvas = Canvas(garment)
    if garment.kind == "skirt":
        outline, hem_y = draw_skirt(canvas)
        # Centre the skirt vertically: its drawing spans 150 .. hem.
        return canvas.document(outline, shift_y=round(390 - (150 + hem_y + 24) / 2))
    if garment.kind == "shorts":
        return canvas.document(draw_shorts(canvas), shift_y=110)
    outline = DRAWERS[garment.kind](canvas)
    shift = {"cropped": 60}.get(garment.style, 0) if garment.kind == "jacket" else 0
    return canvas.document(outline, shift_y=shift)


def garment_group(garment: Garment) -> tuple[str, str, float]:
    """Any garment without its ground, plus its defs and the vertical shift it is drawn with."""
    canvas = Canvas(garment)
    shift = 0.0
    if garment.kind == "skirt":
        outline, hem_y = draw_skirt(canvas)
        shift = round(390 - (150 + hem_y + 24) / 2)
    elif garment.kind == "shorts":
        outline = draw_shorts(canvas)
        shift = 110
    else:
        outline = DRAWERS[garment.kind](canvas)
    group = (f'<g><path d="{outline}" fill="#000000" opacity="0.16" transform="translate(12,16)"/>'
             + "\n".join(canvas.shapes) + "</g>")
    return group, "".join(canvas.defs), shift
