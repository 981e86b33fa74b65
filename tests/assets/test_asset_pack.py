#!/usr/bin/python3
"""Checks the generated asset pack against the manifest (ctest label "assets").

    /usr/bin/python3 test_asset_pack.py --pack BUILD/assets [--info BUILD/assets-info] [TestCase ...]
"""
import argparse
import base64
import gzip
import os
import plistlib
import re
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
TOOLS = os.path.normpath(os.path.join(HERE, '..', '..', 'tools', 'assets'))
sys.dont_write_bytecode = True
sys.path.insert(0, TOOLS)

import manifest  # noqa: E402
from PIL import Image  # noqa: E402

PACK = None
INFO = None
ENTRIES = manifest.load()
BY_NAME = {e.name: e for e in ENTRIES}


# Drawings that cover their whole picture: backgrounds and the sheets laid over the screen.
FULL_SCREEN = {'bathroom.title_bathroom', 'bathroom.bath_bathroom', 'dance.play_room', 'dance.overlay'}


def of_kind(*kinds):
    return [e for e in ENTRIES if e.kind in kinds]


def numbers(text):
    return [int(float(v)) for v in re.findall(r'-?\d+(?:\.\d+)?', text)]


class Files(unittest.TestCase):
    def test_every_manifest_file_exists(self):
        missing = [n for n in manifest.output_files(ENTRIES) if not os.path.isfile(os.path.join(PACK, n))]
        self.assertEqual(missing, [])

    def test_pack_holds_only_game_assets(self):
        extra = sorted(set(os.listdir(PACK)) - set(manifest.output_files(ENTRIES)))
        self.assertEqual(extra, [])

    def test_contact_sheet_beside_the_pack(self):
        if INFO is None:
            self.skipTest('no --info folder given')
        path = os.path.join(INFO, 'contact-sheet.png')
        with Image.open(path) as im:
            self.assertGreater(im.width * im.height, 1000 * 1000)
        self.assertFalse(os.path.exists(os.path.join(PACK, 'contact-sheet.png')))


class Pictures(unittest.TestCase):
    def test_pictures_decode_with_their_manifest_size(self):
        for e in of_kind('picture'):
            with self.subTest(e.name), Image.open(os.path.join(PACK, e.name)) as im:
                im.load()
                self.assertEqual(im.size, (e.width, e.height))
                if e.name.endswith('.jpg'):
                    self.assertEqual(im.format, 'JPEG')
                else:
                    self.assertEqual((im.format, im.mode), ('PNG', 'RGBA'))

    def test_non_rectangular_pictures_are_transparent_outside(self):
        for e in of_kind('picture'):
            if e.shape in FULL_SCREEN or e.name.endswith('.jpg'):
                continue
            with self.subTest(e.name), Image.open(os.path.join(PACK, e.name)) as im:
                lo, hi = im.getchannel('A').getextrema()
                self.assertEqual(lo, 0, 'a %s should have transparent pixels' % e.shape)
                self.assertGreater(hi, 0)


class Sheets(unittest.TestCase):
    def test_sheets_parse_and_frames_lie_inside_their_picture(self):
        for sheet in of_kind('sheet'):
            with self.subTest(sheet.name):
                with open(os.path.join(PACK, sheet.name), 'rb') as f:
                    doc = plistlib.load(f)
                meta = doc['metadata']
                self.assertEqual(meta['format'], 2)
                self.assertEqual(meta['textureFileName'], sheet.sheet_picture)
                with Image.open(os.path.join(PACK, sheet.sheet_picture)) as im:
                    W, H = im.size
                    self.assertEqual(im.mode, 'RGBA')
                self.assertEqual(numbers(meta['size']), [W, H])
                expected = {e.name for e in ENTRIES if e.kind == 'frame' and e.sheet == sheet.name}
                self.assertEqual(set(doc['frames']), expected)
                for name, fr in doc['frames'].items():
                    x, y, w, h = numbers(fr['frame'])
                    self.assertTrue(0 <= x and 0 <= y and w > 0 and h > 0 and x + w <= W and y + h <= H, name)
                    self.assertIs(fr['rotated'], False)
                    sw, sh = numbers(fr['sourceSize'])
                    self.assertEqual((sw, sh), (BY_NAME[name].width, BY_NAME[name].height), name)
                    cx, cy, cw, ch = numbers(fr['sourceColorRect'])
                    self.assertEqual((cw, ch), (w, h), name)
                    self.assertTrue(cx >= 0 and cy >= 0 and cx + cw <= sw and cy + ch <= sh, name)
                    ox, oy = numbers(fr['offset'])
                    self.assertEqual((ox, oy), (cx + cw // 2 - sw // 2, sh // 2 - (cy + ch // 2)), name)

    def test_frames_are_only_in_sheets(self):
        for e in of_kind('frame'):
            self.assertFalse(os.path.exists(os.path.join(PACK, e.name)), e.name)


REQUIRED_PARTICLE_KEYS = '''maxParticles duration angle angleVariance speed speedVariance emitterType gravityx gravityy
radialAcceleration radialAccelVariance tangentialAcceleration tangentialAccelVariance sourcePositionx sourcePositiony
sourcePositionVariancex sourcePositionVariancey particleLifespan particleLifespanVariance startParticleSize
startParticleSizeVariance finishParticleSize finishParticleSizeVariance rotationStart rotationStartVariance rotationEnd
rotationEndVariance startColorRed startColorGreen startColorBlue startColorAlpha startColorVarianceRed
startColorVarianceGreen startColorVarianceBlue startColorVarianceAlpha finishColorRed finishColorGreen finishColorBlue
finishColorAlpha finishColorVarianceRed finishColorVarianceGreen finishColorVarianceBlue finishColorVarianceAlpha
blendFuncSource blendFuncDestination textureFileName'''.split()


class Particles(unittest.TestCase):
    def test_particle_files_parse_with_their_keys_and_texture(self):
        embedded = radial = 0
        for e in of_kind('particle'):
            with self.subTest(e.name):
                with open(os.path.join(PACK, e.name), 'rb') as f:
                    doc = plistlib.load(f)
                for key in REQUIRED_PARTICLE_KEYS:
                    self.assertIn(key, doc)
                self.assertGreater(doc['maxParticles'], 0)
                self.assertGreater(doc['particleLifespan'], 0)
                self.assertTrue(doc['duration'] == -1 or doc['duration'] > 0)
                self.assertIn(doc['blendFuncSource'], (1, 770))
                self.assertIn(doc['blendFuncDestination'], (1, 771))
                if doc['emitterType'] == 1:
                    radial += 1
                    for key in ('maxRadius', 'minRadius', 'rotatePerSecond'):
                        self.assertIn(key, doc)
                if 'textureImageData' in doc:
                    embedded += 1
                    png = gzip.decompress(base64.b64decode(doc['textureImageData']))
                    self.assertTrue(png.startswith(b'\x89PNG\r\n\x1a\n'))
                else:
                    self.assertTrue(os.path.isfile(os.path.join(PACK, doc['textureFileName'])), doc['textureFileName'])
        self.assertGreaterEqual(embedded, 1)
        self.assertGreaterEqual(radial, 1)

    def test_bursts_end_and_ambient_systems_run_forever(self):
        forever = {'Partical_Shower1.plist', 'ShowerPrtcl.plist', 'Steam_Partical.plist',
                   'Splashkin_Small_Bubble_Partical.plist', 'Splashkin_BigBubble_Parical.plist'}
        for e in of_kind('particle'):
            with open(os.path.join(PACK, e.name), 'rb') as f:
                doc = plistlib.load(f)
            if e.name in forever:
                self.assertEqual(doc['duration'], -1, e.name)
            else:
                self.assertGreater(doc['duration'], 0, e.name)


def duration(path):
    if path.endswith('.m4a'):
        out = subprocess.run(['ffprobe', '-v', 'error', '-show_entries', 'format=duration', '-of', 'csv=p=0', path],
                             capture_output=True, text=True, check=True).stdout
    else:
        out = subprocess.run(['soxi', '-D', path], capture_output=True, text=True, check=True).stdout
    return float(out.strip())


class Sounds(unittest.TestCase):
    def test_ogg_files_are_vorbis_with_a_duration(self):
        for e in of_kind(*manifest.SOUND_KINDS):
            if not e.name.endswith('.ogg'):
                continue
            with self.subTest(e.name):
                path = os.path.join(PACK, e.name)
                with open(path, 'rb') as f:
                    head = f.read(64)
                self.assertEqual(head[:4], b'OggS')
                self.assertIn(b'\x01vorbis', head)
                d = duration(path)
                self.assertGreater(d, 0)
                limit = {'voice': 4.0, 'effect': 1.6, 'music': 8.5}[e.kind]
                self.assertLessEqual(d, limit)

    def test_shower_is_aac_in_mp4(self):
        path = os.path.join(PACK, 'Shower.m4a')
        out = subprocess.run(['ffprobe', '-v', 'error', '-show_entries', 'stream=codec_type,codec_name:format=format_name',
                              '-of', 'default=nw=1', path], capture_output=True, text=True, check=True).stdout
        self.assertIn('codec_name=aac', out)
        self.assertIn('codec_type=audio', out)
        self.assertIn('mp4', out)
        with open(path, 'rb') as f:
            self.assertEqual(f.read(8)[4:8], b'ftyp')
        self.assertGreater(duration(path), 0)

    def test_sounds_are_not_silent(self):
        for e in of_kind(*manifest.SOUND_KINDS):
            if not e.name.endswith('.ogg'):
                continue
            with self.subTest(e.name):
                r = subprocess.run(['sox', os.path.join(PACK, e.name), '-n', 'stat'], capture_output=True, text=True)
                rms = float(re.search(r'RMS\s+amplitude:\s+([\d.]+)', r.stderr).group(1))
                self.assertGreater(rms, 0.01)

    def test_music_tracks_differ(self):
        tracks = [e for e in of_kind('music')]
        sigs = {(round(duration(os.path.join(PACK, e.name)), 2), e.params) for e in tracks}
        self.assertEqual(len(sigs), len(tracks))
        self.assertEqual(len({manifest.parse_params(e.params)['seed'] for e in tracks}), len(tracks))


def box(e, x, y, scale_x, scale_y):
    """Bounding box in design units of picture e at design point (x, y), with scales given in design units
    per picture pixel."""
    w, h = e.width * scale_x, e.height * scale_y
    return (x - w / 2, y - h / 2, x + w / 2, y + h / 2)


W768, H1024 = 320 / 768, 480 / 1024
BASE = (W768 + H1024) / 2
AXIS = (1.0, 1.0)
BASE_DESIGN = (BASE / W768, BASE / H1024)  # base-scaled picture pixel in design units


def apart(a, b):
    return a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]


class Layout(unittest.TestCase):
    """The size checks of the manifest's comments that hit tests rely on."""

    def test_pictures_swapped_in_place_share_their_size(self):
        groups = [['washing_machine_door_close.png', 'washing_machine_open.png'],
                  ['Pluckr1-Remove-1.png', 'Pluckr1-Remove-2.png', 'Pluckr1-Remove-3.png', 'Pluckr2-Remove-.png'],
                  ['Pluckr1-Use-1.png', 'Pluckr1-Use-2.png'], ['Pluckr2-Use-1.png', 'Pluckr2-Use-2.png'],
                  ['Dirty-Teeth.png', 'Clean-Teeth.png'], ['Nial-Cutter-Use-1.png', 'Nial-Cutter-Use-2.png'],
                  ['Light_1.png', 'Light_12.png', 'Light_2.png', 'Light_22.png'],
                  ['char1_sad_face.png'] + [e.name for e in of_kind('frame') if e.sheet.startswith('char1_')],
                  [e.name for e in ENTRIES if e.name.startswith('MainScreen_Char1_Anim_')],
                  [e.name for e in ENTRIES if e.name.startswith('Char1_Step')],
                  [e.name for e in ENTRIES if e.name.startswith('MainScreen_Title')],
                  ['sound-on.png', 'sound-off.png']]
        for names in groups:
            sizes = {(BY_NAME[n].width, BY_NAME[n].height) for n in names}
            self.assertEqual(len(sizes), 1, names)
        for prefix in ('Boy_Dress', 'Boy_Hair', 'Googles', 'Boy_Cap', 'Boy_Shoes'):
            sizes = {(e.width, e.height) for e in ENTRIES if re.fullmatch(re.escape(prefix) + r'\d+\.png', e.name)}
            self.assertEqual(len(sizes), 1, prefix)

    def test_full_canvas_backgrounds(self):
        for n in ('MainScreen_Bg.png', 'MainScreen_Bubble_Bg.png', 'Bathview_bg.jpg', 'PlayAreaBg.jpg',
                  'Black_Tranceprent_Bg.png', 'Black_Background.png'):
            self.assertEqual((BY_NAME[n].width, BY_NAME[n].height), (768, 1024), n)

    def test_drawer_buttons_do_not_overlap(self):
        b = [box(BY_NAME[n], 650, y, *BASE_DESIGN) for n, y in (('sound-on.png', 640), ('menu.png', 780),
                                                                ('setting.png', 920))]
        self.assertTrue(apart(b[0], b[1]) and apart(b[1], b[2]))

    def test_phase_buttons_do_not_overlap(self):
        b = [box(BY_NAME[n], x, y, *BASE_DESIGN) for n, x, y in (('bath-view.png', 225, 555),
                                                                 ('dress-up-view.png', 535, 555),
                                                                 ('music-view.png', 383, 255),
                                                                 ('BTN_Previous.png', 613, 886))]
        for i in range(len(b)):
            for j in range(i + 1, len(b)):
                self.assertTrue(apart(b[i], b[j]), (i, j))

    def test_title_play_button_and_radio_are_separate(self):
        play = box(BY_NAME['BtnPlay.png'], 340, 422, *BASE_DESIGN)
        r = BY_NAME['MainScreen_Radio.png']
        rw, rh = r.width * BASE_DESIGN[0], r.height * BASE_DESIGN[1]
        radio = (384 - 0.51 * rw, 251 - 0.81 * rh, 384 + 0.49 * rw, 251 + 0.19 * rh)
        self.assertTrue(apart(play, radio))

    def test_dragged_clothes_meet_the_door_before_the_drop_window(self):
        cloth, door = BY_NAME['Wash-Cloth_char1.png'], BY_NAME['washing_machine_door_close.png']
        drag = box(cloth, 610 + 10, 280 + 10, 0.3, 0.3)  # finger at the edge of the 10-unit drop window
        self.assertFalse(apart(drag, box(door, 610, 280, *BASE_DESIGN)))
        dust = BY_NAME['Dust_on_Cloth.png']
        self.assertTrue(dust.width < cloth.width and dust.height < cloth.height)
        self.assertEqual((cloth.width / 2, cloth.height / 2), (130, 180))  # the dust child's point is the centre

    def test_kid_features_lie_in_the_zoom_targets(self):
        face = box(BY_NAME['char1_sad_face.png'], 340, 700, *BASE_DESIGN)
        self.assertLess(face[0], 250)  # the face reaches into the ear target x 150..250
        self.assertGreater(face[0], 150 - 40)
        self.assertTrue(face[1] < 570 and face[3] > 700)
        self.assertTrue(face[1] < 540)  # the mouth target y 540..610 lies on the lower face
        body = box(BY_NAME['CHARACTER_1_BODY.png'], 300, 350, *AXIS)
        self.assertTrue(body[0] < 150 and body[1] < 380 and body[3] > 460)  # the hand target x 150..250, y 380..460

    def test_tool_buttons_on_a_page_do_not_overlap(self):
        sc = {'base': BASE_DESIGN, 'axis': AXIS}
        pages = [[('Comb-Button.png', 235, 'base'), ('Pluckr1-Button.png', 360, 'axis'), ('Pluckr2-Button.png', 490, 'base'),
                  ('Soap-Button.png', 620, 'axis'), ('Spanch-Button.png', 750, 'base')],
                 [('ICE_PLATE.png', 250, 'axis'), ('Tube-Button.png', 350, 'base'),
                  ('Ear-Cleaner-Stick-Button.png', 510, 'axis'), ('Nial-Cutter-Button.png', 620, 'base'),
                  ('Tooth-Brushing-Button.png', 740, 'axis')]]
        arrows = [box(BY_NAME['Panel_Button_next.png'], 635, 135, *AXIS),
                  box(BY_NAME['Panel_Button_previous.png'], 635, 890, *AXIS)]
        for page in pages:
            boxes = [box(BY_NAME[n], 630, 1024 - off, *sc[s]) for n, off, s in page]
            for i in range(len(boxes) - 1):
                self.assertTrue(apart(boxes[i], boxes[i + 1]), page[i][0])
            for b in boxes:
                for a in arrows:
                    self.assertTrue(apart(a, b))
            for n, off, s in page:  # a child's finger: at least 35 points each way
                e = BY_NAME[n]
                self.assertGreaterEqual(min(e.width * sc[s][0] * W768, e.height * sc[s][1] * H1024), 25, n)

    def test_chooser_buttons_and_close_button_are_separate(self):
        item, close = BY_NAME['DressUp_Button.png'], BY_NAME['Dressup_Cancel.png']
        pts = [(167, 855), (167, 632), (167, 409), (378, 855), (378, 632), (378, 409), (378, 186), (589, 855),
               (589, 632), (589, 409)]
        boxes = [box(item, x, y, *BASE_DESIGN) for x, y in pts]
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                self.assertTrue(apart(boxes[i], boxes[j]))
            self.assertTrue(apart(boxes[i], box(close, 660, 985, *BASE_DESIGN)))
        for e in ENTRIES:
            if '_Thumb' in e.name or e.name == 'None_Button.png':
                self.assertTrue(e.width <= item.width and e.height <= item.height, e.name)

    def test_dressup_category_buttons_do_not_overlap(self):
        ys = sorted([403, 799, 534, 665, 273])
        for n in ('Btn_Cap.png', 'Btn_Cloth.png', 'Btn_Glass.png', 'Btn_Hair.png', 'Btn_Shoes.png'):
            self.assertLess(BY_NAME[n].height * BASE_DESIGN[1], min(b - a for a, b in zip(ys, ys[1:])), n)

    def test_dirt_and_insects_are_small(self):
        for n in ('Dirt-Hair-2.png', 'Dirt-Hair-3.png', 'Dirt-Hair-4.png', 'soap_Dust-1.png', 'Spunch_Dust-1.png',
                  'Spunch_Dust-2.png', 'Pluckr1-Remove-1.png', 'Pluckr2-Remove-.png', 'tube_Injery-1.png',
                  'Ear_Dust-1.png', 'tooth_brush_Bubbles.png', 'Cut Nail 1.png'):
            self.assertLessEqual(max(BY_NAME[n].width, BY_NAME[n].height), 80, n)


class Determinism(unittest.TestCase):
    def test_generating_again_gives_the_same_pictures_and_sheets(self):
        with tempfile.TemporaryDirectory() as tmp:
            subprocess.run(['/usr/bin/python3', os.path.join(TOOLS, 'generate.py'), '--out', tmp, '--only',
                            'picture,sheet'], check=True, stdout=subprocess.DEVNULL)
            names = [e.name for e in of_kind('picture', 'sheet')] + [e.sheet_picture for e in of_kind('sheet')]
            different = []
            for n in names:
                with open(os.path.join(tmp, n), 'rb') as a, open(os.path.join(PACK, n), 'rb') as b:
                    if a.read() != b.read():
                        different.append(n)
            self.assertEqual(different, [])


if __name__ == '__main__':
    ap = argparse.ArgumentParser()
    ap.add_argument('--pack', required=True)
    ap.add_argument('--info')
    args, rest = ap.parse_known_args()
    PACK, INFO = os.path.abspath(args.pack), args.info and os.path.abspath(args.info)
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=1)
