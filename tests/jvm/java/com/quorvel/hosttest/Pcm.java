package com.quorvel.hosttest;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.function.IntToDoubleFunction;

/**
 * 16-bit sound as the tests measure it: a WAVE file read as far as it is written, one channel
 * taken out, and its level in short windows (an envelope), which two sounds are lined up and
 * compared by.
 */
public final class Pcm {
    public final int rate;
    public final int channels;
    /** Interleaved samples. */
    public final short[] samples;

    public Pcm(int rate, int channels, short[] samples) {
        this.rate = rate;
        this.channels = channels;
        this.samples = samples;
    }

    public int frames() {
        return samples.length / channels;
    }

    /**
     * A 16-bit PCM WAVE file, its data read to the end of the file: a writer that is still
     * running has not yet put the data's size in its header.
     */
    public static Pcm readWave(Path path) throws IOException {
        ByteBuffer b = ByteBuffer.wrap(Files.readAllBytes(path)).order(ByteOrder.LITTLE_ENDIAN);
        if (b.remaining() < 12 || b.getInt(0) != 0x46464952 || b.getInt(8) != 0x45564157) {
            throw new IOException(path + " is no WAVE file");
        }
        int at = 12, rate = 0, channels = 0, bits = 0;
        while (at + 8 <= b.limit()) {
            int tag = b.getInt(at), size = b.getInt(at + 4);
            if (tag == 0x20746d66) {  // "fmt "
                channels = b.getShort(at + 10);
                rate = b.getInt(at + 12);
                bits = b.getShort(at + 22);
            } else if (tag == 0x61746164) {  // "data"
                if (bits != 16 || channels < 1) throw new IOException(path + ": " + bits + "-bit, " + channels + " channels");
                int bytes = (b.limit() - at - 8) / (2 * channels) * 2 * channels;
                short[] samples = new short[bytes / 2];
                b.position(at + 8);
                b.asShortBuffer().get(samples);
                return new Pcm(rate, channels, samples);
            }
            at += 8 + size + (size & 1);
        }
        throw new IOException(path + " has no data chunk");
    }

    /** One channel of the sound, as a sound of its own. */
    public Pcm channel(int c) {
        short[] out = new short[frames()];
        for (int i = 0; i < out.length; i++) out[i] = samples[i * channels + c];
        return new Pcm(rate, 1, out);
    }

    /** Root mean square of frames [from, to) of a one-channel sound, as a fraction of full scale. */
    public double rms(int from, int to) {
        double sum = 0;
        for (int i = from; i < to; i++) sum += (double) samples[i] * samples[i];
        return Math.sqrt(sum / Math.max(1, to - from)) / 32768;
    }

    /** The level (rms) of each window of the given frames of a one-channel sound. */
    public double[] envelope(int window) {
        double[] out = new double[frames() / window];
        for (int w = 0; w < out.length; w++) out[w] = rms(w * window, (w + 1) * window);
        return out;
    }

    /** Pearson's correlation of n values of two sequences: 1 for the same shape at any level. */
    public static double likeness(IntToDoubleFunction a, IntToDoubleFunction b, int n) {
        double sa = 0, sb = 0, saa = 0, sbb = 0, sab = 0;
        for (int i = 0; i < n; i++) {
            double x = a.applyAsDouble(i), y = b.applyAsDouble(i);
            sa += x;
            sb += y;
            saa += x * x;
            sbb += y * y;
            sab += x * y;
        }
        double cov = sab - sa * sb / n, va = saa - sa * sa / n, vb = sbb - sb * sb / n;
        return va > 0 && vb > 0 ? cov / Math.sqrt(va * vb) : 0;
    }

    /** The frame of a one-channel sound, read round as a loop. */
    public double looped(int frame) {
        return samples[Math.floorMod(frame, samples.length)];
    }

    /** Where (and how well) n frames of this sound near a frame line up with a loop. */
    public static final class Match {
        public final int frame;
        public final double likeness;

        Match(int frame, double likeness) {
            this.frame = frame;
            this.likeness = likeness;
        }
    }

    /**
     * The start within reach of around at which n frames of this one-channel sound are most like
     * the loop from loopFrom on.
     */
    public Match bestMatch(int around, int reach, Pcm loop, int loopFrom, int n) {
        Match best = new Match(around, -2);
        for (int at = Math.max(0, around - reach); at <= around + reach && at + n <= samples.length; at++) {
            final int from = at;
            double l = likeness(i -> samples[from + i], i -> loop.looped(loopFrom + i), n);
            if (l > best.likeness) best = new Match(at, l);
        }
        return best;
    }
}
