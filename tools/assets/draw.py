"""Renders a manifest picture through the drawings of art/ and writes PNG and JPEG files without metadata.

Everything is deterministic: random details come from a generator seeded with the CRC of the name,
text uses the fixed DejaVu and VL Gothic fonts, and the files carry no time stamps.
"""
from PIL import Image

import art
from art.style import font  # noqa: F401  (the contact sheet's captions)


def render(entry, params):
    """The picture of a manifest entry as an RGBA image of its manifest size."""
    return art.render(entry, params)


def save_png(im, path):
    im.save(path, format='PNG', optimize=False, compress_level=6)


def save_jpg(im, path):
    bg = Image.new('RGB', im.size, (255, 255, 255))
    bg.paste(im, mask=im.getchannel('A'))
    bg.save(path, format='JPEG', quality=88, optimize=False, progressive=False, subsampling=0)
