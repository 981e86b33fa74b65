"""The dance floor and the play room: the room picture the dress-up and dance scenes share, the dark
overlay, the speakers and their cones, the radios, music notes, glows and spotlights.

The woofer pictures have the cabinet's size and draw their cone where it sits on the cabinet, so the
scene lays them on the speaker at the same point. The spotlights hang from the corner the scene anchors
them at: the left one at (0.02, 1) of its picture, the right one at (0.99, 0.99), beams falling down.
"""
from PIL import Image, ImageChops, ImageDraw

from . import drawing
from .style import rgba, tone

CONES = {'top': (0.5, 0.28, 0.2), 'bottom': (0.5, 0.66, 0.34)}  # centre and radius (of the width)


@drawing(bleed=True)
def play_room(c, p):
    """A play room: striped wallpaper, a round window, wooden floor boards and a rug."""
    W, H = c.w, c.h
    u = W / 768
    fy = H * float(p.get('floor', 0.68))
    c.d.rectangle(c.B((0, 0, W, fy)), fill=rgba('wall_warm'))
    x = 0.0
    while x < W:
        c.d.rectangle(c.B((x, 0, x + 32 * u, fy)), fill=tone('wall_warm', 0.96))
        x += 64 * u
    for k in range(12):  # little stars on the wall
        sx, sy = (k * 197 % 740 + 14) * u, (k * 131 % 520 + 40) * u * H / W * 0.75
        c.dot(sx, sy, 5 * u, 'amber')
    c.d.rectangle(c.B((0, fy - 40 * u, W, fy)), fill=rgba('wood_dark'))
    c.stroke([(0, fy - 40 * u), (W, fy - 40 * u)], 'ink', 3 * u)
    c.d.rectangle(c.B((0, fy, W, H)), fill=rgba('wood'))
    for k in range(-6, 14):
        c.stroke([(W / 2 + (k - 4) * 60 * u, fy), (W / 2 + (k - 4) * 150 * u, H)], tone('wood', 0.85), 3 * u)
    wx, wy = W * 0.8, H * 0.3  # beside the boy's head, clear of the chrome in the top corner
    c.circle(wx, wy, 96 * u, 'sky', width=5 * u)
    c.ellipse(wx - 20 * u, wy + 30 * u, 54 * u, 22 * u, 'white', ink=False)
    c.stroke([(wx - 96 * u, wy), (wx + 96 * u, wy)], 'white', 9 * u)
    c.stroke([(wx, wy - 96 * u), (wx, wy + 96 * u)], 'white', 9 * u)
    ry = fy + (H - fy) * 0.55
    c.ellipse(W / 2, ry, 300 * u, 70 * u * H / W * 0.75, 'rose', width=4 * u)
    c.ellipse(W / 2, ry, 230 * u, 48 * u * H / W * 0.75, tone('rose', 0.92), ink=False)


@drawing(bleed=True)
def overlay(c, p):
    """A dark (or white) sheet over the screen; vignette=1 darkens the edges more than the middle."""
    W, H = c.w, c.h
    col = c.colour
    if p.get('vignette') == '1':
        steps = 24
        for i in range(steps):
            f = i / steps
            a = int(col[3] * (1 - f) ** 0.7)
            c.d.rectangle(c.B((W * 0.5 * f, H * 0.5 * f, W - W * 0.5 * f, H - H * 0.5 * f)), fill=col[:3] + (a,))
    else:
        c.d.rectangle(c.B((0, 0, W, H)), fill=col)


@drawing
def speaker(c, p):
    W, H = c.w, c.h
    c.rrect(6, 6, W - 6, H - 6, 22, c.colour, shade=True)
    c.rrect(16, 16, W - 16, H - 16, 14, tone(c.colour, 1.15), ink=False)
    for part, (fx, fy, fr) in CONES.items():
        r = W * fr
        c.circle(W * fx, H * fy, r + 8, 'charcoal')
        c.circle(W * fx, H * fy, r, 'ink', ink=False)
    for x in (26, W - 26):
        for y in (26, H - 26):
            c.dot(x, y, 5, 'grey')


@drawing
def woofer(c, p):
    """One speaker cone, drawn where it sits on the cabinet; the rest is see-through."""
    W, H = c.w, c.h
    fx, fy, fr = CONES[p.get('part', 'bottom')]
    x, y, r = W * fx, H * fy, W * fr
    c.circle(x, y, r, c.colour, shade=True)
    c.circle(x, y, r * 0.72, tone(c.colour, 0.85))
    c.circle(x, y, r * 0.3, tone(c.colour, 0.6), shade=True)
    c.shine(x - r * 0.35, y - r * 0.4, r * 0.16, r * 0.1)


def draw_radio(c, x0, y0, x1, y1, col):
    """A boom box: handle on top, two speakers, a tape window and buttons."""
    w, h = x1 - x0, y1 - y0
    c.limb([(x0 + w * 0.22, y0 + h * 0.28), (x0 + w * 0.26, y0 + h * 0.05), (x1 - w * 0.26, y0 + h * 0.05),
            (x1 - w * 0.22, y0 + h * 0.28)], h * 0.07, 'charcoal')
    c.rrect(x0, y0 + h * 0.22, x1, y1, h * 0.16, col, shade=True)
    for fx in (0.22, 0.78):
        c.circle(x0 + w * fx, y0 + h * 0.62, h * 0.28, 'charcoal')
        c.circle(x0 + w * fx, y0 + h * 0.62, h * 0.12, 'grey')
    c.rrect(x0 + w * 0.4, y0 + h * 0.48, x0 + w * 0.6, y0 + h * 0.72, h * 0.04, 'lemon')
    for k in range(3):
        c.rrect(x0 + w * (0.4 + 0.07 * k), y0 + h * 0.31, x0 + w * (0.45 + 0.07 * k), y0 + h * 0.4, 2,
                ('green', 'amber', 'red')[k], width=2)


@drawing
def radio(c, p):
    draw_radio(c, 6, 6, c.w - 6, c.h - 6, c.colour)


def draw_note(c, x0, y0, x1, y1, col, double=False):
    w, h = x1 - x0, y1 - y0
    if double:
        c.ellipse(x0 + w * 0.22, y1 - h * 0.15, w * 0.2, h * 0.12, col)
        c.ellipse(x0 + w * 0.76, y1 - h * 0.27, w * 0.2, h * 0.12, col)
        c.poly([(x0 + w * 0.36, y1 - h * 0.16), (x0 + w * 0.36, y0 + h * 0.12), (x0 + w * 0.94, y0),
                (x0 + w * 0.94, y1 - h * 0.28), (x0 + w * 0.86, y1 - h * 0.28), (x0 + w * 0.86, y0 + h * 0.14),
                (x0 + w * 0.44, y0 + h * 0.24), (x0 + w * 0.44, y1 - h * 0.16)], col)
        c.ellipse(x0 + w * 0.22, y1 - h * 0.15, w * 0.2, h * 0.12, col, ink=False)
        c.ellipse(x0 + w * 0.76, y1 - h * 0.27, w * 0.2, h * 0.12, col, ink=False)
    else:
        with c.group():
            c.ellipse(x0 + w * 0.34, y1 - h * 0.17, w * 0.3, h * 0.15, col)
            c.poly([(x0 + w * 0.56, y1 - h * 0.2), (x0 + w * 0.56, y0), (x0 + w * 0.68, y0),
                    (x0 + w * 0.96, y0 + h * 0.22), (x0 + w * 0.9, y0 + h * 0.36), (x0 + w * 0.68, y0 + h * 0.2),
                    (x0 + w * 0.68, y1 - h * 0.2)], col)
    c.dot(x0 + w * 0.26, y1 - h * 0.2, w * 0.06, 'white')


@drawing
def note(c, p):
    draw_note(c, 5, 5, c.w - 5, c.h - 5, c.colour, p.get('double') == '1')


@drawing
def glow(c, p):
    """A soft coloured light on the floor."""
    W, H = c.w, c.h
    col = c.colour
    for i in range(30):
        f = i / 30
        a = int(200 * f ** 1.5)
        c.d.ellipse(c.B((W * 0.5 * f, H * 0.5 * f, W - W * 0.5 * f, H - H * 0.5 * f)), fill=col[:3] + (a,))


@drawing
def spotlight(c, p):
    """A stage light near the top corner and its beam falling down across the picture, fading out before
    it reaches the picture's edges."""
    W, H = c.w, c.h
    left = p.get('dir', 'left') == 'left'
    on = p.get('on') == '1'
    col = c.colour
    S = c.ss
    lx = W * 0.2 if left else W * 0.8
    m = 6  # the beam's clear margin
    far = [(W * 0.16, H - m), (W - m, H - m)] if left else [(m, H - m), (W * 0.84, H - m)]
    mask = Image.new('L', (W * S, H * S), 0)
    ImageDraw.Draw(mask).polygon([((lx - 26) * S, 60 * S), ((lx + 26) * S, 60 * S)] +
                                 [(x * S, y * S) for x, y in far[::-1]], fill=col[3])
    # down to a faint 8 %: the beam fades out before its end, and on and off keep one outline
    fade = Image.linear_gradient('L').resize((W * S, H * S)).point(lambda v: 255 - int(v * 0.92))
    beam = Image.new('RGBA', (W * S, H * S), col[:3] + (255,))
    beam.putalpha(ImageChops.multiply(mask, fade))
    c.im.alpha_composite(beam)
    c.limb([(lx, 12), (lx, 30)], 10, 'slate')  # the hook it hangs from
    c.ellipse(lx, 40, 44, 30, 'charcoal', shade=True)
    c.ellipse(lx, 60, 30, 10, 'lemon' if on else 'cream')
