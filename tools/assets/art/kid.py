"""The kid: the bath kid's body, underwear, dirty clothes and face with its expressions, the title kid that
washes in the tub, and the dancer's frames.

The bath pictures lie on one another in the scene, so their body parts are laid out once in design
points (the 768 x 1024 canvas, y up) and turned into each picture's pixels through its placement:
body 380 x 600 at (300, 350), vest 240 x 280 at (322, 415) and clothes 260 x 360 at (318, 370), all at
per-axis scale; the face 340 x 360 at (340, 700) at base scale. The dirt, insects, thorns and cuts the
scene lays on the kid then land on skin or vest.
"""
import math

from . import drawing
from PIL import Image, ImageChops, ImageDraw

from .style import BASE_UNITS, INK, Placement, rgba, tone, with_alpha
from .tools import LENS_AT, LENS_RADIUS

# ---------------------------------------------------------------- the bath kid, in design points

BODY = Placement(300, 350, 380, 600)
VEST = Placement(322, 415, 240, 280)
CLOTH = Placement(318, 370, 260, 360)
FACE = Placement(340, 700, 340, 360, BASE_UNITS)

BATH = {  # pose 0: standing, hands low at the sides (the left hand inside the nail-cutter target)
    'neck': [(328, 610), (322, 530)], 'neck_w': 62,
    'torso': (222, 548, 422, 318),
    'shoulder': [(232, 522), (412, 522)], 'elbow': [(207, 468), (437, 468)], 'hand': [(194, 418), (450, 418)],
    'arm_w': 48,
    'hip': [(274, 330), (370, 330)], 'knee': [(270, 200), (374, 200)], 'ankle': [(268, 100), (376, 100)],
    'leg_w': 86, 'foot': [(252, 80), (392, 80)], 'foot_r': (48, 22),
}


def _pts(place, pts):
    return [place.px(x, y) for x, y in pts]


def _hand(c, x, y, r, skin, towards=0.0):
    """A mitten hand with a thumb bump."""
    with c.group():
        c.ellipse(x, y, r, r * 1.08, skin)
        c.ellipse(x + math.cos(towards) * r * 0.75, y - r * 0.35, r * 0.42, r * 0.36, skin, ink=False)


@drawing
def bath_body(c, p):
    """The bath kid without head: neck, torso, arms, legs and bare feet."""
    skin = c.colour
    J = BATH
    for side in (0, 1):
        leg = _pts(BODY, [J['hip'][side], J['knee'][side], J['ankle'][side]])
        c.limb(leg, BODY.length(J['leg_w']), skin)
        fx, fy = BODY.px(*J['foot'][side])
        c.ellipse(fx, fy, J['foot_r'][0], J['foot_r'][1], skin, shade=True)
    with c.group():
        x0, y0 = BODY.px(J['torso'][0], J['torso'][1])
        x1, y1 = BODY.px(J['torso'][2], J['torso'][3])
        c.rrect(x0, y0, x1, y1, 60, skin, shade=True)
        c.limb(_pts(BODY, J['neck']), J['neck_w'], skin)
    # belly button and chest marks: a hint of a body under the vest
    bx, by = BODY.px(322, 350)
    c.dot(bx, by, 4, tone(skin, 0.7))
    for side in (0, 1):
        arm = _pts(BODY, [J['shoulder'][side], J['elbow'][side], J['hand'][side]])
        c.limb(arm, J['arm_w'], skin)
        hx, hy = arm[-1]
        _hand(c, hx, hy + 6, 27, skin, towards=0 if side == 0 else math.pi)


@drawing
def bath_vest(c, p):
    """The kid's vest and shorts (they stay on in the bath)."""
    col = c.colour
    shorts = rgba('sky')
    # shorts over the hips and the tops of the legs
    with c.group():
        pts = _pts(VEST, [(226, 345), (418, 345), (424, 282), (330, 282), (322, 300), (314, 282), (220, 282)])
        c.poly(pts, shorts)
    # vest: two straps and the body
    with c.group():
        c.poly(_pts(VEST, [(232, 505), (262, 505), (276, 470), (368, 470), (382, 505), (412, 505),
                           (424, 425), (426, 334), (218, 334), (220, 425)]), col)
    for x in (247, 397):
        sx, sy = VEST.px(x, 548)
        ex, ey = VEST.px(x, 505)
        c.limb([(sx, sy + 14), (ex, ey)], 22, col)
    # a stripe and a little star
    y0 = VEST.px(0, 400)[1]
    c.stroke([(VEST.px(222, 0)[0] + 4, y0), (VEST.px(422, 0)[0] - 4, y0)], 'sky', 12)
    sx, sy = VEST.px(322, 440)
    _star(c, sx, sy, 16, 'yellow')


def _star(c, x, y, r, col, points=5, inner=0.48, ink=True):
    pts = []
    for k in range(points * 2):
        rr = r if k % 2 == 0 else r * inner
        a = math.pi * k / points - math.pi / 2
        pts.append((x + math.cos(a) * rr, y + math.sin(a) * rr))
    c.poly(pts, col, ink=ink)


@drawing
def bath_clothes(c, p):
    """The dirty clothes the kid wears at first: T-shirt and trousers, with mud stains."""
    shirt = c.colour
    trousers = rgba('indigo')
    with c.group():
        c.poly(_pts(CLOTH, [(230, 346), (414, 346), (420, 205), (332, 205), (322, 290), (312, 205), (224, 205)]),
               trousers)
    with c.group():
        c.poly(_pts(CLOTH, [(270, 538), (374, 538), (440, 506), (436, 470), (424, 476), (426, 322),
                            (218, 322), (220, 476), (208, 470), (204, 506)]), shirt)
    # collar
    cx, cy = CLOTH.px(322, 538)
    c.ellipse(cx, cy + 10, 40, 14, tone(shirt, 0.75))
    c.erase(box=(cx - 32, cy - 8, cx + 32, cy + 18))
    # pocket and hems
    px, py = CLOTH.px(370, 470)
    c.rrect(px - 18, py - 14, px + 18, py + 14, 5, tone(shirt, 0.9))
    for y in (206,):
        c.stroke([CLOTH.px(226, y + 8), CLOTH.px(418, y + 8)], tone(trousers, 0.7), 5)
    for x, y, r in ((260, 420, 22), (390, 380, 16), (300, 260, 20), (380, 240, 14), (250, 500, 12)):
        sx, sy = CLOTH.px(x, y)
        c.blob(sx, sy, r, r * 0.8, with_alpha('mud', 200), ink=False, shade=False)


# ---------------------------------------------------------------- faces

EYE_DIRS = {1: (0, 0), 2: (-1, -1), 3: (0, -1), 4: (1, -1), 5: (1, 0), 6: (1, 1), 7: (0, 1), 8: (-1, 1), 9: (-1, 0)}


class Face:
    """Where a face's features sit in a picture (pixels): head ellipse, eyes, mouth."""

    def __init__(self, cx, cy, rx, ry, eye_dx, eye_y, eye_r, mouth_y, mouth_w):
        self.cx, self.cy, self.rx, self.ry = cx, cy, rx, ry
        self.eye_dx, self.eye_y, self.eye_r = eye_dx, eye_y, eye_r
        self.mouth_y, self.mouth_w = mouth_y, mouth_w


def _bath_face():
    """The bath face in its own pixels: the ear at design (203, 683), the mouth at (340, 600), the hair
    under the hair dirt (y 740 to 860) and the chin under the lowest soap dirt (340, 550)."""
    cx, _ = FACE.px(340, 0)
    top = FACE.px(0, 858)[1]
    chin = FACE.px(0, 547)[1]
    eye_y = FACE.px(0, 706)[1]
    mouth_y = FACE.px(0, 600)[1]
    return Face(cx, (top + chin) / 2 + 6, 122, (chin - top) / 2 - 6, 56, eye_y, 27, mouth_y, 46)


def draw_head(c, f, expr, frame, skin, hair=None, ears=True, ear_at=None):
    """A kid's head: ears, skin, optional hair with a fringe, then the expression."""
    if ears:
        ey = ear_at[1] if ear_at else f.cy + f.ry * 0.02
        for side in (-1, 1):
            ex = ear_at[0] if (ear_at and side < 0) else (2 * f.cx - ear_at[0] if ear_at else f.cx + side * f.rx)
            c.ellipse(ex, ey, f.rx * 0.2, f.ry * 0.2, skin, shade=True)
            c.arc(ex + side * f.rx * 0.02, ey, f.rx * 0.1, f.ry * 0.11, 90 - side * 90 - 70, 90 - side * 90 + 70,
                  tone(skin, 0.75), max(2, f.rx * 0.03))
    c.ellipse(f.cx, f.cy, f.rx, f.ry, skin, shade=True)
    if hair is not None:
        draw_fringe_hair(c, f, hair)
    draw_expression(c, f, expr, frame, skin)


def draw_fringe_hair(c, f, col):
    """Short hair on top of the head, its fringe above the eyebrows."""
    pts = []
    n = 28
    for k in range(n + 1):  # the top of the head, a bit wider than the skull
        a = math.pi + math.pi * k / n
        pts.append((f.cx + math.cos(a) * f.rx * 1.04, f.cy + math.sin(a) * f.ry * 1.04))
    brow = f.eye_y - f.eye_r * 1.9
    side_y = f.cy - f.ry * 0.05
    fringe = [(f.cx + f.rx * 1.0, side_y)]
    m = 7
    for k in range(m + 1):
        x = f.cx + f.rx * (0.92 - 1.84 * k / m)
        y = brow - (f.eye_r * 0.55 if k % 2 else 0)
        fringe.append((x, y))
    fringe.append((f.cx - f.rx * 1.0, side_y))
    with c.group():
        c.poly(pts + fringe, col)
    c.arc(f.cx - f.rx * 0.3, f.cy - f.ry * 0.78, f.rx * 0.35, f.ry * 0.12, 200, 320, tone(col, 1.35), 4)


def _eye(c, x, y, r, look=(0, 0), kind='open', squint=0.0):
    ink = 'ink'
    lw = max(2.5, r * 0.16)
    if kind == 'closed':
        c.arc(x, y - r * 0.1, r * 0.85, r * 0.55, 20, 160, ink, lw)
        return
    if kind == 'happy':
        c.arc(x, y + r * 0.3, r * 0.85, r * 0.7, 200, 340, ink, lw)
        return
    if kind == 'half':
        c.ellipse(x, y, r * 0.8, r * 0.5, 'white', width=lw * 0.6)
        c.dot(x + look[0] * r * 0.3, y + r * 0.05, r * 0.38, ink)
        c.stroke([(x - r * 0.85, y - r * 0.1), (x + r * 0.85, y - r * 0.1)], ink, lw)
        return
    ry = r * (1.1 - squint)
    c.ellipse(x, y, r * 0.85, ry, 'white', width=lw * 0.6)
    px, py = x + look[0] * r * 0.32, y + look[1] * r * 0.38
    c.dot(px, py, r * 0.5, ink)
    c.dot(px - r * 0.18, py - r * 0.2, r * 0.17, 'white')


def _brow(c, x, y, r, tilt, side, lift=0.0):
    """tilt > 0: inner end raised (sad); < 0: inner end lowered (cross)."""
    inner = x - side * r * 0.8
    outer = x + side * r * 0.8
    c.stroke([(outer, y - lift + tilt * r * 0.25), (inner, y - lift - tilt * r * 0.25)], 'chestnut', max(3, r * 0.2))


def _mouth(c, f, kind, t=0.0):
    x, y, w = f.cx, f.mouth_y, f.mouth_w
    lw = max(3, w * 0.1)
    if kind == 'smile':
        c.arc(x, y - w * 0.35, w * 0.7, w * 0.5, 25, 155, 'mouth', lw)
    elif kind == 'grin':  # open laughing mouth
        h = w * (0.55 + 0.25 * t)
        with c.group():
            c.poly([(x - w * 0.8, y - h * 0.3)] + [(x + math.cos(a) * w * 0.8, y - h * 0.3 + math.sin(a) * h)
                                                   for a in [math.pi * k / 16 for k in range(17)]], 'mouth')
        c.ellipse(x, y + h * 0.45, w * 0.38, h * 0.22, 'tongue', ink=False)
        c.rrect(x - w * 0.55, y - h * 0.3, x + w * 0.55, y - h * 0.12, 3, 'white', ink=False)
    elif kind == 'frown':
        c.arc(x, y + w * 0.3, w * 0.55, w * 0.35, 205, 335, 'mouth', lw)
    elif kind == 'wobble':  # unsure, wavy
        pts = [(x - w * 0.6 + w * 1.2 * k / 12, y + math.sin(k / 12 * 2 * math.pi + t * math.pi) * w * 0.12)
               for k in range(13)]
        c.stroke(pts, 'mouth', lw)
    elif kind == 'o':
        c.ellipse(x, y, w * 0.22, w * 0.28, 'mouth')
    elif kind == 'tongue':  # silly: flat smile, tongue out
        c.ellipse(x + w * 0.15 * t, y + w * 0.25, w * 0.24, w * 0.3, 'tongue')
        c.stroke([(x - w * 0.6, y), (x + w * 0.6, y - w * 0.1)], 'mouth', lw)


def draw_expression(c, f, expr, frame, skin):
    """The eyes, brows, nose, cheeks and mouth of one frame of one expression."""
    r = f.eye_r
    look, kinds, mouth, mt, brow_tilt, brow_lift, tear = (0, 0), ('open', 'open'), 'smile', 0.0, 0.0, 0.0, None
    squint = (0.0, 0.0)
    if expr == 'sad':
        kinds, mouth, brow_tilt = ('open', 'open'), 'frown', 1.0
        look = (0, 0.6)
        if frame >= 2:
            tear = (frame - 2) / 3.0
    elif expr == 'happy':
        mouth, mt = 'grin', [0.0, 0.4, 1.0, 0.6, 0.2][(frame - 1) % 5]
        kinds = ('happy', 'happy') if frame in (3, 4) else ('open', 'open')
        brow_lift = r * 0.3
    elif expr == 'blink':
        kinds = {1: ('open', 'open'), 2: ('half', 'half'), 3: ('closed', 'closed'), 4: ('open', 'open')}[frame]
        mouth = 'grin' if frame == 4 else 'smile'
    elif expr == 'look':
        look = EYE_DIRS.get(frame, (0, 0))
        mouth = 'smile'
    elif expr == 'confuse':
        look = ((-1, 0), (1, 0), (-1, -0.5), (1, -0.5))[(frame - 1) % 4]
        mouth, mt = 'wobble', frame * 0.5
        brow_tilt = 0.0
    elif expr == 'weird':
        mouth, mt = 'tongue', (-1, 1, -1, 1)[(frame - 1) % 4]
        squint = (0.5, 0.0) if frame % 2 else (0.0, 0.5)
        look = (0.6, 0) if frame % 2 else (-0.6, 0)
    for i, side in enumerate((-1, 1)):
        x = f.cx + side * f.eye_dx
        _eye(c, x, f.eye_y, r, look, kinds[i], squint[i])
        by = f.eye_y - r * 1.45
        lift = brow_lift
        tilt = brow_tilt
        if expr == 'confuse' and side > 0:
            lift = r * (0.4 + 0.15 * (frame % 2))
        if expr == 'weird' and squint[i] == 0.0:
            lift = r * 0.45
        _brow(c, x, by, r, tilt, side, lift)
    # nose and cheeks
    nx, ny = f.cx, (f.eye_y + f.mouth_y) / 2 + r * 0.1
    c.arc(nx, ny, r * 0.35, r * 0.25, 20, 160, tone(skin, 0.68), max(2.5, r * 0.13))
    with c.layer(150):
        for side in (-1, 1):
            c.ellipse(f.cx + side * f.eye_dx * 1.45, ny + r * 0.35, r * 0.6, r * 0.36, 'blush', ink=False)
    _mouth(c, f, mouth, mt)
    if tear is not None:
        tx = f.cx + f.eye_dx + r * 0.3
        ty = f.eye_y + r * 1.1 + tear * r * 2.6
        tr = r * (0.28 + 0.12 * tear)
        c.poly([(tx, ty - tr * 1.9), (tx - tr * 0.85, ty - tr * 0.1), (tx + tr * 0.85, ty - tr * 0.1)], 'water',
               ink=False)
        c.circle(tx, ty, tr, 'water', width=1.5)
        c.dot(tx - tr * 0.3, ty - tr * 0.3, tr * 0.3, 'white')


@drawing
def bath_face(c, p):
    """The bath kid's head (with hair and ears) in one frame of one expression."""
    f = _bath_face()
    ear = FACE.px(203, 683)
    draw_head(c, f, p.get('expr', 'sad'), int(p.get('frame', 1)), c.colour, hair=rgba('chestnut'),
              ear_at=(ear[0] + 6, ear[1]))


# ---------------------------------------------------------------- the whole kid (title and dance)

def ik(a, b, l1, l2, bend):
    """Two-bone joint between a and b (lengths l1, l2); the joint bends to the side `bend` (+1 / -1)."""
    dx, dy = b[0] - a[0], b[1] - a[1]
    d = math.hypot(dx, dy) or 1e-6
    d2 = min(d, l1 + l2 - 1e-3)
    x = (l1 * l1 - l2 * l2 + d2 * d2) / (2 * d2)
    h = math.sqrt(max(0.0, l1 * l1 - x * x))
    ux, uy = dx / d, dy / d
    return (a[0] + ux * x - uy * h * bend, a[1] + uy * x + ux * h * bend)


class Kid:
    """The standing kid in its 400 x 760 frame (feet on the floor line y 742), driven by a pose:
    hip offset, body lean, head tilt, hand targets and foot positions."""
    UPPER_ARM, FOREARM, THIGH, SHIN = 92, 88, 141, 129
    FLOOR = 742

    def __init__(self, hip=(0, 0), lean=0.0, tilt=0.0, hands=((-130, 470), (130, 470)), feet=((-52, 0), (52, 0)),
                 lift=(0, 0)):
        cx = 200
        self.hip = (cx + hip[0], 470 + hip[1])
        ux, uy = math.sin(lean), -math.cos(lean)
        px, py = math.cos(lean), math.sin(lean)
        self.up, self.perp = (ux, uy), (px, py)
        h = self.hip
        self.chest = (h[0] + ux * 178, h[1] + uy * 178)
        self.shoulders = [(self.chest[0] - px * 62 * s, self.chest[1] - py * 62 * s) for s in (1, -1)]
        self.neck = (h[0] + ux * 200, h[1] + uy * 200)
        self.head = (h[0] + ux * 318 + tilt * 30, h[1] + uy * 318)
        self.tilt = tilt
        self.hips = [(h[0] - px * 38 * s, h[1] - py * 38 * s) for s in (1, -1)]
        self.hands = [(cx + hands[0][0], hands[0][1]), (cx + hands[1][0], hands[1][1])]
        self.elbows = [ik(self.shoulders[i], self.hands[i], self.UPPER_ARM, self.FOREARM, 1 if i == 0 else -1)
                       for i in (0, 1)]
        self.feet = [(cx + feet[i][0], self.FLOOR - lift[i] + feet[i][1]) for i in (0, 1)]
        self.knees = [ik(self.hips[i], self.feet[i], self.THIGH, self.SHIN, 1 if i == 0 else -1) for i in (0, 1)]


def draw_kid(c, k, shirt, shorts, shoes, hair, skin, expr='happy', frame=1, scale=1.0, offset=(0, 0), legs=True):
    """The whole kid of pose k, drawn at scale and offset (pixels) in picture c."""
    def T(p):
        return (offset[0] + p[0] * scale, offset[1] + p[1] * scale)

    def L(v):
        return v * scale
    if legs == 'thighs':  # standing in the tub: the rim hides the legs from the middle of the thighs
        for i in (0, 1):
            c.limb([T(k.hips[i]), T(((k.hips[i][0] + k.knees[i][0]) / 2, (k.hips[i][1] + k.knees[i][1]) / 2 + 30))],
                   L(48), skin)
    elif legs:
        for i in (0, 1):
            fx, fy = T(k.feet[i])
            c.limb([T(k.hips[i]), T(k.knees[i]), (fx, fy - L(16))], L(44), skin)  # the ankle, above the shoe
            side = -1 if i == 0 else 1
            with c.group():
                c.ellipse(fx + side * L(14), fy - L(10), L(36), L(20), shoes, shade=True)
            c.stroke([(fx + side * L(14) - L(24), fy - L(2)), (fx + side * L(14) + L(24), fy - L(2))], 'white', L(5))
    if legs:
        with c.group():  # shorts: over the hips and the thighs' tops
            for i in (0, 1):
                mid = ((k.hips[i][0] * 0.55 + k.knees[i][0] * 0.45), (k.hips[i][1] * 0.55 + k.knees[i][1] * 0.45))
                c.limb([T(k.hips[i]), T(mid)], L(62), shorts)
            hx, hy = T(k.hip)
            c.ellipse(hx, hy - L(6), L(74), L(36), shorts, ink=False)
    # torso (T-shirt) and neck
    with c.group():
        c.limb([T(k.neck), T(((k.neck[0] + k.chest[0]) / 2, (k.neck[1] + k.chest[1]) / 2))], L(36), skin)
    with c.group():
        sx0, sy0 = T(k.shoulders[0])
        sx1, sy1 = T(k.shoulders[1])
        h0 = T((k.hips[0][0] - k.perp[0] * 18, k.hips[0][1] - k.perp[1] * 18 - 10))
        h1 = T((k.hips[1][0] + k.perp[0] * 18, k.hips[1][1] + k.perp[1] * 18 - 10))
        c.poly([(sx0, sy0 - L(8)), (sx1, sy1 - L(8)), (h1[0], h1[1]), (h0[0], h0[1])], shirt)
        c.limb([T(k.shoulders[0]), T(k.shoulders[1])], L(34), shirt, ink=True)
    # a star on the shirt
    mx, my = T(((k.chest[0] + k.hip[0]) / 2, (k.chest[1] + k.hip[1]) / 2))
    _star(c, mx, my, L(20), 'yellow')
    for i in (0, 1):  # arms: sleeve over the upper arm, skin below, mitten hand
        sh, el, ha = k.shoulders[i], k.elbows[i], k.hands[i]
        c.limb([T(sh), T(el), T(ha)], L(30), skin)
        sl = (sh[0] * 0.4 + el[0] * 0.6, sh[1] * 0.4 + el[1] * 0.6)
        c.limb([T(sh), T(sl)], L(40), shirt)
        hx, hy = T(ha)
        c.circle(hx, hy, L(21), skin, shade=True)
    hx, hy = T(k.head)
    f = Face(hx, hy, L(98), L(94), L(38), hy + L(6), L(19), hy + L(50), L(30))
    draw_head(c, f, expr, frame, skin, hair=hair)


TITLE_SCRUB = [  # hands scrubbing the head with the soap, then arms up happily
    dict(hands=((-80, 62), (118, 190)), tilt=-0.1),
    dict(hands=((-118, 190), (80, 62)), tilt=0.1),
    dict(hands=((-50, 50), (118, 190)), tilt=-0.1),
    dict(hands=((-118, 118), (118, 118)), tilt=0.0),
]


@drawing
def title_kid(c, p):
    """The title's kid in the tub, frame n of scrubbing (legs hidden by the tub, not drawn)."""
    n = int(p.get('frame', 1))
    pose = Kid(**TITLE_SCRUB[(n - 1) % 4])
    s = 0.85
    draw_kid(c, pose, c.colour, rgba('sky'), rgba('red'), rgba('chestnut'), rgba('skin'),
             expr='happy', frame=3 if n == 4 else 1, scale=s, offset=(c.w / 2 - 200 * s, -10), legs='thighs')
    if n < 4:  # the soap in the scrubbing hand, suds on the hair
        hx, hy = pose.hands[0 if n != 2 else 1]
        sx, sy = c.w / 2 + (hx - 200) * s, -10 + hy * s
        c.rrect(sx - 20, sy - 12, sx + 20, sy + 12, 8, 'pink', shade=True)
    for k in range(6):
        bx = c.w / 2 + (-70 + 28 * k) * s
        by = -10 + (62 + 12 * ((k + n) % 3)) * s
        c.circle(bx, by, (12 + 4 * ((k * 7 + n) % 3)) * s, with_alpha('white', 220), width=2)


# The three dances, as functions of the frame: each gives the pose of one frame.

def dance1(n):
    """Bounce and pump: 8 frames, looped; the arms punch up in turn while the knees bend on the beat."""
    t = 2 * math.pi * (n - 1) / 8
    bob = 14 * (1 - math.cos(2 * t)) / 2
    a, b = math.sin(t), -math.sin(t)
    hands = ((-105 - 10 * a, 300 - 150 * max(0, a) + 60 * max(0, -a)),
             (105 + 10 * b, 300 - 150 * max(0, b) + 60 * max(0, -b)))
    return Kid(hip=(14 * math.cos(t), bob), lean=0.06 * math.cos(t), tilt=0.25 * math.sin(t), hands=hands)


def dance2(n):
    """Slow sway: frames 2 to 30 played forward then back; the kid leans from left to right, the arms
    sweep over the head and a foot steps out."""
    u = (n - 2) / 28.0
    s = -math.cos(math.pi * u)  # -1 .. 1, eased at both ends
    lean = 0.12 * s
    hands = ((-84 + 40 * s, 105 - 35 * s), (84 + 40 * s, 105 + 35 * s))  # arms up, waving across
    feet = ((-52 - 30 * max(0, -s), 0), (52 + 30 * max(0, s), 0))
    return Kid(hip=(14 * s, 10 * abs(s)), lean=lean, tilt=0.3 * s, hands=hands, feet=feet)


def dance3(n):
    """Star jumps: 9 frames looped; arms and legs open and close while the kid hops."""
    t = 2 * math.pi * (n - 2) / 18
    spread = (1 - math.cos(t)) / 2
    hop = 40 * math.sin(t / 2) ** 2 * 0 + 36 * max(0.0, math.sin(t))
    arm = 0.3 + 2.5 * spread
    sx = 62
    hands = []
    for side in (-1, 1):
        reach = 128
        hx = side * (sx + math.sin(arm) * reach * 0.8)
        hy = 292 + math.cos(arm) * reach * 0.95
        hands.append((hx, hy))
    feet = ((-40 - 70 * spread, 0), (40 + 70 * spread, 0))
    return Kid(hip=(0, -hop + 30 * spread), hands=tuple(hands), feet=feet, lift=(hop, hop))


DANCES = {1: dance1, 2: dance2, 3: dance3}
OUTFIT = ('red', 'indigo', 'green')   # shirt, shorts, shoes: one dancer, dressed the same in every dance


@drawing
def dancer(c, p):
    """Frame n of dance d: the whole kid in the pose of that frame; the feet keep the floor line."""
    d, n = int(p.get('dance', 1)), int(p.get('frame', 1))
    pose = DANCES[d](n)
    shirt, shorts, shoes = OUTFIT
    expr, fr = ('happy', 1 + (n % 5)) if d != 2 else ('blink', 1 if n % 8 else 3)
    draw_kid(c, pose, rgba(shirt), rgba(shorts), rgba(shoes), rgba('chestnut'), c.colour, expr=expr, frame=fr)


# ---------------------------------------------------------------- what lies on the kid in the bath

@drawing
def dirt(c, p):
    """A patch of dirt: lumpy mud with a few specks (smear=1: a thin dusty film)."""
    col = c.colour
    W, H = c.w, c.h
    if p.get('smear') == '1':
        with c.layer(col[3]):
            for _ in range(9):
                x, y = c.rng.uniform(W * 0.25, W * 0.75), c.rng.uniform(H * 0.3, H * 0.7)
                c.ellipse(x, y, W * c.rng.uniform(0.12, 0.24), H * c.rng.uniform(0.14, 0.26), col[:3] + (255,),
                          ink=False)
        for _ in range(10):
            c.dot(c.rng.uniform(W * 0.15, W * 0.85), c.rng.uniform(H * 0.2, H * 0.8), max(1.5, W * 0.012),
                  tone(col, 0.6, 200))
        return
    with c.layer(col[3]):
        c.blob(W / 2, H / 2, W * 0.44, H * 0.42, col[:3] + (255,), lumps=int(p.get('lumps', 7)))
        for _ in range(4):
            c.dot(c.rng.uniform(W * 0.3, W * 0.7), c.rng.uniform(H * 0.3, H * 0.7), max(1.5, W * 0.04),
                  tone(col, 0.65, 255))
        c.shine(W * 0.38, H * 0.34, W * 0.1, H * 0.06, alpha=110)


@drawing
def insect(c, p):
    """A little beetle, head to the left, six legs."""
    W, H = c.w, c.h
    col = c.colour
    for k in range(3):
        x = W * (0.36 + 0.16 * k)
        c.stroke([(x, H * 0.5), (x - W * 0.1, H * 0.06)], 'ink', 2.5)
        c.stroke([(x, H * 0.5), (x - W * 0.1, H * 0.94)], 'ink', 2.5)
    c.stroke([(W * 0.16, H * 0.4), (W * 0.07, H * 0.14)], 'ink', 2)
    c.stroke([(W * 0.16, H * 0.6), (W * 0.07, H * 0.86)], 'ink', 2)
    c.circle(W * 0.22, H * 0.5, H * 0.18, 'charcoal')
    c.ellipse(W * 0.58, H * 0.5, W * 0.34, H * 0.36, col, shade=True)
    c.stroke([(W * 0.3, H * 0.5), (W * 0.9, H * 0.5)], 'ink', 2)
    for (x, y) in ((0.5, 0.32), (0.7, 0.36), (0.55, 0.68), (0.74, 0.64)):
        c.dot(W * x, H * y, H * 0.06, tone(col, 0.55))
    c.dot(W * 0.15, H * 0.44, H * 0.05, 'white')


@drawing
def thorn(c, p):
    """A thorn stuck in the skin: its point to the left, broken stem end to the right."""
    W, H = c.w, c.h
    c.poly([(W * 0.06, H * 0.56), (W * 0.86, H * 0.26), (W * 0.92, H * 0.5), (W * 0.86, H * 0.78)], c.colour)
    c.stroke([(W * 0.3, H * 0.5), (W * 0.85, H * 0.42)], tone(c.colour, 1.35), 2)


@drawing
def cut(c, p):
    """A red scratch with swollen pink edges."""
    W, H = c.w, c.h
    with c.layer(150):
        c.ellipse(W / 2, H / 2, W * 0.46, H * 0.36, 'blush', ink=False)
    c.limb([(W * 0.14, H * 0.66), (W * 0.5, H * 0.46), (W * 0.86, H * 0.34)], H * 0.16, c.colour, width=1.5)
    for k in range(3):
        x = W * (0.3 + 0.2 * k)
        y = H * (0.58 - 0.1 * k)
        c.stroke([(x - W * 0.04, y - H * 0.16), (x + W * 0.04, y + H * 0.16)], tone(c.colour, 0.7), 1.5)


@drawing
def cream(c, p):
    """A dab of white cream (it covers a cut)."""
    W, H = c.w, c.h
    c.blob(W / 2, H * 0.56, W * 0.44, H * 0.38, c.colour, lumps=6, wobble=0.1)
    c.ellipse(W * 0.52, H * 0.32, W * 0.16, H * 0.16, c.colour)
    c.shine(W * 0.38, H * 0.42, W * 0.12, H * 0.08, alpha=200)


@drawing
def bump(c, p):
    """A sore bump on the skin: a swollen round dome, red and hot in the middle, with a shine on top and
    little throbbing marks over it."""
    W, H = c.w, c.h
    with c.layer(150):
        c.ellipse(W / 2, H * 0.6, W * 0.4, H * 0.3, 'blush', ink=False)          # the sore skin round it
    c.ellipse(W / 2, H * 0.6, W * 0.3, H * 0.25, 'skin', shade=True, width=2)  # the swelling
    with c.layer(140):
        c.ellipse(W / 2, H * 0.62, W * 0.2, H * 0.15, c.colour[:3] + (255,), ink=False)
    c.shine(W * 0.42, H * 0.5, W * 0.08, H * 0.05, alpha=200)
    for dx, a0 in ((-0.3, 200), (0.0, 250), (0.3, 300)):  # throbs
        x = W / 2 + dx * W
        c.arc(x, H * 0.22 + abs(dx) * H * 0.3, W * 0.06, H * 0.06, a0 - 30, a0 + 30, c.colour, 2.5)


@drawing
def wax(c, p):
    """Ear wax: a sticky glob with a darker crust round it and a wet shine (no lumps or spots)."""
    W, H = c.w, c.h
    col = c.colour
    k1, k2 = c.rng.uniform(0, 6.28), c.rng.uniform(0, 6.28)
    pts = []
    for i in range(48):
        t = 2 * math.pi * i / 48
        r = 1 + 0.1 * math.sin(2 * t + k1) + 0.07 * math.sin(3 * t + k2)
        pts.append((W / 2 + math.cos(t) * W * 0.36 * r, H / 2 + math.sin(t) * H * 0.33 * r))
    c.poly(pts, tone(col, 0.72), width=1.5)
    inner = [(W / 2 + (x - W / 2) * 0.8, H / 2 - H * 0.03 + (y - H / 2) * 0.78) for x, y in pts]
    c.poly(inner, col, ink=False)
    c.stroke([(W * 0.34, H * 0.36), (W * 0.46, H * 0.3), (W * 0.58, H * 0.32)], with_alpha('white', 200), 3)
    c.dot(W * 0.64, H * 0.4, 2.2, with_alpha('white', 200))


# ---------------------------------------------------------------- close-ups (the zoom views)

EAR = Placement(384, 620, 600, 700, (1.1, 1.0))
EAR_SPOTS = ((240, 610), (350, 460), (500, 460), (500, 730))
HAND = Placement(370, 680, 600, 620)
NAILS = ((160, 600), (345, 425), (465, 455), (550, 510), (585, 600))
TIPS = ((145, 580), (345, 410), (470, 435), (550, 500), (595, 590))
MOUTH = Placement(370, 640, 620, 420, BASE_UNITS)
TEETH = Placement(370, 550, 560, 180)


class LensView:
    """What of the magnifier's lens a close-up fills: the lens (where the scene puts it for this close-up)
    as an ellipse in the picture's pixels, cut off where the picture ends, with rounded corners."""
    CORNER = 60

    def __init__(self, place, what, margin=8):
        lx, ly = place.px(*LENS_AT[what])
        self.lens = (lx, ly, LENS_RADIUS[0] / place.ux, LENS_RADIUS[1] / place.uy)
        self.box = (margin, margin, place.w - margin, place.h - margin)
        self.place = place

    def seen_from(self, other):
        """The same window in the pixels of another picture placed on the same design canvas."""
        lx, ly, rx, ry = self.lens
        p, q = self.place, other
        to = lambda x, y: q.px(p.x + (x - p.ax * p.w) * p.ux, p.y + (p.h - y - p.ay * p.h) * p.uy)  # noqa: E731
        view = LensView.__new__(LensView)
        view.lens = to(lx, ly) + (rx * p.ux / q.ux, ry * p.uy / q.uy)
        view.box = to(*self.box[:2]) + to(*self.box[2:])
        view.place = q
        return view

    def clip(self, c):
        return c.clip(*self.lens, box=self.box, corner=self.CORNER)

    def rim(self, c):
        """An ink line round the window (the magnifier's rim hides the part along the lens)."""
        with self.clip(c):
            with c.layer():
                c.d.rectangle(c.B((0, 0, c.w, c.h)), fill=INK)
                lx, ly, rx, ry = self.lens
                g = c.o
                inner = c.B((lx - rx + g, ly - ry + g, lx + rx - g, ly + ry - g))
                mask = Image.new('L', c.im.size, 0)
                ImageDraw.Draw(mask).ellipse(inner, fill=255)
                x0, y0, x1, y1 = self.box
                hole = Image.new('L', c.im.size, 0)
                ImageDraw.Draw(hole).rounded_rectangle(c.B((x0 + g, y0 + g, x1 - g, y1 - g)), radius=c.s(self.CORNER - g),
                                                       fill=255)
                c.im.paste((0, 0, 0, 0), mask=ImageChops.multiply(mask, hole))


@drawing
def ear_closeup(c, p):
    """The ear, big, seen through the lens: the side of the head round it, the helix, the bowl and canal
    where the four wax spots lie, and the lobe."""
    skin = c.colour
    view = LensView(EAR, 'ear')
    with view.clip(c):
        c.d.rectangle(c.B((0, 0, c.w, c.h)), fill=tone(skin, 0.94))
        for k in range(9):  # hair above the ear
            x = 10 + 40 * k
            c.limb([(x, 120), (x + 30, 215 - 8 * k)], 34, 'chestnut', ink=False)
        with c.group():
            c.ellipse(286, 405, 212, 248, skin, shade=True)
            c.circle(316, 606, 66, skin, shade=True)
        c.arc(286, 405, 180, 216, 165, 390, tone(skin, 0.74), 14)       # the helix's fold
        c.ellipse(284, 392, 160, 190, tone(skin, 0.88), ink=False)      # the bowl
        c.arc(284, 392, 160, 190, 200, 330, tone(skin, 0.76), 10)
        c.ellipse(300, 400, 36, 48, tone(skin, 0.5))                    # the canal
        c.ellipse(296, 392, 20, 30, tone(skin, 0.36), ink=False)
        c.ellipse(372, 436, 28, 42, skin, shade=True)                   # the tragus over the canal
    view.rim(c)


@drawing
def hand_closeup(c, p):
    """The hand from above, seen through the lens: fingers pointing down, each fingertip under its long
    nail, on the light bath tiles."""
    skin = c.colour
    view = LensView(HAND, 'hand')
    tips = [HAND.px(x, y) for x, y in NAILS]
    knuckles = [(150, 290), (262, 320), (372, 322), (462, 310), (528, 280)]
    with view.clip(c):
        c.d.rectangle(c.B((0, 0, c.w, c.h)), fill=rgba('tile'))
        for x in range(0, c.w, 120):
            c.stroke([(x, 0), (x, c.h)], 'tile_line', 4)
        for y in range(60, c.h, 120):
            c.stroke([(0, y), (c.w, y)], 'tile_line', 4)
        with c.group():
            c.poly([(220, -10), (520, -10), (575, 230), (540, 330), (200, 340), (140, 250)], skin)
            for i, ((kx, ky), (tx, ty)) in enumerate(zip(knuckles, tips)):
                c.limb([(kx, ky), (tx, ty + 10)], 96 if i == 0 else 88, skin)
        for i, (tx, ty) in enumerate(tips):  # the short nail under each long one
            c.rrect(tx - 24, ty - 20, tx + 24, ty + 26, 18, 'rose', width=2)
        for (kx, ky) in knuckles[1:]:
            c.arc(kx, ky + 40, 22, 10, 200, 340, tone(skin, 0.75), 4)
    view.rim(c)


@drawing
def long_nail(c, p):
    """An overgrown fingernail: pale, long, a dark rim at the tip."""
    W, H = c.w, c.h
    m = c.o + 2
    c.rrect(W * 0.12, m, W * 0.88, H - m, W * 0.34, c.colour, shade=True)
    c.rrect(W * 0.12, H * 0.7, W * 0.88, H - m, W * 0.34, 'wax', ink=False)
    c.stroke([(W * 0.32, H * 0.2), (W * 0.32, H * 0.5)], 'white', 4)


@drawing
def nail_tip(c, p):
    """A clipped nail end: a thin crescent."""
    W, H = c.w, c.h
    c.poly([(W * 0.06, H * 0.2)] + [(W / 2 + math.cos(a) * W * 0.44, H * 0.2 + math.sin(a) * H * 0.62)
                                    for a in [math.pi * k / 12 for k in range(13)]][::-1] + [(W * 0.94, H * 0.2)],
           c.colour)


MOUTH_OPENING = (370, 556, 290, 150)   # the open mouth in design units: centre and radii; the teeth show in it


def _opening(place):
    x, y, rx, ry = MOUTH_OPENING
    return place.px(x, y) + (rx / place.ux, ry / place.uy)


@drawing
def mouth_closeup(c, p):
    """The open mouth, big, seen through the lens: the nose's tip above, lips round the dark mouth whose
    opening holds the teeth, the tongue below them."""
    skin = rgba('skin')
    view = LensView(MOUTH, 'mouth')
    ox, oy, orx, ory = _opening(MOUTH)
    with view.clip(c):
        c.d.rectangle(c.B((0, 0, c.w, c.h)), fill=skin)
        c.ellipse(ox, 20, 70, 40, tone(skin, 0.92), shade=True)             # the tip of the nose
        for side in (-1, 1):
            c.ellipse(ox + side * 30, 44, 16, 9, tone(skin, 0.6), ink=False)
        with c.group():
            c.ellipse(ox, oy, orx + 34, ory + 40, c.colour, shade=True)      # the lips
        c.ellipse(ox, oy, orx, ory, 'mouth')
        c.ellipse(ox, oy + ory * 0.62, orx * 0.5, ory * 0.36, 'tongue', ink=False)
        c.arc(ox, oy - ory - 22, orx * 0.5, 10, 200, 340, tone(c.colour, 1.3), 6)  # shine on the upper lip
    view.rim(c)


@drawing
def teeth(c, p):
    """The two rows of teeth; dirty ones are yellow with brown spots."""
    W, H = c.w, c.h
    dirty = p.get('dirty') == '1'
    col = c.colour
    n = 8
    with LensView(MOUTH, 'mouth').seen_from(TEETH).clip(c), c.clip(*_opening(TEETH)):  # what the mouth shows
        for row in (0, 1):
            for k in range(n):
                x0 = 6 + (W - 12) * k / n
                x1 = 6 + (W - 12) * (k + 1) / n - 4
                y0, y1 = (6, H * 0.49) if row == 0 else (H * 0.51, H - 6)
                c.rrect(x0, y0, x1, y1, 16, col, shade=True, width=2.5)
                if dirty:
                    for _ in range(2):
                        c.dot(c.rng.uniform(x0 + 10, x1 - 10), c.rng.uniform(y0 + 12, y1 - 12), 5, tone('mud', 1.0, 180))
                else:
                    c.stroke([(x0 + 12, y0 + 14), (x0 + 12, y0 + 30)], 'white', 4)
