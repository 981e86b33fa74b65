"""The pack's one drawing style: the palette, the outline width and a canvas of outlined flat shapes.

Every picture is drawn on a Canvas in its own pixels (x right, y down) at twice its size and shrunk at the
end, so edges are smooth. Shapes are filled flat with a palette colour and get a dark ink outline; a
group of shapes (a body with its arms, say) gets one outline around the whole group, because the
outlines of all its parts are drawn before any fill. Soft shading is a darker crescent on the lower
right of round shapes, nothing more.
"""
import math
import random
import zlib

from PIL import Image, ImageChops, ImageDraw, ImageFont

# ---------------------------------------------------------------- palette (the only colour table)

PALETTE = {
    'ink': '#3b2f4a',          # outlines and eyes
    'white': '#ffffff',
    'cream': '#fff6e3',
    'paper': '#fdfbf4',
    'skin': '#f8caa2',
    'skin_dark': '#e8a57c',
    'blush': '#f79a9a',
    'lip': '#d9566b',
    'mouth': '#7a2137',
    'tongue': '#f27d8c',
    'red': '#ea5648',
    'coral': '#ff8a6e',
    'orange': '#f89a33',
    'amber': '#ffbe3b',
    'yellow': '#ffdc4a',
    'lemon': '#fff38c',
    'lime': '#a8d84e',
    'green': '#4fbf6a',
    'mint': '#9de6c9',
    'teal': '#26b0a2',
    'aqua': '#5fd3e6',
    'sky': '#8fd3f6',
    'ice': '#d9f3fc',
    'water': '#4fb3ea',
    'blue': '#3b86dd',
    'indigo': '#5562c9',
    'purple': '#9b5ccb',
    'lavender': '#c7b4f0',
    'pink': '#f78dbc',
    'magenta': '#d9488f',
    'rose': '#f3b7c8',
    'brown': '#8c5a3a',
    'chestnut': '#6b3e26',
    'dark_brown': '#4a2c1d',
    'blond': '#f4c542',
    'ginger': '#d86a28',
    'mud': '#7b5230',
    'mud_light': '#a47a4d',
    'wax': '#d2a53a',
    'wood': '#e4b37a',
    'wood_dark': '#c98f55',
    'tile': '#d6f1fb',
    'tile_line': '#a9dcef',
    'wall_warm': '#fde7c4',
    'floor_warm': '#f3c58e',
    'silver': '#d5dde4',
    'grey': '#a9b4be',
    'slate': '#66758a',
    'charcoal': '#3d4553',
    'night': '#2b2458',
    'night_light': '#4a3f8c',
    'gold': '#f6c443',
    'glass': '#bfe8fbb0',
    'glass_rose': '#f9c9dcb0',
    'glass_lemon': '#fff3a8b0',
    'glass_aqua': '#a6ecf2b0',
    'glass_amber': '#ffd38ab0',
    'glass_mint': '#c6f2dab0',
    'shadow': '#2a1f3a40',
    'dim': '#14102a78',
    'backdrop': '#00000096',
    'dirt': '#7b5230c8',
    'burst': '#fff3a070',
    'dust': '#7b5230c0',
    'dust_light': '#7b523090',
    'hair_dirt': '#7b5230b0',
    'bruise': '#9b5ccbd0',
    'edit_green': '#e8f8e8',
    'night_dim': '#14102a90',
    'beam': '#fff9c4a0',
    'beam_on': '#ffffffd0',
    'paint_red': '#c83f2c',
    'paint_blue': '#285b98',
    'paint_green': '#67b100',
    'paint_yellow': '#d5a400',
    'paint_orange': '#d17200',
}

_rgba_cache = {}


def rgba(name_or_hex):
    """A palette name (or '#rrggbb[aa]') as an RGBA tuple."""
    key = name_or_hex
    if key in _rgba_cache:
        return _rgba_cache[key]
    text = PALETTE.get(key, key)
    if not text.startswith('#'):
        raise ValueError('unknown colour %r (not in the palette)' % name_or_hex)
    t = text[1:]
    if len(t) == 6:
        t += 'ff'
    if len(t) != 8:
        raise ValueError('bad colour %r' % name_or_hex)
    _rgba_cache[key] = tuple(int(t[i:i + 2], 16) for i in (0, 2, 4, 6))
    return _rgba_cache[key]


def tone(c, f, alpha=None):
    """Colour c darker (f < 1) or lighter (f > 1); alpha kept unless given."""
    c = rgba(c) if isinstance(c, str) else c
    if f <= 1:
        rgb = [int(v * f) for v in c[:3]]
    else:
        rgb = [int(v + (255 - v) * (f - 1)) for v in c[:3]]
    return tuple(rgb) + ((c[3] if alpha is None else alpha),)


def with_alpha(c, a):
    c = rgba(c) if isinstance(c, str) else c
    return c[:3] + (a,)


INK = rgba('ink')
SHADE = 0.84       # the crescent of round shapes is the fill at this brightness
FONT_BOLD = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
FONT_JA = '/usr/share/fonts/truetype/vlgothic/VL-Gothic-Regular.ttf'
_fonts = {}


def font(size, bold=True, path=None):
    path = path or (FONT_BOLD if bold else FONT)
    key = (size, path)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(path, size)
    return _fonts[key]


def outline_width(w, h):
    """Outline in picture pixels: the same look on small and big pictures."""
    m = min(w, h)
    return 2.0 if m < 60 else 3.0 if m < 160 else 4.0


# ---------------------------------------------------------------- design-space placement

W768, H1024 = 320 / 768, 480 / 1024
BASE = (W768 + H1024) / 2
AXIS_UNITS = (1.0, 1.0)                         # design units per picture pixel at per-axis scale
BASE_UNITS = (BASE / W768, BASE / H1024)       # ... at base scale (1.0625, 0.944)


class Placement:
    """Where a picture sits on the 768 x 1024 design canvas (anchored at its centre unless told), so
    design points of other pictures can be turned into this picture's pixels."""

    def __init__(self, x, y, w, h, units=AXIS_UNITS, anchor=(0.5, 0.5)):
        self.x, self.y, self.w, self.h = x, y, w, h
        self.ux, self.uy = units
        self.ax, self.ay = anchor

    def px(self, X, Y):
        """Picture pixel (x right, y down) of design point (X, Y) (y up)."""
        return ((X - self.x) / self.ux + self.ax * self.w, self.h - ((Y - self.y) / self.uy + self.ay * self.h))

    def length(self, dx, dy=None):
        """A design length along x (and y) in this picture's pixels."""
        return dx / self.ux if dy is None else (dx / self.ux, dy / self.uy)


# ---------------------------------------------------------------- canvas

class Canvas:
    """An RGBA picture drawn at SS times its size. Coordinates are the picture's own pixels."""
    SS = 2

    def __init__(self, w, h, colour='white', seed=''):
        self.w, self.h = w, h
        self.ss = self.SS
        self.im = Image.new('RGBA', (w * self.ss, h * self.ss), (0, 0, 0, 0))
        self.d = ImageDraw.Draw(self.im)
        self.colour = rgba(colour)
        self.o = outline_width(w, h)
        self.rng = random.Random(zlib.crc32(seed.encode('utf-8')))
        self._group = None
        self._stack = []

    # coordinates
    def s(self, v):
        return v * self.ss

    def P(self, pts):
        return [(x * self.ss, y * self.ss) for x, y in pts]

    def B(self, box):
        x0, y0, x1, y1 = box
        return [min(x0, x1) * self.ss, min(y0, y1) * self.ss, max(x0, x1) * self.ss, max(y0, y1) * self.ss]

    # layers: draw semi-transparent things on their own image and blend them in
    def layer(self, alpha=255):
        return _Layer(self, alpha)

    def sticker(self, x0, y0, w, h, draw):
        """draw(sub) on a small canvas of w x h whose top left lies at (x0, y0) here, blended in: cheap
        layers for many small see-through things."""
        sub = Canvas(max(1, int(math.ceil(w))), max(1, int(math.ceil(h))))
        sub.o = self.o
        draw(sub)
        self.im.alpha_composite(sub.im, (int(round(x0 * self.ss)), int(round(y0 * self.ss))))

    def clip(self, cx, cy, rx, ry, box=None, corner=0.0):
        """What is drawn inside the block shows only within this ellipse (a view through a round lens),
        and within box (x0, y0, x1, y1, its corners rounded by corner) when given."""
        return _Clip(self, (cx - rx, cy - ry, cx + rx, cy + ry), box, corner)

    # groups: one outline around several shapes
    def group(self, ink=True):
        return _Group(self, ink)

    def _emit(self, part):
        if self._group is not None:
            self._group.append(part)
        else:
            if part.ink:
                part.outline(self)
            part.fill(self)

    # shapes (fill: a colour name or tuple; ink: draw the outline; shade: a crescent on round shapes)
    def ellipse(self, cx, cy, rx, ry, fill, ink=True, shade=False, width=None):
        self._emit(_Ellipse(cx, cy, rx, ry, _c(fill), ink, shade, width))

    def circle(self, cx, cy, r, fill, **kw):
        self.ellipse(cx, cy, r, r, fill, **kw)

    def rrect(self, x0, y0, x1, y1, r, fill, ink=True, shade=False, width=None):
        self._emit(_RRect((x0, y0, x1, y1), r, _c(fill), ink, shade, width))

    def poly(self, pts, fill, ink=True, width=None, round_joints=True):
        self._emit(_Poly(list(pts), _c(fill), ink, width, round_joints))

    def limb(self, pts, thick, fill, ink=True, width=None):
        """A thick rounded line through pts (an arm, a leg, a handle)."""
        self._emit(_Limb(list(pts), thick, _c(fill), ink, width))

    def blob(self, cx, cy, rx, ry, fill, lumps=7, wobble=0.22, ink=True, shade=True):
        """A soft lumpy round shape (dirt, mud, wax, foam): a ring of overlapping circles in one outline."""
        with self.group(ink):
            self.ellipse(cx, cy, rx * 0.72, ry * 0.72, fill, ink=False, shade=False)
            for k in range(lumps):
                a = 2 * math.pi * k / lumps + self.rng.uniform(-0.3, 0.3)
                r = 1 - wobble + self.rng.uniform(0, wobble)
                lr = (rx + ry) * 0.5 * self.rng.uniform(0.28, 0.4)
                px = cx + math.cos(a) * (rx - lr) * r
                py = cy + math.sin(a) * (ry - lr) * r
                self.ellipse(px, py, lr, lr * ry / rx, fill, ink=False, shade=shade)

    # plain strokes and dots (no outline)
    def stroke(self, pts, colour, width, closed=False):
        pts = list(pts)
        if closed:
            pts = pts + [pts[0]]
        c = _c(colour)
        self.d.line(self.P(pts), fill=c, width=max(1, int(self.s(width))), joint='curve')
        r = self.s(width) / 2
        for x, y in (pts[0], pts[-1]):
            self.d.ellipse([x * self.ss - r, y * self.ss - r, x * self.ss + r, y * self.ss + r], fill=c)

    def arc(self, cx, cy, rx, ry, a0, a1, colour, width):
        self.d.arc(self.B((cx - rx, cy - ry, cx + rx, cy + ry)), a0, a1, fill=_c(colour),
                   width=max(1, int(self.s(width))))
        # round the ends
        for a in (a0, a1):
            x, y = cx + rx * math.cos(math.radians(a)), cy + ry * math.sin(math.radians(a))
            r = self.s(width) / 2 * 0.98
            self.d.ellipse([x * self.ss - r, y * self.ss - r, x * self.ss + r, y * self.ss + r], fill=_c(colour))

    def dot(self, cx, cy, r, colour):
        self.d.ellipse(self.B((cx - r, cy - r, cx + r, cy + r)), fill=_c(colour))

    def shine(self, cx, cy, rx, ry, alpha=170):
        """A white highlight (on glass, bubbles, shiny plastic)."""
        with self.layer():
            self.d.ellipse(self.B((cx - rx, cy - ry, cx + rx, cy + ry)), fill=(255, 255, 255, alpha))

    def text(self, cx, cy, text, size, fill, path=None, stroke=None, stroke_fill=INK):
        f = font(int(self.s(size)), path=path)
        sw = int(self.s(stroke if stroke is not None else size * 0.12))
        box = self.d.textbbox((0, 0), text, font=f, stroke_width=sw)
        x = self.s(cx) - (box[0] + box[2]) / 2
        y = self.s(cy) - (box[1] + box[3]) / 2
        self.d.text((x, y), text, font=f, fill=_c(fill), stroke_width=sw, stroke_fill=stroke_fill)

    def text_width(self, text, size, path=None):
        f = font(int(self.s(size)), path=path)
        box = self.d.textbbox((0, 0), text, font=f)
        return (box[2] - box[0]) / self.ss

    def erase(self, pts=None, box=None):
        """Cut a hole (transparent) in what is drawn so far."""
        if box is not None:
            self.d.ellipse(self.B(box), fill=(0, 0, 0, 0))
        else:
            self.d.polygon(self.P(pts), fill=(0, 0, 0, 0))

    def picture(self):
        return self.im.resize((self.w, self.h), Image.LANCZOS)


def _c(fill):
    return rgba(fill) if isinstance(fill, str) else fill


class _Layer:
    def __init__(self, canvas, alpha):
        self.c, self.alpha = canvas, alpha

    def __enter__(self):
        c = self.c
        c._stack.append((c.im, c.d))
        c.im = Image.new('RGBA', c.im.size, (0, 0, 0, 0))
        c.d = ImageDraw.Draw(c.im)
        return c

    def __exit__(self, *exc):
        c = self.c
        top = c.im
        c.im, c.d = c._stack.pop()
        if self.alpha != 255:
            a = top.getchannel('A').point(lambda v: v * self.alpha // 255)
            top.putalpha(a)
        c.im.alpha_composite(top)
        return False


class _Clip(_Layer):
    def __init__(self, canvas, ellipse, box, corner):
        super().__init__(canvas, 255)
        self.ellipse, self.box, self.corner = ellipse, box, corner

    def __exit__(self, *exc):
        c = self.c
        mask = Image.new('L', c.im.size, 0)
        ImageDraw.Draw(mask).ellipse(c.B(self.ellipse), fill=255)
        if self.box is not None:
            inside = Image.new('L', c.im.size, 0)
            ImageDraw.Draw(inside).rounded_rectangle(c.B(self.box), radius=c.s(self.corner), fill=255)
            mask = ImageChops.multiply(mask, inside)
        c.im.putalpha(ImageChops.multiply(c.im.getchannel('A'), mask))
        return super().__exit__(*exc)


class _Group:
    def __init__(self, canvas, ink):
        self.c, self.ink, self.parts = canvas, ink, []

    def __enter__(self):
        self.outer = self.c._group
        self.c._group = self.parts
        return self.c

    def __exit__(self, *exc):
        self.c._group = self.outer
        parts = self.parts
        if self.outer is not None:
            self.outer.extend(parts)
            return False
        for p in parts:
            if p.ink and self.ink:
                p.outline(self.c)
        for p in parts:
            p.fill(self.c)
        return False


class _Part:
    def width(self, c):
        return c.s(self.w if self.w is not None else c.o)


class _Ellipse(_Part):
    def __init__(self, cx, cy, rx, ry, fill, ink, shade, w):
        self.cx, self.cy, self.rx, self.ry, self.col, self.ink, self.shade, self.w = cx, cy, rx, ry, fill, ink, shade, w

    def box(self, c, grow=0.0):
        return [c.s(self.cx - self.rx) - grow, c.s(self.cy - self.ry) - grow,
                c.s(self.cx + self.rx) + grow, c.s(self.cy + self.ry) + grow]

    def outline(self, c):
        c.d.ellipse(self.box(c, self.width(c)), fill=INK)

    def fill(self, c):
        if self.shade:
            c.d.ellipse(self.box(c), fill=tone(self.col, SHADE))
            k = min(self.rx, self.ry) * 0.14
            x0, y0, x1, y1 = self.box(c)
            c.d.ellipse([x0, y0, x1 - c.s(k), y1 - c.s(k)], fill=self.col)
        else:
            c.d.ellipse(self.box(c), fill=self.col)


class _RRect(_Part):
    def __init__(self, box, r, fill, ink, shade, w):
        self.bx, self.r, self.col, self.ink, self.shade, self.w = box, r, fill, ink, shade, w

    def outline(self, c):
        g = self.width(c)
        x0, y0, x1, y1 = c.B(self.bx)
        c.d.rounded_rectangle([x0 - g, y0 - g, x1 + g, y1 + g], radius=c.s(self.r) + g, fill=INK)

    def fill(self, c):
        x0, y0, x1, y1 = c.B(self.bx)
        r = c.s(self.r)
        if self.shade:
            c.d.rounded_rectangle([x0, y0, x1, y1], radius=r, fill=tone(self.col, SHADE))
            k = c.s(min(abs(self.bx[2] - self.bx[0]), abs(self.bx[3] - self.bx[1])) * 0.06)
            c.d.rounded_rectangle([x0, y0, x1 - k, y1 - k], radius=r, fill=self.col)
        else:
            c.d.rounded_rectangle([x0, y0, x1, y1], radius=r, fill=self.col)


class _Poly(_Part):
    def __init__(self, pts, fill, ink, w, round_joints):
        self.pts, self.col, self.ink, self.w, self.round = pts, fill, ink, w, round_joints

    def outline(self, c):
        g = self.width(c)
        pts = c.P(self.pts)
        c.d.polygon(pts, fill=INK)
        c.d.line(pts + [pts[0]], fill=INK, width=int(2 * g), joint='curve')
        if self.round:
            for x, y in pts:
                c.d.ellipse([x - g, y - g, x + g, y + g], fill=INK)

    def fill(self, c):
        c.d.polygon(c.P(self.pts), fill=self.col)


class _Limb(_Part):
    def __init__(self, pts, thick, fill, ink, w):
        self.pts, self.t, self.col, self.ink, self.w = pts, thick, fill, ink, w

    def _draw(self, c, colour, grow):
        pts = c.P(self.pts)
        width = c.s(self.t) + 2 * grow
        if len(pts) > 1:
            c.d.line(pts, fill=colour, width=int(width), joint='curve')
        r = width / 2
        for x, y in pts:
            c.d.ellipse([x - r, y - r, x + r, y + r], fill=colour)

    def outline(self, c):
        self._draw(c, INK, self.width(c))

    def fill(self, c):
        self._draw(c, self.col, 0)
