"""Voices (espeak-ng), effects (sox synth) and music loops (synthesised here, encoded by sox).

Every .ogg is Ogg Vorbis; "Shower.m4a" is AAC in an MP4 container (ffmpeg's native encoder).
"""
import math
import os
import random
import struct
import subprocess
import tempfile
import wave

RATE = 22050
VOICE = ['espeak-ng', '-v', 'en-us+f4', '-p', '80', '-s', '165', '-a', '170']


def run(cmd):
    r = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.PIPE, stdin=subprocess.DEVNULL)
    if r.returncode != 0:
        raise RuntimeError('%s failed (%d): %s' % (cmd[0], r.returncode, r.stderr.decode(errors='replace').strip()))


def encode(wav, out):
    """WAV -> the output's format, by its extension."""
    if out.endswith('.m4a'):
        run(['ffmpeg', '-nostdin', '-y', '-loglevel', 'error', '-i', wav, '-c:a', 'aac', '-b:a', '64k',
             '-map_metadata', '-1', '-fflags', '+bitexact', '-flags:a', '+bitexact', '-f', 'mp4', out])
    else:
        run(['sox', wav, '-C', '3', '-t', 'vorbis', out])


def voice(entry, out):
    """The label spoken in a bright child-like voice: high espeak pitch, lifted a little more by sox."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, 'raw.wav')
        run(VOICE + ['-w', raw, entry.label])
        wav = os.path.join(tmp, 'voice.wav')
        run(['sox', raw, '-r', str(RATE), '-c', '1', wav, 'pitch', '250', 'silence', '1', '0.02', '0.5%', 'reverse',
             'silence', '1', '0.02', '0.5%', 'reverse', 'norm', '-1', 'pad', '0.03', '0.1'])
        encode(wav, out)


def effect(entry, out):
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'effect.wav')
        run(['sox', '-n', '-r', str(RATE), '-c', '1', '-b', '16', wav] + entry.params.split())
        encode(wav, out)


# ---------------------------------------------------------------- music

MODES = {'major': [0, 2, 4, 5, 7, 9, 11], 'minor': [0, 2, 3, 5, 7, 8, 10]}
PROGRESSIONS = {'major': [[0, 4, 5, 3], [0, 3, 4, 0], [0, 5, 3, 4], [0, 3, 0, 4]],
                'minor': [[0, 5, 3, 4], [0, 3, 6, 4], [0, 6, 5, 4]]}


def osc(wave_name, phase):
    x = phase % 1.0
    if wave_name == 'square':
        return 1.0 if x < 0.5 else -1.0
    if wave_name == 'saw':
        return 2.0 * x - 1.0
    if wave_name == 'triangle':
        return 4.0 * x - 1.0 if x < 0.5 else 3.0 - 4.0 * x
    return math.sin(2 * math.pi * x)


def midi_hz(n):
    return 440.0 * 2 ** ((n - 69) / 12)


def add_note(buf, start, length, freq, amp, wave_name, decay=3.0):
    n0 = int(start * RATE)
    n = int(length * RATE)
    step = freq / RATE
    attack = int(0.005 * RATE)
    for i in range(n):
        j = n0 + i
        if j >= len(buf):
            break
        env = min(1.0, i / attack if attack else 1.0) * math.exp(-decay * i / RATE)
        if i > n - 200:
            env *= (n - i) / 200.0
        buf[j] += amp * env * osc(wave_name, i * step)


def music_samples(params):
    bpm = float(params['bpm'])
    root = int(params['root'])
    mode = params.get('mode', 'major')
    rng = random.Random(int(params['seed']))
    bars = float(params['bars'])
    lead = params.get('wave', 'square')
    jingle = params.get('jingle') == '1'
    beat = 60.0 / bpm
    total = int(round(bars * 4 * beat * RATE))
    buf = [0.0] * total
    scale = MODES[mode]
    prog = rng.choice(PROGRESSIONS[mode])

    def degree_note(deg, octave=0):
        return root + 12 * (octave + deg // 7) + scale[deg % 7]

    nbeats = int(round(bars * 4))
    if jingle:
        # rising arpeggio, then the tonic chord held to the end
        for k, deg in enumerate([0, 2, 4, 7, 9, 11]):
            add_note(buf, k * beat / 2, beat * 0.6, midi_hz(degree_note(deg)), 0.28, lead, 4.0)
        t = 3 * beat
        for deg in (0, 2, 4, 7):
            add_note(buf, t, total / RATE - t, midi_hz(degree_note(deg)), 0.16, 'triangle', 1.5)
        for k in range(nbeats):
            add_note(buf, k * beat, 0.12, 60.0, 0.5, 'sine', 25.0)
    else:
        pattern = [rng.random() < 0.8 for _ in range(8)]
        for b in range(nbeats):
            chord = prog[(b // 4) % len(prog)]
            t = b * beat
            # bass on every beat, the chord's root an octave down
            add_note(buf, t, beat * 0.9, midi_hz(degree_note(chord, -1)), 0.3, 'triangle', 4.0)
            # kick on 1 and 3, hat off the beat
            if b % 2 == 0:
                kick(buf, t)
            hat(buf, t + beat / 2, rng)
            # lead: eighth notes from the chord and its neighbours
            for half in range(2):
                if not pattern[(b * 2 + half) % 8]:
                    continue
                deg = chord + rng.choice([0, 2, 4, 4, 2, 7, 1, 5])
                add_note(buf, t + half * beat / 2, beat * 0.45, midi_hz(degree_note(deg, 1)), 0.16, lead, 6.0)
    peak = max(1e-6, max(abs(v) for v in buf))
    if jingle:
        fade = int(0.3 * RATE)
        for i in range(fade):
            buf[total - fade + i] *= 1 - i / fade
    return [v * 0.85 / peak for v in buf]


def kick(buf, t):
    n0 = int(t * RATE)
    phase = 0.0
    for i in range(int(0.18 * RATE)):
        if n0 + i >= len(buf):
            break
        f = 40 + 80 * math.exp(-i / (0.03 * RATE))
        phase += f / RATE
        buf[n0 + i] += 0.55 * math.exp(-i / (0.05 * RATE)) * math.sin(2 * math.pi * phase)


def hat(buf, t, rng):
    n0 = int(t * RATE)
    prev = 0.0
    for i in range(int(0.04 * RATE)):
        if n0 + i >= len(buf):
            break
        x = rng.uniform(-1, 1)
        buf[n0 + i] += 0.12 * math.exp(-i / (0.01 * RATE)) * (x - prev)
        prev = x


def music(entry, params, out):
    samples = music_samples(params)
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, 'music.wav')
        with wave.open(wav, 'wb') as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(b''.join(struct.pack('<h', int(max(-1.0, min(1.0, v)) * 32767)) for v in samples))
        encode(wav, out)
