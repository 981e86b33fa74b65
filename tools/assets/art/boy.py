"""The dress-up boy: body, face, shadow, the ten dresses, ten hair styles, goggles, caps and shoes, their
chooser thumbnails and the category buttons.

The boy is put together from layers the scene places at fixed design points, so every layer is drawn
from one set of body points in design units (768 x 1024, y up) through the placement of its picture:
body 300 x 640 at (376, 350), face 260 x 280 at (397, 715), dress 330 x 420 at (398, 371), hair
300 x 320 at (395, 723), shoes 320 x 100 at (416, 163), shadow 330 x 640 at (482, 381), all at per-axis
scale; goggles 240 x 90 at (407, 672) and the cap 260 x 170 at (422, 859) at base scale. Hair 4 is
placed at (402, 717) and hair 8 is squeezed to 0.9 in x by the scene, so their pictures make up for it.
"""
import math

from . import drawing
from .kid import Face, draw_expression, _star
from .style import BASE_UNITS, Placement, rgba, tone

BODY = Placement(376, 350, 300, 640)
FACE = Placement(397, 715, 260, 280)
DRESS = Placement(398, 371, 330, 420)
SHOES = Placement(416, 163, 320, 100)
SHADOW = Placement(482, 381, 330, 640)
GOGGLES = Placement(407, 672, 240, 90, BASE_UNITS)
CAP = Placement(422, 859, 260, 170, BASE_UNITS)


def hair_placement(style):
    if style == 4:
        return Placement(402, 717, 300, 320)
    if style == 8:
        return Placement(395, 723, 300, 320, (0.9, 1.0))
    return Placement(395, 723, 300, 320)


# The boy in design points.
HEAD = (397, 712, 108, 124)          # centre and radii of the skull
EYES = ((352, 672), (442, 672), 22)  # the goggles' lenses sit on these
MOUTH_Y = 622
EARS = ((292, 682), (502, 682))
J = {
    'neck': [(397, 610), (397, 552)],
    'torso': (324, 566, 470, 330),
    'shoulder': [(334, 540), (460, 540)], 'elbow': [(304, 440), (490, 440)], 'hand': [(292, 348), (498, 348)],
    'hip': [(367, 332), (427, 332)], 'knee': [(360, 250), (462, 250)], 'ankle': [(352, 150), (470, 150)],
    'foot': [(334, 140), (484, 140)],
}
FOOT_R = (34, 15)
TOES = (-1, 1)   # the side each foot's toe points to


class Thumb:
    """A placement that fits a design-space region into a picture box (chooser thumbnails, button icons)."""

    def __init__(self, centre, size, w, h, margin=0.86):
        u = max(size[0] / (w * margin), size[1] / (h * margin))
        self.p = Placement(centre[0], centre[1], w, h, (u, u))

    def __getattr__(self, k):
        return getattr(self.p, k)


def _k(P):
    """Pixels per design unit of a placement (for thicknesses)."""
    return 1.0 / P.ux


def _pts(P, pts):
    return [P.px(x, y) for x, y in pts]


# ---------------------------------------------------------------- fixed parts

@drawing
def body(c, p):
    """The boy's skin: neck, torso, arms with hands, legs and bare feet (the dress and shoes cover most)."""
    skin = c.colour
    P = BODY
    for i in (0, 1):
        c.limb(_pts(P, [J['hip'][i], J['knee'][i], J['ankle'][i]]), 58, skin)
        fx, fy = P.px(*J['foot'][i])
        c.ellipse(fx, fy, FOOT_R[0], FOOT_R[1], skin, shade=True)
    with c.group():
        x0, y0 = P.px(J['torso'][0], J['torso'][1])
        x1, y1 = P.px(J['torso'][2], J['torso'][3])
        c.rrect(x0, y0, x1, y1, 40, skin, shade=True)
        c.limb(_pts(P, J['neck']), 50, skin)
    for i in (0, 1):
        c.limb(_pts(P, [J['shoulder'][i], J['elbow'][i], J['hand'][i]]), 36, skin)
        hx, hy = P.px(*J['hand'][i])
        c.circle(hx, hy, 20, skin, shade=True)


@drawing
def face(c, p):
    """The boy's face and ears, no hair (the hair layer frames it); eyes where the goggles sit."""
    skin = c.colour
    P = FACE
    for (x, y) in EARS:
        ex, ey = P.px(x, y)
        c.ellipse(ex, ey, 17, 25, skin, shade=True)
    cx, cy = P.px(HEAD[0], HEAD[1])
    c.ellipse(cx, cy, HEAD[2], HEAD[3], skin, shade=True)
    ex, ey = P.px(*EYES[0])
    f = Face(cx, cy, HEAD[2], HEAD[3], cx - ex, ey, EYES[2], P.px(0, MOUTH_Y)[1], 34)
    draw_expression(c, f, p.get('expr', 'happy'), int(p.get('frame', 1)), skin)


@drawing
def shadow(c, p):
    """The boy's shadow on the floor under his feet: a soft dark oval, a little to the right of him
    (the light comes from the upper left)."""
    col = c.colour
    cx, cy = SHADOW.px(436, 118)
    for f, a in ((1.0, 0.45), (0.86, 0.7), (0.7, 1.0)):  # soft rim, darker middle
        with c.layer(int(col[3] * a)):
            c.ellipse(cx, cy, 100 * f, 20 * f, col[:3] + (255,), ink=False)


# ---------------------------------------------------------------- dresses

DRESS_STYLES = {  # number -> (pattern, trousers colour)
    1: ('star', 'indigo'), 2: ('stripes', 'charcoal'), 3: ('dots', 'slate'), 4: ('overalls', 'blue'),
    5: ('buttons', 'brown'), 6: ('stripes', 'indigo'), 7: ('star', 'teal'), 8: ('overalls', 'amber'),
    9: ('buttons', 'charcoal'), 10: ('dots', 'purple'),
}


def draw_dress(c, P, col, number):
    k = _k(P)
    pattern, trousers = DRESS_STYLES.get(number, ('star', 'indigo'))
    tr = rgba(trousers)
    with c.group():
        for i in (0, 1):
            c.limb(_pts(P, [J['hip'][i], (J['ankle'][i][0], 204)]), 74 * k, tr)
        x0, y0 = P.px(322, 356)
        x1, y1 = P.px(472, 300)
        c.rrect(x0, y0, x1, y1, 12 * k, tr)
    shirt = [(360, 570), (434, 570), (470, 556), (512, 486), (484, 462), (470, 478), (472, 318), (322, 318),
             (324, 478), (310, 462), (282, 486), (324, 556)]
    with c.group():
        c.poly(_pts(P, shirt), col)
    nx, ny = P.px(397, 562)
    c.ellipse(nx, ny, 34 * k, 12 * k, tone(col, 0.72))
    c.erase(box=(nx - 28 * k, ny - 14 * k, nx + 28 * k, ny + 8 * k))
    if pattern == 'stripes':
        for y in (520, 470, 420, 370):
            c.stroke(_pts(P, [(328, y), (466, y)]), tone(col, 0.75), 14 * k)
    elif pattern == 'dots':
        for (x, y) in ((350, 520), (420, 500), (380, 450), (445, 420), (345, 400), (410, 360), (455, 530)):
            px, py = P.px(x, y)
            c.dot(px, py, 9 * k, 'white')
    elif pattern == 'star':
        sx, sy = P.px(397, 450)
        _star(c, sx, sy, 36 * k, 'yellow')
    elif pattern == 'overalls':
        with c.group():
            c.poly(_pts(P, [(350, 470), (444, 470), (452, 330), (342, 330)]), tr)
        for x in (356, 438):
            c.stroke(_pts(P, [(x, 472), (x + (6 if x < 400 else -6), 562)]), tr, 12 * k)
            bx, by = P.px(x, 468)
            c.dot(bx, by, 6 * k, 'gold')
    elif pattern == 'buttons':
        c.stroke(_pts(P, [(397, 560), (397, 330)]), tone(col, 0.75), 4 * k)
        for y in (530, 480, 430, 380):
            bx, by = P.px(397, y)
            c.dot(bx, by, 6 * k, 'white')
        for side in (-1, 1):
            c.poly(_pts(P, [(397, 566), (397 + side * 42, 570), (397 + side * 30, 536)]), 'white')


@drawing
def dress(c, p):
    draw_dress(c, DRESS, c.colour, int(p.get('n', 1)))


@drawing
def dress_thumb(c, p):
    draw_dress(c, Thumb((398, 371), (330, 420), c.w, c.h), c.colour, int(p.get('n', 1)))


# ---------------------------------------------------------------- hair

def hair_outline(style):
    """The outline of hair style n in design points: over the skull, the fringe above the eyebrows."""
    hx, hy, rx, ry = HEAD
    top = [(hx + math.cos(a) * rx * 1.1, hy + math.sin(a) * ry * 1.08)
           for a in [math.pi + math.pi * i / 24 for i in range(25)]]
    top = [(x, 2 * hy - y) for x, y in top]  # y up: the arc over the head

    def fringe(y, teeth=6, depth=18, x0=hx - rx * 1.02, x1=hx + rx * 1.02, side_y=700):
        pts = [(x1, side_y)]
        for i in range(teeth * 2 + 1):
            x = x1 - (x1 - x0) * i / (teeth * 2)
            pts.append((x, y + (0 if i % 2 else depth)))
        pts.append((x0, side_y))
        return pts

    def arc(rxf, ryf, bump=lambda u: 0.0, n=36, cy=hy):
        return [(hx - math.cos(math.pi * i / n) * rx * rxf * (1 + bump(i / n)),
                 cy + math.sin(math.pi * i / n) * ry * ryf * (1 + bump(i / n))) for i in range(n + 1)]

    if style == 1:  # short and messy
        return arc(1.1, 1.1, lambda u: 0.05 * math.sin(u * math.pi * 9) ** 2) + fringe(728, 5, 22)
    if style == 2:  # spikes
        return arc(1.08, 1.12, lambda u: 0.22 * abs(math.sin(u * math.pi * 6)) ** 3) + fringe(732, 4, 20)
    if style == 3:  # bowl cut
        return arc(1.12, 1.08) + [(hx + rx * 1.12, 684), (hx + rx * 0.9, 724), (hx - rx * 0.9, 724),
                                        (hx - rx * 1.12, 684)]
    if style == 4:  # swept to one side
        return arc(1.1, 1.12, lambda u: 0.06 * u) + [(hx + rx * 1.08, 690), (hx + rx * 0.8, 735),
                                                           (hx, 760), (hx - rx * 0.6, 782), (hx - rx * 1.05, 700)]
    if style == 5:  # curls
        return arc(1.16, 1.14, lambda u: 0.05 * abs(math.sin(u * math.pi * 8))) + fringe(736, 7, 14,
                                                                                             side_y=670)
    if style == 6:  # quiff
        a = arc(1.08, 1.1)
        a = [(x, y + (26 * math.exp(-((x - (hx + 30)) / 80) ** 2) if y > hy + ry * 0.5 else 0)) for x, y in a]
        return a + fringe(744, 3, 26)
    if style == 7:  # long, to the shoulders
        return (arc(1.14, 1.1) + [(hx + rx * 1.16, 600), (hx + rx * 0.92, 596), (hx + rx * 0.9, 730),
                                        (hx - rx * 0.9, 730), (hx - rx * 0.92, 596), (hx - rx * 1.16, 600)])
    if style == 8:  # big round afro
        return arc(1.16, 1.2, lambda u: 0.03 * abs(math.sin(u * math.pi * 10)), cy=hy - 10) + fringe(
            742, 6, 12, x0=hx - rx * 1.14, x1=hx + rx * 1.14, side_y=660)
    if style == 9:  # bun on top
        return arc(1.08, 1.07) + fringe(730, 5, 16)
    return arc(1.06, 1.04) + fringe(748, 8, 8)  # 10: buzz cut


def draw_hair(c, P, col, style, k=1.0):
    if style == 9:
        bx, by = P.px(HEAD[0], 852)
        c.circle(bx, by, 24 * k, col, shade=True)
    with c.group():
        c.poly(_pts(P, hair_outline(style)), col)
    # a shine and a few strands
    sx, sy = P.px(HEAD[0] - 40, HEAD[1] + HEAD[3] * 0.85)
    c.arc(sx, sy, 36 * k, 14 * k, 200, 320, tone(col, 1.45), 5 * k)
    if style == 5:
        for (x, y) in ((330, 800), (380, 830), (440, 815), (470, 770), (310, 750)):
            qx, qy = P.px(x, y)
            c.arc(qx, qy, 12 * k, 12 * k, 200, 480, tone(col, 0.7), 4 * k)


@drawing
def hair(c, p):
    style = int(p.get('style', 1))
    draw_hair(c, hair_placement(style), c.colour, style)


@drawing
def hair_thumb(c, p):
    style = int(p.get('style', 1))
    T = Thumb((397, 740), (300, 330), c.w, c.h)
    cx, cy = T.px(HEAD[0], HEAD[1])
    k = _k(T)
    c.ellipse(cx, cy, HEAD[2] * k, HEAD[3] * k, 'skin')
    for (x, y) in ((352, 672), (442, 672)):
        ex, ey = T.px(x, y)
        c.dot(ex, ey, 6 * k * 2, 'ink')
    draw_hair(c, T, c.colour, style, k)


# ---------------------------------------------------------------- goggles, caps, shoes

def _dashed(c, pts, col, width):
    n = len(pts)
    for i in range(0, n - 1, 2):
        c.stroke([pts[i], pts[i + 1]], col, width)


# The nine pairs differ in the shape of their lenses (and some in their tint), so a child tells them
# apart at a glance: style -> (lens shape, glass, what holds them on).
GOGGLE_STYLES = {
    'round': ('round', 'glass', 'temples'), 'square': ('square', 'glass', 'temples'),
    'heart': ('heart', 'glass_rose', 'temples'), 'star': ('star', 'glass_lemon', 'temples'),
    'swim': ('swim', 'glass_aqua', 'strap'), 'aviator': ('aviator', 'glass_amber', 'temples'),
    'cat': ('cat', 'glass', 'temples'), 'visor': ('visor', 'glass_amber', 'strap'),
    'hexagon': ('hexagon', 'glass_mint', 'temples'),
}
TEMPLE_ENDS = (297, 497)   # design x where the temples meet the sides of the head


def lens_outline(shape, x, y, side, grow=0.0):
    """The outline of one lens round the eye at design point (x, y); side -1 is the boy's right (the left
    of the picture). grow widens it by that many design units (the frame round the glass)."""
    def ring(fn, n=40):
        return [fn(2 * math.pi * k / n) for k in range(n)]
    if shape == 'round':
        r = 31 + grow
        return ring(lambda t: (x + r * math.cos(t), y + r * math.sin(t)))
    if shape == 'square':
        hw, hh, rr = 35 + grow, 27 + grow, 8 + grow
        pts = []
        for cx, cy, a0 in ((hw - rr, hh - rr, 0), (-hw + rr, hh - rr, 90), (-hw + rr, -hh + rr, 180), (hw - rr, -hh + rr, 270)):
            pts += [(x + cx + rr * math.cos(math.radians(a0 + 15 * k)), y + cy + rr * math.sin(math.radians(a0 + 15 * k)))
                    for k in range(7)]
        return pts
    if shape == 'heart':
        f = 2.15 + grow / 16
        return ring(lambda t: (x + f * 16 * math.sin(t) ** 3,
                               y + 6 + f * (13 * math.cos(t) - 5 * math.cos(2 * t) - 2 * math.cos(3 * t) - math.cos(4 * t))), 60)
    if shape == 'star':
        pts = []
        for k in range(10):
            r = (35 if k % 2 == 0 else 23) + grow
            a = math.pi / 2 + math.pi * k / 5
            pts.append((x + r * math.cos(a), y - 2 + r * math.sin(a)))
        return pts
    if shape == 'swim':
        return ring(lambda t: (x + (34 + grow) * math.cos(t), y + (22 + grow) * math.sin(t)))
    if shape == 'aviator':  # a teardrop: flat brow, the bottom drooping towards the cheek
        def pt(t):
            c_, s_ = math.cos(t), math.sin(t)
            ry = (22 if s_ > 0 else 32) + grow
            return (x + (33 + grow) * c_ + side * 6 * max(0.0, -s_), y + ry * s_ + (2 if s_ > 0 else 0))
        return ring(pt)
    if shape == 'cat':  # outer top corners swept up
        def pt(t):
            px, py = (35 + grow) * math.cos(t), (22 + grow) * math.sin(t)
            out = px * side / (35 + grow)
            return (x + px, y + py + (14 * out ** 3 if out > 0 and py > 0 else 0))
        return ring(pt)
    if shape == 'visor':  # one wide window across both eyes, drawn for the left eye only
        hw, hh, rr = 86 + grow, 28 + grow, 22 + grow
        mx = x + 45
        pts = []
        for cx, cy, a0 in ((hw - rr, hh - rr, 0), (-hw + rr, hh - rr, 90), (-hw + rr, -hh + rr, 180), (hw - rr, -hh + rr, 270)):
            pts += [(mx + cx + rr * math.cos(math.radians(a0 + 15 * k)), y + cy + rr * math.sin(math.radians(a0 + 15 * k)))
                    for k in range(7)]
        return pts
    r = 33 + grow  # hexagon, flat top and bottom
    return [(x + r * math.cos(math.pi * k / 3), y + r * 0.92 * math.sin(math.pi * k / 3)) for k in range(6)]


def draw_goggles(c, P, col, style='round', none=False):
    k = _k(P)
    (lx, ly), (rx_, ry_), _ = EYES
    if none:
        lr = 36 / P.ux, 34 / P.uy
        for (x, y) in (P.px(lx, ly), P.px(rx_, ry_)):
            pts = [(x + math.cos(t) * lr[0], y + math.sin(t) * lr[1]) for t in [i * math.pi / 10 for i in range(21)]]
            _dashed(c, pts, 'grey', 4)
        return
    shape, glass, hold = GOGGLE_STYLES[style]
    eyes = ((lx, ly, -1), (rx_, ry_, 1)) if shape != 'visor' else ((lx, ly, -1),)
    a, b = P.px(TEMPLE_ENDS[0], ly), P.px(TEMPLE_ENDS[1], ly)
    if hold == 'strap':
        c.limb([a, b], 18 * k, tone(col, 0.62))
        for x in (a[0], b[0]):
            c.stroke([(x + 8 * k * (1 if x < b[0] else -1), a[1] - 6 * k), (x + 8 * k * (1 if x < b[0] else -1), a[1] + 6 * k)],
                     tone(col, 0.45), 2.5 * k)
    else:
        l_out = P.px(lx - 30, ly + 6)
        r_out = P.px(rx_ + 30, ry_ + 6)
        c.limb([a, l_out], 9 * k, tone(col, 0.7))
        c.limb([r_out, b], 9 * k, tone(col, 0.7))
    if len(eyes) == 2:
        bridge = [P.px(lx + 24, ly + 4), P.px((lx + rx_) / 2, ly + 10), P.px(rx_ - 24, ly + 4)]
        c.limb(bridge, 8 * k, tone(col, 0.8))
        if shape == 'aviator':  # the double bar of flying goggles
            c.limb([P.px(lx + 24, ly + 24), P.px(rx_ - 24, ly + 24)], 5 * k, tone(col, 0.8))
    rim = 7 if shape in ('square', 'swim', 'visor') else 5
    with c.group():
        for x, y, side in eyes:
            c.poly(_pts(P, lens_outline(shape, x, y, side, rim)), col)
    for x, y, side in eyes:
        c.poly(_pts(P, lens_outline(shape, x, y, side)), rgba(glass), width=max(1.5, 2 * k))
        gx, gy = P.px(x - 12, y + 12)
        c.shine(gx, gy, 8 * k, 5 * k)


@drawing
def goggles(c, p):
    draw_goggles(c, GOGGLES, c.colour, p.get('style', 'round'), p.get('none') == '1')


@drawing
def goggles_thumb(c, p):
    T = Thumb((397, 672), (250, 100), c.w, c.h)
    draw_goggles(c, T, c.colour, p.get('style', 'round'))


def cap_outline():
    """The cap in design points: a round crown over the head's top, the peak out to the right."""
    hx = HEAD[0]
    crown = [(hx - math.cos(math.pi * i / 30) * 104, 800 + math.sin(math.pi * i / 30) * 118) for i in range(31)]
    return crown


def draw_cap(c, P, col, number, none=False):
    k = _k(P)
    crown = cap_outline()
    if none:
        _dashed(c, _pts(P, crown), 'grey', 4)
        return
    brim = [(470, 808), (546, 802), (550, 790), (470, 788)]
    with c.group():
        c.poly(_pts(P, brim), tone(col, 0.8))
    with c.group():
        c.poly(_pts(P, crown + [(HEAD[0] + 104, 789), (HEAD[0] - 104, 789)]), col)
    band = _pts(P, [(HEAD[0] - 100, 803), (HEAD[0] + 100, 803)])
    c.stroke(band, tone(col, 0.72), 12 * k)
    # seams and the button on top
    for dx in (-50, 50):
        c.stroke(_pts(P, [(HEAD[0] + dx * 0.3, 908), (HEAD[0] + dx, 812)]), tone(col, 0.8), 3 * k)
    bx, by = P.px(HEAD[0], 916)
    c.circle(bx, by, 9 * k, tone(col, 0.8))
    if number % 3 == 0:
        sx, sy = P.px(HEAD[0], 855)
        _star(c, sx, sy, 26 * k, 'white')
    elif number % 3 == 1:
        sx, sy = P.px(HEAD[0], 855)
        c.circle(sx, sy, 22 * k, 'white')
        c.circle(sx, sy, 10 * k, tone(col, 0.85), ink=False)
    else:
        c.stroke(_pts(P, [(HEAD[0] - 100, 840), (HEAD[0] + 100, 840)]), 'white', 14 * k)


@drawing
def cap(c, p):
    draw_cap(c, CAP, c.colour, int(p.get('n', 3)), p.get('none') == '1')


@drawing
def cap_thumb(c, p):
    draw_cap(c, Thumb((425, 855), (270, 150), c.w, c.h), c.colour, int(p.get('n', 3)))


# A high-top sneaker from the side, in design units along the foot from the ankle (u > 0 towards the
# toe) and up from the floor: it covers the foot and the ankle, its sole inside the one outline.
SOLE = (-36, 70, 120, 131)            # heel u, toe u, bottom y, top y
UPPER = [(-34, 131), (-34, 186), (30, 186), (40, 160), (58, 150), (70, 140), (70, 131)]
LACES = ((10, 172), (24, 162), (38, 152))


def draw_shoes(c, P, col, none=False):
    k = _k(P)
    for i, side in enumerate(TOES):
        ax = J['ankle'][i][0]

        def at(u, y):
            return P.px(ax + side * u, y)
        if none:
            cx, cy = at(17, 152)
            rx, ry = 54 / P.ux, 34 / P.uy
            pts = [(cx + math.cos(t) * rx, cy + math.sin(t) * ry) for t in [j * math.pi / 10 for j in range(21)]]
            _dashed(c, pts, 'grey', 4)
            continue
        heel, toe, y0, y1 = SOLE
        with c.group():
            c.poly([at(u, y) for u, y in UPPER], col)
            sole = [at(heel, y1), at(heel, y0 + 5), at(heel + 5, y0), at(toe - 8, y0), at(toe, y0 + 6), at(toe, y1)]
            c.poly(sole, 'white')
        c.stroke([at(heel + 2, y1 + 1), at(toe - 2, y1 + 1)], tone(col, 0.7), 3 * k)          # where sole meets upper
        c.poly([at(46, 132), at(52, 143), at(62, 146), at(69, 140), at(69, 132)], 'white', ink=False)  # rubber toe
        c.stroke([at(-26, 146), at(-4, 142), at(20, 150)], tone(col, 1.35), 6 * k)            # side stripe
        c.stroke([at(-32, 182), at(28, 182)], tone(col, 0.72), 5 * k)                          # the collar's rim
        for u, y in LACES:                                                                     # laces across the instep
            c.stroke([at(u - 7, y - 6), at(u + 7, y + 6)], 'white', 3.5 * k)
            c.stroke([at(u - 7, y + 6), at(u + 7, y - 6)], 'white', 3.5 * k)
        bx, by = at(-2, 186)
        c.stroke([(bx, by), at(-10, 198)], 'white', 3 * k)  # the bow's loop over the collar
        c.stroke([(bx, by), at(8, 197)], 'white', 3 * k)


@drawing
def shoes(c, p):
    draw_shoes(c, SHOES, c.colour, p.get('none') == '1')


@drawing
def shoes_thumb(c, p):
    draw_shoes(c, Thumb((411, 158), (290, 100), c.w, c.h), c.colour)


# ---------------------------------------------------------------- category buttons

@drawing
def category_button(c, p):
    """A dress-up category button: a coloured tile with the category's item on it."""
    col = c.colour
    m = c.o + 2
    c.rrect(m, m, c.w - m, c.h - m, 22, col, shade=True)
    c.rrect(12, 10, c.w - 12, c.h * 0.42, 14, tone(col, 1.25), ink=False)
    what = p.get('item')
    inner = (c.w - 16, c.h - 16)
    if what == 'cap':
        T = Thumb((425, 855), (270, 150), *inner)
        draw_cap(c, _Offset(T, 8, 8), rgba('red'), 3)
    elif what == 'cloth':
        draw_dress(c, _Offset(Thumb((398, 371), (330, 420), *inner), 8, 8), rgba('yellow'), 1)
    elif what == 'glass':
        draw_goggles(c, _Offset(Thumb((397, 672), (250, 100), *inner), 8, 8), rgba('purple'), 'star')
    elif what == 'hair':
        draw_hair(c, _Offset(Thumb((397, 760), (260, 200), *inner), 8, 8), rgba('chestnut'), 1, 0.4)
    elif what == 'shoes':
        draw_shoes(c, _Offset(Thumb((411, 158), (290, 100), *inner), 8, 8), rgba('green'))


class _Offset:
    def __init__(self, place, dx, dy):
        self.p, self.dx, self.dy = place, dx, dy

    def px(self, X, Y):
        x, y = self.p.px(X, Y)
        return x + self.dx, y + self.dy

    @property
    def ux(self):
        return self.p.ux

    @property
    def uy(self):
        return self.p.uy
