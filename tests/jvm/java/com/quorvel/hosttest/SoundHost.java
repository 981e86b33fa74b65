package com.quorvel.hosttest;

import com.quorvel.engine.EngineRenderer;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * The game's sound in this VM as the activity plays it, recorded by OpenAL Soft's wave writer
 * (ALSOFT_DRIVERS=wave, the file named in the configuration that ALSOFT_CONF names): the title's
 * music reaches the file at its volume and its own length, looping; a pause of the activity is
 * silence in the file until the resume, and then the music goes on where it was.
 * Argument: the file the writer writes.
 */
public final class SoundHost {
    /** What the title asks for: "BGM.ogg", looping, at this volume. */
    private static final String MUSIC = "BGM.ogg";
    private static final double MUSIC_VOLUME = 0.8;
    /** Real time played before the pause, in the background, and after the resume. */
    private static final double PLAY_SECONDS = 12;
    private static final double PAUSE_SECONDS = 2;
    private static final double RESUMED_SECONDS = 3;
    /** The writer's file lags a little behind the sound (its buffer). */
    private static final double WRITER_LAG_SECONDS = 0.5;
    /** The title's voice line sounds over the music's first two seconds; measures start after. */
    private static final double VOICE_OVER_SECONDS = 3;
    /** Windows of the levels the track is first found by: 10 ms. */
    private static final int WINDOWS_PER_SECOND = 100;
    /** Where the track may start in the file (the launch takes some time). */
    private static final int MAX_START_WINDOWS = 150;
    /** How alike two stretches must be to count as the same sound. */
    private static final double SAME_SOUND = 0.95;

    private SoundHost() {}

    private static double since(long start) {
        return (System.nanoTime() - start) / 1e9;
    }

    /** Frames on the native clock, about 60 a second, as the activity's renderer runs them. */
    private static void play(double seconds) throws InterruptedException {
        long end = System.nanoTime() + (long) (seconds * 1e9);
        while (System.nanoTime() < end) {
            EngineRenderer.nativeRender();
            Thread.sleep(16);
        }
    }

    public static void main(String[] args) throws Exception {
        Path wave = Path.of(args[0]);
        Files.deleteIfExists(wave);  // a file from an earlier run proves nothing
        System.loadLibrary("splashkin");
        System.loadLibrary("splashkin_sound_reference");

        long began = System.nanoTime();
        new Device().start();
        play(PLAY_SECONDS);
        double pausedAt = since(began);
        EngineRenderer.nativeOnPause();
        Thread.sleep((long) (PAUSE_SECONDS * 1000));  // in the background the renderer draws nothing
        double resumedAt = since(began);
        EngineRenderer.nativeOnResume();
        play(RESUMED_SECONDS + WRITER_LAG_SECONDS);

        Check.that(Files.exists(wave), "the wave writer wrote " + wave);
        Pcm out = Pcm.readWave(wave);
        Check.that(out.channels == 2, "the output is stereo (" + out.channels + " channels at " + out.rate + " Hz)");
        Pcm left = out.channel(0);
        Pcm right = out.channel(1);
        int unlike = 0;
        for (int i = 0; i < left.samples.length; i++) if (left.samples[i] != right.samples[i]) unlike++;
        Check.equal(0, unlike, "the mono track is heard the same on both sides (frames that differ)");

        String assets = System.getenv("SPLASHKIN_ASSETS");
        Pcm track = new Pcm(out.rate, 1, SoundReference.decode(assets + "/" + MUSIC, out.rate, 1));
        int rate = out.rate;
        int length = track.frames();
        System.out.printf("measured: the file holds %.2f s; the track lasts %.3f s%n", out.frames() / (double) rate,
                length / (double) rate);

        // Where the track starts in the file: first roughly, where the file's level in windows is
        // most like the track's, from after the voice line to shortly before the pause (over the
        // loop's seam); then to the frame, wave for wave.
        int window = rate / WINDOWS_PER_SECOND;
        double[] heard = left.envelope(window);
        double[] music = track.envelope(window);
        int voiceWindows = (int) (VOICE_OVER_SECONDS * WINDOWS_PER_SECOND);
        int span = (int) ((pausedAt - WRITER_LAG_SECONDS) * WINDOWS_PER_SECOND) - MAX_START_WINDOWS - voiceWindows;
        int rough = 0;
        double best = -2;
        for (int o = 0; o <= MAX_START_WINDOWS; o++) {
            final int from = o + voiceWindows;
            double l = Pcm.likeness(i -> heard[from + i], i -> music[(voiceWindows + i) % music.length], span);
            if (l > best) {
                best = l;
                rough = o;
            }
        }
        int voice = voiceWindows * window;
        Pcm.Match start = left.bestMatch(rough * window + voice, window, track, voice, rate);
        int onset = start.frame - voice;
        System.out.printf("measured: the music starts %.3f s into the file; level likeness %.4f over %.2f s, "
                + "wave likeness %.4f%n", onset / (double) rate, best, span / (double) WINDOWS_PER_SECOND, start.likeness);
        Check.that(start.likeness > SAME_SOUND, "the title's music reaches the file, wave for wave (" + start.likeness + ")");

        // Its level: the music's own, times the volume.
        int spanFrames = span * window;
        double level = left.rms(start.frame, start.frame + spanFrames) / loopedRms(track, voice, spanFrames);
        System.out.printf("measured: level %.4f of the track's over %.2f s (volume %.2f)%n", level,
                spanFrames / (double) rate, MUSIC_VOLUME);
        Check.that(Math.abs(level - MUSIC_VOLUME) < 0.04, "the music plays at its volume of 0.8 (" + level + ")");

        // Its length: the second round starts one track's length after the first.
        int into = rate / 2;  // a second of the track from half a second in, free of the voice the second time
        Pcm.Match second = left.bestMatch(onset + length + into, window, track, into, rate);
        int period = second.frame - into - onset;
        System.out.printf("measured: the second round starts %.4f s after the first (wave likeness %.4f)%n",
                period / (double) rate, second.likeness);
        Check.that(second.likeness > SAME_SOUND && Math.abs(period - length) <= 2,
                "the music loops after its own length of " + length / (double) rate + " s (" + period / (double) rate + ")");

        // The pause: the longest silence after the music began. Paused sources give exact zeros
        // (the writer does not dither), which the music's own quiet moments never hold for long.
        int silenceStart = 0, silenceLength = 0;
        for (int f = start.frame, run = 0; f < left.samples.length; f++) {
            run = left.samples[f] == 0 ? run + 1 : 0;
            if (run > silenceLength) {
                silenceLength = run;
                silenceStart = f - run + 1;
            }
        }
        double silent = silenceLength / (double) rate;
        double silentFrom = silenceStart / (double) rate;
        System.out.printf("measured: silence of %.3f s from %.3f s; the activity was paused %.3f s from %.3f s%n",
                silent, silentFrom, resumedAt - pausedAt, pausedAt);
        Check.that(Math.abs(silent - (resumedAt - pausedAt)) < 0.15,
                "the file is silent as long as the activity was paused (" + silent + " s)");
        Check.that(Math.abs(silentFrom - pausedAt) < 0.3, "the silence begins with the pause (" + silentFrom + " s)");

        // The resume: the music goes on from where it stopped, at its volume.
        int at = Math.floorMod(silenceStart - onset, length);
        int after = silenceStart + silenceLength;
        int resumed = Math.min((int) (RESUMED_SECONDS * rate), left.samples.length - after - window);
        Pcm.Match again = left.bestMatch(after, window, track, at, rate);
        Pcm.Match fromTheTop = left.bestMatch(after, window, track, 0, rate);
        double levelAfter = left.rms(after, after + resumed) / loopedRms(track, at, resumed);
        System.out.printf("measured: after the resume wave likeness %.4f to the track from %.3f s, %d frames off "
                + "(%.4f to its start), level %.4f%n", again.likeness, at / (double) rate, again.frame - after,
                fromTheTop.likeness, levelAfter);
        Check.that(again.likeness > SAME_SOUND && Math.abs(again.frame - after) <= rate / 500,
                "after the resume the music goes on where it was paused (" + again.likeness + ")");
        Check.that(again.likeness > fromTheTop.likeness, "not from its start (" + fromTheTop.likeness + ")");
        Check.that(Math.abs(levelAfter - MUSIC_VOLUME) < 0.04, "and at its volume (" + levelAfter + ")");
        Check.finish();
    }

    /** The rms of n frames of a one-channel track played round from frame from. */
    private static double loopedRms(Pcm track, int from, int n) {
        double sum = 0;
        for (int i = 0; i < n; i++) {
            double s = track.samples[(from + i) % track.samples.length];
            sum += s * s;
        }
        return Math.sqrt(sum / n) / 32768;
    }
}
