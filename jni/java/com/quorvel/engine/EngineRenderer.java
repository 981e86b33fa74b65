package com.quorvel.engine;

/**
 * The native side of the game's renderer. The activity's GL renderer calls nativeInit from
 * onSurfaceCreated (the first call starts the game, later ones restore it on a new surface) and
 * nativeRender from onDrawFrame; init, frames, pause and resume must come on the renderer's
 * thread. Touches, keys and sensor samples may come from any thread; they reach the game at the
 * start of the next frame. Touch points are surface pixels, origin top left.
 */
public class EngineRenderer {
    /** Android's key code of the back key, the only key the game takes. */
    public static final int KEYCODE_BACK = 4;

    public native void nativeInit(int widthPixels, int heightPixels);

    /** One frame, timed by the native clock. */
    public static native void nativeRender();

    /** One frame of the given length in seconds, for hosts that keep their own time. */
    public static native void nativeStep(float seconds);

    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);

    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);

    /** True when the game took the key. */
    public static native boolean nativeKeyDown(int keyCode);

    /** An accelerometer sample as the sensor reports it: m/s^2 and nanoseconds. */
    public static native void nativeAcceleration(float x, float y, float z, long timestampNanos);

    public static native void nativeOnPause();

    public static native void nativeOnResume();
}
