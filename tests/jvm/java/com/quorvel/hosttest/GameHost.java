package com.quorvel.hosttest;

import com.quorvel.engine.EngineRenderer;
import com.quorvel.ndkhelper.AndroidNDKHelper;
import java.util.List;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;

/**
 * Runs the real game in this VM as the activity would, and checks what it asks of the Java side.
 * Modes: "game" (the road from the title to a phase and home again, life cycle, shake),
 * "missing" (the activity lacks showMore and getInstance: the calls are skipped and the game
 * goes on), "hostile" (malformed and hostile bridge messages are dropped without harm),
 * "rethread" (the activity made again in the same process: a new renderer thread takes over).
 */
public final class GameHost {
    private static final String TITLE_INIT_SHOW = "showMore";
    private static final String TITLE_INIT_MAIN = "mainScreenTrue";
    /** Design points of the title's play button and the phase selection's dance button. */
    private static final double[] PLAY_BUTTON = {340, 422};
    private static final double[] DANCE_BUTTON = {393, 255};

    private GameHost() {}

    private static final Device device = new Device();

    private static void backKey() {
        Check.that(EngineRenderer.nativeKeyDown(EngineRenderer.KEYCODE_BACK), "the game takes the back key");
        device.frames(1);
    }

    /** From the running title (after its intro) to the phase selection, past its entrance. */
    private static List<String> playToPhaseSelection() {
        device.tap(PLAY_BUTTON[0], PLAY_BUTTON[1]);
        device.seconds(2.5);
        return Calls.take();
    }

    public static void main(String[] args) throws Exception {
        String mode = args.length > 0 ? args[0] : "game";
        System.loadLibrary("splashkin");
        device.start();
        List<String> launch = Calls.take();
        device.seconds(2);  // the title's intro
        launch.addAll(Calls.take());
        switch (mode) {
            case "game" -> game(launch, args.length > 1 && args[1].equals("shake"));
            case "missing" -> missing(launch);
            case "hostile" -> hostile(launch);
            case "rethread" -> rethread(launch);
            default -> Check.that(false, "known mode " + mode);
        }
        Check.finish();
    }

    private static void game(List<String> launch, boolean shake) throws Exception {
        Check.equal(List.of(TITLE_INIT_SHOW, TITLE_INIT_MAIN), launch, "the title's init calls the activity");

        AndroidNDKHelper.sendHome();
        device.seconds(1);
        Check.equal(List.of(), Calls.take(), "home on the title does nothing");

        backKey();
        Check.equal(List.of("getInstance"), Calls.take(), "the back key on the title calls getInstance");

        Check.equal(List.of("hideMore", "mainScreenFalse"), playToPhaseSelection(),
                "the play button leaves the title for the phase selection");
        backKey();
        Check.equal(List.of("getInstance"), Calls.take(), "the back key on the phase selection");

        AndroidNDKHelper.sendHome();
        device.frames(3);
        Check.equal(List.of(TITLE_INIT_SHOW, TITLE_INIT_MAIN), Calls.take(),
                "home on the phase selection returns to the title at once");

        device.seconds(2);
        Check.equal(List.of("hideMore", "mainScreenFalse"), playToPhaseSelection(), "back to the phase selection");
        device.tap(DANCE_BUTTON[0], DANCE_BUTTON[1]);
        device.seconds(3);
        List<String> dance = Calls.take();
        Check.contains(dance, "mainScreenFalse", "the dance button opens the dance scene");
        Check.lacks(dance, TITLE_INIT_MAIN, "the dance scene is not the title");

        // The message comes from the activity's UI thread, as on a device.
        Thread ui = new Thread(AndroidNDKHelper::sendHome);
        ui.start();
        ui.join();
        device.frames(3);
        List<String> home = Calls.take();
        Check.contains(home, TITLE_INIT_SHOW, "home from another thread in the dance scene reaches the title");
        Check.contains(home, TITLE_INIT_MAIN, "the title's init ran again");
        device.seconds(2);
        Calls.take();

        device.surfaceRecreated();
        device.frames(2);
        Check.equal(List.of(), Calls.take(), "a re-created surface keeps the running title: no second start");

        EngineRenderer.nativeOnPause();
        device.seconds(0.5);
        EngineRenderer.nativeOnResume();
        device.frames(2);
        backKey();
        Check.equal(List.of("getInstance"), Calls.take(), "after pause and resume the title still runs");

        if (!shake) return;
        EngineRenderer.nativeAcceleration(19.62f, 0, 0, 5_000_000_000L);
        device.frames(2);
        Check.equal(List.of("getAd", "adhide"), Calls.take(),
                "a shake of 2 g opens the feedback form, which hides the advert on the activity object");
    }

    private static void missing(List<String> launch) {
        Check.equal(List.of(TITLE_INIT_MAIN), launch,
                "without showMore the title's init skips it and still calls mainScreenTrue");
        backKey();
        Check.equal(List.of(), Calls.take(), "without getInstance the back key's call is skipped");
        Check.equal(List.of("hideMore", "mainScreenFalse"), playToPhaseSelection(), "the game goes on regardless");
        backKey();
        AndroidNDKHelper.sendHome();
        device.frames(3);
        Check.equal(List.of(TITLE_INIT_MAIN), Calls.take(), "home still returns to the title");
    }

    /** Runs the step on the renderer thread and waits for it. */
    private static void on(ExecutorService renderer, Runnable step) throws Exception {
        renderer.submit(step).get();
    }

    private static void rethread(List<String> launch) throws Exception {
        Check.equal(List.of(TITLE_INIT_SHOW, TITLE_INIT_MAIN), launch, "the title is up on the first renderer thread");
        // The activity is made again: its renderer runs on a thread of its own from now on.
        ExecutorService renderer = Executors.newSingleThreadExecutor();
        try {
            on(renderer, () -> {
                device.surfaceRecreated();
                device.frames(2);
                Check.equal(List.of(), Calls.take(), "the new renderer thread's init keeps the running title");
                Check.equal(List.of("hideMore", "mainScreenFalse"), playToPhaseSelection(),
                        "frames and a tap on Play from the new renderer thread reach the game");
            });

            // The old thread is no longer the engine's: its frames are refused, its messages queued.
            device.seconds(1);
            AndroidNDKHelper.sendHome();
            Check.equal(List.of(), Calls.take(), "neither a frame nor a message runs on the old thread");
            on(renderer, () -> {
                device.frames(3);
                Check.equal(List.of(TITLE_INIT_SHOW, TITLE_INIT_MAIN), Calls.take(),
                        "the queued home message runs on the new renderer thread's next frame");
                device.seconds(2);
                Calls.take();
                EngineRenderer.nativeOnPause();
                device.seconds(0.5);
                EngineRenderer.nativeOnResume();
                device.frames(2);
                backKey();
                Check.equal(List.of("getInstance"), Calls.take(),
                        "pause, resume and the back key follow the new renderer thread");
            });
        } finally {
            renderer.shutdown();
        }
    }

    private static void hostile(List<String> launch) {
        Check.equal(List.of(TITLE_INIT_SHOW, TITLE_INIT_MAIN), launch, "the title is up");
        Check.equal(List.of("hideMore", "mainScreenFalse"), playToPhaseSelection(), "on the phase selection");

        String deep = "[".repeat(5000) + "]".repeat(5000);
        String[] messages = {
            "",
            "null",
            "{",
            "[]",
            "\"ChangeLabelSelector\"",
            "ChangeLabelSelector",
            "{\"calling_method_name\":\"ChangeLabelSelector\"",
            "{\"calling_method_name\":5}",
            "{\"calling_method_name\":null}",
            "{\"calling_method_name\":[\"ChangeLabelSelector\"]}",
            "{\"calling_method_name\":\"changelabelselector\"}",
            "{\"calling_method_name\":\"ChangeLabelSelector \"}",
            "{\"calling_method_name\":\"Other\",\"calling_method_name\":\"ChangeLabelSelector\"}",
            "{\"calling_method_name\":\"ChangeLabelSelector\\u0000\"}",
            "{\"calling_method_name\":\"ChangeLabelSelector\0\"}",
            "{\"calling_method_name\":\"ChangeLabelSelector\uD800\"}",
            "{\"calling_method_name\":\"ChangeLabelSelector\",\"calling_method_params\":" + deep + "}",
            "{\"calling_method_name\":\"ChangeLabelSelector\",\"calling_method_params\":\"" + "x".repeat(400_000) + "\"}",
            "{\"calling_method_name\":\"ChangeLabelSelector\"}}",
            "{\"calling_method_name\":\"%s%s%s%n\"}",
            "{\"calling_method_name\":\"../../ChangeLabelSelector\"}",
        };
        for (String m : messages) AndroidNDKHelper.CPPNativeCallHandler(m);
        AndroidNDKHelper.CPPNativeCallHandler(null);
        for (int i = 0; i < 2000; i++) AndroidNDKHelper.CPPNativeCallHandler("{\"calling_method_name\":" + i + "}");
        device.seconds(1);
        Check.equal(List.of(), Calls.take(), "every malformed or hostile message is dropped");

        backKey();
        Check.equal(List.of("getInstance"), Calls.take(), "the phase selection still runs");
        AndroidNDKHelper.sendHome();
        device.frames(3);
        Check.equal(List.of(TITLE_INIT_SHOW, TITLE_INIT_MAIN), Calls.take(),
                "a good message afterwards still takes the game home");
    }
}
