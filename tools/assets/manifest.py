"""Reads manifest.tsv: one Entry per asset row (comments and blank lines skipped)."""
import dataclasses
import os

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_MANIFEST = os.path.join(HERE, 'manifest.tsv')
KINDS = ('picture', 'frame', 'sheet', 'particle', 'voice', 'effect', 'music')
IMAGE_KINDS = ('picture', 'frame')
SOUND_KINDS = ('voice', 'effect', 'music')


@dataclasses.dataclass(frozen=True)
class Entry:
    name: str
    kind: str
    sheet: str
    width: int
    height: int
    shape: str
    colour: str
    label: str
    params: str

    def param(self, key, default=None):
        return parse_params(self.params).get(key, default)

    @property
    def sheet_picture(self):
        """For a sheet: the file name of its picture."""
        return os.path.splitext(self.name)[0] + '.png'


def parse_params(text):
    """"a=1;b=x" -> {"a": "1", "b": "x"}. Effect rows keep their raw sox arguments instead."""
    out = {}
    for part in text.split(';'):
        if '=' in part:
            k, v = part.split('=', 1)
            out[k.strip()] = v.strip()
    return out


def load(path=DEFAULT_MANIFEST):
    entries = []
    seen = set()
    with open(path, encoding='utf-8') as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.startswith('#'):
                continue
            cols = line.split('\t')
            if len(cols) != 9:
                raise ValueError('%s:%d: expected 9 tab-separated columns, got %d' % (path, lineno, len(cols)))
            name, kind, sheet, w, h, shape, colour, label, params = cols
            if kind not in KINDS:
                raise ValueError('%s:%d: unknown kind %r' % (path, lineno, kind))
            if name in seen:
                raise ValueError('%s:%d: duplicate name %r' % (path, lineno, name))
            seen.add(name)
            if kind in IMAGE_KINDS and (not w or not h):
                raise ValueError('%s:%d: picture %r needs a width and a height' % (path, lineno, name))
            entries.append(Entry(name, kind, sheet, int(w or 0), int(h or 0), shape, colour, label, params))
    sheets = {e.name for e in entries if e.kind == 'sheet'}
    for e in entries:
        if e.kind == 'frame' and e.sheet not in sheets:
            raise ValueError('frame %r names sheet %r, which has no sheet row' % (e.name, e.sheet))
    files = output_files(entries)
    if len(files) != len(set(files)):
        raise ValueError('a sheet picture has the name of another asset')
    return entries


def output_files(entries):
    """Every file the pack holds, in manifest order (sheets give their property list and picture)."""
    files = []
    for e in entries:
        if e.kind == 'frame':
            continue
        files.append(e.name)
        if e.kind == 'sheet':
            files.append(e.sheet_picture)
    return files
