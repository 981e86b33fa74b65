#!/usr/bin/python3
"""Writes the Splashkin placeholder asset pack from manifest.tsv.

    /usr/bin/python3 generate.py --out build/assets --info build/assets-info

The pack folder gets only the game's files (bare names, flat); the info folder gets the contact sheet
(contact-sheet.png) and the list of files written (files.txt, used to remove files a changed manifest
no longer names). Work is spread over the machine's cores.
"""
import argparse
import multiprocessing
import os
import sys
import time

sys.dont_write_bytecode = True  # keep the source tree clean
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import manifest  # noqa: E402


def write_atomic(path, data):
    tmp = path + '.part'
    with open(tmp, 'wb') as f:
        f.write(data)
    os.replace(tmp, path)


def save_image(im, path):
    import draw
    tmp = path + '.part'
    if path.lower().endswith('.jpg'):
        draw.save_jpg(im, tmp)
    else:
        draw.save_png(im, tmp)
    os.replace(tmp, path)


# ---------------------------------------------------------------- jobs (run in worker processes)

def job(task):
    kind, entry, extra, out = task
    try:
        if kind == 'picture':
            import draw
            save_image(draw.render(entry, manifest.parse_params(entry.params)), os.path.join(out, entry.name))
        elif kind == 'sheet':
            import draw
            import sheets
            picture, plist = sheets.build(entry, extra, lambda f: draw.render(f, manifest.parse_params(f.params)))
            save_image(picture, os.path.join(out, entry.sheet_picture))
            write_atomic(os.path.join(out, entry.name), plist)
        elif kind == 'particle':
            import draw
            import io
            import particles
            png = None
            if extra is not None:
                buf = io.BytesIO()
                draw.render(extra, manifest.parse_params(extra.params)).save(buf, format='PNG', optimize=False)
                png = buf.getvalue()
            write_atomic(os.path.join(out, entry.name), particles.build(entry, manifest.parse_params(entry.params), png))
        elif kind in ('voice', 'effect', 'music'):
            import sounds
            path = os.path.join(out, entry.name)
            tmp = os.path.join(out, '.part-' + entry.name)
            tmp = tmp + os.path.splitext(entry.name)[1]
            if kind == 'voice':
                sounds.voice(entry, tmp)
            elif kind == 'effect':
                sounds.effect(entry, tmp)
            else:
                sounds.music(entry, manifest.parse_params(entry.params), tmp)
            os.replace(tmp, path)
        return kind, entry.name, None
    except Exception as e:  # reported by the parent, which fails the build
        return kind, entry.name, '%s: %s' % (type(e).__name__, e)


def cost(task):
    kind, entry, extra, _ = task
    if kind == 'sheet':
        return sum(f.width * f.height for f in extra) * 2
    if kind in ('music',):
        return 3_000_000
    if kind in ('voice', 'effect'):
        return 300_000
    if kind == 'picture':
        return entry.width * entry.height * (1 if entry.width * entry.height > 250_000 else 4)
    return 100_000


def make_tasks(entries, out, kinds):
    by_name = {e.name: e for e in entries}
    tasks = []
    for e in entries:
        if e.kind not in kinds:
            continue
        if e.kind == 'picture':
            tasks.append(('picture', e, None, out))
        elif e.kind == 'sheet':
            tasks.append(('sheet', e, [f for f in entries if f.kind == 'frame' and f.sheet == e.name], out))
        elif e.kind == 'particle':
            import particles
            tex = manifest.parse_params(e.params).get('texture', '')
            extra = None
            if tex.startswith('embedded:'):
                extra = by_name[particles.EMBEDDED_TEXTURES[tex.split(':', 1)[1]]]
            tasks.append(('particle', e, extra, out))
        elif e.kind in manifest.SOUND_KINDS:
            tasks.append((e.kind, e, None, out))
    tasks.sort(key=lambda t: (-cost(t), t[1].name))
    return tasks


# ---------------------------------------------------------------- contact sheet

def contact_sheet(entries, pack, path):
    """One picture tiling every image asset (loose pictures and sheet frames) with its file name."""
    import plistlib

    from PIL import Image, ImageDraw

    import draw
    tile_w, tile_h, thumb_h = 190, 226, 160
    images = [e for e in entries if e.kind in manifest.IMAGE_KINDS]
    cols = 20
    rows = (len(images) + cols - 1) // cols
    title_h = 40
    sheet = Image.new('RGB', (cols * tile_w, rows * tile_h + title_h), (250, 250, 250))
    d = ImageDraw.Draw(sheet)
    d.text((10, 8), 'Splashkin placeholder pack: %d pictures and frames (name, size in canvas pixels; '
                    'checkers = transparent; [sheet] = frame of that sheet)' % len(images),
           font=draw.font(20), fill=(0, 0, 0))
    checker = Image.new('RGB', (tile_w - 10, thumb_h), (255, 255, 255))
    cd = ImageDraw.Draw(checker)
    for y in range(0, thumb_h, 10):
        for x in range(0, tile_w, 10):
            if (x // 10 + y // 10) % 2:
                cd.rectangle([x, y, x + 9, y + 9], fill=(215, 215, 215))
    frames = {}
    for e in entries:
        if e.kind == 'sheet':
            with open(os.path.join(pack, e.name), 'rb') as f:
                doc = plistlib.load(f)
            pic = Image.open(os.path.join(pack, e.sheet_picture)).convert('RGBA')
            for name, fd in doc['frames'].items():
                x, y, w, h = parse_rect(fd['frame'])
                sx, sy, _, _ = parse_rect(fd['sourceColorRect'])
                W, H = parse_size(fd['sourceSize'])
                full = Image.new('RGBA', (W, H), (0, 0, 0, 0))
                full.paste(pic.crop((x, y, x + w, y + h)), (sx, sy))
                frames[name] = full
    small = draw.font(12, bold=False)
    for i, e in enumerate(images):
        x0, y0 = (i % cols) * tile_w, (i // cols) * tile_h + title_h
        im = frames[e.name] if e.kind == 'frame' else Image.open(os.path.join(pack, e.name)).convert('RGBA')
        f = min((tile_w - 10) / im.width, thumb_h / im.height, 3.0)
        th = im.resize((max(1, int(im.width * f)), max(1, int(im.height * f))), Image.LANCZOS)
        bg = checker.copy()
        bg.paste(th, ((bg.width - th.width) // 2, (bg.height - th.height) // 2), th)
        sheet.paste(bg, (x0 + 5, y0 + 4))
        caption = '%s%s\n%dx%d' % (e.name, ' [%s]' % e.sheet if e.kind == 'frame' else '', e.width, e.height)
        lines = []
        for part in caption.split('\n'):
            lines.extend(wrap_chars(d, part, small, tile_w - 10))
        text = '\n'.join(lines[:4])
        d.multiline_text((x0 + 5, y0 + thumb_h + 6), text, font=small, fill=(0, 0, 0), spacing=1)
        d.rectangle([x0, y0, x0 + tile_w - 1, y0 + tile_h - 1], outline=(200, 200, 200))
    tmp = path + '.part'
    sheet.save(tmp, format='PNG', optimize=False)
    os.replace(tmp, path)


def wrap_chars(d, text, font, width):
    """Greedy wrap that may break anywhere, preferring just after a space, '_', '-' or '@'."""
    lines = []
    while text:
        n = len(text)
        while n > 1 and d.textlength(text[:n], font=font) > width:
            n -= 1
        if n < len(text):
            cut = max(text.rfind(ch, 0, n) for ch in ' _-@')
            if cut >= n // 2:
                n = cut + 1
        lines.append(text[:n].strip())
        text = text[n:]
    return lines


def plist_numbers(text):
    """The whole numbers of a sheet's rectangle or size text ("{{x,y},{w,h}}", "{w,h}")."""
    return [int(float(v)) for v in text.replace('{', ' ').replace('}', ' ').replace(',', ' ').split()]


def parse_rect(text):
    return tuple(plist_numbers(text)[:4])


def parse_size(text):
    return tuple(plist_numbers(text)[:2])


# ---------------------------------------------------------------- main

def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('--manifest', default=manifest.DEFAULT_MANIFEST)
    ap.add_argument('--out', help='pack folder (created)')
    ap.add_argument('--info', help='folder for contact-sheet.png and files.txt (default: none)')
    ap.add_argument('--only', default=','.join(manifest.KINDS),
                    help='comma-separated kinds to generate (picture,sheet,particle,voice,effect,music)')
    ap.add_argument('--jobs', type=int, default=os.cpu_count() or 1)
    ap.add_argument('--list-outputs', action='store_true', help='print the pack\'s file names, one a line, and stop')
    ap.add_argument('--stamp', help='file touched when everything was written')
    args = ap.parse_args(argv)

    entries = manifest.load(args.manifest)
    if args.list_outputs:
        sys.stdout.write(''.join(n + '\n' for n in manifest.output_files(entries)))
        return 0
    if not args.out:
        ap.error('--out is required')
    kinds = set(args.only.split(','))
    if 'sheet' in kinds:
        kinds.add('frame')
    out = os.path.abspath(args.out)
    os.makedirs(out, exist_ok=True)
    tasks = make_tasks(entries, out, kinds)
    start = time.time()
    total = len(tasks)
    print('assets: generating %d files into %s with %d processes' % (total, out, args.jobs), flush=True)
    failures = []
    done = 0
    counts = {}
    step = max(1, total // 20)
    ctx = multiprocessing.get_context('fork')
    with ctx.Pool(max(1, args.jobs)) as pool:
        for kind, name, err in pool.imap_unordered(job, tasks, chunksize=1):
            done += 1
            counts[kind] = counts.get(kind, 0) + 1
            if err:
                failures.append('%s %s: %s' % (kind, name, err))
                print('assets: FAILED %s %s: %s' % (kind, name, err), flush=True)
            if done % step == 0 or done == total:
                summary = ', '.join('%d %s' % (counts[k], k + ('s' if not k.endswith('c') else '')) for k in sorted(counts))
                print('assets: %d/%d (%s) %.1fs' % (done, total, summary, time.time() - start), flush=True)
    if failures:
        print('assets: %d files failed' % len(failures), file=sys.stderr)
        return 1

    expected = set(manifest.output_files(entries))
    if args.info:
        info = os.path.abspath(args.info)
        os.makedirs(info, exist_ok=True)
        listing = os.path.join(info, 'files.txt')
        if os.path.exists(listing) and kinds >= set(manifest.KINDS):
            with open(listing, encoding='utf-8') as f:
                previous = {line.rstrip('\n') for line in f if line.strip()}
            for stale in sorted(previous - expected):
                p = os.path.join(out, stale)
                if os.path.isfile(p):
                    os.remove(p)
                    print('assets: removed %s (no longer in the manifest)' % stale, flush=True)
        if 'picture' in kinds and 'sheet' in kinds:
            contact_sheet(entries, out, os.path.join(info, 'contact-sheet.png'))
            print('assets: contact sheet %s' % os.path.join(info, 'contact-sheet.png'), flush=True)
        write_atomic(listing, ''.join(n + '\n' for n in manifest.output_files(entries)).encode('utf-8'))
    if args.stamp:
        write_atomic(args.stamp, b'ok\n')
    print('assets: done, %d files in %.1fs' % (total, time.time() - start), flush=True)
    return 0


if __name__ == '__main__':
    sys.exit(main())
