/*
 * Gives native code what it needs to deal with Java: an environment for the current thread, a way
 * to clear exceptions, and strings as UTF-8. setJavaVM has to come first, for currentEnv returns
 * null until a VM is stored. A thread that currentEnv attaches is detached by a thread-local
 * object when it ends.
 */
#include "engine/platform/jni/JniEnvironment.h"

#include <atomic>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Utf8.h"

namespace engine::jni {

namespace {

std::atomic<JavaVM*> g_vm{nullptr};

/// Detaches a thread that this library attached, when the thread ends.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        // vm stays null on threads that were attached already, such as Java's own, which must not
        // be detached from here.
        if (vm) vm->DetachCurrentThread();
    }
};
thread_local AttachedThread t_attached;

}  // namespace

void setJavaVM(JavaVM* vm) { g_vm.store(vm); }

JavaVM* javaVM() { return g_vm.load(); }

JNIEnv* currentEnv() {
    JavaVM* vm = javaVM();
    if (!vm) return nullptr;
    void* env = nullptr;
    jint status = vm->GetEnv(&env, JNI_VERSION_1_4);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    if (status != JNI_EDETACHED) {
        log("JNI: no environment for this thread (GetEnv gave %d)", static_cast<int>(status));
        return nullptr;
    }
    // Attached as a daemon, the thread does not hold up the VM's shutdown.
    JavaVMAttachArgs args{JNI_VERSION_1_4, const_cast<char*>("splashkin native"), nullptr};
    if (vm->AttachCurrentThreadAsDaemon(&env, &args) != JNI_OK) {
        log("JNI: this thread could not be attached to the Java VM");
        return nullptr;
    }
    // From now on GetEnv succeeds on this thread, so it is attached once.
    t_attached.vm = vm;
    return static_cast<JNIEnv*>(env);
}

bool clearPendingException(JNIEnv* env, const char* doing, bool describe) {
    if (!env || !env->ExceptionCheck()) return false;
    log("JNI: Java exception while %s; cleared", doing);
    if (describe) env->ExceptionDescribe();  // also clears it
    env->ExceptionClear();
    return true;
}

std::string utf16ToUtf8(const char16_t* units, size_t count) {
    std::u32string codePoints;
    codePoints.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        char32_t c = units[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < count && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF) {
            // In hexadecimal, the pair D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        }
        codePoints.push_back(c);  // a lone surrogate is encoded as U+FFFD
    }
    return encodeUtf8(codePoints);
}

bool readString(JNIEnv* env, jstring text, size_t maxChars, std::string* out) {
    if (!env || !text) return false;
    const jsize length = env->GetStringLength(text);
    // The limit counts UTF-16 units, so a character written as a surrogate pair takes two.
    if (length < 0 || static_cast<size_t>(length) > maxChars) return false;
    std::vector<jchar> units(static_cast<size_t>(length));
    if (length > 0) env->GetStringRegion(text, 0, length, units.data());
    // The result is written only after this test, so a failed read leaves the caller's string as
    // it was.
    if (clearPendingException(env, "reading a string")) return false;
    static_assert(sizeof(jchar) == sizeof(char16_t));
    *out = utf16ToUtf8(reinterpret_cast<const char16_t*>(units.data()), units.size());
    return true;
}

}  // namespace engine::jni
