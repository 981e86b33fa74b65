"""The pack's pictures, one module per family of things; a manifest row names its drawing as family.name.

    bathroom  walls, tub, shower, washing machine, bubbles, plates, particle textures
    tools     the bath tools: panel buttons, the tools in the hand, the magnifier
    kid       the bath kid (body, face and its expressions, clothes), the title kid, the dancer
    boy       the dress-up boy's layers, his clothes and their thumbnails, the category buttons
    dance     the dance floor, speakers, radio, notes, spotlights, glows
    ui        round buttons, the title logo, phase buttons, the feedback form's tools and palette

Every drawing lies inside its canvas, clear of the outermost pixels, except the full-bleed ones
(registered with bleed=True): art meant to fill its whole canvas, such as backdrops, screen overlays
and the nine-slice box the game stretches.
"""
import importlib

from .style import Canvas

FAMILIES = ('bathroom', 'tools', 'kid', 'boy', 'dance', 'ui')
_drawings = {}
_full_bleed = set()


def drawing(fn=None, *, bleed=False):
    """Registers fn(canvas, params) as '<family>.<name>'; bleed=True marks art that fills its canvas."""
    def register(f):
        name = '%s.%s' % (f.__module__.rsplit('.', 1)[-1], f.__name__)
        _drawings[name] = f
        if bleed:
            _full_bleed.add(name)
        return f
    return register(fn) if fn is not None else register


def drawings():
    for f in FAMILIES:
        importlib.import_module('.' + f, __name__)
    return _drawings


def full_bleed():
    """The drawings meant to fill their canvas up to its edges."""
    drawings()
    return frozenset(_full_bleed)


def render(entry, params):
    """The picture of a manifest entry: an RGBA image of its manifest size."""
    fn = drawings().get(entry.shape)
    if fn is None:
        raise ValueError('%s: unknown drawing %r' % (entry.name, entry.shape))
    c = Canvas(entry.width, entry.height, entry.colour or 'white', seed=entry.name)
    fn(c, params)
    return c.picture()
