"""The screens' controls: round icon buttons, the title logo in its languages with its light burst, the
phase buttons, the hint ring and the pointing hand, the chooser's frames and the feedback form's tools,
colour swatches, bars, edit box, spinner and flash.

Words appear only where a picture is made of them: the title logo.
"""
import math

from . import drawing
from .bathroom import _bubble, draw_tub
from .boy import Thumb, draw_cap, draw_dress
from .dance import draw_note, draw_radio
from .style import FONT_BOLD, FONT_JA, rgba, tone, with_alpha


# ---------------------------------------------------------------- icons (white, on a round button)

def _icon(c, icon, cx, cy, r, col=(255, 255, 255, 255)):
    w = max(3, r * 0.24)
    if icon == 'play':
        c.poly([(cx - r * 0.5, cy - r * 0.8), (cx - r * 0.5, cy + r * 0.8), (cx + r * 0.85, cy)], col, width=2.5)
    elif icon == 'left':
        c.poly([(cx + r * 0.1, cy - r * 0.85), (cx + r * 0.1, cy - r * 0.35), (cx + r * 0.8, cy - r * 0.35),
                (cx + r * 0.8, cy + r * 0.35), (cx + r * 0.1, cy + r * 0.35), (cx + r * 0.1, cy + r * 0.85),
                (cx - r * 0.85, cy)], col, width=2.5)
    elif icon == 'cross':
        c.limb([(cx - r * 0.6, cy - r * 0.6), (cx + r * 0.6, cy + r * 0.6)], w * 1.2, col)
        c.limb([(cx - r * 0.6, cy + r * 0.6), (cx + r * 0.6, cy - r * 0.6)], w * 1.2, col)
    elif icon == 'home':
        c.poly([(cx, cy - r * 0.85), (cx + r * 0.9, cy), (cx + r * 0.62, cy), (cx + r * 0.62, cy + r * 0.75),
                (cx - r * 0.62, cy + r * 0.75), (cx - r * 0.62, cy), (cx - r * 0.9, cy)], col, width=2.5)
        c.rrect(cx - r * 0.18, cy + r * 0.25, cx + r * 0.18, cy + r * 0.75, 3, tone(c.colour, 0.8), ink=False)
    elif icon == 'gear':
        with c.group():
            for k in range(8):
                a = k * math.pi / 4
                c.limb([(cx, cy), (cx + math.cos(a) * r * 0.82, cy + math.sin(a) * r * 0.82)], r * 0.34, col)
            c.circle(cx, cy, r * 0.62, col)
        c.circle(cx, cy, r * 0.24, tone(c.colour, 0.85))
    elif icon in ('speaker', 'mute'):
        c.poly([(cx - r * 0.85, cy - r * 0.3), (cx - r * 0.4, cy - r * 0.3), (cx + r * 0.1, cy - r * 0.8),
                (cx + r * 0.1, cy + r * 0.8), (cx - r * 0.4, cy + r * 0.3), (cx - r * 0.85, cy + r * 0.3)], col,
               width=2.5)
        if icon == 'mute':
            c.limb([(cx + r * 0.35, cy - r * 0.35), (cx + r * 0.95, cy + r * 0.35)], w, 'red')
            c.limb([(cx + r * 0.35, cy + r * 0.35), (cx + r * 0.95, cy - r * 0.35)], w, 'red')
        else:
            c.arc(cx + r * 0.1, cy, r * 0.45, r * 0.45, -50, 50, col, w * 0.8)
            c.arc(cx + r * 0.1, cy, r * 0.8, r * 0.8, -45, 45, col, w * 0.8)
    elif icon == 'none':
        c.arc(cx, cy, r * 0.8, r * 0.8, 0, 360, 'red', w)
        c.limb([(cx - r * 0.55, cy + r * 0.55), (cx + r * 0.55, cy - r * 0.55)], w, 'red', ink=False)
    elif icon == 'pen':
        c.limb([(cx - r * 0.55, cy + r * 0.55), (cx + r * 0.55, cy - r * 0.55)], r * 0.36, 'amber')
        c.poly([(cx - r * 0.55, cy + r * 0.25), (cx - r * 0.25, cy + r * 0.55), (cx - r * 0.8, cy + r * 0.8)],
               'cream')
    elif icon == 'T':
        c.rrect(cx - r * 0.7, cy - r * 0.75, cx + r * 0.7, cy - r * 0.4, 3, col)
        c.rrect(cx - r * 0.18, cy - r * 0.6, cx + r * 0.18, cy + r * 0.8, 3, col)
    elif icon == 'eraser':
        c.poly([(cx - r * 0.85, cy + r * 0.2), (cx - r * 0.1, cy - r * 0.65), (cx + r * 0.75, cy + r * 0.1),
                (cx + r * 0.05, cy + r * 0.85)], 'pink')
        c.poly([(cx - r * 0.85, cy + r * 0.2), (cx - r * 0.45, cy - r * 0.22), (cx + r * 0.4, cy + r * 0.5),
                (cx + r * 0.05, cy + r * 0.85)], col)
    elif icon == 'lock':
        c.arc(cx, cy - r * 0.2, r * 0.45, r * 0.5, 180, 360, col, w)
        c.rrect(cx - r * 0.7, cy - r * 0.2, cx + r * 0.7, cy + r * 0.8, r * 0.15, col)
        c.dot(cx, cy + r * 0.3, r * 0.14, tone(c.colour, 0.6))


@drawing
def round_button(c, p):
    """A round button with a white icon."""
    W, H = c.w, c.h
    R = min(W, H) / 2 - c.o - 2
    c.circle(W / 2, H / 2, R, c.colour, shade=True)
    c.ellipse(W / 2, H * 0.36, R * 0.62, R * 0.3, tone(c.colour, 1.25), ink=False)
    _icon(c, p.get('icon'), W / 2, H / 2, R * 0.58)


@drawing
def icon_tile(c, p):
    """A small rounded square with a white icon (the pager's lock)."""
    W, H = c.w, c.h
    c.rrect(4, 4, W - 4, H - 4, W * 0.22, c.colour, shade=True)
    _icon(c, p.get('icon'), W / 2, H / 2, W * 0.32)


# ---------------------------------------------------------------- title

# The name per language and the height of its letters (from the top): the title puts the soap on the
# logo at 1 / 1.25 of its height from the bottom, for Russian and Japanese at 1 / 1.55, so the soap sits
# on top of the letters in every language.
LOGO = {
    'en': ('Splashkin', FONT_BOLD, 0.36), 'es': ('¡Splashkin!', FONT_BOLD, 0.36),
    'ru': ('Сплэшкин', FONT_BOLD, 0.52), 'ja': ('スプラッシュキン', FONT_JA, 0.52),
}
LETTER_COLOURS = ('red', 'orange', 'amber', 'green', 'teal', 'blue', 'purple', 'pink', 'coral', 'lime')


@drawing
def logo(c, p):
    """The game's name in bubbly coloured letters on a splash of water (language: lang)."""
    W, H = c.w, c.h
    text, path, top = LOGO[p.get('lang', 'en')]
    ty = H * top  # the letters stay in the upper part: the title's tub covers the lower part
    c.blob(W / 2, ty + H * 0.04, W * 0.47, H * 0.3, 'sky', lumps=11, wobble=0.12)
    c.ellipse(W / 2, ty + H * 0.06, W * 0.38, H * 0.17, tone('sky', 1.2), ink=False)
    for k, (x, y, r) in enumerate(((0.075, 0.13, 0.05), (0.915, 0.15, 0.06), (0.93, 0.62, 0.04), (0.055, 0.6, 0.035))):
        _bubble(c, W * x, H * y, H * r * 2, alpha=120)
    size = 130
    while size > 30 and c.text_width(text, size, path) > W * 0.86:
        size -= 4
    total = c.text_width(text, size, path)
    x = W / 2 - total / 2
    for i, ch in enumerate(text):
        w = c.text_width(ch, size, path)
        dy = -8 * math.sin(i * 1.1)
        c.text(x + w / 2, ty + dy, ch, size, LETTER_COLOURS[i % len(LETTER_COLOURS)], path=path,
               stroke=size * 0.09)
        x += w


@drawing
def light_burst(c, p):
    """Rays of light round a bright middle (it turns behind the logo)."""
    W, H = c.w, c.h
    n = int(p.get('points', 16))
    col = c.colour
    with c.layer(col[3]):
        for k in range(n):
            a0 = 2 * math.pi * k / n
            a1 = a0 + math.pi / n
            c.poly([(W / 2, H / 2), (W / 2 + math.cos(a0) * W * 0.48, H / 2 + math.sin(a0) * H * 0.48),
                    (W / 2 + math.cos(a1) * W * 0.48, H / 2 + math.sin(a1) * H * 0.48)], col[:3] + (255,), ink=False)
        c.circle(W / 2, H / 2, W * 0.2, tone(col, 1.5, 255), ink=False)


@drawing
def blast(c, p):
    """A pop where a button was pressed: a spiky star with a white heart."""
    W, H = c.w, c.h
    n = int(p.get('points', 10))
    pts = [(W / 2 + math.cos(math.pi * k / n) * W * (0.47 if k % 2 == 0 else 0.28),
            H / 2 + math.sin(math.pi * k / n) * H * (0.47 if k % 2 == 0 else 0.28)) for k in range(2 * n)]
    c.poly(pts, c.colour)
    c.circle(W / 2, H / 2, W * 0.18, 'white', ink=False)


@drawing
def phase_button(c, p):
    """A phase button: a big tile showing the phase (the tub, clothes, or notes and a radio)."""
    W, H = c.w, c.h
    col = c.colour
    c.rrect(8, 8, W - 8, H - 8, 44, col, shade=True)
    c.rrect(22, 18, W - 22, H * 0.45, 30, tone(col, 1.25), ink=False)
    kind = p.get('kind')
    if kind == 'bath':
        draw_tub(c, W * 0.14, H * 0.32, W * 0.86, H * 0.82)
        c.ellipse(W * 0.7, H * 0.3, W * 0.09, H * 0.07, 'yellow')  # a rubber duck
        c.circle(W * 0.74, H * 0.22, W * 0.055, 'yellow')
        c.poly([(W * 0.79, H * 0.22), (W * 0.84, H * 0.235), (W * 0.79, H * 0.25)], 'orange')
        for (x, y, r) in ((0.24, 0.2, 0.05), (0.36, 0.12, 0.035), (0.5, 0.2, 0.03)):
            _bubble(c, W * x, H * y, W * r, alpha=120)
    elif kind == 'dress':
        draw_dress(c, _Shift(Thumb((398, 371), (330, 420), W * 0.62, H * 0.66), W * 0.19, H * 0.28), rgba('yellow'), 1)
        draw_cap(c, _Shift(Thumb((425, 855), (270, 150), W * 0.5, H * 0.32), W * 0.3, H * 0.06), rgba('red'), 3)
    else:
        draw_radio(c, W * 0.2, H * 0.5, W * 0.8, H * 0.84, rgba('red'))
        draw_note(c, W * 0.2, H * 0.14, W * 0.38, H * 0.42, rgba('yellow'))
        draw_note(c, W * 0.58, H * 0.1, W * 0.8, H * 0.4, rgba('aqua'), double=True)


class _Shift:
    def __init__(self, t, dx, dy):
        self.t, self.dx, self.dy = t, dx, dy

    def px(self, X, Y):
        x, y = self.t.px(X, Y)
        return x + self.dx, y + self.dy

    @property
    def ux(self):
        return self.t.ux

    @property
    def uy(self):
        return self.t.uy


@drawing
def hint_ring(c, p):
    """The pulsing ring that shows where a tool should go."""
    W, H = c.w, c.h
    col = c.colour
    for i in range(6):
        c.arc(W / 2, H / 2, W * (0.44 - i * 0.012), H * (0.44 - i * 0.012), 0, 360, with_alpha(col, 40 + 30 * i), 3)
    c.arc(W / 2, H / 2, W * 0.36, H * 0.36, 0, 360, col, W * 0.08)
    c.arc(W / 2, H / 2, W * 0.36, H * 0.36, 200, 250, 'white', W * 0.03)


@drawing
def pointing_hand(c, p):
    """A cartoon hand with its finger pointing left (the scene flips it to point right)."""
    W, H = c.w, c.h
    col = c.colour
    with c.group():
        c.rrect(W * 0.42, H * 0.3, W * 0.87, H * 0.78, W * 0.16, col)
        c.limb([(W * 0.48, H * 0.4), (W * 0.14, H * 0.4)], H * 0.15, col)
        for k in range(3):
            c.limb([(W * 0.5, H * (0.52 + 0.085 * k)), (W * 0.36, H * (0.52 + 0.085 * k))], H * 0.1, col)
    c.rrect(W * 0.84, H * 0.34, W * 0.95, H * 0.74, 4, 'blue')
    c.stroke([(W * 0.17, H * 0.36), (W * 0.23, H * 0.36)], tone(col, 1.4), 3)


# ---------------------------------------------------------------- chooser and form

@drawing
def item_frame(c, p):
    """The chooser's frame a thumbnail sits on."""
    W, H = c.w, c.h
    c.rrect(6, 6, W - 6, H - 6, 26, c.colour, shade=True)
    c.rrect(16, 16, W - 16, H - 16, 18, 'white', ink=False)


@drawing
def swatch(c, p):
    """A paint colour to pick: a round blob of paint with a shine."""
    W, H = c.w, c.h
    c.circle(W / 2, H / 2, W / 2 - c.o - 2, c.colour, shade=True)
    c.shine(W * 0.38, H * 0.36, W * 0.12, H * 0.09)


@drawing
def dot(c, p):
    """A plain light dot (tinted by the game)."""
    c.circle(c.w / 2, c.h / 2, c.w / 2 - c.o - 2, c.colour)


@drawing
def bar(c, p):
    """A light rounded bar (the palette's and the form's tool bars; the game tints it)."""
    W, H = c.w, c.h
    m = c.o + 2
    c.rrect(m, m, W - m, H - m, H * 0.4, c.colour, shade=True)


@drawing(bleed=True)
def edit_box(c, p):
    """The form's edit box background, stretched as nine slices: border and corners only, flat inside."""
    W, H = c.w, c.h
    c.rrect(3, 3, W - 3, H - 3, 14, c.colour, width=3)


@drawing
def spinner(c, p):
    """A ring of dots fading round (it turns while the report is sent)."""
    W, H = c.w, c.h
    col = c.colour
    for k in range(10):
        a = 2 * math.pi * k / 10
        c.circle(W / 2 + math.cos(a) * W * 0.36, H / 2 + math.sin(a) * H * 0.36, W * 0.07,
                 with_alpha(col, int(50 + 205 * k / 9)), ink=False)
