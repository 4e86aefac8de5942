"""Interface pictures on transparent grounds: the choice-button chevron, the tab icons, the logo,
the upload and settings buttons."""

import math

from drawing import ACCENT, INK, MUTED, svg_document


def down_arrow_svg() -> str:
    # The choice buttons push the arrow's picture right by the room their title leaves, so its
    # right part lands past the button's edge: the chevron sits at the picture's left end and
    # the rest is clear ground. The picture is narrow enough (24 points) that "Category" keeps
    # its whole width beside it on a 320-point screen, and the chevron ends 6.65 points after
    # the picture's left edge, which keeps it clear of the button's right edge at any width.
    body = (f'<path d="M2,28.5 L7,33.5 L12,28.5" fill="none" stroke="{INK}" stroke-width="2.6" '
            'stroke-linecap="round" stroke-linejoin="round"/>')
    return svg_document(48, 64, body)


def _stroke(colour: str, width: float = 6) -> str:
    return (f'fill="none" stroke="{colour}" stroke-width="{width}" stroke-linecap="round" '
            'stroke-linejoin="round"')


def tab_browse_svg(selected: bool) -> str:
    colour = ACCENT if selected else MUTED
    if selected:
        body = (f'<circle cx="41" cy="41" r="24" fill="{colour}"/>'
                f'<circle cx="41" cy="41" r="13" fill="#FFFFFF" opacity="0.45"/>'
                f'<path d="M59,59 L78,78" {_stroke(colour, 11)}/>')
    else:
        body = (f'<circle cx="41" cy="41" r="22" {_stroke(colour)}/>'
                f'<path d="M58,58 L78,78" {_stroke(colour, 8)}/>')
    return svg_document(96, 96, body)


def tab_closet_svg(selected: bool) -> str:
    colour = ACCENT if selected else MUTED
    if selected:
        body = (f'<rect x="18" y="12" width="60" height="66" rx="7" fill="{colour}"/>'
                f'<path d="M48,18 L48,72" {_stroke("#FFFFFF", 4)}/>'
                f'<circle cx="41" cy="46" r="3.5" fill="#FFFFFF"/><circle cx="55" cy="46" r="3.5" fill="#FFFFFF"/>'
                f'<path d="M26,78 L26,86 M70,78 L70,86" {_stroke(colour, 6)}/>')
    else:
        body = (f'<rect x="20" y="14" width="56" height="62" rx="6" {_stroke(colour, 5)}/>'
                f'<path d="M48,16 L48,74" {_stroke(colour, 5)}/>'
                f'<circle cx="41" cy="46" r="3.5" fill="{colour}"/><circle cx="55" cy="46" r="3.5" fill="{colour}"/>'
                f'<path d="M27,78 L27,86 M69,78 L69,86" {_stroke(colour, 5)}/>')
    return svg_document(96, 96, body)


BELL = ("M48,14 C33,14 24,26 24,41 L24,58 L16,68 L80,68 L72,58 L72,41 C72,26 63,14 48,14 Z")


def tab_news_svg(selected: bool) -> str:
    colour = ACCENT if selected else MUTED
    if selected:
        body = (f'<path d="{BELL}" fill="{colour}" stroke="{colour}" stroke-width="4" stroke-linejoin="round"/>'
                f'<path d="M38,76 Q48,88 58,76 Z" fill="{colour}"/>'
                f'<path d="M34,38 Q36,28 44,25" {_stroke("#FFFFFF", 4)} opacity="0.6"/>')
    else:
        body = (f'<path d="{BELL}" {_stroke(colour, 5)}/>'
                f'<path d="M39,76 Q48,86 57,76" {_stroke(colour, 5)}/>')
    return svg_document(96, 96, body)


HEART = ("M0,34 C-8,26 -46,4 -46,-18 C-46,-34 -34,-44 -21,-44 C-11,-44 -4,-38 0,-30 "
         "C4,-38 11,-44 21,-44 C34,-44 46,-34 46,-18 C46,4 8,26 0,34 Z")


def logo_svg() -> str:
    body = (
        # Hook.
        f'<path d="M256,150 L256,128 C256,112 284,108 284,84 C284,64 268,52 252,52 '
        f'C236,52 224,64 224,80" {_stroke(ACCENT, 16)}/>'
        # Shoulders and bar of the hanger.
        f'<path d="M256,150 L86,262 Q70,276 92,282 L420,282 Q442,276 426,262 Z" {_stroke(ACCENT, 16)}/>'
        # A heart hanging from the bar.
        f'<path d="M256,282 L256,348" {_stroke(ACCENT, 8)}/>'
        f'<g transform="translate(256,398) scale(1.7)"><path d="{HEART}" fill="{ACCENT}"/></g>'
        f'<path d="M210,372 Q214,352 232,344" {_stroke("#FFFFFF", 8)} opacity="0.55"/>'
    )
    return svg_document(512, 512, body)


def upload_svg() -> str:
    body = (
        f'<path d="M20,44 Q20,36 28,36 L44,36 L52,24 L76,24 L84,36 L100,36 Q108,36 108,44 '
        f'L108,96 Q108,104 100,104 L28,104 Q20,104 20,96 Z" {_stroke(INK, 6)}/>'
        f'<circle cx="64" cy="70" r="20" {_stroke(INK, 6)}/>'
        f'<circle cx="98" cy="100" r="20" fill="{ACCENT}"/>'
        f'<path d="M98,90 L98,110 M88,100 L108,100" {_stroke("#FFFFFF", 5)}/>'
    )
    return svg_document(128, 128, body)


def gear_path(cx: float, cy: float, teeth: int, outer: float, inner: float) -> str:
    """Outline of a gear wheel: each tooth is a flat-topped trapezoid."""
    points = []
    step = 2 * math.pi / teeth
    for i in range(teeth):
        a = i * step
        for angle, radius in ((a - step * 0.30, inner), (a - step * 0.17, outer),
                              (a + step * 0.17, outer), (a + step * 0.30, inner)):
            points.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    head, *rest = points
    return f"M{head[0]:.2f},{head[1]:.2f} " + " ".join(f"L{x:.2f},{y:.2f}" for x, y in rest) + " Z"


def settings_svg() -> str:
    body = (f'<path d="{gear_path(48, 48, 8, 40, 31)} M48,34 A14,14 0 1 0 48.01,34 Z" '
            f'fill="{INK}" fill-rule="evenodd"/>')
    return svg_document(96, 96, body)


ICONS = {  # name -> (width, height, svg)
    "downarrow3": (48, 64, down_arrow_svg),
    "tab_browse": (96, 96, lambda: tab_browse_svg(False)),
    "tab_browse_selected": (96, 96, lambda: tab_browse_svg(True)),
    "tab_closet": (96, 96, lambda: tab_closet_svg(False)),
    "tab_closet_selected": (96, 96, lambda: tab_closet_svg(True)),
    "tab_news": (96, 96, lambda: tab_news_svg(False)),
    "tab_news_selected": (96, 96, lambda: tab_news_svg(True)),
    "logo": (512, 512, logo_svg),
    "upload": (128, 128, upload_svg),
    "settings": (96, 96, settings_svg),
}
