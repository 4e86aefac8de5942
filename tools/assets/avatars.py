"""Friendly flat profile pictures, 400x400: head and shoulders on a coloured ground.

The app draws every profile picture as a circle, so the figure is kept inside the inscribed
circle and the ground fills the whole square.
"""

from dataclasses import dataclass

from drawing import svg_document

SIZE = 400


@dataclass(frozen=True)
class Avatar:
    ground: str
    skin: str
    hair: str
    hair_style: str   # "bob", "long", "short", "bun", "curly", "beard"
    top: str          # colour of the jumper or shirt
    glasses: bool = False


def darker(hex_colour: str, factor: float = 0.82) -> str:
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#{:02X}{:02X}{:02X}".format(*(round(v * factor) for v in (r, g, b)))


HAIR_BACK = {
    "long": "M118,170 C110,90 160,62 200,62 C244,62 292,92 284,170 L300,330 L100,330 Z",
    "bob": "M116,180 C106,92 160,64 200,64 C246,64 296,94 284,180 L290,252 L110,252 Z",
    "curly": "",
    "short": "",
    "bun": "",
    "beard": "",
}

HAIR_FRONT = {
    "long": "M126,176 C120,104 166,80 204,82 C246,84 284,112 276,176 C262,132 222,112 186,118 "
            "C160,124 140,146 126,176 Z",
    "bob": "M124,178 C118,100 166,78 204,80 C248,82 286,110 278,178 C270,150 240,128 200,126 "
           "L200,112 C176,140 148,150 124,178 Z",
    "short": "M128,166 C120,96 168,76 206,78 C252,82 284,112 274,166 C262,136 232,122 200,122 "
             "C170,122 144,134 128,166 Z",
    "bun": "M128,166 C120,96 168,76 206,78 C252,82 284,112 274,166 C262,130 232,116 200,116 "
           "C170,116 144,130 128,166 Z",
    "curly": "",
    "beard": "M130,160 C124,98 170,80 206,82 C248,84 280,110 272,160 C256,134 228,126 200,126 "
             "C172,126 146,134 130,160 Z",
}


def avatar_svg(avatar: Avatar) -> str:
    parts = [f'<rect width="{SIZE}" height="{SIZE}" fill="{avatar.ground}"/>']
    parts.append(f'<circle cx="200" cy="200" r="150" fill="#FFFFFF" opacity="0.18"/>')
    if HAIR_BACK[avatar.hair_style]:
        parts.append(f'<path d="{HAIR_BACK[avatar.hair_style]}" fill="{darker(avatar.hair, 0.9)}"/>')
    if avatar.hair_style == "curly":
        for cx, cy in ((134, 150), (150, 110), (180, 86), (216, 82), (250, 94), (272, 122),
                       (280, 158), (124, 190), (282, 196)):
            parts.append(f'<circle cx="{cx}" cy="{cy}" r="34" fill="{avatar.hair}"/>')
    if avatar.hair_style == "bun":
        parts.append(f'<circle cx="200" cy="68" r="36" fill="{avatar.hair}"/>')
    # Shoulders and neck.
    parts.append(f'<path d="M64,400 C70,316 128,282 200,282 C272,282 330,316 336,400 Z" '
                 f'fill="{avatar.top}"/>')
    parts.append(f'<path d="M176,228 L224,228 L226,292 Q200,312 174,292 Z" fill="{darker(avatar.skin)}"/>')
    parts.append(f'<path d="M168,286 Q200,322 232,286" fill="none" stroke="{darker(avatar.top)}" '
                 'stroke-width="8" stroke-linecap="round"/>')
    # Head.
    parts.append(f'<circle cx="130" cy="182" r="16" fill="{darker(avatar.skin, 0.93)}"/>')
    parts.append(f'<circle cx="270" cy="182" r="16" fill="{darker(avatar.skin, 0.93)}"/>')
    parts.append(f'<ellipse cx="200" cy="172" rx="72" ry="84" fill="{avatar.skin}"/>')
    if avatar.hair_style == "beard":
        parts.append(f'<path d="M130,176 C132,250 170,262 200,262 C230,262 268,250 270,176 '
                     f'C262,214 244,226 226,222 C214,212 186,212 174,222 C156,226 138,214 130,176 Z" '
                     f'fill="{avatar.hair}"/>')
    # Face.
    for x in (172, 228):
        parts.append(f'<circle cx="{x}" cy="178" r="7.5" fill="#2B2523"/>')
        parts.append(f'<path d="M{x - 14},156 Q{x},148 {x + 14},156" fill="none" '
                     f'stroke="{darker(avatar.hair, 0.8)}" stroke-width="5" stroke-linecap="round"/>')
    parts.append('<circle cx="156" cy="206" r="13" fill="#F08A8A" opacity="0.3"/>')
    parts.append('<circle cx="244" cy="206" r="13" fill="#F08A8A" opacity="0.3"/>')
    mouth_y = 226 if avatar.hair_style == "beard" else 214
    parts.append(f'<path d="M180,{mouth_y} Q200,{mouth_y + 20} 220,{mouth_y}" fill="none" '
                 'stroke="#7A3B32" stroke-width="6" stroke-linecap="round"/>')
    parts.append(f'<path d="M200,186 Q194,200 202,202" fill="none" stroke="{darker(avatar.skin, 0.75)}" '
                 'stroke-width="4" stroke-linecap="round"/>')
    if avatar.glasses:
        for x in (172, 228):
            parts.append(f'<circle cx="{x}" cy="178" r="21" fill="#FFFFFF" fill-opacity="0.15" '
                         'stroke="#3A3A3C" stroke-width="5"/>')
        parts.append('<path d="M193,176 Q200,170 207,176" fill="none" stroke="#3A3A3C" stroke-width="5"/>')
    if HAIR_FRONT[avatar.hair_style]:
        parts.append(f'<path d="{HAIR_FRONT[avatar.hair_style]}" fill="{avatar.hair}"/>')
    return svg_document(SIZE, SIZE, "\n".join(parts))


# One avatar per profile picture name of the sample document.
AVATARS = {
    "profile_wren": Avatar("#BFD8C8", "#F2CBAE", "#B4532F", "bob", "#E6BC45"),
    "profile_maya": Avatar("#F6D6C4", "#C98E66", "#2B2220", "long", "#4C7AB6"),
    "profile_orla": Avatar("#CFDDF2", "#F6D8C2", "#E1BE74", "bun", "#D64A45"),
    "profile_tamsin": Avatar("#E9D6F0", "#EBC19E", "#5A3A28", "long", "#6A8F5A"),
    "profile_noor": Avatar("#F5E3B5", "#A86E4A", "#241C1A", "short", "#8C64B0", glasses=True),
    "profile_bea": Avatar("#F7CFD9", "#7E5036", "#1F1817", "curly", "#E8843A"),
    "profile_idris": Avatar("#CBE6E2", "#8A5A3C", "#2A2020", "beard", "#30406A"),
    "profile_jonah": Avatar("#DCE3C6", "#F3D2B8", "#8B5E3C", "short", "#9C9DA2", glasses=True),
    "profile_priya": Avatar("#D4D9F4", "#B9825C", "#2E2320", "bob", "#EE9DB6"),
}


def placeholder_svg() -> str:
    """A person who has no picture yet: a plain head and shoulders, no face, on a quiet ground."""
    ground, figure = "#D9D2C7", "#F4F0EA"
    parts = [f'<rect width="{SIZE}" height="{SIZE}" fill="{ground}"/>',
             f'<path d="M64,400 C70,316 128,282 200,282 C272,282 330,316 336,400 Z" fill="{figure}"/>',
             f'<ellipse cx="200" cy="172" rx="72" ry="84" fill="{figure}"/>']
    return svg_document(SIZE, SIZE, "\n".join(parts))
