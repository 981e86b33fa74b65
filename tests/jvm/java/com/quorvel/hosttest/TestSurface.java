package com.quorvel.hosttest;

import java.awt.image.BufferedImage;

/**
 * What a GLSurfaceView gives its renderer thread: an EGL pbuffer with a GL ES 2 context, made
 * current on the thread that creates it, swapped after each frame and read back (test-only
 * native helper, libsplashkin_test_surface).
 */
public final class TestSurface implements AutoCloseable {
    static {
        System.loadLibrary("splashkin_test_surface");
    }

    private final int width;
    private final int height;
    private long handle;

    /** A width x height surface whose context is current on this thread from now on. */
    public TestSurface(int width, int height) {
        this.width = width;
        this.height = height;
        handle = create(width, height);
        if (handle == 0) throw new IllegalStateException("no GL ES 2 context on a pbuffer here");
    }

    public void swap() {
        swap(handle);
    }

    /** The pixels as the frame shows them (opaque), read on the context's thread. */
    public BufferedImage read() {
        byte[] rgba = readPixels(handle);
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                int i = (y * width + x) * 4;
                image.setRGB(x, y, (rgba[i] & 0xff) << 16 | (rgba[i + 1] & 0xff) << 8 | (rgba[i + 2] & 0xff));
            }
        return image;
    }

    /** Destroys the context and its pbuffer, as the view does when its surface goes. */
    @Override
    public void close() {
        if (handle != 0) destroy(handle);
        handle = 0;
    }

    private static native long create(int width, int height);

    private static native void swap(long handle);

    private static native byte[] readPixels(long handle);

    private static native void destroy(long handle);
}
