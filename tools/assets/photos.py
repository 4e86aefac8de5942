"""Photo-like scenes: the mock camera's denim jacket (normal and washed out by a flash) and the
small photo library offered by the web photo picker.

A scene is one garment drawing placed on a backdrop (a wall, floor boards, a bed sheet) with soft
light, a vignette and a little film grain so it reads as a snapshot rather than a catalogue tile.
"""

from dataclasses import dataclass

from drawing import svg_document
from garments import Garment, garment_group


def grain_filter(strength: float) -> str:
    return (
        f'<filter id="grain" x="0" y="0" width="100%" height="100%">'
        f'<feTurbulence type="fractalNoise" baseFrequency="0.9" numOctaves="1" seed="7" result="noise"/>'
        f'<feColorMatrix in="noise" type="matrix" values="0 0 0 0 0.5  0 0 0 0 0.5  0 0 0 0 0.5  '
        f'0 0 0 {strength} 0"/></filter>'
    )


def light_defs() -> str:
    return (
        '<radialGradient id="light" cx="0.3" cy="0.15" r="0.9">'
        '<stop offset="0" stop-color="#FFFFFF" stop-opacity="0.35"/>'
        '<stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>'
        '<radialGradient id="vignette" cx="0.5" cy="0.5" r="0.75">'
        '<stop offset="0.6" stop-color="#000000" stop-opacity="0"/>'
        '<stop offset="1" stop-color="#000000" stop-opacity="0.32"/></radialGradient>'
    )


def backdrop(kind: str, width: int, height: int, tint: str) -> tuple[str, str]:
    """The ground of a scene and its defs."""
    if kind == "wall":
        floor_y = int(height * 0.9)
        body = (
            f'<rect width="{width}" height="{height}" fill="{tint}"/>'
            f'<rect width="{width}" height="{floor_y}" fill="url(#wallShade)"/>'
            f'<rect y="{floor_y - 18}" width="{width}" height="18" fill="#E9E4DA"/>'
            f'<rect y="{floor_y}" width="{width}" height="{height - floor_y}" fill="#A98462"/>'
        )
        defs = ('<linearGradient id="wallShade" x1="0" y1="0" x2="0" y2="1">'
                '<stop offset="0" stop-color="#FFFFFF" stop-opacity="0.12"/>'
                '<stop offset="1" stop-color="#000000" stop-opacity="0.1"/></linearGradient>')
        return body, defs
    if kind == "boards":
        planks = []
        shades = ["#C59B6D", "#B98E60", "#CDA576", "#BF9466"]
        plank = 150
        for i, x in enumerate(range(0, width, plank)):
            planks.append(f'<rect x="{x}" width="{plank}" height="{height}" fill="{shades[i % 4]}"/>')
            planks.append(f'<rect x="{x}" width="3" height="{height}" fill="#7E5A3A" opacity="0.6"/>')
            joint = (i * 373) % height
            planks.append(f'<rect x="{x}" y="{joint}" width="{plank}" height="3" fill="#7E5A3A" opacity="0.5"/>')
        planks.append(f'<rect width="{width}" height="{height}" filter="url(#woodGrain)" opacity="0.5"/>')
        defs = ('<filter id="woodGrain" x="0" y="0" width="100%" height="100%">'
                '<feTurbulence type="fractalNoise" baseFrequency="0.006 0.12" numOctaves="2" seed="3"/>'
                '<feColorMatrix type="matrix" values="0 0 0 0 0.35  0 0 0 0 0.22  0 0 0 0 0.1  '
                '0 0 0 0.9 -0.25"/></filter>')
        return "".join(planks), defs
    if kind == "sheet":
        folds = "".join(
            f'<path d="M-20,{y} Q{width * 0.4},{y + 60} {width + 20},{y - 30}" fill="none" '
            f'stroke="#000000" stroke-opacity="0.05" stroke-width="26"/>'
            for y in range(80, height, 230)
        )
        return f'<rect width="{width}" height="{height}" fill="{tint}"/>{folds}', ""
    raise ValueError(f"unknown backdrop {kind!r}")


def hanger(cx: float, neck_y: float, s: float) -> str:
    """A wooden hanger on a wall peg, its apex just above a garment's neckline at neck_y."""
    return (
        f'<path d="M{cx - 170 * s},{neck_y + 52 * s} L{cx},{neck_y - 4 * s} L{cx + 170 * s},{neck_y + 52 * s} Z" '
        f'fill="none" stroke="#8E6238" stroke-width="{12 * s}" stroke-linejoin="round"/>'
        f'<circle cx="{cx + 3 * s}" cy="{neck_y - 70 * s}" r="{9 * s}" fill="#6F747B"/>'
        f'<path d="M{cx},{neck_y - 4 * s} L{cx},{neck_y - 30 * s} C{cx},{neck_y - 46 * s} {cx + 18 * s},'
        f'{neck_y - 48 * s} {cx + 18 * s},{neck_y - 64 * s} C{cx + 18 * s},{neck_y - 82 * s} {cx - 12 * s},'
        f'{neck_y - 84 * s} {cx - 12 * s},{neck_y - 66 * s}" fill="none" stroke="#A3A9B1" '
        f'stroke-width="{5 * s}" stroke-linecap="round"/>'
    )


@dataclass(frozen=True)
class Scene:
    garment: Garment
    backdrop: str      # "wall", "boards", "sheet"
    tint: str          # ground colour for "wall" and "sheet"
    scale: float
    rotate: float = 0  # degrees; clothes laid on a floor are rarely straight
    on_hanger: bool = False
    flash: bool = False


def scene_svg(scene: Scene, width: int, height: int, grain: float = 0.10) -> str:
    group, garment_defs, shift = garment_group(scene.garment)
    ground, ground_defs = backdrop(scene.backdrop, width, height, scene.tint)
    s = scene.scale
    # The garment's drawing is 600x780 and centred on x 300; place it in the middle of the frame.
    gx = width / 2 - 300 * s
    neck_y = height * 0.17
    gy = neck_y - 118 * s if scene.on_hanger else height * 0.5 - (390 + shift) * s
    placed = (f'<g transform="rotate({scene.rotate},{width / 2},{height / 2}) translate({gx},{gy}) '
              f'scale({s}) translate(0,{shift})">{group}</g>')
    parts = [ground]
    if scene.on_hanger:
        parts.append(hanger(width / 2, neck_y, s))
    parts.append(placed)
    parts.append(f'<rect width="{width}" height="{height}" fill="url(#light)"/>')
    parts.append(f'<rect width="{width}" height="{height}" fill="url(#vignette)"/>')
    if scene.flash:
        parts.append(f'<rect width="{width}" height="{height}" fill="url(#flash)"/>')
    if grain > 0:
        parts.append(f'<rect width="{width}" height="{height}" filter="url(#grain)"/>')
    defs = garment_defs + ground_defs + light_defs() + grain_filter(grain)
    if scene.flash:
        defs += ('<radialGradient id="flash" cx="0.5" cy="0.42" r="0.7">'
                 '<stop offset="0" stop-color="#FFFFFF" stop-opacity="0.93"/>'
                 '<stop offset="0.45" stop-color="#FFFFFF" stop-opacity="0.8"/>'
                 '<stop offset="1" stop-color="#F4F7FF" stop-opacity="0.55"/></radialGradient>')
    return svg_document(width, height, "\n".join(parts), defs)


DENIM_JACKET = Garment("jacket", "lightdenim", "denim", style="denim")
JACKET_ON_WALL = Scene(DENIM_JACKET, "wall", "#DCD6CC", scale=1.1, on_hanger=True)

# name -> (width, height, scene) for the catalogue's two camera pictures (PNG)
CAMERA_PICTURES = {
    "jeanJacketFinal": (750, 1000, JACKET_ON_WALL),
    "jeanJacketFlash": (750, 1000, Scene(DENIM_JACKET, "wall", "#DCD6CC", scale=1.1, on_hanger=True,
                                         flash=True)),
}

# file name -> scene for the web picker's sample photo library (JPEG, 900x1200)
SAMPLE_PHOTOS = {
    "striped-tee-on-floor": Scene(Garment("tee", "red", "striped"), "boards", "", scale=1.2, rotate=-6),
    "jeans-on-bed": Scene(Garment("pant", "denim", "denim"), "sheet", "#EEEBE4", scale=1.25, rotate=4),
    "polka-dot-dress-on-hanger": Scene(Garment("dress", "purple", "dots", style="midi"), "wall", "#C9D6C4",
                                       scale=1.2, on_hanger=True),
    "wool-coat-on-hanger": Scene(Garment("jacket", "navy", style="coat"), "wall", "#E6DCCF", scale=1.05,
                                 on_hanger=True),
    "green-shorts-on-floor": Scene(Garment("shorts", "green", style="cargo"), "boards", "", scale=1.35,
                                   rotate=8),
}
