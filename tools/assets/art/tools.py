"""The bath tools: the tool panel and its page arrows, the panel buttons, each tool as the finger holds it,
and the magnifying glass over the close-ups.

A tool in the hand is drawn centred on the finger, with its working end where the scene looks for it:
the tweezers pick 50 right and 40 (insects) or 20 (thorns) up from the finger, the cream comes out 40
up, the ear bud and the nail cutter work at their top, the tooth brush's bristles are up and to the
left.
"""
import math

from . import drawing
from .bathroom import draw_ice
from .style import BASE_UNITS, rgba, tone

# The magnifier (720 px, drawn at base scale) and its lens, whose inside the close-ups are seen through:
# the lens's radius in design units and where the scene puts the glass for each close-up.
MAGNIFIER_PX = 720
LENS_INNER = 0.84                     # of the picture's half width
LENS_RADIUS = tuple(MAGNIFIER_PX / 2 * LENS_INNER * u for u in BASE_UNITS)
LENS_AT = {'ear': (384, 505), 'hand': (384, 530), 'mouth': (384, 530)}


# ---------------------------------------------------------------- the tools, drawn into a box

def draw_comb(c, x0, y0, x1, y1, col):
    w, h = x1 - x0, y1 - y0
    teeth = 14
    with c.group():
        c.rrect(x0, y0, x1, y0 + h * 0.4, h * 0.16, col)
        for k in range(teeth):
            x = x0 + w * (0.06 + 0.88 * k / (teeth - 1))
            c.limb([(x, y0 + h * 0.3), (x, y1 - h * 0.06)], max(3, w * 0.035), col)
    c.stroke([(x0 + w * 0.1, y0 + h * 0.14), (x1 - w * 0.3, y0 + h * 0.14)], tone(col, 1.4), max(2, h * 0.05))


def draw_tweezers(c, x0, y0, x1, y1, col, opened, tip=None):
    """Steel tweezers from their joint at the lower left to the tips at the upper right (or at `tip`): two
    flat arms, widest at the grip (padded in col), tapering to tips bent towards each other."""
    w, h = x1 - x0, y1 - y0
    jx, jy = x0 + w * 0.12, y1 - h * 0.12
    tx, ty = tip if tip else (x0 + w * 0.83, y0 + h * 0.23)
    dx, dy = tx - jx, ty - jy
    L = math.hypot(dx, dy)
    ux, uy = dx / L, dy / L
    nx, ny = -uy, ux
    spread = (0.11 if opened else 0.02) * L

    def arm_at(u, s, off):
        """A point of arm s at u along the tweezers (0 joint, 1 tip), off across the arm."""
        gap = spread * (min(u, 0.86) / 0.86) ** 1.3 - (spread * 0.35 * (u - 0.86) / 0.14 if u > 0.86 else 0.0)
        a = s * (gap + L * 0.035) + off
        return (jx + ux * L * u + nx * a, jy + uy * L * u + ny * a)

    widths = ((0.0, 0.05), (0.45, 0.075), (0.86, 0.04), (1.0, 0.018))
    for s in (1, -1):
        side = [arm_at(u, s, s * L * hw) for u, hw in widths]
        other = [arm_at(u, s, -s * L * hw * 0.6) for u, hw in widths][::-1]
        with c.group():
            c.poly(side + other, 'silver', width=max(1.5, c.o * 0.8))
        grip = [arm_at(u, s, s * L * 0.035) for u in (0.3, 0.42, 0.54)]
        c.limb(grip, L * 0.05, col, width=max(1.5, c.o * 0.6))
        for u in (0.32, 0.42, 0.52):  # ridges on the grip
            c.dot(*arm_at(u, s, s * L * 0.035), L * 0.012, tone(col, 0.7))
    c.circle(jx, jy, L * 0.075, 'silver', shade=True, width=max(1.5, c.o * 0.8))


def draw_soap(c, x, y, w, h, col):
    c.rrect(x - w / 2, y - h / 2, x + w / 2, y + h / 2, h * 0.4, col, shade=True)
    c.rrect(x - w * 0.34, y - h * 0.28, x + w * 0.26, y + h * 0.12, h * 0.2, tone(col, 1.25), ink=False)
    c.shine(x - w * 0.25, y - h * 0.22, w * 0.1, h * 0.08)
    for (fx, fy, fr) in ((0.42, -0.45, 0.14), (0.28, -0.56, 0.09)):
        c.circle(x + w * fx, y + h * fy, h * fr, 'white', width=2)


def draw_sponge(c, x, y, w, h, col):
    c.rrect(x - w / 2, y - h / 2 + h * 0.24, x + w / 2, y + h / 2, h * 0.18, col, shade=True)
    c.rrect(x - w / 2, y - h / 2, x + w / 2, y - h / 2 + h * 0.3, h * 0.14, 'green')
    for (fx, fy, fr) in ((-0.3, 0.2, 0.07), (0.0, 0.35, 0.06), (0.25, 0.15, 0.08), (0.34, 0.38, 0.05),
                         (-0.12, 0.05, 0.05), (-0.36, 0.4, 0.05)):
        c.ellipse(x + w * fx, y + h * fy, w * fr, w * fr * 0.8, tone(col, 0.8), ink=False)


def draw_tube(c, nozzle, end, width, col):
    """A cream tube from its crimped end to its open nozzle."""
    nx, ny = nozzle
    ex, ey = end
    dx, dy = nx - ex, ny - ey
    L = math.hypot(dx, dy)
    ux, uy = dx / L, dy / L
    px, py = -uy, ux
    neck = (nx - ux * L * 0.2, ny - uy * L * 0.2)
    shoulder = (nx - ux * L * 0.3, ny - uy * L * 0.3)
    body = [(ex + px * width * 0.55, ey + py * width * 0.55), (shoulder[0] + px * width * 0.5, shoulder[1] + py * width * 0.5),
            (shoulder[0] - px * width * 0.5, shoulder[1] - py * width * 0.5), (ex - px * width * 0.55, ey - py * width * 0.55)]
    c.limb([neck, (nx - ux * 4, ny - uy * 4)], width * 0.34, 'blue')
    with c.group():
        c.poly(body, col)
    c.limb([(ex + px * width * 0.58, ey + py * width * 0.58), (ex - px * width * 0.58, ey - py * width * 0.58)],
           width * 0.16, 'grey')
    mid = ((ex + shoulder[0]) / 2, (ey + shoulder[1]) / 2)
    c.limb([(mid[0] + px * width * 0.3, mid[1] + py * width * 0.3), (mid[0] - px * width * 0.3, mid[1] - py * width * 0.3)],
           width * 0.22, 'red')


def draw_earbud(c, x, y0, y1, w):
    c.limb([(x, y0 + w * 0.8), (x, y1 - w * 0.8)], w * 0.28, 'aqua')
    for y in (y0 + w * 0.8, y1 - w * 0.8):  # fluffy cotton tips, whole inside the picture
        c.blob(x, y, w * 0.44, w * 0.7, 'white', lumps=9, wobble=0.08)


def draw_cutter(c, x0, y0, x1, y1, col, opened):
    """A nail clipper from the side: jaws at the top, the lever along its back."""
    w, h = x1 - x0, y1 - y0
    cx = x0 + w / 2
    jaw = y0 + h * 0.06
    gap = h * 0.06 if opened else 0.0
    with c.group():
        c.poly([(cx - w * 0.18, jaw + gap), (cx + w * 0.18, jaw + gap), (cx + w * 0.26, y1 - h * 0.04),
                (cx - w * 0.26, y1 - h * 0.04)], col)
    c.poly([(cx - w * 0.16, jaw - gap * 0.2), (cx + w * 0.16, jaw - gap * 0.2), (cx + w * 0.12, jaw + h * 0.12),
            (cx - w * 0.12, jaw + h * 0.12)], tone(col, 0.8))
    lever_tip = (cx + w * (0.42 if opened else 0.3), y1 - h * (0.3 if opened else 0.1))
    c.limb([(cx, jaw + h * 0.2), lever_tip], w * 0.14, 'grey')
    c.circle(cx, jaw + h * 0.2, w * 0.09, 'silver')


def draw_toothbrush(c, x, y0, y1, w, col):
    """A tooth brush standing up, its bristles on the upper left."""
    head_h = (y1 - y0) * 0.34
    c.limb([(x, y0 + head_h * 0.5), (x, y1 - w * 0.25)], w * 0.42, col)
    c.rrect(x - w * 0.22, y0 + head_h * 0.05, x + w * 0.22, y0 + head_h, w * 0.18, col)
    c.rrect(x - w * 0.5, y0 + head_h * 0.12, x - w * 0.18, y0 + head_h * 0.9, w * 0.06, 'white')
    for k in range(5):
        y = y0 + head_h * (0.2 + 0.14 * k)
        c.stroke([(x - w * 0.48, y), (x - w * 0.22, y)], 'sky', max(1.5, w * 0.04))
    c.stroke([(x + w * 0.06, y0 + head_h * 1.2), (x + w * 0.06, y1 - w * 0.6)], tone(col, 1.4), max(2, w * 0.08))


def draw_magnifier_icon(c, x, y, r):
    c.limb([(x + r * 0.7, y + r * 0.7), (x + r * 1.5, y + r * 1.5)], r * 0.4, 'brown')
    c.circle(x, y, r, 'silver')
    c.circle(x, y, r * 0.75, rgba('glass'))


# ---------------------------------------------------------------- panel and buttons

ICONS = {
    'comb': lambda c, W, H: draw_comb(c, W * 0.18, H * 0.3, W * 0.82, H * 0.72, rgba('brown')),
    'bugs': lambda c, W, H: (_mini_bug(c, W * 0.7, H * 0.34, W * 0.13),
                             draw_tweezers(c, W * 0.12, H * 0.18, W * 0.82, H * 0.88, rgba('slate'), True)),
    'thorns': lambda c, W, H: (_mini_thorn(c, W * 0.72, H * 0.32, W * 0.14),
                               draw_tweezers(c, W * 0.12, H * 0.18, W * 0.82, H * 0.88, rgba('brown'), True)),
    'soap': lambda c, W, H: draw_soap(c, W / 2, H * 0.56, W * 0.6, H * 0.42, rgba('pink')),
    'sponge': lambda c, W, H: draw_sponge(c, W / 2, H * 0.52, W * 0.6, H * 0.52, rgba('yellow')),
    'tube': lambda c, W, H: draw_tube(c, (W * 0.3, H * 0.26), (W * 0.76, H * 0.8), W * 0.34, rgba('white')),
    'earbud': lambda c, W, H: draw_earbud(c, W / 2, H * 0.14, H * 0.86, W * 0.22),
    'cutter': lambda c, W, H: draw_cutter(c, W * 0.24, H * 0.14, W * 0.76, H * 0.86, rgba('silver'), True),
    'brush': lambda c, W, H: draw_toothbrush(c, W * 0.56, H * 0.12, H * 0.9, W * 0.3, rgba('aqua')),
}


def _mini_bug(c, x, y, r):
    c.circle(x - r * 0.9, y, r * 0.45, 'charcoal')
    c.ellipse(x, y, r, r * 0.8, 'green')
    c.stroke([(x - r * 0.5, y), (x + r, y)], 'ink', 1.5)


def _mini_thorn(c, x, y, r):
    c.poly([(x - r, y + r * 0.5), (x + r, y - r * 0.4), (x + r * 0.9, y + r * 0.3)], 'brown')


@drawing
def tool_button(c, p):
    """A tool's button on the panel: a rounded tile with the tool on it."""
    W, H = c.w, c.h
    col = c.colour
    m = c.o + 2
    c.rrect(m, m, W - m, H - m, 18, col, shade=True)
    c.rrect(11, 9, W - 11, H * 0.42, 12, tone(col, 1.22), ink=False)
    ICONS[p['icon']](c, W, H)


@drawing
def panel(c, p):
    """The tall tool panel: a rounded board with a light rim."""
    W, H = c.w, c.h
    c.rrect(6, 6, W - 6, H - 6, 40, c.colour, shade=True)
    c.rrect(18, 18, W - 18, H - 18, 30, tone(c.colour, 1.18), ink=False)
    for k in range(1, 6):
        c.dot(W / 2, H * k / 6, 5, tone(c.colour, 0.85))


@drawing
def page_arrow(c, p):
    """The panel's page buttons: a pill with a white arrow up or down."""
    W, H = c.w, c.h
    c.rrect(5, 5, W - 5, H - 5, H * 0.4, c.colour, shade=True)
    cx, cy, r = W / 2, H / 2, H * 0.26
    if p.get('dir') == 'down':
        pts = [(cx - r * 1.5, cy - r * 0.6), (cx + r * 1.5, cy - r * 0.6), (cx, cy + r)]
    else:
        pts = [(cx - r * 1.5, cy + r * 0.6), (cx + r * 1.5, cy + r * 0.6), (cx, cy - r)]
    c.poly(pts, 'white', width=2.5)


# ---------------------------------------------------------------- tools in the hand (centred on the finger)

@drawing
def comb_use(c, p):
    draw_comb(c, 8, 10, c.w - 8, c.h - 8, c.colour)


@drawing
def tweezers_use(c, p):
    W, H = c.w, c.h
    tip_y = 75 - (40 if p.get('for') == 'bugs' else 20)
    draw_tweezers(c, 4, 4, W - 4, H - 4, c.colour, p.get('open') == '1', tip=(W / 2 + 50, tip_y))


@drawing
def soap_use(c, p):
    draw_soap(c, c.w / 2, c.h * 0.58, c.w - 16, c.h * 0.62, c.colour)


@drawing
def sponge_use(c, p):
    draw_sponge(c, c.w / 2, c.h / 2, c.w - 14, c.h - 14, c.colour)


@drawing
def ice_use(c, p):
    m = 2 * (c.o + 4)  # room for the outline
    draw_ice(c, c.w / 2, c.h / 2, c.w - m, c.h - m)


@drawing
def tube_use(c, p):
    draw_tube(c, (c.w / 2, 8), (c.w - 30, c.h - 22), 34, c.colour)


@drawing
def earbud_use(c, p):
    draw_earbud(c, c.w / 2, 2, c.h - 2, c.w - 6)


@drawing
def cutter_use(c, p):
    draw_cutter(c, 6, 4, c.w - 6, c.h - 4, c.colour, p.get('open', '1') == '1')


@drawing
def toothbrush_use(c, p):
    W, H = c.w, c.h
    draw_toothbrush(c, W * 0.62, 4, H - 4, W * 0.8, c.colour)


@drawing
def magnifier(c, p):
    """The magnifying glass's rim round the close-up (a handle stub at the lower right)."""
    W = c.w
    R = W / 2
    c.limb([(R + R * 0.7, R + R * 0.7), (W - W * 0.07, W - W * 0.07)], W * 0.07, 'brown')
    c.circle(R, R, R * 0.93, c.colour, shade=True)
    L = R * LENS_INNER
    c.erase(box=(R - L, R - L, R + L, R + L))
    with c.layer(40):
        c.circle(R, R, L, 'white', ink=False)
    c.arc(R, R, L, L, 0, 360, 'ink', c.o)
    c.arc(R, R, R * 0.78, R * 0.78, 200, 245, rgba('#ffffffa0'), 14)
