// The library's Java-facing entry points: the load hook, the renderer's native methods and the
// message bridge's native method.
//
// Java classes (ours):
//   com.quorvel.engine.EngineRenderer      renderer init, frames, touches, keys, sensor, life cycle
//   com.quorvel.ndkhelper.AndroidNDKHelper CPPNativeCallHandler(String json)

#include <jni.h>

#include <string>
#include <type_traits>
#include <vector>

#include "NDKHelper.h"
#include "SplashkinApplication.h"
#include "engine/base/Log.h"
#include "engine/director/Director.h"
#include "engine/nodes/Scheduler.h"
#include "engine/platform/jni/JavaHost.h"
#include "engine/platform/jni/JniEnvironment.h"
#include "engine/platform/jni/JniJavaBackend.h"
#include "engine/platform/sdl/OffscreenCanvas.h"
#include "engine/platform/freetype/FreeTypeTextRasterizer.h"
#include "engine/services/JavaSide.h"

using engine::JavaHost;

namespace {

/// Android's key code of the back key.
constexpr jint kKeycodeBack = 4;
/// Standard gravity: the sensor reports m/s^2, the engine takes g.
constexpr double kStandardGravity = 9.80665;
/// More fingers than any screen reports; longer arrays are cut (logged).
constexpr jsize kMaxFingers = 32;

template <class T, class JArray>
bool readArray(JNIEnv* env, JArray array, std::vector<T>* out,
               void (JNIEnv::*region)(JArray, jsize, jsize, T*)) {
    if (!array) return false;
    jsize n = env->GetArrayLength(array);
    if (n > kMaxFingers) {
        engine::log("JNI: touch event with %d fingers cut to %d", static_cast<int>(n), static_cast<int>(kMaxFingers));
        n = kMaxFingers;
    }
    out->resize(static_cast<size_t>(n));
    if (n > 0) (env->*region)(array, 0, n, out->data());
    return !engine::jni::clearPendingException(env, "reading a touch array");
}

// The arrays are read straight into the engine's vectors.
static_assert(std::is_same_v<jint, int> && std::is_same_v<jfloat, float>);

bool readTouches(JNIEnv* env, jintArray ids, jfloatArray xs, jfloatArray ys, std::vector<int>* outIds,
                 std::vector<float>* outXs, std::vector<float>* outYs) {
    if (!readArray(env, ids, outIds, &JNIEnv::GetIntArrayRegion) ||
        !readArray(env, xs, outXs, &JNIEnv::GetFloatArrayRegion) ||
        !readArray(env, ys, outYs, &JNIEnv::GetFloatArrayRegion)) {
        engine::log("JNI: touch event without its arrays ignored");
        return false;
    }
    return true;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    engine::jni::setJavaVM(vm);
    engine::JavaSide::setBackend(std::make_unique<engine::jni::JniJavaBackend>());
    engine::FreeTypeTextRasterizer::installForNodes();
    engine::OffscreenCanvas::installForNodes();
    JavaHost::instance().setAppFactory(&splashkinCreateApplication);
    return JNI_VERSION_1_4;
}

// com.quorvel.engine.EngineRenderer ----------------------------------------------------------

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeInit(JNIEnv*, jobject, jint width, jint height) {
    JavaHost::instance().rendererInit(width, height);
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeRender(JNIEnv*, jclass) {
    JavaHost::instance().renderFrame();
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeStep(JNIEnv*, jclass, jfloat seconds) {
    JavaHost::instance().stepFrame(seconds);
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeTouchesBegin(JNIEnv*, jclass, jint id, jfloat x,
                                                                                jfloat y) {
    JavaHost::instance().touchesBegin(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeTouchesEnd(JNIEnv*, jclass, jint id, jfloat x,
                                                                              jfloat y) {
    JavaHost::instance().touchesEnd(id, x, y);
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeTouchesMove(JNIEnv* env, jclass, jintArray ids,
                                                                               jfloatArray xs, jfloatArray ys) {
    std::vector<int> i;
    std::vector<float> x, y;
    if (readTouches(env, ids, xs, ys, &i, &x, &y)) JavaHost::instance().touchesMove(i, x, y);
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeTouchesCancel(JNIEnv* env, jclass, jintArray ids,
                                                                                 jfloatArray xs, jfloatArray ys) {
    std::vector<int> i;
    std::vector<float> x, y;
    if (readTouches(env, ids, xs, ys, &i, &x, &y)) JavaHost::instance().touchesCancel(i, x, y);
}

/// True when the engine took the key (the back key); other keys are the activity's.
JNIEXPORT jboolean JNICALL Java_com_quorvel_engine_EngineRenderer_nativeKeyDown(JNIEnv*, jclass, jint keyCode) {
    if (keyCode != kKeycodeBack) return JNI_FALSE;
    JavaHost::instance().backKey();
    return JNI_TRUE;
}

/// The accelerometer's sample as the sensor gives it (m/s^2, timestamp in nanoseconds).
JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeAcceleration(JNIEnv*, jclass, jfloat x, jfloat y,
                                                                                jfloat z, jlong timestampNanos) {
    JavaHost::instance().acceleration(x / kStandardGravity, y / kStandardGravity, z / kStandardGravity,
                                      static_cast<double>(timestampNanos) * 1e-9);
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeOnPause(JNIEnv*, jclass) {
    JavaHost::instance().pause();
}

JNIEXPORT void JNICALL Java_com_quorvel_engine_EngineRenderer_nativeOnResume(JNIEnv*, jclass) {
    JavaHost::instance().resume();
}

// com.quorvel.ndkhelper.AndroidNDKHelper -------------------------------------------------------

/// A message from the Java side. It is read here and handled on the engine's thread: at once
/// when it comes on that thread, else at the start of the next frame.
JNIEXPORT void JNICALL Java_com_quorvel_ndkhelper_AndroidNDKHelper_CPPNativeCallHandler(JNIEnv* env, jclass,
                                                                                       jstring json) {
    std::string text;
    if (!json) {
        engine::log("NDKHelper: null message dropped");
        return;
    }
    if (!engine::jni::readString(env, json, NDKHelper::kMaxMessageBytes, &text)) {
        engine::log("NDKHelper: message of %d characters dropped (at most %zu)",
                    static_cast<int>(env->GetStringLength(json)), NDKHelper::kMaxMessageBytes);
        return;
    }
    if (JavaHost::instance().onEngineThread()) {
        NDKHelper::HandleMessage(text);
        return;
    }
    engine::Director::instance().scheduler().performInMainThread(
        [message = std::move(text)] { NDKHelper::HandleMessage(message); });
}

}  // extern "C"
