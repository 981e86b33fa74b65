package com.quorvel.hosttest;

import com.quorvel.engine.EngineRenderer;

/**
 * Drives the library as the activity does, on this thread (the "renderer thread"): frames of
 * 1/60 s and touches in surface pixels. Points are given on the game's 768 x 1024 design
 * canvas and mapped onto a 640 x 960 surface (the 320 x 480 window at 2 pixels a point).
 */
public final class Device {
    public static final int WIDTH = 640;
    public static final int HEIGHT = 960;
    private final EngineRenderer renderer = new EngineRenderer();

    public void start() {
        renderer.nativeInit(WIDTH, HEIGHT);
    }

    /** The renderer's surface re-created (the activity came back after losing its GL context). */
    public void surfaceRecreated() {
        renderer.nativeInit(WIDTH, HEIGHT);
    }

    public void frames(int n) {
        for (int i = 0; i < n; i++) EngineRenderer.nativeStep(1.0f / 60);
    }

    public void seconds(double s) {
        frames((int) Math.ceil(s * 60));
    }

    public static float pixelX(double designX) {
        return (float) (designX * 320 / 768 * 2);
    }

    public static float pixelY(double designY) {
        return (float) (HEIGHT - designY * 480 / 1024 * 2);
    }

    /** Down, a frame, up, a frame. */
    public void tap(double designX, double designY) {
        EngineRenderer.nativeTouchesBegin(1, pixelX(designX), pixelY(designY));
        frames(1);
        EngineRenderer.nativeTouchesEnd(1, pixelX(designX), pixelY(designY));
        frames(1);
    }
}
