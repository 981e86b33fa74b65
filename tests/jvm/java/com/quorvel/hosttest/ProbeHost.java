package com.quorvel.hosttest;

import com.quorvel.engine.EngineRenderer;
import com.quorvel.ndkhelper.AndroidNDKHelper;
import java.util.List;

/**
 * Checks the library's entry points with the probe application: start, frames, touches, keys,
 * sensor samples, the bridge, pause and resume, a re-created surface, and Java calls that are
 * missing or throw.
 */
public final class ProbeHost {
    private ProbeHost() {}

    private static String echo(String word) {
        return "{\"calling_method_name\":\"Echo\",\"calling_method_params\":{\"word\":\"" + word + "\"}}";
    }

    public static void main(String[] args) throws Exception {
        System.loadLibrary("splashkin_probe");
        Device device = new Device();

        // Before the start every entry but the renderer init is ignored.
        EngineRenderer.nativeStep(1.0f / 60);
        EngineRenderer.nativeTouchesBegin(1, 10, 10);
        EngineRenderer.nativeOnPause();
        Check.equal(List.of(), Calls.take(), "nothing runs before the renderer init");

        device.start();
        Check.equal(List.of("launched", "explode"), Calls.take(),
                "the first renderer init launches the application; a throwing Java method is cleared");
        device.frames(1);
        Check.equal(List.of("firstFrame"), Calls.take(), "a frame runs the scene");

        // Touches in surface pixels, origin top left; the game sees 320 x 480 points.
        EngineRenderer.nativeTouchesBegin(1, 100, 100);
        EngineRenderer.nativeTouchesBegin(2, 600, 900);
        device.frames(1);
        EngineRenderer.nativeTouchesMove(new int[] {1, 2}, new float[] {110, 590}, new float[] {110, 890});
        device.frames(1);
        EngineRenderer.nativeTouchesEnd(1, 110, 110);
        EngineRenderer.nativeTouchesCancel(new int[] {2}, new float[] {590}, new float[] {890});
        device.frames(1);
        Check.equal(List.of("touchBeganTopLeft", "touchBeganBottomRight", "touchesMoved2", "touchEndedTopLeft",
                        "touchesCancelled1"),
                Calls.take(), "touches reach the scene in order, converted to window points");

        // Arrays that do not match, or are missing, harm nothing.
        EngineRenderer.nativeTouchesBegin(3, 600, 100);
        device.frames(1);
        EngineRenderer.nativeTouchesMove(new int[] {3, 4}, new float[] {601}, new float[] {101, 102});
        EngineRenderer.nativeTouchesMove(null, null, null);
        EngineRenderer.nativeTouchesCancel(new int[] {3}, null, new float[] {1});
        device.frames(1);
        EngineRenderer.nativeTouchesCancel(new int[] {3}, new float[] {601}, new float[] {101});
        device.frames(1);
        Check.equal(List.of("touchBeganTopRight", "touchesMoved1", "touchesCancelled1"), Calls.take(),
                "mismatched arrays are cut to the shortest; missing ones are ignored");

        // The back key; an object from a static call gets an instance call; missing methods skip.
        Check.that(EngineRenderer.nativeKeyDown(EngineRenderer.KEYCODE_BACK), "the back key is taken");
        Check.that(!EngineRenderer.nativeKeyDown(82), "other keys are left to the activity");
        device.frames(1);
        Check.equal(List.of("backKey", "getInstance", "adhide"), Calls.take(),
                "back key, static object call and instance call; missing methods skipped");

        // Sensor samples in m/s^2 arrive in g.
        EngineRenderer.nativeAcceleration(19.6f, 0, 9.8f, 1_000_000_000L);
        EngineRenderer.nativeAcceleration(1.0f, 0, 9.8f, 1_016_000_000L);
        device.frames(1);
        Check.equal(List.of("shaken", "accelerated"), Calls.take(), "accelerometer samples in g");

        // The bridge: parameters arrive as engine values; a message from another thread waits
        // for the next frame on the renderer thread.
        AndroidNDKHelper.CPPNativeCallHandler(echo("hello"));
        AndroidNDKHelper.CPPNativeCallHandler("{\"calling_method_name\":\"Echo\",\"calling_method_params\":{}}");
        AndroidNDKHelper.CPPNativeCallHandler("{\"calling_method_name\":\"Echo\",\"calling_method_params\":[1]}");
        device.frames(1);
        Check.equal(List.of("echo_hello", "echo_none", "echoNoDictionary"), Calls.take(),
                "bridge messages reach their handler with converted parameters");
        Thread sender = new Thread(() -> AndroidNDKHelper.CPPNativeCallHandler(echo("thread")));
        sender.start();
        sender.join();
        Check.equal(List.of(), Calls.take(), "a message from another thread is not handled on that thread");
        device.frames(1);
        Check.equal(List.of("echo_thread"), Calls.take(), "it is handled on the renderer thread's next frame");

        // Home replaces the scene; the replaced scene's handler is never reached again.
        AndroidNDKHelper.sendHome();
        device.frames(2);
        AndroidNDKHelper.sendHome();
        device.frames(2);
        Check.equal(List.of("home1", "firstFrame", "home2", "firstFrame"), Calls.take(),
                "each home message reaches only the live scene, which is then replaced");

        // A frame or a pause from another thread is refused, not run beside the renderer: the
        // message it sends first waits for the renderer's next frame.
        Thread intruder = new Thread(() -> {
            AndroidNDKHelper.CPPNativeCallHandler(echo("thread"));
            EngineRenderer.nativeStep(1.0f / 60);
            EngineRenderer.nativeOnPause();
        });
        intruder.start();
        intruder.join();
        Check.equal(List.of(), Calls.take(), "engine entries from another thread are refused");
        device.frames(1);
        Check.equal(List.of("echo_thread"), Calls.take(), "the renderer thread runs what was posted");

        // Pause and resume, each once even when the activity repeats them.
        EngineRenderer.nativeOnPause();
        EngineRenderer.nativeOnPause();
        device.frames(5);
        EngineRenderer.nativeOnResume();
        EngineRenderer.nativeOnResume();
        device.frames(1);
        Check.equal(List.of("background", "foreground"), Calls.take(), "pause and resume pass through once each");

        // A re-created surface restores the running game instead of starting another one.
        device.surfaceRecreated();
        device.frames(1);
        Check.equal(List.of("surfaceRestored"), Calls.take(), "a second renderer init keeps the running scene");
        AndroidNDKHelper.sendHome();
        device.frames(2);
        Check.equal(List.of("home3", "firstFrame"), Calls.take(), "the scene from before the new surface still answers");

        // Hostile text through the Java string path: lone surrogates, a NUL, an oversized message.
        AndroidNDKHelper.CPPNativeCallHandler(null);
        AndroidNDKHelper.CPPNativeCallHandler("{\"calling_method_name\":\"Echo\uD800\"}");
        AndroidNDKHelper.CPPNativeCallHandler("{\"calling_method_name\":\"Echo\0\"}");
        AndroidNDKHelper.CPPNativeCallHandler(echo("x".repeat(300_000)));
        device.frames(2);
        Check.equal(List.of(), Calls.take(), "hostile messages are dropped");
        AndroidNDKHelper.CPPNativeCallHandler(echo("\uD83D\uDE00"));
        AndroidNDKHelper.CPPNativeCallHandler(echo("hello"));
        device.frames(1);
        Check.equal(List.of("echo_emoji", "echo_hello"), Calls.take(),
                "characters beyond 16 bits arrive intact, and the bridge still works afterwards");

        // Points and samples that are not finite numbers are refused, and input goes on after them.
        EngineRenderer.nativeTouchesBegin(7, Float.NaN, 10);
        EngineRenderer.nativeTouchesBegin(8, 10, Float.POSITIVE_INFINITY);
        EngineRenderer.nativeTouchesMove(new int[] {7}, new float[] {Float.NaN}, new float[] {1});
        EngineRenderer.nativeTouchesCancel(new int[] {7}, new float[] {1}, new float[] {Float.NEGATIVE_INFINITY});
        EngineRenderer.nativeTouchesEnd(8, Float.NaN, Float.NaN);
        EngineRenderer.nativeAcceleration(Float.NaN, 0, 9.8f, 2_000_000_000L);
        EngineRenderer.nativeAcceleration(0, Float.POSITIVE_INFINITY, 9.8f, 2_010_000_000L);
        device.frames(1);
        Check.equal(List.of(), Calls.take(), "non-finite points and samples are refused");
        EngineRenderer.nativeTouchesBegin(9, 100, 100);
        EngineRenderer.nativeAcceleration(1.0f, 0, 9.8f, 2_020_000_000L);
        device.frames(1);
        EngineRenderer.nativeTouchesEnd(9, 100, 100);
        device.frames(1);
        Check.equal(List.of("touchBeganTopLeft", "accelerated", "touchEndedTopLeft"), Calls.take(),
                "finite input still passes afterwards");

        Check.finish();
    }
}
