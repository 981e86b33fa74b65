"""The bathroom: the title's and the bath's walls and floors, the tub, the shower head, the washing machine
with its ring, drum and door, the plates, soap bubbles and the particle textures.

The washing machine (300 x 420 at (610, 300), per-axis scale) has its porthole where the scene puts the
ring, drum and door (at (610, 280), base scale); since the base scale is uniform on screen and the
per-axis scale is not, the porthole is drawn as the ellipse the round ring covers on the machine.
"""
import math

from . import drawing
from .style import BASE_UNITS, Placement, rgba, tone, with_alpha

MACHINE = Placement(610, 300, 300, 420)
PORT = (610, 280)
RING_PX = 230  # the ring and door pictures' size; the drum is 190


# ---------------------------------------------------------------- walls and floors

def _tiles(c, x0, y0, x1, y1, col, line, step):
    c.d.rectangle(c.B((x0, y0, x1, y1)), fill=rgba(col))
    x = x0
    while x <= x1:
        c.stroke([(x, y0), (x, y1)], line, 2)
        x += step
    y = y0
    while y <= y1:
        c.stroke([(x0, y), (x1, y)], line, 2)
        y += step


def _bathroom(c, floor_at, shower_x=None, window=True, mirror=False):
    W, H = c.w, c.h
    u = W / 768  # drawings scale with the picture (the tall variants are 320 wide)
    fy = H * floor_at
    _tiles(c, 0, 0, W, fy, 'tile', 'tile_line', 64 * u)
    # a band of darker tiles at hand height
    band = fy - 150 * u
    c.d.rectangle(c.B((0, band, W, band + 34 * u)), fill=rgba('sky'))
    for x in range(0, int(W) + 1, max(1, int(64 * u))):
        c.stroke([(x, band), (x, band + 34 * u)], 'tile_line', 2)
    # floor: warm tiles in perspective
    c.d.rectangle(c.B((0, fy, W, H)), fill=rgba('floor_warm'))
    for k in range(-8, 17):
        xb = W / 2 + (k - 4) * 140 * u
        c.stroke([(W / 2 + (k - 4) * 70 * u, fy), (xb, H)], tone('floor_warm', 0.86), 3 * u)
    y = fy
    gap = 26 * u
    while y < H:
        c.stroke([(0, y), (W, y)], tone('floor_warm', 0.86), 3 * u)
        y += gap
        gap *= 1.35
    c.d.rectangle(c.B((0, fy - 10 * u, W, fy + 4 * u)), fill=rgba('white'))
    c.stroke([(0, fy + 4 * u), (W, fy + 4 * u)], 'tile_line', 3 * u)
    if window:
        wx, wy = W * 0.2, H * 0.2
        c.rrect(wx - 90 * u, wy - 110 * u, wx + 90 * u, wy + 110 * u, 20 * u, 'sky', width=5 * u)
        c.ellipse(wx - 30 * u, wy + 40 * u, 70 * u, 30 * u, 'white', ink=False)
        c.ellipse(wx + 30 * u, wy + 30 * u, 60 * u, 26 * u, 'white', ink=False)
        c.stroke([(wx, wy - 110 * u), (wx, wy + 110 * u)], 'white', 10 * u)
        c.stroke([(wx - 90 * u, wy), (wx + 90 * u, wy)], 'white', 10 * u)
        c.rrect(wx - 104 * u, wy + 104 * u, wx + 104 * u, wy + 124 * u, 6 * u, 'white', width=4 * u)
    if mirror:
        mx, my = W * 0.8, H * 0.2
        c.ellipse(mx, my, 80 * u, 100 * u, 'ice', width=5 * u)
        c.stroke([(mx - 30 * u, my - 40 * u), (mx + 10 * u, my - 80 * u)], 'white', 10 * u)
    if shower_x is not None:  # the pipe and head the title's shower falls from
        sx = W * shower_x
        c.limb([(sx + 120 * u, -10), (sx + 120 * u, 30 * u), (sx, 30 * u)], 16 * u, 'silver')
        with c.group():
            c.poly([(sx - 60 * u, 76 * u), (sx + 60 * u, 76 * u), (sx + 22 * u, 34 * u), (sx - 22 * u, 34 * u)],
                   'silver')
        for k in range(5):
            c.dot(sx + (k - 2) * 22 * u, 70 * u, 4 * u, 'slate')


@drawing(bleed=True)
def title_bathroom(c, p):
    """The title's bathroom: tiles, a window, the shower head over the kid's tub, a warm floor."""
    _bathroom(c, float(p.get('floor', 0.7)), shower_x=float(p.get('shower', 0.8)))


@drawing(bleed=True)
def bath_bathroom(c, p):
    """The bath scene's bathroom: tiles, a mirror and a bath mat where the kid stands."""
    _bathroom(c, float(p.get('floor', 0.72)), window=False, mirror=True)
    u = c.w / 768
    # a towel on a rail on the left wall
    c.stroke([(30 * u, 430 * u), (200 * u, 430 * u)], 'silver', 10 * u)
    with c.group():
        c.rrect(60 * u, 420 * u, 160 * u, 560 * u, 14 * u, 'pink')
    c.stroke([(60 * u, 520 * u), (160 * u, 520 * u)], 'white', 8 * u)
    # bath mat under the kid
    my = c.h * 0.93
    c.ellipse(c.w * 0.42, my, 200 * u, 40 * u, 'mint', width=4 * u)
    c.ellipse(c.w * 0.42, my, 170 * u, 28 * u, tone('mint', 0.92), ink=False)


@drawing
def bubble_layer(c, p):
    """Bubbles drifting round the edges of the screen (the middle stays clear for the buttons)."""
    n = int(p.get('count', 40))
    W, H = c.w, c.h
    for _ in range(n):
        r = c.rng.uniform(0.018, 0.06) * W
        while True:
            x, y = c.rng.uniform(r + 6, W - r - 6), c.rng.uniform(r + 6, H - r - 6)
            if abs(x - W / 2) > W * 0.3 or abs(y - H / 2) > H * 0.36:
                break
        _bubble(c, x, y, r)


def _bubble(c, x, y, r, alpha=60):
    """A see-through bubble with a white rim and a glint."""
    m = r + 4
    x0, y0 = int(x - m), int(y - m)

    def one(s):
        cx, cy = x - x0, y - y0
        with s.layer():
            s.ellipse(cx, cy, r, r, with_alpha('sky', alpha), ink=False)
        s.arc(cx, cy, r, r, 0, 360, with_alpha('white', 235), max(1.5, r * 0.1))
        s.arc(cx, cy, r * 0.7, r * 0.7, 200, 250, with_alpha('white', 220), max(1.5, r * 0.12))
        s.dot(cx - r * 0.4, cy - r * 0.45, r * 0.16, with_alpha('white', 240))
    c.sticker(x0, y0, 2 * m + 2, 2 * m + 2, one)


@drawing
def soap_bubbles(c, p):
    """A cluster of soap bubbles (foam left by the soap and the sponge)."""
    W, H = c.w, c.h
    for fx, fy, fr in ((0.3, 0.62, 0.27), (0.68, 0.64, 0.28), (0.5, 0.36, 0.3), (0.18, 0.3, 0.14),
                       (0.84, 0.28, 0.13)):
        r = min(W, H) * fr
        c.circle(W * fx, H * fy, r, 'white', width=2)
        c.ellipse(W * fx + r * 0.15, H * fy + r * 0.15, r * 0.8, r * 0.8, tone('ice', 0.97), ink=False)
        c.ellipse(W * fx - r * 0.1, H * fy - r * 0.1, r * 0.78, r * 0.78, 'white', ink=False)
        c.dot(W * fx - r * 0.4, H * fy - r * 0.4, r * 0.16, 'sky')


@drawing
def bubble(c, p):
    """One round bubble (foam on the teeth, particles)."""
    r = min(c.w, c.h) / 2 * 0.88  # its rim stays inside
    _bubble(c, c.w / 2, c.h / 2, r, alpha=int(p.get('alpha', 90)))


# ---------------------------------------------------------------- tub and shower

def draw_tub(c, x0, y0, x1, y1, foam=True):
    """A claw-foot tub filling the box, its rim at the top and foam over the water."""
    w, h = x1 - x0, y1 - y0
    rim = y0 + h * 0.28
    for fx in (0.2, 0.8):
        c.limb([(x0 + w * fx, y1 - h * 0.18), (x0 + w * (fx + (0.05 if fx < 0.5 else -0.05)), y1 - h * 0.05)],
               h * 0.09, 'gold')
    if foam:
        for k in range(9):
            fx = x0 + w * (0.1 + 0.8 * k / 8)
            r = h * (0.1 + 0.05 * ((k * 5) % 3))
            c.circle(fx, rim - r * 0.4, r, 'white', width=2)
            c.dot(fx - r * 0.35, rim - r * 0.75, r * 0.18, 'sky')
    with c.group():
        c.poly([(x0 + w * 0.02, rim), (x1 - w * 0.02, rim)] +
               [(x0 + w / 2 + math.cos(a) * w * 0.46, rim + math.sin(a) * h * 0.58)
                for a in [math.pi * k / 20 for k in range(21)]], 'white')
        c.rrect(x0, rim - h * 0.06, x1, rim + h * 0.08, h * 0.07, 'white')
    c.arc(x0 + w / 2, rim, w * 0.4, h * 0.5, 30, 150, 'ice', max(3, h * 0.05))
    c.stroke([(x0 + w * 0.06, rim + h * 0.01), (x1 - w * 0.06, rim + h * 0.01)], 'sky', max(2, h * 0.025))


@drawing
def tub(c, p):
    draw_tub(c, 6, 6, c.w - 6, c.h - c.o - 2)


@drawing
def shower_head(c, p):
    """The shower button: a pipe from the ceiling, the head and its spray holes, a few drops."""
    W, H = c.w, c.h
    c.limb([(W / 2, H * 0.12), (W / 2, H * 0.3)], H * 0.14, 'silver')
    c.rrect(W * 0.4, H * 0.05, W * 0.6, H * 0.13, H * 0.03, 'grey')
    with c.group():
        c.poly([(W * 0.12, H * 0.68), (W * 0.88, H * 0.68), (W * 0.64, H * 0.28), (W * 0.36, H * 0.28)], 'silver')
        c.rrect(W * 0.1, H * 0.62, W * 0.9, H * 0.76, H * 0.06, 'grey')
    for k in range(7):
        c.dot(W * (0.2 + 0.1 * k), H * 0.69, H * 0.025, 'slate')
    for k, (fx, fy) in enumerate(((0.25, 0.86), (0.42, 0.89), (0.58, 0.85), (0.75, 0.88))):
        _drop(c, W * fx, H * fy, H * 0.05, 'water')


def _drop(c, x, y, r, col, ink=True):
    with c.group(ink):
        c.poly([(x, y - r * 2.1), (x - r * 0.9, y - r * 0.2), (x + r * 0.9, y - r * 0.2)], col, ink=ink)
        c.circle(x, y, r, col, ink=ink)


# ---------------------------------------------------------------- washing machine

@drawing
def washing_machine(c, p):
    """The machine: its body, the control strip and the dark porthole well behind the ring."""
    W, H = c.w, c.h
    c.rrect(6, 6, W - 6, H - 14, 26, 'white', shade=True)
    c.rrect(16, 16, W - 16, 92, 14, 'silver', width=3)
    c.circle(52, 54, 24, 'grey', shade=True)
    c.stroke([(52, 54), (52, 36)], 'ink', 4)
    c.rrect(100, 38, 176, 70, 8, 'night', width=3)
    c.stroke([(112, 54), (128, 54)], 'lime', 5)
    for k, col in enumerate(('red', 'amber', 'green')):
        c.circle(206 + 28 * k, 54, 10, col)
    for x in (40, W - 40):
        c.rrect(x - 16, H - 24, x + 16, H - c.o - 3, 5, 'grey')
    px, py = MACHINE.px(*PORT)
    rx, ry = MACHINE.length(RING_PX * BASE_UNITS[0] / 2, RING_PX * BASE_UNITS[1] / 2)
    c.ellipse(px, py, rx + 6, ry + 6, 'silver')
    c.ellipse(px, py, rx - 4, ry - 4, 'charcoal')
    c.ellipse(px, py, rx * 0.7, ry * 0.7, tone('charcoal', 0.8), ink=False)


@drawing
def machine_ring(c, p):
    """The chrome ring round the porthole (hollow, the drum shows through)."""
    R = c.w / 2
    c.circle(R, R, R - c.o - 2, 'silver', shade=True)
    c.circle(R, R, R * 0.8, 'grey')
    c.erase(box=(R - R * 0.8 + 3, R - R * 0.8 + 3, R + R * 0.8 - 3, R + R * 0.8 - 3))
    c.arc(R, R, R * 0.9, R * 0.9, 200, 260, 'white', 5)


@drawing
def machine_drum(c, p):
    """The drum seen through the porthole, the clothes tumbling inside."""
    R = c.w / 2
    c.circle(R, R, R - c.o - 2, 'grey')
    c.circle(R, R, R * 0.9, tone('grey', 0.8), ink=False)
    for k in range(12):
        a = k * math.pi / 6
        c.dot(R + math.cos(a) * R * 0.78, R + math.sin(a) * R * 0.78, 4, 'slate')
    for k, col in enumerate(('coral', 'indigo', 'yellow', 'green')):
        a = k * math.pi / 2 + 0.4
        x, y = R + math.cos(a) * R * 0.38, R + math.sin(a) * R * 0.38
        c.blob(x, y, R * 0.3, R * 0.22, col, lumps=5, shade=False)
    with c.layer(120):
        c.ellipse(R * 0.7, R * 0.65, R * 0.3, R * 0.2, 'white', ink=False)


@drawing
def machine_door(c, p):
    """The glass door; open, it stands swung out to the right of the porthole."""
    R = c.w / 2
    if p.get('open') == '1':
        cx, rx = c.w - 36, 26
        c.ellipse(cx, R, rx, R - 6, 'silver', shade=True)
        c.ellipse(cx, R, rx * 0.6, R * 0.8, rgba('glass'))
        c.rrect(cx - rx - 14, R - 12, cx - rx + 4, R + 12, 5, 'grey')
        return
    c.circle(R, R, R - 6, 'silver', shade=True)
    c.circle(R, R, R * 0.78, rgba('glass'))
    c.arc(R, R, R * 0.62, R * 0.62, 200, 250, 'white', 8)
    c.rrect(c.w - 22, R - 24, c.w - 6, R + 24, 6, 'grey')


# ---------------------------------------------------------------- plates and ice

@drawing
def plate(c, p):
    """A plate seen slightly from above."""
    W, H = c.w, c.h
    c.ellipse(W / 2, H / 2, W / 2 - c.o - 2, H / 2 - c.o - 2, c.colour, shade=True)
    c.ellipse(W / 2, H / 2, W * 0.32, H * 0.26, tone(c.colour, 0.93), ink=False)
    c.arc(W / 2, H / 2, W * 0.42, H * 0.36, 200, 250, 'white', 3)


def draw_ice(c, x, y, w, h):
    with c.group():
        c.rrect(x - w / 2, y - h / 2 + h * 0.18, x + w / 2 - w * 0.16, y + h / 2, w * 0.12, 'ice')
        c.poly([(x - w / 2, y - h / 2 + h * 0.18), (x - w / 2 + w * 0.16, y - h / 2), (x + w / 2, y - h / 2),
                (x + w / 2, y + h / 2 - h * 0.18), (x + w / 2 - w * 0.16, y + h / 2)], 'sky')
        c.rrect(x - w / 2, y - h / 2 + h * 0.18, x + w / 2 - w * 0.16, y + h / 2, w * 0.12, 'ice', ink=False)
    c.stroke([(x - w * 0.3, y - h * 0.1), (x - w * 0.3, y + h * 0.2)], 'white', max(2, w * 0.07))
    c.dot(x - w * 0.3, y - h * 0.2, max(1.5, w * 0.04), 'white')


@drawing
def ice_cube(c, p):
    m = 2 * (c.o + 4)  # room for the outline
    draw_ice(c, c.w / 2, c.h / 2, c.w - m, c.h - m)


# ---------------------------------------------------------------- particle textures (white, tinted by the emitters)

@drawing
def drop(c, p):
    _drop(c, c.w / 2, c.h * 0.66, c.w * 0.36, 'white', ink=False)


@drawing
def soft_glow(c, p):
    """A soft round light, strongest in the middle (also the form's brush when hard=1)."""
    W, H = c.w, c.h
    col = c.colour
    steps = 6 if p.get('hard') == '1' else 28
    for i in range(steps):
        f = i / steps
        a = int(col[3] * (1.0 if p.get('hard') == '1' else f ** 1.6))
        m = 1.5 if p.get('hard') == '1' else 0.0  # the hard brush is a disc with a clean round edge
        c.d.ellipse(c.B((m + (W / 2 - m) * f, m + (H / 2 - m) * f, W - m - (W / 2 - m) * f, H - m - (H / 2 - m) * f)),
                    fill=col[:3] + (a,))


@drawing
def star(c, p):
    n = int(p.get('points', 5))
    inner = float(p.get('inner', 0.45))
    W, H = c.w, c.h
    pts = [(W / 2 + math.cos(math.pi * k / n - math.pi / 2) * (W * 0.48 if k % 2 == 0 else W * 0.48 * inner),
            H / 2 + math.sin(math.pi * k / n - math.pi / 2) * (H * 0.48 if k % 2 == 0 else H * 0.48 * inner))
           for k in range(2 * n)]
    c.poly(pts, c.colour, ink=False)


@drawing
def petal(c, p):
    W, H = c.w, c.h
    for k in range(5):
        a = k * 2 * math.pi / 5 - math.pi / 2
        c.ellipse(W / 2 + math.cos(a) * W * 0.24, H / 2 + math.sin(a) * H * 0.24, W * 0.2, H * 0.2, c.colour, ink=False)
    c.circle(W / 2, H / 2, W * 0.13, tone(c.colour, 0.85), ink=False)
