// A test-only JNI helper of the Java host's sound test: an asset decoded by FFmpeg (not by the
// Vorbis decoder the game plays it with), as the reference the recorded output is measured by.

#include <jni.h>

#include <string>

#include "engine/platform/ffmpeg/AudioDecoder.h"

extern "C" JNIEXPORT jshortArray JNICALL Java_com_quorvel_hosttest_SoundReference_decode(JNIEnv* env, jclass,
                                                                                      jstring path, jint rate,
                                                                                      jint channels) {
    const char* chars = env->GetStringUTFChars(path, nullptr);
    if (!chars) return nullptr;
    const std::string file = chars;
    env->ReleaseStringUTFChars(path, chars);
    std::string error;
    auto pcm = engine::AudioDecoder::decodeFile(file, rate, channels, &error);
    if (!pcm) {
        env->ThrowNew(env->FindClass("java/lang/IllegalStateException"), error.c_str());
        return nullptr;
    }
    jshortArray out = env->NewShortArray(jsize(pcm->samples.size()));
    if (out) env->SetShortArrayRegion(out, 0, jsize(pcm->samples.size()), pcm->samples.data());
    return out;
}
