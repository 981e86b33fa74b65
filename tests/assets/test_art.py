#!/usr/bin/python3
"""Checks what the generated pictures show (ctest label "assets"): no captions, one palette, and the
pictures the scenes lay on one another lining up at the scenes' positions.

    /usr/bin/python3 test_art.py --pack BUILD/assets [TestCase ...]

Positions are the scenes' design points (768 x 1024 canvas, y up, pictures anchored at their centre);
per-axis scale makes one picture pixel one design unit, base scale 1.0625 units in x and 0.944 in y.
"""
import argparse
import io
import math
import os
import plistlib
import re
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.normpath(os.path.join(HERE, '..', '..', 'tools', 'assets'))
sys.dont_write_bytecode = True
sys.path.insert(0, TOOLS)

import manifest  # noqa: E402
from PIL import Image, ImageChops  # noqa: E402

PACK = None
ENTRIES = manifest.load()
BY_NAME = {e.name: e for e in ENTRIES}
AXIS = (1.0, 1.0)
BASE = ((320 / 768 + 480 / 1024) / 2 / (320 / 768), (320 / 768 + 480 / 1024) / 2 / (480 / 1024))

_cache = {}


def picture(name):
    """A loose picture of the pack, or a sheet frame rebuilt at its source size (RGBA)."""
    if name in _cache:
        return _cache[name]
    e = BY_NAME[name]
    if e.kind == 'picture':
        im = Image.open(os.path.join(PACK, name)).convert('RGBA')
    else:
        sheet = BY_NAME[e.sheet]
        with open(os.path.join(PACK, sheet.name), 'rb') as f:
            fr = plistlib.load(f)['frames'][name]
        nums = lambda t: [int(v) for v in re.findall(r'-?\d+', t)]  # noqa: E731
        x, y, w, h = nums(fr['frame'])
        sx, sy, _, _ = nums(fr['sourceColorRect'])
        W, H = nums(fr['sourceSize'])
        src = Image.open(os.path.join(PACK, sheet.sheet_picture)).convert('RGBA')
        im = Image.new('RGBA', (W, H), (0, 0, 0, 0))
        im.paste(src.crop((x, y, x + w, y + h)), (sx, sy))
    _cache[name] = im
    return im


class Placed:
    """A pack picture where a scene puts it: centre (x, y) in design points, scale in units per pixel."""

    def __init__(self, name, x, y, units=AXIS):
        self.im = picture(name)
        self.name, self.x, self.y, self.ux, self.uy = name, x, y, units[0], units[1]

    def pixel(self, X, Y):
        px = (X - self.x) / self.ux + self.im.width / 2
        py = self.im.height / 2 - (Y - self.y) / self.uy
        return int(px), int(py)

    def alpha(self, X, Y):
        px, py = self.pixel(X, Y)
        if not (0 <= px < self.im.width and 0 <= py < self.im.height):
            return 0
        return self.im.getpixel((px, py))[3]

    def rgb(self, X, Y):
        return self.im.getpixel(self.pixel(X, Y))[:3]


def opaque(placed, X, Y, limit=200):
    return placed.alpha(X, Y) >= limit


class Captions(unittest.TestCase):
    def test_no_picture_prints_its_label(self):
        """Rendering a picture with another label gives the same pixels as the pack's file."""
        import art
        seen = set()
        for e in ENTRIES:
            if e.kind != 'picture' or not e.name.endswith('.png') or e.shape in seen:
                continue
            seen.add(e.shape)  # one picture per drawing
            relabelled = manifest.Entry(e.name, e.kind, e.sheet, e.width, e.height, e.shape, e.colour,
                                        'WWWW MMMM 8888', e.params)
            with self.subTest(e.name):
                drawn = art.render(relabelled, manifest.parse_params(e.params))
                buf = io.BytesIO()
                drawn.save(buf, format='PNG')
                again = Image.open(buf).convert('RGBA')
                self.assertEqual(again.tobytes(), picture(e.name).tobytes())
        self.assertGreater(len(seen), 40)

    def test_colours_are_palette_names(self):
        from art.style import PALETTE
        for e in ENTRIES:
            if e.kind in manifest.IMAGE_KINDS:
                self.assertIn(e.colour, PALETTE, e.name)


# The bath scene's positions.
SPONGE_DIRT = [(230, 460), (395, 500), (320, 500), (340, 450), (290, 390), (350, 370), (290, 250), (300, 180),
               (370, 230)]
CUTS = [(260, 495), (320, 380), (300, 225), (360, 270)]
INSECTS = [(350, 400), (280, 490), (370, 500)]
THORNS = [(270, 520), (410, 450), (265, 395), (380, 270), (290, 205)]
HAIR_DIRT = [(220, 750), (270, 770), (300, 830), (350, 820), (400, 820), (450, 760)]
SOAP_DIRT = [(340, 650), (400, 590), (270, 590), (340, 550)]


class BathOverlays(unittest.TestCase):
    def setUp(self):
        self.body = Placed('CHARACTER_1_BODY.png', 300, 350)
        self.vest = Placed('BATH_INNER_DRESS_CHAR1.png', 322, 415)
        self.cloth = Placed('Wash-Cloth_char1.png', 318, 370)
        self.face = Placed('char1_sad_face.png', 340, 700, BASE)

    def test_dirt_insects_thorns_and_cuts_lie_on_the_body(self):
        for group, points in (('sponge dirt', SPONGE_DIRT), ('cuts', CUTS), ('insects', INSECTS),
                              ('thorns', THORNS)):
            for X, Y in points:
                self.assertTrue(opaque(self.body, X, Y), '%s at (%d, %d) is off the body' % (group, X, Y))

    def test_the_vest_and_the_clothes_sit_on_the_torso(self):
        for X, Y in ((322, 440), (322, 360), (260, 450), (390, 450)):
            self.assertTrue(opaque(self.body, X, Y) and opaque(self.vest, X, Y) and opaque(self.cloth, X, Y),
                            (X, Y))
        # nothing of the vest or the clothes hangs in the air beside the body
        for placed in (self.vest, self.cloth):
            im = placed.im
            outside = 0
            for py in range(0, im.height, 6):
                for px in range(0, im.width, 6):
                    if im.getpixel((px, py))[3] > 200:
                        X = placed.x + (px - im.width / 2) * placed.ux
                        Y = placed.y - (py - im.height / 2) * placed.uy
                        on = [opaque(self.body, X + dx, Y + dy, 1) or opaque(self.face, X + dx, Y + dy, 1)
                              for dx in (-10, 0, 10) for dy in (-10, 0, 10)]  # clothes are a bit wider
                        if not any(on):
                            outside += 1
            self.assertLess(outside, 12, placed.name)

    def test_face_features_meet_the_targets_and_the_dirt(self):
        self.assertTrue(opaque(self.face, 203, 683), 'no ear at the ear target')
        self.assertTrue(opaque(self.face, 340, 600), 'no face at the mouth')
        for X, Y in HAIR_DIRT + SOAP_DIRT:
            self.assertTrue(opaque(self.face, X, Y), (X, Y))
        self.assertTrue(opaque(self.face, 330, 560) and opaque(self.body, 330, 560), 'the head floats above the neck')
        hair = self.face.rgb(300, 840)
        skin = self.face.rgb(340, 640)
        self.assertLess(sum(hair), sum(skin) - 150, 'the hair dirt should lie on hair, darker than the skin')

    def test_ring_drum_and_door_sit_on_the_porthole(self):
        machine = Placed('Washing-Machine.png', 610, 300)
        ring = Placed('washing_machine_part1.png', 610, 280, BASE)
        drum = Placed('washing_machine_part2.png', 610, 280, BASE)
        dark = lambda rgb: sum(rgb) < 330  # noqa: E731
        self.assertTrue(dark(machine.rgb(610, 280)), 'no porthole where the drum goes')
        im = ring.im
        for k in range(16):  # round the ring: its rim lies on the machine's porthole edge
            a = 2 * math.pi * k / 16
            for f, want in ((0.97, 'on'), (1.12, 'off')):
                r = im.width / 2 * f
                X = 610 + math.cos(a) * r * BASE[0] * 0.98
                Y = 280 + math.sin(a) * r * BASE[1] * 0.98
                if want == 'on':
                    self.assertTrue(opaque(ring, X, Y), (k, 'ring'))
                else:  # just outside the ring the machine's face is light, not the dark well
                    self.assertFalse(dark(machine.rgb(X, Y)), (k, 'the well shows outside the ring'))
        self.assertTrue(opaque(drum, 610, 280) and ring.alpha(610, 280) == 0, 'the drum must show through the ring')

    def test_the_hand_lies_in_the_nail_target(self):
        hits = sum(opaque(self.body, X, Y) for X in range(150, 251, 10) for Y in range(380, 461, 10))
        self.assertGreater(hits, 8)


class ZoomOverlays(unittest.TestCase):
    def test_woofer_cones_lie_on_the_speaker_holes(self):
        for part in ('Top', 'Bottom'):
            cabinet = Placed('Speaker.png', 143, 363, BASE)
            cone = Placed('Speaker_Woffer_%s.png' % part, 143, 363, BASE)
            x0, y0, x1, y1 = cone.im.getchannel('A').getbbox()
            self.assertLess((x1 - x0) * (y1 - y0), cone.im.width * cone.im.height / 2, part)  # a cone, not a cabinet
            cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
            for dx, dy in ((0, 0), (0.42, 0), (-0.42, 0), (0, 0.42), (0, -0.42)):
                px, py = int(cx + dx * (x1 - x0)), int(cy + dy * (y1 - y0))
                self.assertLess(sum(cabinet.im.getpixel((px, py))[:3]), 250, (part, dx, dy))  # the hole is dark


    def test_ear_spots_lie_on_the_ear(self):
        ear = Placed('Ear-Zoom-View.png', 384, 620, (1.1, 1.0))
        for X, Y in ((240, 610), (350, 460), (500, 460), (500, 730)):
            self.assertTrue(opaque(ear, X, Y), (X, Y))

    def test_nails_and_tips_lie_on_the_fingers(self):
        hand = Placed('Nail_Hand.png', 370, 680)
        for X, Y in ((160, 600), (345, 425), (465, 455), (550, 510), (585, 600)):
            self.assertTrue(opaque(hand, X, Y), 'nail (%d, %d)' % (X, Y))
        # the long nails reach past the fingertips, where the clipped ends are
        for X, Y in ((145, 580), (345, 410), (470, 435), (550, 500), (595, 590)):
            near = [hand.alpha(X + dx, Y + dy) > 200 for dx in (-20, 0, 20) for dy in (-20, 0, 20)]
            self.assertTrue(any(near), 'tip (%d, %d)' % (X, Y))

    def test_foam_spots_lie_on_the_teeth_inside_the_mouth(self):
        teeth = Placed('Dirty-Teeth.png', 370, 550)
        mouth = Placed('Mouth.png', 370, 640, BASE)
        for i in range(15):
            for Y in (620, 545):
                X = 130 + 35 * i  # a 44-unit spot: it must meet the teeth, not only its centre
                near = [opaque(teeth, X + dx, Y + dy) for dx in (-8, 0, 8) for dy in (-8, 0, 8)]
                self.assertGreater(sum(near), 4, (X, Y))
        # no tooth shows outside the mouth: every visible pixel of the teeth lies on the mouth's picture
        im = teeth.im
        off = [(px, py) for py in range(0, im.height, 3) for px in range(0, im.width, 3)
               if im.getpixel((px, py))[3] > 24
               and not opaque(mouth, teeth.x + (px - im.width / 2), teeth.y - (py - im.height / 2))]
        self.assertEqual(off, [])

    def test_close_ups_are_seen_through_the_lens(self):
        """The ear, hand and mouth close-ups are round views that stay inside the magnifier's lens where the
        scene puts it, and fill most of the part of the lens their picture can reach."""
        glass = picture('Magnifying-Glass.png')
        lens_r = glass.width / 2 * 0.84  # the lens's inner edge, in magnifier pixels
        for name, at, units, lens_at in (('Ear-Zoom-View.png', (384, 620), (1.1, 1.0), (384, 505)),
                                         ('Nail_Hand.png', (370, 680), AXIS, (384, 530)),
                                         ('Mouth.png', (370, 640), BASE, (384, 530))):
            view = Placed(name, at[0], at[1], units)
            im = view.im
            inside = outside = reachable = 0
            for py in range(0, im.height, 4):
                for px in range(0, im.width, 4):
                    X = view.x + (px - im.width / 2) * view.ux
                    Y = view.y - (py - im.height / 2) * view.uy
                    in_lens = math.hypot((X - lens_at[0]) / BASE[0], (Y - lens_at[1]) / BASE[1]) < lens_r
                    shown = im.getpixel((px, py))[3] > 200
                    reachable += in_lens
                    inside += shown and in_lens
                    outside += shown and not in_lens
            with self.subTest(name):
                self.assertLess(outside, 0.005 * reachable, 'spills outside the lens')
                self.assertGreater(inside, 0.8 * reachable, 'leaves the lens empty')


def boy_layers(dress=1, hair=1, goggles=1, cap=3, shoes=1):
    hair_at = (402, 717) if hair == 4 else (395, 723)
    return {
        'body': Placed('Boy_Body.png', 376, 350), 'face': Placed('Boy_Face.png', 397, 715),
        'dress': Placed('Boy_Dress%d.png' % dress, 398, 371),
        'hair': Placed('Boy_Hair%d.png' % hair, hair_at[0], hair_at[1], (0.9, 1.0) if hair == 8 else AXIS),
        'goggles': Placed('Googles%d.png' % goggles, 407, 672, BASE),
        'cap': Placed('Boy_Cap%d.png' % cap, 422, 859, BASE),
        'shoes': Placed('Boy_Shoes%d.png' % shoes, 416, 163),
    }


def eyes(face):
    """Design points of the face's two eyes: the white blobs in its upper middle."""
    im = face.im
    whites = [(x, y) for y in range(im.height // 3, im.height * 3 // 4, 2) for x in range(0, im.width, 2)
              if im.getpixel((x, y))[3] > 250 and min(im.getpixel((x, y))[:3]) > 245]
    left = [p for p in whites if p[0] < im.width / 2]
    right = [p for p in whites if p[0] >= im.width / 2]

    def centre(ps):
        x = sum(p[0] for p in ps) / len(ps)
        y = sum(p[1] for p in ps) / len(ps)
        return face.x + (x - im.width / 2) * face.ux, face.y - (y - im.height / 2) * face.uy
    return centre(left), centre(right)


class DressUpOverlays(unittest.TestCase):
    def test_hair_frames_the_face_and_leaves_the_eyes_free(self):
        face = Placed('Boy_Face.png', 397, 715)
        for n in range(1, 11):
            L = boy_layers(hair=n)
            for X, Y in eyes(face):
                self.assertEqual(L['hair'].alpha(X, Y), 0, 'hair %d covers an eye' % n)
            self.assertTrue(opaque(L['hair'], 397, 830), 'hair %d leaves the top of the head bare' % n)

    def test_goggles_lenses_sit_on_the_eyes(self):
        face = Placed('Boy_Face.png', 397, 715)
        for n in (1, 2, 3, 4, 5, 6, 8, 9, 10):
            g = boy_layers(goggles=n)['goggles']
            for X, Y in eyes(face):
                # the eye is seen through the glass (see-through, not the solid frame) all round its middle
                for dx, dy in ((0, 0), (-14, 0), (14, 0), (0, -14), (0, 14)):
                    a = g.alpha(X + dx, Y + dy)
                    self.assertTrue(100 < a < 250, 'goggles %d: no glass at (%d, %d)' % (n, X + dx, Y + dy))

    def test_caps_sit_on_the_head_above_the_eyes(self):
        face = Placed('Boy_Face.png', 397, 715)
        for n in (3, 4, 5, 6, 7, 8, 10, 11, 12):
            c = boy_layers(cap=n)['cap']
            self.assertTrue(opaque(c, 397, 830) and opaque(c, 397, 880), 'cap %d is not on the head' % n)
            for X, Y in eyes(face):
                self.assertEqual(c.alpha(X, Y), 0, 'cap %d covers an eye' % n)

    def test_dresses_cover_the_torso_and_shoes_the_feet(self):
        body = Placed('Boy_Body.png', 376, 350)
        for n in range(1, 11):
            L = boy_layers(dress=n, shoes=n if n != 7 else 1)
            for X, Y in ((397, 500), (397, 400), (360, 250), (462, 250)):
                self.assertTrue(opaque(L['dress'], X, Y), 'dress %d leaves (%d, %d) bare' % (n, X, Y))
            feet = [(X, Y) for X in range(226, 527, 4) for Y in range(120, 176, 4) if opaque(body, X, Y)]
            self.assertGreater(len(feet), 50)
            covered = sum(opaque(L['shoes'], X, Y, 100) for X, Y in feet)
            self.assertGreater(covered / len(feet), 0.9, 'shoes %d' % n)


def alpha_box(im, level=128):
    return im.getchannel('A').point(lambda v: 255 if v > level else 0).getbbox()


class Registration(unittest.TestCase):
    def test_expression_frames_keep_the_head_in_place(self):
        base = picture('char1_sad_face.png').getchannel('A').point(lambda v: 255 if v > 128 else 0)
        frames = [e.name for e in ENTRIES if e.kind == 'frame' and e.sheet.startswith('char1_')]
        self.assertEqual(len(frames), 31)
        for name in frames:
            a = picture(name).getchannel('A').point(lambda v: 255 if v > 128 else 0)
            differ = ImageChops.difference(a, base).histogram()[255]
            self.assertLess(differ, 0.01 * base.width * base.height, name)

    def test_title_kid_frames_keep_the_body_in_place(self):
        """Only the arms and the head move while the kid scrubs: the middle of the chest stays put."""
        chests = set()
        for n in range(1, 5):
            im = picture('MainScreen_Char1_Anim_%d.png' % n)
            chest = im.crop((im.width // 2 - 24, 250, im.width // 2 + 24, 330)).getchannel('A')
            self.assertEqual(chest.getextrema()[0], 255, n)  # it is there ...
            chests.add(im.crop((im.width // 2 - 24, 250, im.width // 2 + 24, 330)).tobytes())
        self.assertEqual(len(chests), 1)  # ... and the same in every frame

    def test_swapped_pictures_keep_their_outline(self):
        for a, b in (('Dirty-Teeth.png', 'Clean-Teeth.png'), ('Light_1.png', 'Light_12.png'),
                     ('Light_2.png', 'Light_22.png')):
            self.assertEqual(alpha_box(picture(a), 0), alpha_box(picture(b), 0), (a, b))


# The most a pixel of the outermost row or column may show of a drawing that is not full-bleed. A
# shape whose outline ends a pixel or more inside the canvas leaves only the shrink filter's faint
# fringe there (under 3 %); one that reaches the edge shows its outline at full strength, and one
# that only grazes it shows about half. 24 (under 10 %, too faint to see on any background) lies
# well between, so a drawing that touches its edge fails and anti-aliasing alone never does.
EDGE_ALPHA = 24


def edge_alpha(im):
    """The strongest alpha of each side's outermost pixels: top, bottom, left, right."""
    a = im.getchannel('A')
    w, h = a.size
    return {side: a.crop(box).getextrema()[1] for side, box in
            (('top', (0, 0, w, 1)), ('bottom', (0, h - 1, w, h)), ('left', (0, 0, 1, h)), ('right', (w - 1, 0, w, h)))}


class Edges(unittest.TestCase):
    def test_drawings_lie_inside_their_canvas(self):
        """Only full-bleed art (backdrops, screen overlays, the stretched box) may reach the canvas edge."""
        import art
        bleed = art.full_bleed()
        checked = 0
        for e in ENTRIES:
            if e.kind not in manifest.IMAGE_KINDS or e.shape in bleed:
                continue
            checked += 1
            touching = {side: a for side, a in edge_alpha(picture(e.name)).items() if a > EDGE_ALPHA}
            with self.subTest(e.name):
                self.assertEqual(touching, {}, '%s (%s) touches its canvas edge' % (e.name, e.shape))
        self.assertGreater(checked, 250)

    def test_full_bleed_art_is_what_fills_a_screen_or_a_box(self):
        """Marking a drawing full-bleed is for art that fills its canvas: each such picture is screen-sized
        or the stretched box, and reaches its edges."""
        import art
        for e in ENTRIES:
            if e.kind in manifest.IMAGE_KINDS and e.shape in art.full_bleed():
                with self.subTest(e.name):
                    self.assertTrue(e.width >= 320 and e.height >= 480 or e.shape == 'ui.edit_box', e.name)
                    self.assertTrue(all(a > EDGE_ALPHA for a in edge_alpha(picture(e.name)).values()), e.name)

    def test_the_check_sees_a_drawing_cut_by_its_edge(self):
        """A circle pushed past the right edge fails; the same circle a little inside passes."""
        from art.style import Canvas
        for cx, cut in ((56, True), (44, False)):
            c = Canvas(64, 64, 'red')
            c.circle(cx, 32, 14, 'red')
            sides = edge_alpha(c.picture())
            self.assertEqual(sides['right'] > EDGE_ALPHA, cut, (cx, sides))
            self.assertLessEqual(sides['left'], EDGE_ALPHA)


DANCES = {1: [1, 2, 3, 4, 5, 6, 7, 8], 2: list(range(2, 31, 2)), 3: list(range(2, 19, 2))}


def frames(d):
    return [picture('Char1_Step%d_Move_%d.png' % (d, n)) for n in DANCES[d]]


def change(a, b):
    """The share of pixels whose coverage differs between two frames."""
    d = ImageChops.difference(a.getchannel('A'), b.getchannel('A')).point(lambda v: 255 if v > 128 else 0)
    return d.histogram()[255] / (a.width * a.height)


class Dances(unittest.TestCase):
    def test_feet_stay_on_the_floor(self):
        for d in (1, 2):
            bottoms = {alpha_box(im)[3] for im in frames(d)}
            self.assertLessEqual(max(bottoms) - min(bottoms), 4, d)
        hops = [alpha_box(im)[3] for im in frames(3)]
        self.assertLessEqual(max(hops), max(alpha_box(im)[3] for im in frames(1)) + 4)
        self.assertGreater(max(hops) - min(hops), 10, 'the star jumps do not leave the floor')

    def test_every_frame_moves_and_smoothly(self):
        for d, loop in ((1, True), (2, False), (3, True)):
            fs = frames(d)
            pairs = list(zip(fs, fs[1:] + (fs[:1] if loop else [])))
            steps = [change(a, b) for a, b in pairs]
            with self.subTest(dance=d):
                self.assertGreater(min(steps), 0.002, 'two frames in a row are the same')
                median = sorted(steps)[len(steps) // 2]
                self.assertLess(max(steps), 2.5 * median, 'one step jumps: %s' % [round(v, 3) for v in steps])
                widest = max(change(a, b) for a in fs for b in fs)
                self.assertGreater(widest, 1.5 * median, 'the figure hardly moves through the dance')

    def test_the_three_dances_differ(self):
        mids = {d: frames(d)[len(DANCES[d]) // 2] for d in DANCES}
        for a, b in ((1, 2), (2, 3), (1, 3)):
            self.assertGreater(change(mids[a], mids[b]), 0.01, (a, b))


if __name__ == '__main__':
    ap = argparse.ArgumentParser()
    ap.add_argument('--pack', required=True)
    ap.add_argument('--info')
    args, rest = ap.parse_known_args()
    PACK = os.path.abspath(args.pack)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)
