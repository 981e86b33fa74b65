package com.quorvel.hosttest;

import java.util.ArrayList;
import java.util.List;

/** The calls the native library made into Java, in order, from any thread. */
public final class Calls {
    private static final List<String> calls = new ArrayList<>();

    private Calls() {}

    public static synchronized void record(String name) {
        calls.add(name);
    }

    /** The calls since the previous take. */
    public static synchronized List<String> take() {
        List<String> out = new ArrayList<>(calls);
        calls.clear();
        return out;
    }
}
