package com.quorvel.hosttest;

/** An asset decoded by FFmpeg, the reference of the sound test (libsplashkin_sound_reference). */
public final class SoundReference {
    private SoundReference() {}

    /** Interleaved 16-bit samples at the rate and channel count asked. */
    public static native short[] decode(String path, int rate, int channels);
}
