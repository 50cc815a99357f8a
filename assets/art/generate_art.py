#!/usr/bin/env python3
"""Draws the game's repetitive and geometric pictures as SVG files.

    generate_art.py OUT_DIR

One SVG per atlas region (see regions.txt); the build rasterises them with
rsvg-convert. Pictures with a character of their own (the guide characters,
the title lettering) are hand-written SVG files beside this script and are
not produced here.

Style: luminous lines with soft glows on a deep dark-blue ground. Sizes are
in pixels of the final picture (atlas scale 1). Pictures that the game tints
at run time are drawn in the colour it expects: red for the hue-shifted bars
and the receiver glow, white for the glyphs.
"""
import math
import os
import sys

# Palette
DEEP = "#050a1f"
NAVY = "#0b1638"
NAVY_LIGHT = "#17306e"
CYAN = "#63e6ff"
ICE = "#e9fcff"
VIOLET = "#b08cff"
PINK = "#ff6fcf"
GOLD = "#ffd36b"
GREEN = "#7dffb0"
RED = "#ff1111"
PHOTON_RED = "#ff3a3a"
PHOTON_GREEN = "#3aff5a"
PHOTON_BLUE = "#4a6bff"

OUT = {}
OP60 = 'stroke-opacity="0.6"'
OP35 = 'stroke-opacity="0.35"'


def svg(name, w, h, body, defs=""):
    OUT[name] = (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
        f'viewBox="0 0 {w} {h}">\n<defs>{defs}</defs>\n{body}\n</svg>\n'
    )


def glow_filter(fid, blur, color=CYAN, strength=2):
    """A coloured halo under the source graphic; `strength` stacks the halo."""
    nodes = "".join('<feMergeNode in="halo"/>' for _ in range(strength))
    return (
        f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%" '
        f'color-interpolation-filters="sRGB">'
        f'<feGaussianBlur in="SourceAlpha" stdDeviation="{blur}" result="b"/>'
        f'<feFlood flood-color="{color}"/><feComposite in2="b" operator="in" result="halo"/>'
        f'<feMerge>{nodes}<feMergeNode in="SourceGraphic"/></feMerge></filter>'
    )


def blur_filter(fid, blur):
    return (
        f'<filter id="{fid}" x="-50%" y="-50%" width="200%" height="200%">'
        f'<feGaussianBlur stdDeviation="{blur}"/></filter>'
    )


def radial(gid, stops, cx="50%", cy="50%", r="50%"):
    s = "".join(
        f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops
    )
    return f'<radialGradient id="{gid}" cx="{cx}" cy="{cy}" r="{r}">{s}</radialGradient>'


def linear(gid, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(
        f'<stop offset="{o}" stop-color="{c}" stop-opacity="{a}"/>' for o, c, a in stops
    )
    return (
        f'<linearGradient id="{gid}" x1="{x1}" y1="{y1}" x2="{x2}" y2="{y2}">{s}</linearGradient>'
    )


def arrow_head(x, y, angle, size):
    """Open chevron arrow head at (x, y) pointing along angle (radians)."""
    a1 = angle + math.pi * 0.8
    a2 = angle - math.pi * 0.8
    return (
        f"M{x + size * math.cos(a1):.2f},{y + size * math.sin(a1):.2f} "
        f"L{x:.2f},{y:.2f} L{x + size * math.cos(a2):.2f},{y + size * math.sin(a2):.2f}"
    )


def stroke(d, width=9, color=ICE, extra=""):
    return (
        f'<path d="{d}" fill="none" stroke="{color}" stroke-width="{width}" '
        f'stroke-linecap="round" stroke-linejoin="round" {extra}/>'
    )


# ---------------------------------------------------------------- photons
def photons():
    colours = {
        "red": ("#ff8a7a", PHOTON_RED),
        "green": ("#9aff9a", PHOTON_GREEN),
        "blue": ("#9aaaff", PHOTON_BLUE),
        "white": ("#d8d8d8", "#c8c8c8"),
    }
    for name, (core, rim) in colours.items():
        # Core below full white so two overlapping draws do not clip.
        defs = radial("g", [(0, core, 0.9), (0.35, rim, 0.7), (0.7, rim, 0.22), (1, rim, 0)])
        svg(name, 16, 16, '<circle cx="8" cy="8" r="8" fill="url(#g)"/>', defs)


# ---------------------------------------------------------------- buttons
ICON = 200  # canvas of every round-button icon: the width of "buttonBG0000"
C = ICON / 2


def icon(name, body, extra_defs="", glow=CYAN, w=ICON, h=ICON):
    defs = glow_filter("glow", 5, glow, 2) + extra_defs
    svg(name, w, h, f'<g filter="url(#glow)">{body}</g>', defs)


def button_bg():
    defs = (
        radial("fill", [(0, NAVY_LIGHT, 0.95), (0.75, NAVY, 0.95), (1, "#0d1d4c", 0.95)])
        + radial("sheen", [(0, "#ffffff", 0.16), (1, "#ffffff", 0)], cx="40%", cy="30%", r="55%")
        + glow_filter("glow", 5, CYAN, 2)
    )
    body = (
        f'<circle cx="{C}" cy="{C}" r="86" fill="url(#fill)"/>'
        f'<circle cx="{C}" cy="{C}" r="86" fill="url(#sheen)"/>'
        f'<circle cx="{C}" cy="{C}" r="74" fill="none" stroke="#2e5bb8" stroke-opacity="0.6" stroke-width="2"/>'
        f'<g filter="url(#glow)"><circle cx="{C}" cy="{C}" r="86" fill="none" stroke="{CYAN}" stroke-width="5"/></g>'
    )
    svg("buttonBG0000", ICON, ICON, body, defs)


def handle_icons():
    # four-way move arrows
    d = ""
    for k in range(4):
        a = k * math.pi / 2
        x, y = C + 58 * math.cos(a), C + 58 * math.sin(a)
        d += f"M{C + 14 * math.cos(a):.1f},{C + 14 * math.sin(a):.1f} L{x:.1f},{y:.1f} " + arrow_head(x, y, a, 20) + " "
    icon("moveButton0000", stroke(d) + f'<circle cx="{C}" cy="{C}" r="7" fill="{ICE}"/>')

    # rotation: three-quarter arc with an arrow head
    r = 48
    a0, a1 = math.radians(-60), math.radians(210)
    x0, y0 = C + r * math.cos(a0), C + r * math.sin(a0)
    x1, y1 = C + r * math.cos(a1), C + r * math.sin(a1)
    d = f"M{x0:.1f},{y0:.1f} A{r},{r} 0 1 1 {x1:.1f},{y1:.1f} "
    # The arc runs clockwise on screen; its tangent at the end points along a1 + 90 degrees.
    tangent = a1 + math.pi / 2
    hx, hy = x1 + 14 * math.cos(tangent), y1 + 14 * math.sin(tangent)
    head = (
        f'<path d="M{hx:.1f},{hy:.1f} L{x1 + 20 * math.cos(tangent + 2.3):.1f},{y1 + 20 * math.sin(tangent + 2.3):.1f} '
        f'L{x1 + 20 * math.cos(tangent - 2.3):.1f},{y1 + 20 * math.sin(tangent - 2.3):.1f} Z" '
        f'fill="{ICE}" stroke="{ICE}" stroke-width="6" stroke-linejoin="round"/>'
    )
    icon("rotationButton0000", stroke(d) + head)

    # resize: double arrow along x (the handle turns it to the element's axis)
    d = f"M{C - 62},{C} L{C + 62},{C} " + arrow_head(C + 62, C, 0, 22) + " " + arrow_head(C - 62, C, math.pi, 22)
    d += f" M{C},{C - 20} L{C},{C + 20}"
    icon("scaleButton0000", stroke(d))


def back_side_icons():
    # A mirror bar along x: the upper face reflects; the lower face shows the
    # back state: 1 reflecting, 2 black, 3 transparent (a ray passes).
    top = f'<rect x="{C - 64}" y="{C - 14}" width="128" height="8" rx="4" fill="{ICE}"/>'
    ray_in = stroke(f"M{C - 46},{C - 62} L{C - 6},{C - 22} L{C + 34},{C - 62} " + arrow_head(C + 34, C - 62, -math.pi / 4, 14), 5, GOLD)
    hatch = "".join(f"M{C - 56 + 16 * i},{C + 4} l-10,12 " for i in range(8))
    one = top + f'<rect x="{C - 64}" y="{C - 6}" width="128" height="8" rx="4" fill="{ICE}"/>' + stroke(hatch, 4, ICE)
    one += stroke(f"M{C - 40},{C + 66} L{C},{C + 24} L{C + 40},{C + 66} " + arrow_head(C + 40, C + 66, math.pi / 4, 14), 5, GOLD)
    icon("OnewayBlackBack1", one + ray_in)
    two = top + f'<rect x="{C - 64}" y="{C - 6}" width="128" height="22" rx="6" fill="#02040c" stroke="{ICE}" stroke-width="3"/>'
    icon("OnewayBlackBack2", two + ray_in)
    three = top + f'<rect x="{C - 64}" y="{C - 6}" width="128" height="22" rx="6" fill="none" stroke="{ICE}" stroke-width="3" stroke-dasharray="8 6"/>'
    three += stroke(f"M{C - 20},{C + 70} L{C + 14},{C + 30} " + arrow_head(C + 14, C + 30, -math.pi / 2 + 0.7, 12), 5, GOLD)
    icon("OnewayBlackBack3", three + ray_in)


def colour_icons():
    def dots(items):
        out = ""
        for x, y, col in items:
            out += f'<circle cx="{x:.1f}" cy="{y:.1f}" r="24" fill="{col}"/>'
            out += f'<circle cx="{x - 7:.1f}" cy="{y - 7:.1f}" r="8" fill="#ffffff" fill-opacity="0.45"/>'
        return out

    tri = []
    for k, col in enumerate([PHOTON_RED, PHOTON_BLUE, PHOTON_GREEN]):
        a = -math.pi / 2 + k * 2 * math.pi / 3
        tri.append((C + 36 * math.cos(a), C + 8 + 36 * math.sin(a), col))
    icon("color3", dots(tri), glow="#ffffff")
    quad = []
    for k, col in enumerate([PHOTON_RED, PHOTON_BLUE, PHOTON_GREEN, "#f4f4f4"]):
        a = -3 * math.pi / 4 + k * math.pi / 2
        quad.append((C + 40 * math.cos(a), C + 40 * math.sin(a), col))
    icon("color4", dots(quad), glow="#ffffff")


def step_icons():
    # speed: one to four chevrons, slowest to fastest
    for s in range(4):
        n = s + 1
        d = ""
        span = 26
        x0 = C - (n - 1) * span / 2
        for k in range(n):
            x = x0 + k * span + 12
            d += f"M{x - 22:.1f},{C - 34} L{x:.1f},{C} L{x - 22:.1f},{C + 34} "
        icon(f"speed{s}", stroke(d, 9))

    # magnet: rings show the strength, arrows the direction.
    # 0..3 push photons away (0 strongest), 4..7 pull them in (7 strongest).
    for m in range(8):
        attract = m >= 4
        strength = (m - 3) if attract else (4 - m)
        col = CYAN if attract else PINK
        body = f'<circle cx="{C}" cy="{C}" r="10" fill="{ICE}"/>'
        for k in range(strength):
            rr = 22 + k * 11
            body += f'<circle cx="{C}" cy="{C}" r="{rr}" fill="none" stroke="{col}" stroke-width="4" stroke-opacity="{0.95 - 0.12 * k:.2f}"/>'
        d = ""
        for k in range(4):
            a = math.pi / 4 + k * math.pi / 2
            inner, outer = 68, 88
            xi, yi = C + inner * math.cos(a), C + inner * math.sin(a)
            xo, yo = C + outer * math.cos(a), C + outer * math.sin(a)
            if attract:
                d += f"M{xo:.1f},{yo:.1f} L{xi:.1f},{yi:.1f} " + arrow_head(xi, yi, a + math.pi, 12) + " "
            else:
                d += f"M{xi:.1f},{yi:.1f} L{xo:.1f},{yo:.1f} " + arrow_head(xo, yo, a, 12) + " "
        body += stroke(d, 6, ICE)
        icon(f"magnet{m}", body, glow=col)

    # concentrator: emitting width, narrow to wide
    for s in range(4):
        half = 6 + s * 14
        body = f'<rect x="{C - 58}" y="{C - 60}" width="10" height="120" rx="5" fill="{ICE}"/>'
        d = ""
        for k in (-1, 0, 1):
            y = C + k * half
            d += f"M{C - 38},{y:.1f} L{C + 50},{y:.1f} " + arrow_head(C + 50, y, 0, 12) + " "
        body += stroke(d, 6, GOLD)
        icon(f"concentrator{s}", body)

    # prism spread: a small prism and three rays fanning out
    for s in range(4):
        spread = math.radians(5 + s * 9)
        px, py = C - 40, C
        body = f'<path d="M{px - 22},{py + 26} L{px},{py - 28} L{px + 22},{py + 26} Z" fill="{NAVY_LIGHT}" stroke="{ICE}" stroke-width="5" stroke-linejoin="round"/>'
        for k, col in enumerate([PHOTON_RED, PHOTON_GREEN, PHOTON_BLUE]):
            a = (k - 1) * spread
            x2, y2 = px + 18 + 88 * math.cos(a), py + 88 * math.sin(a)
            body += stroke(f"M{px + 12},{py} L{x2:.1f},{y2:.1f}", 6, col)
        body += stroke(f"M{C - 92},{C} L{px - 8},{C}", 6, ICE)
        icon(f"spread{s}", body)

    # lens strength: diverging to converging
    shapes = [(22, 6, -80), (16, 9, -150), (4, 13, 150), (3, 22, 80)]  # edge and middle half thickness, focal length
    for s, (edge, middle, focal) in enumerate(shapes):
        h = 58
        ctrl = 2 * middle - edge  # quadratic control point that puts the face's middle at `middle`
        d = (
            f"M{C - edge},{C - h} Q{C - ctrl},{C} {C - edge},{C + h} "
            f"L{C + edge},{C + h} Q{C + ctrl},{C} {C + edge},{C - h} Z"
        )
        body = f'<path d="{d}" fill="{CYAN}" fill-opacity="0.3" stroke="{ICE}" stroke-width="5" stroke-linejoin="round"/>'
        rays = ""
        for k in (-1, 1):
            y0 = C + k * 30
            # after the lens a ray heads for the focus (converging) or away from it (diverging)
            y1 = y0 - (y0 - C) * 72 / focal
            rays += f"M{C - 84},{y0} L{C},{y0} L{C + 72},{y1:.1f} "
        icon(f"ior{s}", stroke(rays, 4, GOLD) + body)

    # flux: a brighter source with more and longer rays
    for s in range(4):
        n = 6 + 2 * s
        r0 = 14 + 3 * s
        r1 = 40 + 12 * s
        d = ""
        for k in range(n):
            a = 2 * math.pi * k / n - math.pi / 2
            d += f"M{C + (r0 + 10) * math.cos(a):.1f},{C + (r0 + 10) * math.sin(a):.1f} L{C + r1 * math.cos(a):.1f},{C + r1 * math.sin(a):.1f} "
        body = stroke(d, 6, GOLD) + f'<circle cx="{C}" cy="{C}" r="{r0}" fill="{ICE}"/>'
        icon(f"flux{s}", body, glow=GOLD)

    # separation: two beams, closer to farther apart
    for s in range(4):
        gap = 10 + s * 13
        d = ""
        for k in (-1, 1):
            y = C + k * gap
            d += f"M{C - 66},{y} L{C + 56},{y} " + arrow_head(C + 56, y, 0, 14) + " "
        body = stroke(d, 7, ICE)
        body += stroke(f"M{C - 80},{C - gap} L{C - 80},{C + gap}", 4, GOLD)
        icon(f"separation{s}", body)


def pointer_and_bar_icons():
    # "press here": a fat arrow pointing +x, tip on the right edge, mid-height.
    w, h = 170, 100
    d = f"M6,{h / 2 - 16} L{w - 62},{h / 2 - 16} L{w - 62},8 L{w},{h / 2} L{w - 62},{h - 8} L{w - 62},{h / 2 + 16} L6,{h / 2 + 16} Z"
    defs = linear("fill", [(0, GOLD, 0.5), (1, "#fff4c8", 1)], 0, 0, 1, 0) + glow_filter("glow", 4, GOLD, 2)
    svg("hitThis0000", w, h, f'<g filter="url(#glow)"><path d="{d}" fill="url(#fill)" stroke="#ffffff" stroke-width="3" stroke-linejoin="round"/></g>', defs)

    # next level: a bold arrow whose tip is the right edge at mid-height.
    w = h = 150
    d = f"M14,{h / 2 - 18} L{w - 56},{h / 2 - 18} L{w - 56},22 L{w},{h / 2} L{w - 56},{h - 22} L{w - 56},{h / 2 + 18} L14,{h / 2 + 18} Z"
    defs = glow_filter("glow", 5, CYAN, 2)
    svg("nextLevelButton0000", w, h, f'<g filter="url(#glow)"><path d="{d}" fill="{ICE}" stroke="{ICE}" stroke-width="4" stroke-linejoin="round"/></g>', defs)

    # menu: three bars
    d = "".join(f"M{C - 48},{C + k * 30} L{C + 48},{C + k * 30} " for k in (-1, 0, 1))
    icon("menuButton0000", stroke(d, 12))

    # hourglass frame: bulbs span about 70 px above and below the centre
    d = (
        f"M{C - 44},{C - 74} C{C - 44},{C - 30} {C - 6},{C - 14} {C - 6},{C} "
        f"C{C - 6},{C + 14} {C - 44},{C + 30} {C - 44},{C + 74} "
        f"M{C + 44},{C - 74} C{C + 44},{C - 30} {C + 6},{C - 14} {C + 6},{C} "
        f"C{C + 6},{C + 14} {C + 44},{C + 30} {C + 44},{C + 74}"
    )
    plates = (
        f'<rect x="{C - 60}" y="{C - 88}" width="120" height="12" rx="6" fill="{ICE}"/>'
        f'<rect x="{C - 60}" y="{C + 76}" width="120" height="12" rx="6" fill="{ICE}"/>'
    )
    icon("clock0000", stroke(d, 6) + plates)

    # one bulb's sand pile: narrow top, wide flat bottom; pivot (w/2, h)
    w, h = 84, 70
    d = f"M4,{h} C12,{h - 22} {w / 2 - 10},6 {w / 2},2 C{w / 2 + 10},6 {w - 12},{h - 22} {w - 4},{h} Z"
    defs = linear("sand", [(0, "#fff0b8", 1), (1, GOLD, 1)]) + glow_filter("glow", 2, GOLD, 1)
    svg("clockSand0000", w, h, f'<g filter="url(#glow)"><path d="{d}" fill="url(#sand)"/></g>', defs)


def level_button_parts():
    defs = radial("g", [(0, "#e8ffff", 0.95), (0.25, "#9ff4ff", 0.7), (0.6, "#4fc8ff", 0.25), (1, "#2a80ff", 0)])
    svg("buttonGlow0000", 160, 160, '<circle cx="80" cy="80" r="80" fill="url(#g)"/>', defs)

    w, h = 84, 100
    body = (
        stroke(f"M{w / 2 - 22},46 L{w / 2 - 22},32 A22,22 0 0 1 {w / 2 + 22},32 L{w / 2 + 22},46", 9)
        + f'<rect x="8" y="44" width="{w - 16}" height="50" rx="10" fill="{ICE}"/>'
        + f'<circle cx="{w / 2}" cy="64" r="7" fill="{NAVY}"/><rect x="{w / 2 - 3}" y="66" width="6" height="16" rx="3" fill="{NAVY}"/>'
    )
    svg("lock0000", w, h, f'<g filter="url(#glow)">{body}</g>', glow_filter("glow", 4, CYAN, 2))

    body = stroke("M28,68 L54,94 L102,36", 20, "#ffffff")
    svg("readyButton0000", 128, 128, f'<g filter="url(#glow)">{body}</g>', glow_filter("glow", 6, GREEN, 3))


# ---------------------------------------------------------------- bars
BAR_W, BAR_H = 64, 48  # a tile of every straight bar; its height is the bar's thickness
BAND = 18              # half thickness of the solid band, pixels


def bars():
    mid = BAR_H / 2
    edge_defs = glow_filter("glow", 2.5, "#9fdcff", 1)

    def band(fill, opacity=1.0):
        return f'<rect x="-2" y="{mid - BAND}" width="{BAR_W + 4}" height="{2 * BAND}" fill="{fill}" fill-opacity="{opacity}"/>'

    def rims(color="#c6dcff"):
        return (
            f'<g filter="url(#glow)"><rect x="-4" y="{mid - BAND}" width="{BAR_W + 8}" height="2.5" fill="{color}"/>'
            f'<rect x="-4" y="{mid + BAND - 2.5}" width="{BAR_W + 8}" height="2.5" fill="{color}"/></g>'
        )

    def tile(name, body, defs=edge_defs):
        # Content is drawn 4 px past both ends so the tile's edge columns are
        # full; the picture is uniform or periodic in x, hence seamless.
        svg(name, BAR_W, BAR_H, body, defs)

    tile("segment", band("#060a18") + band("url(#sheen)", 1) + rims(),
         edge_defs + linear("sheen", [(0, "#3a5ea8", 0.35), (0.5, "#0b1430", 0), (1, "#3a5ea8", 0.25)]))
    glass = linear("glass", [(0, "#bfe9ff", 0.55), (1, "#6fb8ff", 0.25)])
    # Dark above the axis, glass below: a photon moving down the screen (the
    # direction of a bar's anglePI at angle 0) meets the dark half first, and
    # that is the side that absorbs (a one-way black segment, a mirror's black back).
    tile("half_segment",
         f'<rect x="-2" y="{mid - BAND}" width="{BAR_W + 4}" height="{BAND}" fill="#02040c"/>'
         f'<rect x="-2" y="{mid}" width="{BAR_W + 4}" height="{BAND}" fill="url(#glass)"/>' + rims(),
         edge_defs + glass)
    hatch = "".join(f"M{x},{mid - 3} l-9,-12 " for x in range(-16, BAR_W + 17, 16))
    tile("bars_asimm",
         f'<rect x="-2" y="{mid - 2}" width="{BAR_W + 4}" height="5" fill="{ICE}"/>' + stroke(hatch, 3, "#d6eeff"),
         edge_defs)
    tris = "".join(f'<path d="M{x - 6},{mid - 13} L{x + 6},{mid - 13} L{x},{mid - 4} Z" fill="{ICE}" fill-opacity="0.9"/>'
                   for x in range(-8, BAR_W + 9, 16))
    tile("tris", f'<rect x="-2" y="{mid - 2}" width="{BAR_W + 4}" height="5" fill="{ICE}"/>' + tris, edge_defs)
    ticks = "".join(f'<rect x="{x}" y="{mid - 11}" width="3" height="22" rx="1.5" fill="{VIOLET}"/>'
                    f'<rect x="{x + 6}" y="{mid - 11}" width="3" height="22" rx="1.5" fill="{VIOLET}"/>'
                    for x in range(3, BAR_W, 16))
    tile("stabilizer", ticks, glow_filter("glow", 2, VIOLET, 1))

    # Emitter, luminophore and filter bars: red, recoloured at run time.
    red_glow = linear("rg", [(0, RED, 0), (0.2, RED, 0.35), (0.38, RED, 0.95), (0.5, "#ff6a6a", 1),
                             (0.62, RED, 0.95), (0.8, RED, 0.35), (1, RED, 0)])
    tile("lumi_bar", f'<rect x="-2" y="0" width="{BAR_W + 4}" height="{BAR_H}" fill="url(#rg)"/>', red_glow)
    stripes = "".join(f'<path d="M{x},{mid + 14} L{x + 10},{mid - 14} L{x + 17},{mid - 14} L{x + 7},{mid + 14} Z" fill="{RED}"/>'
                      for x in range(-16, BAR_W + 17, 16))
    # No blur filter on tiles: the renderer clips a blur at the canvas edge,
    # which would leave a seam; a wider translucent copy makes the glow.
    halo = stripes.replace(f'fill="{RED}"', f'fill="{RED}" fill-opacity="0.35" stroke="{RED}" stroke-opacity="0.35" stroke-width="4" stroke-linejoin="round"')
    tile("bars_luminophore", halo + stripes, "")

    # Tips: drawn outward from the bar's negative end; right edge on the end.
    tw = 24
    cap = f"M{tw + 2},{mid - BAND} L{tw},{mid - BAND} A{BAND},{BAND} 0 0 0 {tw},{mid + BAND} L{tw + 2},{mid + BAND} Z"
    rim = f"M{tw + 2},{mid - BAND + 1.25} L{tw},{mid - BAND + 1.25} A{BAND - 1.25},{BAND - 1.25} 0 0 0 {tw},{mid + BAND - 1.25} L{tw + 2},{mid + BAND - 1.25}"
    svg("tip", tw, BAR_H,
        f'<path d="{cap}" fill="#060a18"/><g filter="url(#glow)">{stroke(rim, 2.5, "#c6dcff")}</g>', edge_defs)
    top_half = f"M{tw + 2},{mid - BAND} L{tw},{mid - BAND} A{BAND},{BAND} 0 0 0 {tw - BAND},{mid} L{tw + 2},{mid} Z"
    bottom_half = f"M{tw + 2},{mid} L{tw - BAND},{mid} A{BAND},{BAND} 0 0 0 {tw},{mid + BAND} L{tw + 2},{mid + BAND} Z"
    svg("half_tip", tw, BAR_H,
        f'<path d="{top_half}" fill="#02040c"/><path d="{bottom_half}" fill="url(#glass)"/>'
        f'<g filter="url(#glow)">{stroke(rim, 2.5, "#c6dcff")}</g>', edge_defs + glass)
    short = 10
    svg("tip_short", short, BAR_H,
        f'<rect x="1" y="{mid - 14}" width="{short + 4}" height="28" rx="4" fill="{RED}"/>', "")
    svg("lumi_bar_tip", tw, BAR_H,
        f'<path d="M{tw + 2},0 L{tw},0 A{mid},{mid} 0 0 0 {tw},{BAR_H} L{tw + 2},{BAR_H} Z" fill="url(#rt)"/>',
        radial("rt", [(0, "#ff6a6a", 1), (0.4, RED, 0.9), (0.75, RED, 0.3), (1, RED, 0)], cx="100%", cy="50%", r="100%"))


# ---------------------------------------------------------------- lens, prism
LW, LH = 128, 64  # half lens: left edge = centre of the lens, right edge = tip


def lenses():
    defs = linear("glass", [(0, "#bff4ff", 0.55), (0.5, CYAN, 0.22), (1, "#bff4ff", 0.55)]) + glow_filter("glow", 2.5, CYAN, 1)
    m = LH / 2

    def convex_y(x):  # half thickness of the converging shape at x
        return (m - 3) * (1 - (x / LW) ** 2)

    def concave_y(x):
        return (m - 3) * (0.22 + 0.78 * (x / LW) ** 2)

    def shape(f):
        pts = [(x, m - f(x)) for x in range(-2, LW + 1, 4)]
        pts += [(x, m + f(x)) for x in range(LW, -3, -4)]
        return "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts) + " Z"

    for name, f in (("lens_convex", convex_y), ("lens_concave", concave_y)):
        svg(name, LW, LH, f'<g filter="url(#glow)"><path d="{shape(f)}" fill="url(#glass)" stroke="{ICE}" stroke-width="2.5" stroke-linejoin="round"/></g>', defs)

    prism = f"M-2,2 L2,2 L{LW - 2},{LH - 2} L-2,{LH - 2} Z"
    pdefs = linear("pg", [(0, "#d8c8ff", 0.5), (1, VIOLET, 0.2)], 0, 0, 1, 1) + glow_filter("glow", 2.5, VIOLET, 1)
    svg("prism", LW, LH, f'<g filter="url(#glow)"><path d="{prism}" fill="url(#pg)" stroke="{ICE}" stroke-width="2.5" stroke-linejoin="round"/></g>', pdefs)

    # Back-side markings, half height: the axis is the top edge (bars, convex
    # triangles) or the bottom edge (concave triangles), the lens surface runs
    # across the picture as it does in the lens half.
    hh = LH // 2
    mdefs = glow_filter("glow", 1.5, "#9fdcff", 1)

    def hatch_along(f, flip):
        d = ""
        for x in range(6, LW - 4, 10):
            y = f(x) * hh / (m - 3) if not flip else hh - f(x) * hh / (m - 3)
            y = max(3, min(hh - 3, y))
            d += f"M{x:.1f},{y:.1f} l6,{(-7 if not flip else 7)} "
        return d

    def curve(f, flip):
        pts = []
        for x in range(0, LW + 1, 4):
            y = f(x) * hh / (m - 3)
            pts.append((x, hh - y if flip else y))
        return "M" + " L".join(f"{x:.1f},{max(1.5, min(hh - 1.5, y)):.1f}" for x, y in pts)

    for name, f in (("bars_convex", convex_y), ("bars_concave", concave_y)):
        svg(name, LW, hh, f'<g filter="url(#glow)">{stroke(curve(f, False), 2.5, ICE)}{stroke(hatch_along(f, False), 2, "#d6eeff")}</g>', mdefs)

    def tris_along(f, flip):
        out = ""
        for x in range(10, LW - 6, 16):
            y = f(x) * hh / (m - 3)
            y = hh - y if flip else y
            y = max(7, min(hh - 7, y))
            out += f'<path d="M{x - 5:.1f},{y:.1f} L{x + 5:.1f},{y:.1f} L{x:.1f},{y + (-7 if flip else 7):.1f} Z" fill="{ICE}"/>'
        return out

    svg("tris_convex", LW, hh, f'<g filter="url(#glow)">{stroke(curve(convex_y, False), 2, ICE, OP60)}{tris_along(convex_y, False)}</g>', mdefs)
    svg("tris_concave", LW, hh, f'<g filter="url(#glow)">{stroke(curve(concave_y, True), 2, ICE, OP60)}{tris_along(concave_y, True)}</g>', mdefs)


# ---------------------------------------------------------------- lines, rings
def lines_and_rings():
    vfade = linear("v", [(0, "#ffffff", 0), (0.3, "#ffffff", 0.9), (0.5, "#ffffff", 1), (0.7, "#ffffff", 0.9), (1, "#ffffff", 0)])
    svg("line", 32, 8, '<rect x="0" y="0" width="32" height="8" fill="url(#v)"/>', vfade)
    hfade = linear("h", [(0, "#ffffff", 1), (0.6, "#ffffff", 0.45), (1, "#ffffff", 0)], 0, 0, 1, 0)
    # The director's beam-edge marker: scaled uniformly to 2 text-button
    # heights long, so its 128:12 shape keeps it a few pixels thick even on
    # small stages.
    svg("emittingLine", 128, 12, '<mask id="m"><rect width="128" height="12" fill="url(#v)"/></mask>'
        '<rect x="0" y="0" width="128" height="12" fill="url(#h)" mask="url(#m)"/>', vfade + hfade)

    def ring(name, size, rim):
        c = size / 2
        r = c - rim / 2 - 3
        defs = radial("f", [(0, "#0a1330", 1), (0.8, "#050a1c", 1), (1, "#0e1c44", 1)]) + glow_filter("glow", rim * 0.5, CYAN, 1)
        body = (
            f'<circle cx="{c}" cy="{c}" r="{r}" fill="url(#f)"/>'
            f'<g filter="url(#glow)"><circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="{ICE}" stroke-width="{rim}"/></g>'
        )
        svg(name, size, size, body, defs)

    ring("blackRing0000", 256, 6)
    ring("blackRingSmall0000", 96, 6)

    svg("triangle", 48, 48, '<g filter="url(#glow)"><path d="M44,6 L6,24 L44,42 Z" fill="#ffffff" stroke="#ffffff" stroke-width="3" stroke-linejoin="round"/></g>',
        glow_filter("glow", 2.5, CYAN, 1))

    g = radial("g", [(0, RED, 1), (0.3, RED, 0.7), (0.6, RED, 0.25), (1, RED, 0)])
    svg("receiverGlow0000", 256, 256, '<circle cx="128" cy="128" r="128" fill="url(#g)"/>', g)

    cross = "M28,28 L100,100 M100,28 L28,100"
    svg("blackCross0000", 128, 128,
        stroke(cross, 26, "#0a0610") + f'<g filter="url(#glow)">{stroke(cross, 13, "#ff4a6a")}</g>',
        glow_filter("glow", 4, "#ff2a4a", 2))

    def tri(name, fill, glow):
        d = "M4,6 L64,32 L4,58 Z"
        svg(name, 64, 64, f'<g filter="url(#glow)"><path d="{d}" fill="{fill}" stroke="{fill}" stroke-width="3" stroke-linejoin="round"/></g>',
            glow_filter("glow", 2.5, glow, 1))

    tri("speedButton0000", "#f4fbff", CYAN)
    tri("redTriangle0000", "#ff3030", "#ff2020")
    tri("greenTriangle0000", "#30ff50", "#20ff40")
    tri("blueTriangle0000", "#4060ff", "#3050ff")


# ---------------------------------------------------------------- menu background
def background():
    w, h = 1024, 768
    defs = linear("base", [(0, "#030820", 1), (0.55, "#071548", 1), (1, "#0a0f3a", 1)], 0, 0, 0.4, 1)
    defs += blur_filter("soft", 70) + blur_filter("mist", 28)
    blobs = [
        (180, 160, 260, 150, "#1f4dff", 0.55),
        (820, 140, 240, 170, "#7a2cff", 0.45),
        (560, 420, 340, 140, "#1aa8ff", 0.35),
        (150, 620, 260, 160, "#b01ae0", 0.40),
        (880, 640, 250, 170, "#2040ff", 0.50),
        (480, 120, 140, 90, "#20e0ff", 0.25),
    ]
    body = f'<rect width="{w}" height="{h}" fill="url(#base)"/>'
    body += '<g filter="url(#soft)">' + "".join(
        f'<ellipse cx="{x}" cy="{y}" rx="{rx}" ry="{ry}" fill="{c}" fill-opacity="{a}"/>' for x, y, rx, ry, c, a in blobs
    ) + "</g>"
    # faint luminous arcs, like light bent through the scene
    arcs = (
        f'M-40,520 C260,380 620,640 1080,300 '
        f'M-40,250 C300,330 700,90 1080,210'
    )
    body += f'<g filter="url(#mist)">{stroke(arcs, 10, "#4ac8ff", OP35)}</g>'
    body += stroke(arcs, 1.5, "#9fe8ff", 'stroke-opacity="0.35"')
    # stars from a fixed pseudo-random sequence
    seed = 12345
    stars = ""
    for _ in range(160):
        seed = (seed * 1103515245 + 12345) % 2147483648
        x = seed % w
        seed = (seed * 1103515245 + 12345) % 2147483648
        y = seed % h
        seed = (seed * 1103515245 + 12345) % 2147483648
        r = 0.6 + (seed % 100) / 100 * 1.4
        a = 0.25 + (seed % 37) / 37 * 0.6
        stars += f'<circle cx="{x}" cy="{y}" r="{r:.2f}" fill="#cfe6ff" fill-opacity="{a:.2f}"/>'
    body += stars
    svg("bg", w, h, body, defs)

    # grid tile: lines on the top row and the left column, so tiles join into a lattice
    g = 64
    body = (
        f'<rect x="0" y="0" width="{g}" height="1" fill="#8fc4ff" fill-opacity="0.16"/>'
        f'<rect x="0" y="1" width="1" height="{g - 1}" fill="#8fc4ff" fill-opacity="0.16"/>'
        f'<rect x="0" y="0" width="1" height="1" fill="#cfe6ff" fill-opacity="0.5"/>'
        f'<rect x="{g // 2}" y="{g // 2}" width="1" height="1" fill="#8fc4ff" fill-opacity="0.12"/>'
    )
    OUT["grid"] = (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{g}" height="{g}" viewBox="0 0 {g} {g}" '
        f'shape-rendering="crispEdges">\n{body}\n</svg>\n'
    )

    # studio badge: a ring of light around a photon, with the team's name
    w, h = 300, 120
    defs = glow_filter("glow", 4, CYAN, 2)
    body = (
        f'<g filter="url(#glow)"><circle cx="58" cy="60" r="38" fill="none" stroke="{ICE}" stroke-width="6"/>'
        f'<circle cx="58" cy="60" r="11" fill="{GOLD}"/>'
        + stroke("M20,60 C40,30 76,90 96,60", 3, CYAN)
        + f'<text x="112" y="58" font-family="Comfortaa" font-weight="bold" font-size="34" fill="{ICE}">LUMIVA</text>'
        f'<text x="114" y="92" font-family="Comfortaa" font-weight="bold" font-size="22" fill="{CYAN}" letter-spacing="5">TEAM</text></g>'
    )
    svg("corvanel_logo_mini", w, h, body, defs)


# ---------------------------------------------------------------- title glows
def title_glows():
    w, h = 838, 294  # centred on the pivot (419, 147)
    cx, cy = w / 2, h / 2
    d0 = radial("g", [(0, "#7fe8ff", 0.55), (0.45, "#3a8cff", 0.28), (1, "#1a3cff", 0)])
    svg("loop_00000", w, h, f'<ellipse cx="{cx}" cy="{cy}" rx="{cx - 4}" ry="{cy - 4}" fill="url(#g)"/>', d0)
    d1 = blur_filter("b", 10) + radial("g", [(0, VIOLET, 0.0), (0.65, VIOLET, 0.0), (0.8, "#a070ff", 0.55), (1, "#6a3cff", 0)])
    svg("loop_00001", w, h, f'<ellipse cx="{cx}" cy="{cy}" rx="{cx - 4}" ry="{cy - 4}" fill="url(#g)"/>', d1)
    d2 = blur_filter("b", 3) + linear("streak", [(0, "#9ff4ff", 0), (0.5, "#ffffff", 0.9), (1, "#9ff4ff", 0)], 0, 0, 1, 0)
    body = (
        f'<g filter="url(#b)"><rect x="20" y="{cy - 3}" width="{w - 40}" height="6" rx="3" fill="url(#streak)"/>'
        f'<rect x="120" y="{cy - 40}" width="{w - 240}" height="3" rx="1.5" fill="url(#streak)" opacity="0.5"/>'
        f'<rect x="120" y="{cy + 37}" width="{w - 240}" height="3" rx="1.5" fill="url(#streak)" opacity="0.5"/></g>'
    )
    for x, y, r in ((150, 70, 5), (700, 220, 6), (610, 64, 4), (230, 232, 4), (419, 40, 3)):
        body += f'<circle cx="{x}" cy="{y}" r="{r * 3}" fill="#bff4ff" fill-opacity="0.25" filter="url(#b)"/><circle cx="{x}" cy="{y}" r="{r * 0.6}" fill="#ffffff"/>'
    svg("loop_00002", w, h, body, d2)


# ---------------------------------------------------------------- tutorial box
def speech_box():
    # The tutorial writes its text into the centred 95% of the picture's
    # width and the lower 90% of its height (TutorialLayout's text shares),
    # also when the picture is mirrored for the left guide, and a text that
    # fills that band reaches its edges. So the outline runs outside the
    # band, close to the picture's edges, with clear space between it and
    # the band on three sides: 14 pixels at the sides, 12 at the top. The
    # band ends at the picture's bottom edge, where the outline runs inside
    # it; there the font's line gap (below the last line's descenders)
    # keeps the text clear of it. The tail lives in the strip above the
    # body, curving out of the top edge by the right corner up toward the
    # professor's head (mirrored, toward Sofia's). The halo is small enough
    # to fit between the outline and the picture's edges.
    w, h = 820, 300
    stroke = 3
    left, right = 5, w - 5          # inner edges 6.5 and 813.5; the band runs 20.5 .. 799.5
    top, bottom = 16, h - 2          # inner edges 17.5 and 296.5; the band runs 30 .. 300
    r = 20                           # corner radius
    tail_from, tail_to = right - 110, right - r  # where the tail leaves and rejoins the top edge
    tip = (w - 7, 3)
    defs = linear("fill", [(0, "#10245e", 0.94), (1, "#070f2e", 0.94)]) + glow_filter("glow", 2, CYAN, 2)
    d = (
        f"M{left + r},{top} L{tail_from},{top} Q{tail_from + 50},{top - 4} {tip[0]},{tip[1]} "
        f"Q{tail_to + 6},{top - 5} {tail_to},{top} Q{right},{top} {right},{top + r} "
        f"L{right},{bottom - r} Q{right},{bottom} {right - r},{bottom} "
        f"L{left + r},{bottom} Q{left},{bottom} {left},{bottom - r} L{left},{top + r} Q{left},{top} {left + r},{top} Z"
    )
    body = (f'<g filter="url(#glow)"><path d="{d}" fill="url(#fill)" stroke="{CYAN}" stroke-width="{stroke}" '
            f'stroke-linejoin="round"/></g>')
    body += (f'<path d="M{left + 24},{top + 7} L{right - 24},{top + 7}" stroke="#ffffff" stroke-opacity="0.12" '
             f'stroke-width="3" stroke-linecap="round"/>')
    svg("tutorialTextField0000", w, h, body, defs)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: generate_art.py OUT_DIR")
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    photons()
    button_bg()
    handle_icons()
    back_side_icons()
    colour_icons()
    step_icons()
    pointer_and_bar_icons()
    level_button_parts()
    bars()
    lenses()
    lines_and_rings()
    background()
    title_glows()
    speech_box()
    here = os.path.dirname(os.path.abspath(__file__))
    for name, text in sorted(OUT.items()):
        if os.path.exists(os.path.join(here, name + ".svg")):
            sys.exit(f"generate_art.py: {name}.svg is hand-drawn; do not generate it")
        path = os.path.join(out_dir, name + ".svg")
        # Rewrite only on change so that unchanged pictures are not re-rasterised.
        old = None
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                old = f.read()
        if old != text:
            with open(path, "w", encoding="utf-8") as f:
                f.write(text)


if __name__ == "__main__":
    main()
