package com.quorvel.hosttest;

/** The Java side of the probe application: every event it reports is recorded by name. */
public final class Probe {
    private static final Probe INSTANCE = new Probe();

    private Probe() {}

    public static void launched() { Calls.record("launched"); }
    public static void explode() {
        Calls.record("explode");
        throw new IllegalStateException("thrown on purpose: the library must clear it");
    }
    public static void firstFrame() { Calls.record("firstFrame"); }
    public static void touchBeganTopLeft() { Calls.record("touchBeganTopLeft"); }
    public static void touchBeganBottomRight() { Calls.record("touchBeganBottomRight"); }
    public static void touchBeganTopRight() { Calls.record("touchBeganTopRight"); }
    public static void touchBeganBottomLeft() { Calls.record("touchBeganBottomLeft"); }
    public static void touchEndedTopLeft() { Calls.record("touchEndedTopLeft"); }
    public static void touchEndedBottomRight() { Calls.record("touchEndedBottomRight"); }
    public static void touchesMoved1() { Calls.record("touchesMoved1"); }
    public static void touchesMoved2() { Calls.record("touchesMoved2"); }
    public static void touchesCancelled1() { Calls.record("touchesCancelled1"); }
    public static void touchesCancelled2() { Calls.record("touchesCancelled2"); }
    public static void backKey() { Calls.record("backKey"); }
    public static Probe getInstance() {
        Calls.record("getInstance");
        return INSTANCE;
    }
    public void adhide() { Calls.record("adhide"); }
    public static void shaken() { Calls.record("shaken"); }
    public static void accelerated() { Calls.record("accelerated"); }
    public static void home1() { Calls.record("home1"); }
    public static void home2() { Calls.record("home2"); }
    public static void home3() { Calls.record("home3"); }
    public static void echo_hello() { Calls.record("echo_hello"); }
    public static void echo_thread() { Calls.record("echo_thread"); }
    public static void echo_emoji() { Calls.record("echo_emoji"); }
    public static void echo_none() { Calls.record("echo_none"); }
    public static void echoNoDictionary() { Calls.record("echoNoDictionary"); }
    public static void surfaceRestored() { Calls.record("surfaceRestored"); }
    public static void background() { Calls.record("background"); }
    public static void foreground() { Calls.record("foreground"); }
}
