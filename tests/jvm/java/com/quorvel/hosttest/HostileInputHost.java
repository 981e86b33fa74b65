package com.quorvel.hosttest;

import com.quorvel.engine.EngineRenderer;
import com.quorvel.ndkhelper.AndroidNDKHelper;

/**
 * The game library fed nonsense through every entry point, as a broken or hostile activity might
 * send it: calls before the surface exists, surfaces of no, negative and absurd sizes, steps of
 * negative, endless and not-a-number length, touches with missing, empty, mismatched and enormous
 * arrays and extreme ids and positions, odd key codes, samples that are not numbers and times from
 * either end of the clock, pause and resume out of order. Afterwards the game must still play: the play button leads on and home comes back.
 */
public final class HostileInputHost {
    private HostileInputHost() {}

    private static final float MAX = Float.MAX_VALUE;
    private static final float[] ODD_FLOATS = {-1f, 0f, MAX, -MAX, Float.NaN, Float.POSITIVE_INFINITY,
                                               Float.NEGATIVE_INFINITY, Float.MIN_VALUE, 3600f};

    private static void frame() {
        EngineRenderer.nativeStep(1.0f / 60);
        EngineRenderer.nativeRender();
    }

    private static void touches() {
        EngineRenderer.nativeTouchesBegin(Integer.MIN_VALUE, MAX, -MAX);
        EngineRenderer.nativeTouchesBegin(Integer.MAX_VALUE, -1, -1);
        EngineRenderer.nativeTouchesBegin(-1, 1e30f, 1e30f);
        frame();
        EngineRenderer.nativeTouchesMove(null, null, null);
        EngineRenderer.nativeTouchesMove(new int[0], new float[0], new float[0]);
        EngineRenderer.nativeTouchesMove(new int[] {1, 2, 3}, new float[] {1}, new float[] {1, 2});
        EngineRenderer.nativeTouchesMove(new int[] {1}, null, new float[] {1});
        EngineRenderer.nativeTouchesMove(new int[] {1}, new float[] {1}, null);
        int n = 100_000;
        int[] ids = new int[n];
        float[] xs = new float[n];
        float[] ys = new float[n];
        for (int i = 0; i < n; i++) {
            ids[i] = i % 7 == 0 ? Integer.MIN_VALUE + i : i;
            xs[i] = ODD_FLOATS[i % ODD_FLOATS.length];
            ys[i] = i;
        }
        EngineRenderer.nativeTouchesMove(ids, xs, ys);
        frame();
        EngineRenderer.nativeTouchesCancel(ids, xs, ys);
        EngineRenderer.nativeTouchesCancel(null, new float[] {1}, new float[] {1});
        EngineRenderer.nativeTouchesEnd(Integer.MIN_VALUE, MAX, -MAX);
        EngineRenderer.nativeTouchesEnd(Integer.MAX_VALUE, -1, -1);
        EngineRenderer.nativeTouchesEnd(-1, 1e30f, 1e30f);
        EngineRenderer.nativeTouchesEnd(12345, 0, 0);  // a finger that never went down
        frame();
    }

    private static void everything() {
        frame();
        touches();
        for (int key : new int[] {Integer.MIN_VALUE, -1, 0, 3, 82, Integer.MAX_VALUE}) EngineRenderer.nativeKeyDown(key);
        // Samples that are not numbers, and times from either end of the clock (a finite sample
        // of any size is a shake, which rightly opens the feedback form; that is not tried here).
        for (float f : new float[] {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY}) {
            EngineRenderer.nativeAcceleration(f, -f, f, Long.MIN_VALUE);
        }
        EngineRenderer.nativeAcceleration(0, 0, 9.8f, Long.MAX_VALUE);
        EngineRenderer.nativeAcceleration(0, 0, 9.8f, Long.MIN_VALUE);
        EngineRenderer.nativeOnResume();  // never paused
        EngineRenderer.nativeOnPause();
        EngineRenderer.nativeOnPause();
        frame();
        EngineRenderer.nativeOnResume();
        EngineRenderer.nativeOnResume();
        frame();
    }

    public static void main(String[] args) {
        System.loadLibrary("splashkin");
        Device device = new Device();

        everything();  // before there is any surface
        AndroidNDKHelper.sendHome();

        device.start();
        device.seconds(2);  // the title's intro
        Calls.take();

        EngineRenderer renderer = new EngineRenderer();
        int[][] surfaces = {{0, 0}, {-1, -1}, {1, 1}, {640, 0}, {0, 960}, {-640, 960}, {1, 100_000},
                            {100_000, 100_000}, {Integer.MAX_VALUE, Integer.MAX_VALUE},
                            {Integer.MIN_VALUE, Integer.MIN_VALUE}};
        for (int[] s : surfaces) {
            renderer.nativeInit(s[0], s[1]);
            frame();
        }
        device.surfaceRecreated();
        for (float dt : ODD_FLOATS) EngineRenderer.nativeStep(dt);
        everything();
        device.seconds(1);
        Calls.take();

        device.tap(340, 422);
        device.seconds(2.5);
        Check.contains(Calls.take(), "mainScreenFalse", "after all that the play button still leaves the title");
        AndroidNDKHelper.sendHome();
        device.frames(3);
        Check.contains(Calls.take(), "mainScreenTrue", "and home still brings the title back");
        Check.finish();
    }
}
