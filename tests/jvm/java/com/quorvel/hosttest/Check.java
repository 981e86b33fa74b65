package com.quorvel.hosttest;

import java.util.List;

/** Checks with a message; the host exits non-zero when any failed. */
public final class Check {
    private static int failures = 0;

    private Check() {}

    public static void that(boolean condition, String what) {
        if (condition) {
            System.out.println("ok:   " + what);
        } else {
            System.out.println("FAIL: " + what);
            failures++;
        }
    }

    public static void equal(Object expected, Object actual, String what) {
        that(expected.equals(actual), what + " (expected " + expected + ", got " + actual + ")");
    }

    public static void contains(List<String> calls, String name, String what) {
        that(calls.contains(name), what + " (" + name + " in " + calls + ")");
    }

    public static void lacks(List<String> calls, String name, String what) {
        that(!calls.contains(name), what + " (no " + name + " in " + calls + ")");
    }

    /** Exits with the outcome. */
    public static void finish() {
        System.out.println(failures == 0 ? "all checks passed" : failures + " check(s) failed");
        System.out.flush();
        System.exit(failures == 0 ? 0 : 1);
    }
}
