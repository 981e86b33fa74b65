"""Sprite sheets: trims each frame to its visible pixels, packs the frames into one picture and writes the
property list in the format the engine reads (format 2: frame, offset, rotated, sourceColorRect, sourceSize)."""
import plistlib

from PIL import Image

PAD = 2


def trim(im):
    """(trimmed image, x, y) of the visible part; the size keeps the parity of the source so offsets are whole."""
    W, H = im.size
    box = im.getchannel('A').getbbox() or (0, 0, 1, 1)
    x0, y0, x1, y1 = box
    if (W - (x1 - x0)) % 2:
        if x1 < W:
            x1 += 1
        else:
            x0 -= 1
    if (H - (y1 - y0)) % 2:
        if y1 < H:
            y1 += 1
        else:
            y0 -= 1
    return im.crop((x0, y0, x1, y1)), x0, y0


def pack(sizes):
    """Shelf packing. sizes: list of (key, w, h). Returns (sheet_w, sheet_h, {key: (x, y)})."""
    area = sum((w + PAD) * (h + PAD) for _, w, h in sizes)
    widest = max(w for _, w, _ in sizes) + 2 * PAD
    sheet_w = max(widest, int((area * 1.2) ** 0.5))
    sheet_w = (sheet_w + 3) // 4 * 4
    order = sorted(sizes, key=lambda s: (-s[2], -s[1], s[0]))
    places = {}
    x = y = PAD
    shelf = 0
    for key, w, h in order:
        if x + w + PAD > sheet_w:
            x, y = PAD, y + shelf + PAD
            shelf = 0
        places[key] = (x, y)
        x += w + PAD
        shelf = max(shelf, h)
    sheet_h = (y + shelf + PAD + 3) // 4 * 4
    return sheet_w, sheet_h, places


def build(sheet, frames, render):
    """sheet: the sheet's manifest entry; frames: its frame entries; render(entry) -> RGBA image.
    Returns (picture, plist bytes)."""
    trimmed = {}
    for f in frames:
        im = render(f)
        trimmed[f.name] = (trim(im), im.size)
    sw, sh, places = pack([(name, t[0][0].width, t[0][0].height) for name, t in trimmed.items()])
    picture = Image.new('RGBA', (sw, sh), (0, 0, 0, 0))
    frame_dicts = {}
    for f in frames:
        (im, tx, ty), (W, H) = trimmed[f.name]
        x, y = places[f.name]
        picture.paste(im, (x, y))
        w, h = im.size
        ox = tx + w // 2 - W // 2
        oy = H // 2 - (ty + h // 2)
        frame_dicts[f.name] = {
            'frame': '{{%d,%d},{%d,%d}}' % (x, y, w, h),
            'offset': '{%d,%d}' % (ox, oy),
            'rotated': False,
            'sourceColorRect': '{{%d,%d},{%d,%d}}' % (tx, ty, w, h),
            'sourceSize': '{%d,%d}' % (W, H),
        }
    doc = {
        'frames': frame_dicts,
        'metadata': {
            'format': 2,
            'realTextureFileName': sheet.sheet_picture,
            'size': '{%d,%d}' % (sw, sh),
            'textureFileName': sheet.sheet_picture,
        },
    }
    return picture, plistlib.dumps(doc, fmt=plistlib.FMT_XML, sort_keys=True)
