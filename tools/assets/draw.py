"""Draws one placeholder picture: a simple shape per kind of thing, its label printed on it.

Everything is deterministic: random details come from a generator seeded with the CRC of the name,
text uses the fixed DejaVu fonts, and PNGs are written without metadata.
"""
import math
import random
import zlib

from PIL import Image, ImageDraw, ImageFont

FONT_BOLD = '/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf'
FONT = '/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf'
_fonts = {}


def font(size, bold=True):
    key = (size, bold)
    if key not in _fonts:
        _fonts[key] = ImageFont.truetype(FONT_BOLD if bold else FONT, size)
    return _fonts[key]


def rgba(text):
    t = text.lstrip('#')
    if len(t) == 6:
        t += 'ff'
    return tuple(int(t[i:i + 2], 16) for i in (0, 2, 4, 6))


def shade(c, f, alpha=None):
    """Darker (f < 1) or lighter (f > 1) version of colour c."""
    if f <= 1:
        rgb = [int(v * f) for v in c[:3]]
    else:
        rgb = [int(v + (255 - v) * (f - 1)) for v in c[:3]]
    return tuple(rgb) + ((c[3] if alpha is None else alpha),)


def seeded(name):
    return random.Random(zlib.crc32(name.encode('utf-8')))


# ---------------------------------------------------------------- shapes
# Each takes (draw, image, W, H, colour, params, rng) at the working resolution.

def _outline(W, H):
    return max(2, int(min(W, H) * 0.035))


def s_rect(d, im, W, H, c, p, rng):
    d.rectangle([0, 0, W, H], fill=c)
    pattern = p.get('pattern')
    line = shade(c, 0.85)
    if pattern == 'tiles':
        step = max(16, W // 12)
        for x in range(0, W, step):
            d.line([x, 0, x, H], fill=line, width=2)
        for y in range(0, H, step):
            d.line([0, y, W, y], fill=line, width=2)
        d.rectangle([0, int(H * 0.72), W, H], fill=shade(c, 0.8))
    elif pattern == 'floor':
        d.rectangle([0, int(H * 0.6), W, H], fill=shade(c, 0.8))
        step = max(16, W // 8)
        for x in range(-H, W + H, step):
            d.line([x, H, x + int(H * 0.4), int(H * 0.6)], fill=shade(c, 0.7), width=3)


def s_overlay(d, im, W, H, c, p, rng):
    if p.get('vignette'):
        steps = 24
        for i in range(steps):
            f = i / steps
            a = int(c[3] * (1 - f) ** 0.7)
            dx, dy = int(W * 0.5 * f), int(H * 0.5 * f)
            d.rectangle([dx, dy, W - dx, H - dy], fill=c[:3] + (a,))
    else:
        d.rectangle([0, 0, W, H], fill=c)


def s_roundrect(d, im, W, H, c, p, rng):
    o = _outline(W, H)
    r = int(min(W, H) * 0.2)
    border = rgba(p['border']) if 'border' in p else shade(c, 0.6)
    d.rounded_rectangle([o // 2, o // 2, W - 1 - o // 2, H - 1 - o // 2], radius=r, fill=c, outline=border, width=o)
    if p.get('holes'):
        for _ in range(8):
            x, y, s = rng.uniform(0.2, 0.8) * W, rng.uniform(0.2, 0.8) * H, min(W, H) * 0.06
            d.ellipse([x - s, y - s, x + s, y + s], fill=shade(c, 0.8))
    _icon(d, W, H, p.get('icon'), shade(c, 0.45))


def s_ellipse(d, im, W, H, c, p, rng):
    o = _outline(W, H)
    d.ellipse([o, o, W - 1 - o, H - 1 - o], fill=c, outline=shade(c, 0.6), width=o)


def s_circle(d, im, W, H, c, p, rng):
    o = _outline(W, H)
    d.ellipse([o, o, W - 1 - o, H - 1 - o], fill=c, outline=shade(c, 0.6, 255), width=o)
    d.ellipse([W * 0.2, H * 0.1, W * 0.55, H * 0.35], fill=shade(c, 1.35, 120))
    _icon(d, W, H, p.get('icon'), (255, 255, 255, 235))


def _icon(d, W, H, icon, col):
    if not icon:
        return
    cx, cy, r = W / 2, H / 2, min(W, H) * 0.28
    w = max(2, int(r * 0.22))
    if icon == 'play':
        d.polygon([(cx - r * 0.6, cy - r), (cx - r * 0.6, cy + r), (cx + r, cy)], fill=col)
    elif icon == 'left':
        d.polygon([(cx + r * 0.6, cy - r), (cx + r * 0.6, cy + r), (cx - r, cy)], fill=col)
    elif icon == 'cross':
        d.line([cx - r, cy - r, cx + r, cy + r], fill=col, width=w)
        d.line([cx - r, cy + r, cx + r, cy - r], fill=col, width=w)
    elif icon == 'bars':
        for k in (-1, 0, 1):
            d.rectangle([cx - r, cy + k * r * 0.6 - w / 2, cx + r, cy + k * r * 0.6 + w / 2], fill=col)
    elif icon == 'gear':
        for k in range(8):
            a = k * math.pi / 4
            d.line([cx, cy, cx + math.cos(a) * r * 1.1, cy + math.sin(a) * r * 1.1], fill=col, width=w * 2)
        d.ellipse([cx - r * 0.75, cy - r * 0.75, cx + r * 0.75, cy + r * 0.75], fill=col)
    elif icon in ('speaker', 'mute'):
        d.polygon([(cx - r, cy - r * 0.35), (cx - r * 0.4, cy - r * 0.35), (cx + r * 0.2, cy - r),
                   (cx + r * 0.2, cy + r), (cx - r * 0.4, cy + r * 0.35), (cx - r, cy + r * 0.35)], fill=col)
        if icon == 'mute':
            d.line([cx + r * 0.4, cy - r * 0.5, cx + r, cy + r * 0.5], fill=(200, 0, 0, 255), width=w)
            d.line([cx + r * 0.4, cy + r * 0.5, cx + r, cy - r * 0.5], fill=(200, 0, 0, 255), width=w)
        else:
            d.arc([cx - r * 0.2, cy - r * 0.7, cx + r * 0.8, cy + r * 0.7], -50, 50, fill=col, width=w)
    elif icon == 'none':
        d.ellipse([cx - r, cy - r, cx + r, cy + r], outline=(200, 0, 0, 255), width=w)
        d.line([cx - r * 0.7, cy + r * 0.7, cx + r * 0.7, cy - r * 0.7], fill=(200, 0, 0, 255), width=w)
    elif icon == 'pen':
        d.line([cx - r, cy + r, cx + r * 0.8, cy - r * 0.8], fill=col, width=w * 2)
    elif icon == 'T':
        d.rectangle([cx - r, cy - r, cx + r, cy - r + w * 1.5], fill=col)
        d.rectangle([cx - w * 0.75, cy - r, cx + w * 0.75, cy + r], fill=col)
    elif icon == 'lock':
        d.rectangle([cx - r * 0.8, cy - r * 0.1, cx + r * 0.8, cy + r], fill=col)
        d.arc([cx - r * 0.55, cy - r, cx + r * 0.55, cy + r * 0.2], 180, 360, fill=col, width=w)
    elif icon == 'comb':
        d.rectangle([cx - r, cy - r * 0.6, cx + r, cy - r * 0.2], fill=col)
        for k in range(7):
            x = cx - r + k * r / 3
            d.line([x, cy - r * 0.3, x, cy + r * 0.6], fill=col, width=max(1, w // 2))


def s_ring(d, im, W, H, c, p, rng):
    t = float(p.get('thick', 0.15))
    o = int(min(W, H) * t)
    d.ellipse([1, 1, W - 2, H - 2], outline=c, width=o)
    d.ellipse([1, 1, W - 2, H - 2], outline=shade(c, 0.6, 255), width=max(1, o // 5))


def s_star(d, im, W, H, c, p, rng):
    n = int(p.get('points', 12))
    inner = float(p.get('inner', 0.55))
    cx, cy = W / 2, H / 2
    pts = []
    for k in range(2 * n):
        r = (0.49 if k % 2 == 0 else 0.49 * inner)
        a = math.pi * k / n - math.pi / 2
        pts.append((cx + math.cos(a) * W * r, cy + math.sin(a) * H * r))
    d.polygon(pts, fill=c)
    d.ellipse([cx - W * 0.18, cy - H * 0.18, cx + W * 0.18, cy + H * 0.18], fill=shade(c, 1.4, 255))


def s_blob(d, im, W, H, c, p, rng):
    d.ellipse([W * 0.15, H * 0.15, W * 0.85, H * 0.85], fill=c)
    for _ in range(6):
        rx, ry = rng.uniform(0.12, 0.22) * W, rng.uniform(0.12, 0.22) * H
        x, y = rng.uniform(rx, W - rx), rng.uniform(ry, H - ry)
        d.ellipse([x - rx, y - ry, x + rx, y + ry], fill=c)


def s_bubble(d, im, W, H, c, p, rng):
    def one(x0, y0, x1, y1):
        w = max(1, int((x1 - x0) * 0.06))
        d.ellipse([x0, y0, x1, y1], fill=c[:3] + (70,), outline=c[:3] + (230,), width=w)
        d.ellipse([x0 + (x1 - x0) * 0.22, y0 + (y1 - y0) * 0.18, x0 + (x1 - x0) * 0.42, y0 + (y1 - y0) * 0.36],
                  fill=(255, 255, 255, 220))
    if p.get('cluster'):
        for fx, fy, fr in ((0.32, 0.55, 0.3), (0.66, 0.6, 0.3), (0.5, 0.3, 0.28), (0.2, 0.25, 0.15), (0.82, 0.25, 0.14)):
            one(W * (fx - fr), H * (fy - fr), W * (fx + fr), H * (fy + fr))
    else:
        one(1, 1, W - 2, H - 2)


def s_bubbles(d, im, W, H, c, p, rng):
    for _ in range(int(p.get('count', 40))):
        r = rng.uniform(0.015, 0.06) * W
        x, y = rng.uniform(r, W - r), rng.uniform(r, H - r)
        w = max(1, int(r * 0.12))
        d.ellipse([x - r, y - r, x + r, y + r], fill=c[:3] + (40,), outline=c[:3] + (180,), width=w)
        d.ellipse([x - r * 0.55, y - r * 0.6, x - r * 0.15, y - r * 0.2], fill=(255, 255, 255, 200))


def s_glow(d, im, W, H, c, p, rng):
    steps = 6 if p.get('hard') else 30
    for i in range(steps):
        f = i / steps
        a = int(c[3] * (f ** 1.5 if not p.get('hard') else 1.0))
        dx, dy = W * 0.5 * (1 - (1 - f)), H * 0.5 * (1 - (1 - f))
        d.ellipse([dx * 0.98, dy * 0.98, W - dx * 0.98 - 1, H - dy * 0.98 - 1], fill=c[:3] + (a,))


def s_drop(d, im, W, H, c, p, rng):
    d.polygon([(W / 2, 0), (W * 0.12, H * 0.62), (W * 0.88, H * 0.62)], fill=c)
    d.ellipse([W * 0.1, H * 0.35, W * 0.9, H - 1], fill=c)


def s_flower(d, im, W, H, c, p, rng):
    cx, cy = W / 2, H / 2
    for k in range(5):
        a = k * 2 * math.pi / 5
        x, y = cx + math.cos(a) * W * 0.24, cy + math.sin(a) * H * 0.24
        d.ellipse([x - W * 0.2, y - H * 0.2, x + W * 0.2, y + H * 0.2], fill=c)
    d.ellipse([cx - W * 0.13, cy - H * 0.13, cx + W * 0.13, cy + H * 0.13], fill=shade(c, 0.8))


def s_beam(d, im, W, H, c, p, rng):
    """A spotlight cone hanging from its lamp in the top corner (the dance scene's anchor), fading downwards."""
    from PIL import ImageChops
    left = p.get('dir', 'left') == 'left'
    if left:
        pts = [(W * 0.0, 0), (W * 0.12, 0), (W * 1.0, H), (W * 0.15, H)]
    else:
        pts = [(W * 1.0, 0), (W * 0.88, 0), (W * 0.0, H), (W * 0.85, H)]
    mask = Image.new('L', (W, H), 0)
    ImageDraw.Draw(mask).polygon(pts, fill=c[3])
    fade = Image.linear_gradient('L').resize((W, H)).point(lambda v: 255 - int(v * 0.75))
    layer = Image.new('RGBA', (W, H), c[:3] + (255,))
    layer.putalpha(ImageChops.multiply(mask, fade))
    im.alpha_composite(layer)
    cx = W * 0.06 if left else W * 0.94
    d.ellipse([cx - W * 0.07, -W * 0.07, cx + W * 0.07, W * 0.07], fill=shade(c, 0.5, 255))


def s_note(d, im, W, H, c, p, rng):
    w = max(2, int(W * 0.1))
    if p.get('double'):
        d.ellipse([0, H * 0.7, W * 0.45, H - 1], fill=c)
        d.ellipse([W * 0.5, H * 0.6, W - 1, H * 0.9], fill=c)
        d.rectangle([W * 0.45 - w, H * 0.1, W * 0.45, H * 0.85], fill=c)
        d.rectangle([W - 1 - w, 0, W - 1, H * 0.75], fill=c)
        d.polygon([(W * 0.45 - w, H * 0.1), (W - 1, 0), (W - 1, H * 0.12), (W * 0.45 - w, H * 0.22)], fill=c)
    else:
        d.ellipse([W * 0.05, H * 0.66, W * 0.65, H - 1], fill=c)
        d.rectangle([W * 0.65 - w, 0, W * 0.65, H * 0.85], fill=c)
        d.polygon([(W * 0.65, 0), (W * 0.98, H * 0.25), (W * 0.95, H * 0.4), (W * 0.65, H * 0.2)], fill=c)


def s_figure(d, im, W, H, c, p, rng):
    """A kid: head (optional), torso, arms and legs; the pose number swings arms and legs.
    Pose 0 keeps the hands low at the sides: for the bath body the left hand lands near design (170, 425),
    inside the nail-cutter target of the zoom view."""
    pose = int(p.get('pose', 0))
    has_head = p.get('head', '1') == '1'
    flat = p.get('flat')
    line = c if flat else shade(c, 0.7, 255)
    o = 0 if flat else max(2, int(W * 0.012))
    cx = W / 2
    top = H * (0.24 if has_head else 0.04)
    body_w = W * 0.42
    limb = max(4, int(W * 0.13))
    dance = int(p.get('dance', 0))
    phase = pose * (0.8 if dance != 2 else 0.42)
    amp = {0: 0.25, 1: 1.6, 2: 2.0, 3: 1.2}[dance] if pose else 0.0
    hip_y = H * 0.62
    leg_l = H * 0.34
    for side in (-1, 1):
        spread = 0.1 + (0.35 if dance else 0.05) * abs(math.sin(phase + (0 if side < 0 else 1.3))) * (1 if pose else 0)
        hip_x = cx + side * body_w * 0.25
        fx, fy = hip_x + side * math.sin(spread) * leg_l, hip_y + math.cos(spread) * leg_l
        d.line([hip_x, hip_y, fx, fy], fill=line, width=limb + 2 * o)
        d.line([hip_x, hip_y, fx, fy], fill=c, width=limb)
        d.ellipse([fx - limb, fy - limb * 0.6, fx + limb, fy + limb * 0.6], fill=c, outline=line, width=o)
    sh_y = top + H * 0.05
    arm_l = H * 0.3
    for side in (-1, 1):
        theta = 0.35 + amp * (0.5 + 0.5 * math.sin(phase + (0.0 if side < 0 else math.pi * 0.7)))
        sx = cx + side * body_w * 0.45
        hx, hy = sx + side * math.sin(theta) * arm_l, sh_y + math.cos(theta) * arm_l
        d.line([sx, sh_y, hx, hy], fill=line, width=limb + 2 * o)
        d.line([sx, sh_y, hx, hy], fill=c, width=limb)
        d.ellipse([hx - limb * 0.8, hy - limb * 0.8, hx + limb * 0.8, hy + limb * 0.8], fill=c, outline=line, width=o)
    d.rounded_rectangle([cx - body_w / 2, top, cx + body_w / 2, hip_y + H * 0.04], radius=int(body_w * 0.3),
                        fill=c, outline=line, width=o)
    if has_head:
        r = min(W * 0.3, H * 0.12)
        hy = top - r * 0.95
        tilt = (0.15 * math.sin(phase * 1.5) * r) if dance else 0
        d.ellipse([cx + tilt - r, hy - r, cx + tilt + r, hy + r], fill=c, outline=line, width=o)
        if not flat:
            e = r * 0.14
            for side in (-1, 1):
                ex = cx + tilt + side * r * 0.4
                d.ellipse([ex - e, hy - r * 0.15 - e, ex + e, hy - r * 0.15 + e], fill=(40, 40, 40, 255))
            d.arc([cx + tilt - r * 0.45, hy - r * 0.1, cx + tilt + r * 0.45, hy + r * 0.6], 20, 160,
                  fill=(150, 40, 40, 255), width=max(2, int(r * 0.1)))


EYE_DIRS = {1: (0, 0), 2: (-1, -1), 3: (0, -1), 4: (1, -1), 5: (1, 0), 6: (1, 1), 7: (0, 1), 8: (-1, 1), 9: (-1, 0)}


def s_face(d, im, W, H, c, p, rng):
    expr = p.get('expr', 'happy')
    frame = int(p.get('frame', 1))
    line = shade(c, 0.65, 255)
    o = max(2, int(W * 0.012))
    ears = p.get('ears', '1') == '1'
    hx0, hx1 = (W * 0.12, W * 0.88) if ears else (W * 0.04, W * 0.96)
    if ears:  # ears at the sides, 55 % down (the bath ear target)
        for x in (W * 0.02, W * 0.78):
            d.ellipse([x, H * 0.42, x + W * 0.2, H * 0.68], fill=c, outline=line, width=o)
    d.ellipse([hx0, H * 0.04, hx1, H * 0.96], fill=c, outline=line, width=o)
    fw = hx1 - hx0
    cx = W / 2
    ey = H * 0.46
    er = fw * 0.085
    dx, dy = EYE_DIRS.get(frame, (0, 0)) if expr == 'look' else (0, 0)
    if expr == 'confuse':
        dx = (-1, 1, 0, 1)[(frame - 1) % 4]
    for side in (-1, 1):
        ex = cx + side * fw * 0.2
        blink = expr == 'blink' and frame in (2, 3)
        if blink or (expr == 'happy' and frame % 2 == 0):
            d.arc([ex - er, ey - er, ex + er, ey + er], 200, 340, fill=(40, 40, 40, 255), width=max(2, int(er * 0.35)))
        else:
            d.ellipse([ex - er, ey - er, ex + er, ey + er], fill=(255, 255, 255, 255), outline=(40, 40, 40, 255), width=o)
            pr = er * 0.5
            px, py = ex + dx * er * 0.45, ey + dy * er * 0.45
            d.ellipse([px - pr, py - pr, px + pr, py + pr], fill=(30, 30, 30, 255))
        if expr == 'weird' and side > 0:
            d.line([ex - er, ey - er * 1.8, ex + er, ey - er * 1.3 - frame * 2], fill=(60, 40, 20, 255), width=o * 2)
    # mouth near the chin: about 80 % down
    my, mw = H * 0.78, fw * 0.22
    mc = (160, 40, 50, 255)
    mwid = max(2, int(W * 0.02))
    if expr in ('sad',):
        d.arc([cx - mw, my, cx + mw, my + mw * 1.2], 200, 340, fill=mc, width=mwid)
        if frame % 2 == 0:
            d.ellipse([cx + fw * 0.2, ey + er * 1.2, cx + fw * 0.2 + er * 0.7, ey + er * 2.4], fill=(100, 180, 255, 255))
    elif expr in ('happy', 'blink'):
        d.chord([cx - mw, my - mw * 0.9, cx + mw, my + mw * 0.5], 0, 180, fill=mc)
    elif expr == 'confuse':
        d.line([cx - mw, my, cx + mw, my - mw * 0.3 * (1 if frame % 2 else -1)], fill=mc, width=mwid)
    elif expr == 'weird':
        d.line([(cx - mw, my), (cx - mw / 3, my - mw * 0.3), (cx + mw / 3, my + mw * 0.3), (cx + mw, my)], fill=mc,
               width=mwid)
    else:
        d.ellipse([cx - mw * 0.5, my - mw * 0.3, cx + mw * 0.5, my + mw * 0.3], fill=mc)


def s_hair(d, im, W, H, c, p, rng):
    style = int(p.get('style', 1))
    line = shade(c, 0.6, 255)
    o = max(2, int(W * 0.015))
    d.chord([W * 0.03, H * 0.02, W * 0.97, H * 0.95], 180, 360, fill=c, outline=line, width=o)
    for side in (0, 1):  # side locks
        x0 = W * 0.03 if side == 0 else W * 0.8
        d.rounded_rectangle([x0, H * 0.4, x0 + W * 0.17, H * (0.6 + 0.03 * (style % 4))], radius=int(W * 0.06),
                            fill=c, outline=line, width=o)
    for k in range(style % 5 + 2):  # fringe spikes
        x = W * (0.2 + 0.6 * k / max(1, style % 5 + 1))
        d.polygon([(x - W * 0.08, H * 0.4), (x + W * 0.08, H * 0.4), (x, H * (0.55 + 0.03 * (style % 3)))], fill=c)


def _dashed(d, W, H, col):
    w = max(2, int(min(W, H) * 0.05))
    n = 16
    for k in range(0, n, 2):
        d.arc([w, w, W - w, H - w], k * 360 / n, (k + 1) * 360 / n, fill=col, width=w)


def s_cap(d, im, W, H, c, p, rng):
    if p.get('none'):
        return _dashed(d, W, H, c)
    line = shade(c, 0.6, 255)
    o = max(2, int(W * 0.015))
    d.chord([W * 0.12, H * 0.05, W * 0.88, H * 1.25], 180, 360, fill=c, outline=line, width=o)
    d.rounded_rectangle([W * 0.02, H * 0.58, W * 0.98, H * 0.82], radius=int(H * 0.1), fill=shade(c, 0.8), outline=line,
                        width=o)
    d.ellipse([W * 0.46, H * 0.02, W * 0.54, H * 0.14], fill=shade(c, 0.7))


def s_goggles(d, im, W, H, c, p, rng):
    if p.get('none'):
        return _dashed(d, W, H, c)
    o = max(3, int(H * 0.1))
    d.line([W * 0.4, H * 0.45, W * 0.6, H * 0.45], fill=shade(c, 0.6, 255), width=o)
    for x0 in (W * 0.03, W * 0.57):
        d.ellipse([x0, H * 0.08, x0 + W * 0.4, H * 0.92], fill=(200, 230, 255, 150), outline=c, width=o)


def s_shoes(d, im, W, H, c, p, rng):
    if p.get('none'):
        return _dashed(d, W, H, c)
    line = shade(c, 0.6, 255)
    o = max(2, int(H * 0.04))
    for x0 in (W * 0.02, W * 0.53):
        d.rounded_rectangle([x0, H * 0.25, x0 + W * 0.45, H * 0.95], radius=int(H * 0.3), fill=c, outline=line, width=o)
        d.rectangle([x0 + W * 0.04, H * 0.82, x0 + W * 0.41, H * 0.95], fill=shade(c, 0.5, 255))


def s_dress(d, im, W, H, c, p, rng):
    line = shade(c, 0.6, 255)
    o = max(2, int(W * 0.015))
    sleeves = p.get('sleeves', '1') == '1'
    pts = [(W * 0.3, H * 0.02), (W * 0.7, H * 0.02), (W * 0.78, H * 0.3), (W * 0.95, H * 0.98), (W * 0.05, H * 0.98),
           (W * 0.22, H * 0.3)]
    if sleeves:
        d.polygon([(W * 0.3, H * 0.02), (W * 0.0, H * 0.25), (W * 0.12, H * 0.38), (W * 0.26, H * 0.28)], fill=c,
                  outline=line)
        d.polygon([(W * 0.7, H * 0.02), (W * 1.0, H * 0.25), (W * 0.88, H * 0.38), (W * 0.74, H * 0.28)], fill=c,
                  outline=line)
    d.polygon(pts, fill=c, outline=line)
    d.line(pts + [pts[0]], fill=line, width=o)
    d.chord([W * 0.38, H * -0.06, W * 0.62, H * 0.1], 0, 180, fill=(0, 0, 0, 0))
    for k in range(3):
        y = H * (0.45 + 0.15 * k)
        d.ellipse([W * 0.48, y, W * 0.52, y + W * 0.04], fill=shade(c, 0.6, 255))


def s_tub(d, im, W, H, c, p, rng):
    line = (120, 144, 156, 255)
    o = max(2, int(H * 0.03))
    d.chord([W * 0.02, -H * 0.6, W * 0.98, H * 0.9], 0, 180, fill=c, outline=line, width=o)
    d.rounded_rectangle([0, H * 0.08, W - 1, H * 0.22], radius=int(H * 0.07), fill=shade(c, 0.92), outline=line, width=o)
    for x in (W * 0.15, W * 0.78):
        d.rectangle([x, H * 0.85, x + W * 0.07, H - 1], fill=line)
    for _ in range(5):
        r = H * rng.uniform(0.06, 0.11)
        x = rng.uniform(W * 0.2, W * 0.8)
        d.ellipse([x - r, H * 0.05 - r, x + r, H * 0.05 + r], fill=(180, 225, 255, 200))


def s_machine(d, im, W, H, c, p, rng):
    line = (120, 130, 140, 255)
    o = max(2, int(W * 0.015))
    d.rounded_rectangle([o, o, W - 1 - o, H - 1 - o], radius=int(W * 0.08), fill=c, outline=line, width=o)
    d.rectangle([o * 2, H * 0.04, W - 2 * o, H * 0.16], fill=shade(c, 0.88))
    for k in range(3):
        x = W * (0.6 + 0.11 * k)
        d.ellipse([x, H * 0.07, x + W * 0.07, H * 0.07 + W * 0.07], fill=(80, 160, 220, 255))
    r = W * 0.36  # the porthole at the machine's (610, 280) point: 20 units below the centre
    cy = H / 2 + 20
    d.ellipse([W / 2 - r, cy - r, W / 2 + r, cy + r], fill=(90, 100, 110, 255))


def s_drum(d, im, W, H, c, p, rng):
    d.ellipse([1, 1, W - 2, H - 2], fill=(70, 80, 90, 255))
    for k, col in enumerate([c, (100, 181, 246, 255), (255, 213, 79, 255)]):
        a0 = k * 120
        d.pieslice([W * 0.1, H * 0.1, W * 0.9, H * 0.9], a0, a0 + 80, fill=col)
    d.ellipse([W * 0.4, H * 0.4, W * 0.6, H * 0.6], fill=(200, 200, 200, 255))


def s_door(d, im, W, H, c, p, rng):
    o = max(3, int(W * 0.06))
    if p.get('open'):
        d.ellipse([W * 0.55, H * 0.05, W * 0.99, H * 0.95], fill=c, outline=(96, 125, 139, 255), width=o)
        d.ellipse([W * 0.05, H * 0.05, W * 0.95, H * 0.95], outline=(96, 125, 139, 160), width=max(2, o // 3))
    else:
        d.ellipse([2, 2, W - 3, H - 3], fill=c, outline=(96, 125, 139, 255), width=o)
        d.arc([W * 0.2, H * 0.2, W * 0.6, H * 0.6], 180, 270, fill=(255, 255, 255, 200), width=o)


def s_shower(d, im, W, H, c, p, rng):
    d.rectangle([W * 0.44, 0, W * 0.56, H * 0.4], fill=shade(c, 0.7))
    d.chord([W * 0.05, H * 0.2, W * 0.95, H * 1.3], 180, 360, fill=c, outline=shade(c, 0.6), width=max(2, int(H * 0.05)))
    for k in range(7):
        x = W * (0.18 + 0.64 * k / 6)
        d.ellipse([x - 3, H * 0.58, x + 3, H * 0.7], fill=(30, 136, 229, 255))
    d.rounded_rectangle([W * 0.3, H * 0.78, W * 0.7, H * 0.98], radius=int(H * 0.08), fill=(30, 136, 229, 255))


def s_hand(d, im, W, H, c, p, rng):
    """A pointing hand; its finger points left (dir=left)."""
    line = shade(c, 0.6, 255)
    o = max(2, int(W * 0.03))
    d.rounded_rectangle([W * 0.45, H * 0.25, W * 0.95, H * 0.85], radius=int(W * 0.15), fill=c, outline=line, width=o)
    d.rounded_rectangle([W * 0.03, H * 0.32, W * 0.6, H * 0.5], radius=int(H * 0.09), fill=c, outline=line, width=o)
    d.polygon([(W * 0.0, H * 0.41), (W * 0.12, H * 0.2), (W * 0.12, H * 0.62)], fill=(229, 57, 53, 255))


def s_arrow(d, im, W, H, c, p, rng):
    direction = p.get('dir', 'down')
    o = max(2, int(min(W, H) * 0.04))
    d.rounded_rectangle([o, o, W - 1 - o, H - 1 - o], radius=int(H * 0.3), fill=c, outline=shade(c, 0.6), width=o)
    cx, cy, r = W / 2, H / 2, H * 0.28
    if direction == 'down':
        pts = [(cx - r * 1.3, cy - r * 0.6), (cx + r * 1.3, cy - r * 0.6), (cx, cy + r)]
    else:
        pts = [(cx - r * 1.3, cy + r * 0.6), (cx + r * 1.3, cy + r * 0.6), (cx, cy - r)]
    d.polygon(pts, fill=(255, 255, 255, 240))


def s_insect(d, im, W, H, c, p, rng):
    leg = max(2, int(H * 0.06))
    for k in range(3):
        x = W * (0.35 + 0.15 * k)
        d.line([x, H * 0.2, x - W * 0.08, H * 0.02], fill=c, width=leg)
        d.line([x, H * 0.8, x - W * 0.08, H * 0.98], fill=c, width=leg)
    d.ellipse([W * 0.2, H * 0.22, W * 0.85, H * 0.78], fill=c)
    d.ellipse([W * 0.02, H * 0.3, W * 0.3, H * 0.7], fill=shade(c, 0.6))
    d.ellipse([W * 0.4, H * 0.05, W * 0.75, H * 0.45], fill=(220, 240, 255, 150))


def s_thorn(d, im, W, H, c, p, rng):
    d.polygon([(W * 0.02, H * 0.5), (W * 0.98, H * 0.2), (W * 0.98, H * 0.8)], fill=c)


def s_cut(d, im, W, H, c, p, rng):
    w = max(3, int(H * 0.22))
    d.line([W * 0.08, H * 0.7, W * 0.92, H * 0.3], fill=c, width=w)
    for k in range(4):
        x = W * (0.25 + 0.17 * k)
        y = H * (0.62 - 0.09 * k * 1.9)
        d.line([x - W * 0.04, y - H * 0.2, x + W * 0.04, y + H * 0.2], fill=shade(c, 0.7), width=max(2, w // 3))


def s_comb(d, im, W, H, c, p, rng):
    d.rounded_rectangle([W * 0.02, H * 0.05, W * 0.98, H * 0.4], radius=int(H * 0.12), fill=c)
    for k in range(16):
        x = W * (0.06 + 0.88 * k / 15)
        d.rectangle([x - W * 0.012, H * 0.35, x + W * 0.012, H * 0.95], fill=c)


def s_tweezers(d, im, W, H, c, p, rng):
    """Held at the lower left, tips at the upper right where the tweezers pick."""
    w = max(3, int(W * 0.07))
    opened = p.get('open') == '1'
    spread = 0.16 if opened else 0.02
    for s in (-1, 1):
        d.line([W * 0.12, H * 0.88, W * (0.8 + s * spread), H * (0.2 - s * spread)], fill=c, width=w)
    d.ellipse([W * 0.05, H * 0.8, W * 0.2, H * 0.95], fill=shade(c, 0.6, 255))


def s_tube(d, im, W, H, c, p, rng):
    d.polygon([(W * 0.02, H * 0.1), (W * 0.7, H * 0.2), (W * 0.7, H * 0.8), (W * 0.02, H * 0.9)], fill=c,
              outline=(120, 120, 120, 255))
    d.rectangle([W * 0.7, H * 0.3, W * 0.95, H * 0.7], fill=(66, 165, 245, 255))


def s_stick(d, im, W, H, c, p, rng):
    d.rectangle([W * 0.4, H * 0.1, W * 0.6, H * 0.9], fill=(144, 202, 249, 255))
    for y0 in (0, H * 0.82):
        d.ellipse([W * 0.05, y0, W * 0.95, y0 + H * 0.18], fill=c, outline=(200, 200, 200, 255))


def s_cutter(d, im, W, H, c, p, rng):
    line = shade(c, 0.6, 255)
    d.rounded_rectangle([W * 0.25, H * 0.3, W * 0.75, H * 0.98], radius=int(W * 0.2), fill=c, outline=line, width=3)
    gap = 0.12 if p.get('open', '1') == '1' else 0.0
    d.polygon([(W * 0.3, H * 0.32), (W * 0.7, H * 0.32), (W * 0.6, H * 0.02), (W * 0.4, H * 0.02)], fill=shade(c, 0.8))
    d.rectangle([W * 0.3, H * 0.1, W * 0.7, H * (0.1 + gap) + 1], fill=(0, 0, 0, 0))


def s_toothbrush(d, im, W, H, c, p, rng):
    d.rounded_rectangle([W * 0.3, H * 0.25, W * 0.7, H * 0.98], radius=int(W * 0.2), fill=c)
    d.rectangle([W * 0.15, H * 0.02, W * 0.85, H * 0.25], fill=(255, 255, 255, 255), outline=(180, 180, 180, 255))
    for k in range(5):
        y = H * (0.04 + 0.04 * k)
        d.line([W * 0.15, y, W * 0.85, y], fill=(144, 202, 249, 255), width=1)


def s_ear(d, im, W, H, c, p, rng):
    line = shade(c, 0.6, 255)
    o = max(3, int(W * 0.015))
    d.ellipse([W * 0.05, H * 0.02, W * 0.95, H * 0.98], fill=c, outline=line, width=o)
    d.arc([W * 0.2, H * 0.12, W * 0.85, H * 0.85], 180, 90, fill=line, width=o * 3)
    d.ellipse([W * 0.38, H * 0.38, W * 0.62, H * 0.62], fill=shade(c, 0.7))


def s_bighand(d, im, W, H, c, p, rng):
    """The hand seen from above, fingers pointing down, thumb on the left (the bath's nail points)."""
    line = shade(c, 0.6, 255)
    o = max(3, int(W * 0.012))
    d.rounded_rectangle([W * 0.22, H * 0.2, W * 0.95, H * 0.98], radius=int(W * 0.15), fill=c, outline=line, width=o)
    # fingers reach the nail points (design -> picture: x - 70, 990 - y)
    for nx, ny in ((160, 600), (345, 425), (465, 455), (550, 510), (585, 600)):
        x, y = nx - 70, 990 - ny
        d.rounded_rectangle([x - W * 0.07, H * 0.3, x + W * 0.07, y + H * 0.02], radius=int(W * 0.06), fill=c,
                            outline=line, width=o)


def s_nail(d, im, W, H, c, p, rng):
    d.rounded_rectangle([W * 0.08, H * 0.05, W * 0.92, H * 0.95], radius=int(min(W, H) * 0.35), fill=c,
                        outline=(190, 170, 140, 255), width=max(2, int(W * 0.05)))


def s_mouth(d, im, W, H, c, p, rng):
    d.ellipse([W * 0.02, H * 0.02, W * 0.98, H * 0.98], fill=c, outline=shade(c, 0.6, 255), width=max(3, int(W * 0.02)))
    d.ellipse([W * 0.1, H * 0.15, W * 0.9, H * 0.85], fill=(90, 20, 30, 255))
    d.ellipse([W * 0.3, H * 0.55, W * 0.7, H * 0.82], fill=(230, 120, 130, 255))


def s_teeth(d, im, W, H, c, p, rng):
    n = 8
    for row, (y0, y1) in enumerate(((0.03, 0.49), (0.51, 0.97))):
        for k in range(n):
            x0 = W * (0.02 + 0.96 * k / n)
            d.rounded_rectangle([x0 + 2, H * y0, x0 + W * 0.96 / n - 2, H * y1], radius=int(W * 0.02), fill=c,
                                outline=shade(c, 0.7, 255), width=2)


def s_speaker(d, im, W, H, c, p, rng):
    d.rounded_rectangle([2, 2, W - 3, H - 3], radius=int(W * 0.08), fill=c, outline=shade(c, 1.5, 255), width=4)
    for cy, r in ((0.28, 0.2), (0.65, 0.36)):
        d.ellipse([W / 2 - W * r, H * cy - W * r, W / 2 + W * r, H * cy + W * r], fill=(20, 20, 20, 255))


def s_woofer(d, im, W, H, c, p, rng):
    cy, r = (0.28, 0.2) if p.get('part') == 'top' else (0.65, 0.36)
    d.ellipse([W / 2 - W * r, H * cy - W * r, W / 2 + W * r, H * cy + W * r], fill=c, outline=shade(c, 0.5, 255),
              width=max(3, int(W * 0.03)))
    d.ellipse([W / 2 - W * r * 0.35, H * cy - W * r * 0.35, W / 2 + W * r * 0.35, H * cy + W * r * 0.35],
              fill=shade(c, 0.6))


def s_radio(d, im, W, H, c, p, rng):
    d.line([W * 0.25, H * 0.25, W * 0.1, H * 0.0], fill=(90, 90, 90, 255), width=max(2, int(W * 0.02)))
    d.rounded_rectangle([2, H * 0.2, W - 3, H - 3], radius=int(H * 0.15), fill=c, outline=shade(c, 0.6), width=3)
    r = H * 0.28
    d.ellipse([W * 0.1, H * 0.6 - r, W * 0.1 + 2 * r, H * 0.6 + r], fill=(50, 50, 50, 255))
    d.rectangle([W * 0.55, H * 0.38, W * 0.9, H * 0.55], fill=(255, 241, 118, 255))


def s_spinner(d, im, W, H, c, p, rng):
    w = max(3, int(W * 0.12))
    for k in range(8):
        a = k * 45
        d.arc([w / 2, w / 2, W - w / 2, H - w / 2], a, a + 30, fill=c[:3] + (int(60 + 195 * k / 7),), width=w)


SHAPES = {name[2:]: fn for name, fn in globals().items() if name.startswith('s_')}


# ---------------------------------------------------------------- label and render

def draw_label(im, text):
    """Prints text centred, as large as fits, with an outline so that it reads on any colour."""
    if not text:
        return
    W, H = im.size
    d = ImageDraw.Draw(im)
    best = None
    size = max(8, min(110, int(H * 0.3), int(W * 0.22)))
    words = text.split()
    while size >= 7:
        f = font(size)
        lines = _wrap(d, words, f, W * 0.92)
        stroke = max(1, size // 10)
        box = d.multiline_textbbox((0, 0), '\n'.join(lines), font=f, align='center', stroke_width=stroke, spacing=2)
        if box[2] - box[0] <= W * 0.96 and box[3] - box[1] <= H * 0.9:
            best = (f, lines, stroke, box)
            break
        size -= 1
    if best is None:  # tiny picture: print what fits, smallest size
        f = font(7)
        best = (f, [text], 1, d.multiline_textbbox((0, 0), text, font=f, stroke_width=1))
    f, lines, stroke, box = best
    tw, th = box[2] - box[0], box[3] - box[1]
    x, y = (W - tw) / 2 - box[0], (H - th) / 2 - box[1]
    d.multiline_text((x, y), '\n'.join(lines), font=f, fill=(255, 255, 255, 255), align='center', stroke_width=stroke,
                     stroke_fill=(20, 20, 20, 255), spacing=2)


def _wrap(d, words, f, width):
    lines, cur = [], ''
    for w in words:
        trial = (cur + ' ' + w).strip()
        if not cur or d.textlength(trial, font=f) <= width:
            cur = trial
        else:
            lines.append(cur)
            cur = w
    if cur:
        lines.append(cur)
    return lines


def render(entry, params):
    """The picture of a manifest entry as an RGBA image of its manifest size."""
    w, h = entry.width, entry.height
    ss = 2 if w * h <= 250_000 else 1
    W, H = w * ss, h * ss
    im = Image.new('RGBA', (W, H), (0, 0, 0, 0))
    d = ImageDraw.Draw(im)
    fn = SHAPES.get(entry.shape)
    if fn is None:
        raise ValueError('%s: unknown shape %r' % (entry.name, entry.shape))
    fn(d, im, W, H, rgba(entry.colour), params, seeded(entry.name))
    if ss != 1:
        im = im.resize((w, h), Image.LANCZOS)
    draw_label(im, entry.label)
    return im


def save_png(im, path):
    im.save(path, format='PNG', optimize=False, compress_level=6)


def save_jpg(im, path):
    bg = Image.new('RGB', im.size, (255, 255, 255))
    bg.paste(im, mask=im.getchannel('A'))
    bg.save(path, format='JPEG', quality=88, optimize=False, progressive=False, subsampling=0)
