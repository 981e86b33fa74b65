#pragma once
// What the Java side's entry points do: start the application on the first renderer init, run
// frames, pass input and the life cycle on. Free of JNI types, so that it can be driven the same
// way from C++.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/platform/gles2/Gles2Renderer.h"
#include "engine/services/Application.h"

namespace engine {

class OpenAlAudioDevice;
class View;

/// The library's one run inside a Java process. The Java renderer's thread (the one that called
/// rendererInit last) is the engine's thread: frames, pause and resume must come on it and are
/// refused, logged, from any other. A device may re-create the activity in the same process with
/// a new renderer thread: its rendererInit moves the engine to that thread, keeping the scene
/// and the game state. Input may come from any thread: it is queued on the view and delivered at
/// the start of the next frame; non-finite points and samples are refused. Before the first
/// renderer init every entry but rendererInit is ignored, with a log line.
///
/// Sound goes through OpenAL from the first renderer init on: the music is refilled after each
/// frame, and pause holds every sound (resume brings back what the game has not paused itself).
class JavaHost {
public:
    using AppFactory = std::function<std::unique_ptr<Application>()>;
    /// Longest frame rendered on the clock; a longer pause (a debugger, a stalled thread) counts
    /// as this much game time.
    static constexpr float kMaxFrameSeconds = 0.25f;

    static JavaHost& instance();

    /// The application the first renderer init creates.
    void setAppFactory(AppFactory factory);

    /// First call: the view gets the surface size, the GL ES 2 renderer is set up on the
    /// calling thread's current context, the application is created and run (its launch
    /// handler runs the first scene). Later calls (the surface was re-created, on this thread
    /// or a new one, with a new context): the engine is bound to the calling thread, the
    /// renderer starts again on the new context (every texture, buffer and shader is made again),
    /// the foreground notification is posted; scene and state are kept.
    void rendererInit(int widthPixels, int heightPixels);
    /// One frame, with the time since the previous one on the steady clock: the running scene
    /// drawn into the framebuffer bound on the renderer's thread (the host swaps it).
    void renderFrame();
    /// One frame of the given length (hosts that keep their own time).
    void stepFrame(float seconds);

    void touchesBegin(int id, float x, float y);
    void touchesEnd(int id, float x, float y);
    void touchesMove(const std::vector<int>& ids, const std::vector<float>& xs, const std::vector<float>& ys);
    void touchesCancel(const std::vector<int>& ids, const std::vector<float>& xs, const std::vector<float>& ys);
    void backKey();
    /// A sample in g; timestamp in seconds.
    void acceleration(double x, double y, double z, double timestamp);

    void pause();
    void resume();

    bool isStarted() const { return started_.load(); }
    /// True on the engine's thread (false before the start).
    bool onEngineThread() const;
    /// Number of times the application was created (one for the process).
    int applicationsCreated() const { return created_; }
    /// What draws the frames (null before the first renderer init).
    Gles2Renderer* renderer() const { return renderer_.get(); }

private:
    JavaHost() = default;
    bool engineEntry(const char* what) const;
    View* viewFor(const char* what) const;
    void runFrame(float seconds);
    void bindEngineThread();
    void installSound();

    AppFactory factory_;
    std::unique_ptr<View> view_;
    std::unique_ptr<Application> app_;
    std::unique_ptr<Gles2Renderer> renderer_;
    OpenAlAudioDevice* audio_ = nullptr;  // owned by the sound engine; null unless its output opened
    std::atomic<bool> started_{false};
    std::atomic<std::thread::id> engineThread_{};  // read by bridge messages from any thread
    // Held through each engine entry, so that a late frame from a renderer thread that is going
    // away never runs beside the new thread's.
    std::recursive_mutex entryMutex_;
    bool inBackground_ = false;
    bool clockRunning_ = false;
    std::chrono::steady_clock::time_point lastFrame_;
    int created_ = 0;
};

}  // namespace engine
