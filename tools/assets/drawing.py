"""Small SVG helpers and the colour palette shared by every drawing module."""

from dataclasses import dataclass


@dataclass(frozen=True)
class Shade:
    base: str
    dark: str
    light: str
    line: str  # outline and seams


# One shade set per colour word of the sample document.
PALETTE = {
    "red": Shade("#D64a45", "#A8332F", "#E97772", "#8A2A26"),
    "orange": Shade("#E8843A", "#B9631F", "#F2A76B", "#95501A"),
    "yellow": Shade("#E6BC45", "#B8912A", "#F2D67F", "#8F7020"),
    "green": Shade("#6A8F5A", "#4D6E40", "#8FB080", "#3D5933"),
    "blue": Shade("#4C7AB6", "#355B8C", "#7DA2D1", "#2A4A73"),
    "purple": Shade("#8C64B0", "#69478A", "#AE8DCC", "#553A70"),
    "white": Shade("#F8F7F3", "#DEDCD4", "#FFFFFF", "#B5B2A8"),
    "black": Shade("#34343A", "#1E1E22", "#55555E", "#141417"),
    "grey": Shade("#9C9DA2", "#76777C", "#BCBDC1", "#5E5F63"),
    "pink": Shade("#EE9DB6", "#CC7692", "#F7C3D3", "#A85A74"),
    "navy": Shade("#30406A", "#202C4B", "#4C5F8D", "#172038"),
    "denim": Shade("#5D82B3", "#43658F", "#86A6CE", "#34507A"),
    "lightdenim": Shade("#86A7CF", "#6688B3", "#AFC6E2", "#4F6F99"),
}

THREAD = "#E2A43C"        # the orange-gold stitching of denim
BACKGROUND = "#F4F0EA"    # the light ground behind every clothing picture
FLOOR_SHADOW = "#E6DFD5"
INK = "#3A3A3C"           # icons: dark grey
MUTED = "#8A8A8F"         # icons: the normal (unselected) state
ACCENT = "#C0714F"        # icons: the selected state and the logo


def svg_document(width: int, height: int, body: str, defs: str = "") -> str:
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
        f'viewBox="0 0 {width} {height}">\n'
        f"<defs>{defs}</defs>\n{body}\n</svg>\n"
    )


def mirror_x(points, centre=300):
    """The points reflected about the vertical line x = centre, in reverse order."""
    return [(2 * centre - x, y) for x, y in reversed(points)]


def polygon_path(points) -> str:
    head, *rest = points
    return f"M{head[0]},{head[1]} " + " ".join(f"L{x},{y}" for x, y in rest) + " Z"


def pattern_defs(pattern_id: str, kind: str, shade: Shade) -> str:
    """An SVG <pattern> filling a garment with plaid, stripes, dots or denim twill."""
    if kind == "plaid":
        return (
            f'<pattern id="{pattern_id}" width="60" height="60" patternUnits="userSpaceOnUse">'
            f'<rect width="60" height="60" fill="{shade.base}"/>'
            f'<rect x="0" y="20" width="60" height="14" fill="{shade.dark}" opacity="0.55"/>'
            f'<rect x="20" y="0" width="14" height="60" fill="{shade.dark}" opacity="0.55"/>'
            f'<rect x="0" y="46" width="60" height="3" fill="#1E1E22" opacity="0.45"/>'
            f'<rect x="46" y="0" width="3" height="60" fill="#1E1E22" opacity="0.45"/>'
            f'<rect x="0" y="8" width="60" height="2" fill="#FFFFFF" opacity="0.35"/>'
            f'<rect x="8" y="0" width="2" height="60" fill="#FFFFFF" opacity="0.35"/>'
            "</pattern>"
        )
    if kind == "striped":
        return (
            f'<pattern id="{pattern_id}" width="40" height="40" patternUnits="userSpaceOnUse">'
            f'<rect width="40" height="40" fill="#F8F7F3"/>'
            f'<rect y="0" width="40" height="16" fill="{shade.base}"/>'
            "</pattern>"
        )
    if kind == "dots":
        return (
            f'<pattern id="{pattern_id}" width="44" height="44" patternUnits="userSpaceOnUse">'
            f'<rect width="44" height="44" fill="{shade.base}"/>'
            f'<circle cx="11" cy="11" r="5" fill="#FFFFFF"/>'
            f'<circle cx="33" cy="33" r="5" fill="#FFFFFF"/>'
            "</pattern>"
        )
    if kind == "denim":
        return (
            f'<pattern id="{pattern_id}" width="12" height="12" patternUnits="userSpaceOnUse" '
            f'patternTransform="rotate(35)">'
            f'<rect width="12" height="12" fill="{shade.base}"/>'
            f'<rect width="12" height="3" fill="{shade.dark}" opacity="0.35"/>'
            f'<rect y="7" width="12" height="1.5" fill="{shade.light}" opacity="0.35"/>'
            "</pattern>"
        )
    raise ValueError(f"unknown pattern {kind!r}")
