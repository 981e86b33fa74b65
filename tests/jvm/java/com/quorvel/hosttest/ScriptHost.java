package com.quorvel.hosttest;

import com.quorvel.engine.EngineRenderer;
import com.quorvel.ndkhelper.AndroidNDKHelper;
import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.List;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import javax.imageio.ImageIO;

/**
 * Plays a script of the headless runner's language through the library's entry points, as the
 * activity does with a GLSurfaceView: a renderer thread with a GL ES 2 context current on it
 * calls nativeInit and then a frame entry and a swap each frame; the pixels of the surface are
 * written as PNG at each shot, so they can be set beside the headless runner's shots of the same
 * moments. "surface" is the activity made again: the old surface and context go, a new renderer
 * thread makes new ones and calls nativeInit. Touches come from this thread (the UI thread);
 * bridge messages are queued on the renderer thread, as GLSurfaceView.queueEvent does.
 *
 * Arguments: the script file and the folder of the shots. Commands: wait, tap, back, home,
 * surface, shot, state (nothing to record here) and comments; any other stops the run.
 */
public final class ScriptHost {
    private static final int FRAMES_PER_SECOND = 60;

    private final EngineRenderer engine = new EngineRenderer();
    private final File out;
    private ExecutorService renderer;
    private TestSurface surface;

    private ScriptHost(File out) {
        this.out = out;
    }

    public static void main(String[] args) throws Exception {
        if (args.length != 2) {
            System.out.println("FAIL: usage: ScriptHost SCRIPT SHOT_FOLDER");
            System.exit(2);
        }
        System.loadLibrary("splashkin");
        File out = new File(args[1]);
        Check.that(out.isDirectory() || out.mkdirs(), "the shot folder " + out + " is there");
        ScriptHost host = new ScriptHost(out);
        host.startRenderer();
        try {
            List<String> lines = Files.readAllLines(new File(args[0]).toPath(), StandardCharsets.UTF_8);
            for (int i = 0; i < lines.size(); i++) {
                String line = lines.get(i).replaceAll("#.*", "").trim();
                if (!line.isEmpty() && !host.run(line.split("\\s+"))) {
                    Check.that(false, "line " + (i + 1) + " of " + args[0] + " can be played here: " + line);
                    break;
                }
            }
        } finally {
            host.stopRenderer();
        }
        Check.finish();
    }

    private boolean run(String[] w) throws Exception {
        switch (w[0]) {
            case "wait" -> frames((int) Math.ceil(Double.parseDouble(w[1]) * FRAMES_PER_SECOND - 1e-6));
            case "tap" -> {
                float x = Device.pixelX(Double.parseDouble(w[1])), y = Device.pixelY(Double.parseDouble(w[2]));
                EngineRenderer.nativeTouchesBegin(1, x, y);
                frames(1);
                EngineRenderer.nativeTouchesEnd(1, x, y);
                frames(1);
            }
            case "back" -> EngineRenderer.nativeKeyDown(EngineRenderer.KEYCODE_BACK);
            case "home" -> on(AndroidNDKHelper::sendHome);
            case "surface" -> {
                stopRenderer();
                startRenderer();
            }
            case "shot" -> on(() -> {
                try {
                    ImageIO.write(surface.read(), "png", new File(out, w[1]));
                } catch (java.io.IOException e) {
                    throw new IllegalStateException(e);
                }
            });
            case "state" -> {}
            default -> {
                return false;
            }
        }
        return true;
    }

    /** A renderer thread of its own with a new surface; its first act is the renderer init. */
    private void startRenderer() throws Exception {
        renderer = Executors.newSingleThreadExecutor();
        on(() -> {
            surface = new TestSurface(Device.WIDTH, Device.HEIGHT);
            engine.nativeInit(Device.WIDTH, Device.HEIGHT);
        });
    }

    private void stopRenderer() throws Exception {
        on(() -> surface.close());
        renderer.shutdown();
    }

    private void frames(int n) throws Exception {
        on(() -> {
            for (int i = 0; i < n; i++) {
                EngineRenderer.nativeStep(1.0f / FRAMES_PER_SECOND);
                surface.swap();
            }
        });
    }

    private void on(Runnable step) throws Exception {
        try {
            renderer.submit(step).get();
        } catch (ExecutionException e) {
            throw new IllegalStateException("on the renderer thread: " + e.getCause(), e.getCause());
        }
    }
}
