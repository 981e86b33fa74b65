/*
 * Runs Java methods through JNI by resolving names to a class reference and a method ID for each
 * call, with nothing cached in between. Control goes from the thread's environment to the lookup,
 * the invocation, the exception check and then the log line. Static calls share findStatic, while
 * instance calls look the method up on the object's own class. A returned object outlives its call
 * as a global reference inside JavaObject, which callVoidMethod later unwraps.
 */
#include "engine/platform/jni/JniJavaBackend.h"

#include "engine/base/Log.h"
#include "engine/platform/jni/JniEnvironment.h"

namespace engine::jni {

namespace {

/// A local reference deleted when it goes out of scope.
class LocalRef {
public:
    // Takes over a reference a JNI call has just returned. Null is accepted, so a failed lookup
    // can be wrapped first and tested afterwards.
    LocalRef(JNIEnv* env, jobject ref) : env_(env), ref_(ref) {}
    ~LocalRef() {
        if (ref_) env_->DeleteLocalRef(ref_);
    }
    // A copy would delete the same reference a second time.
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    jobject get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }

private:
    JNIEnv* env_;
    jobject ref_;
};

/// The class and static method, or a null method (logged, exception cleared) when either is
/// missing.
jmethodID findStatic(JNIEnv* env, const std::string& className, const std::string& method,
                     const std::string& signature, LocalRef& cls) {
    // When the caller's FindClass returned null it left an exception pending, which must be
    // cleared before another JNI lookup is made.
    if (!cls) {
        clearPendingException(env, "looking up a class", false);
        log("Java: class %s not found; static %s %s skipped", className.c_str(), method.c_str(),
            signature.c_str());
        return nullptr;
    }
    jmethodID id = env->GetStaticMethodID(static_cast<jclass>(cls.get()), method.c_str(), signature.c_str());
    if (!id) {
        clearPendingException(env, "looking up a static method", false);
        log("Java: static method %s.%s %s not found, skipped", className.c_str(), method.c_str(),
            signature.c_str());
    }
    return id;
}

JNIEnv* envFor(const char* what, const std::string& className, const std::string& method) {
    JNIEnv* env = currentEnv();
    if (!env) log("Java: %s %s.%s skipped: no Java VM on this thread", what, className.c_str(), method.c_str());
    return env;
}

}  // namespace

JavaObject JniJavaBackend::callStaticObjectMethod(const std::string& className, const std::string& method,
                                                  const std::string& signature) {
    JNIEnv* env = envFor("static", className, method);
    if (!env) return {};
    LocalRef cls(env, env->FindClass(className.c_str()));
    jmethodID id = findStatic(env, className, method, signature, cls);
    if (!id) return {};
    // No arguments are passed, so the signature must have an empty parameter list, as in
    // ()Ljava/lang/Object;.
    LocalRef result(env, env->CallStaticObjectMethod(static_cast<jclass>(cls.get()), id));
    // The result means nothing if the method threw, so the exception is checked before the result
    // is used.
    if (clearPendingException(env, (className + "." + method).c_str())) return {};
    log("Java: static %s.%s %s", className.c_str(), method.c_str(), signature.c_str());
    if (!result) return {};

    // The local reference is tied to this thread and deleted on return, so a global one has to be
    // handed out.
    jobject global = env->NewGlobalRef(result.get());
    if (!global) {
        clearPendingException(env, "keeping a returned object");
        return {};
    }
    std::shared_ptr<void> handle(global, [](void* ref) {
        // The last copy may go on another thread, or after the VM is gone.
        if (JNIEnv* e = currentEnv()) e->DeleteGlobalRef(static_cast<jobject>(ref));
    });
    // The class name is derived from the signature, not from the object's runtime class;
    // callVoidMethod uses it for log text only.
    return JavaObject(std::move(handle), JavaSide::returnedClass(signature));
}

bool JniJavaBackend::callStaticVoidMethod(const std::string& className, const std::string& method,
                                          const std::string& signature) {
    JNIEnv* env = envFor("static", className, method);
    if (!env) return false;
    LocalRef cls(env, env->FindClass(className.c_str()));
    jmethodID id = findStatic(env, className, method, signature, cls);
    if (!id) return false;
    env->CallStaticVoidMethod(static_cast<jclass>(cls.get()), id);
    // An exception does not change the return value: true means the method was found and invoked.
    clearPendingException(env, (className + "." + method).c_str());
    log("Java: static %s.%s %s", className.c_str(), method.c_str(), signature.c_str());
    return true;
}

bool JniJavaBackend::callVoidMethod(const JavaObject& object, const std::string& method,
                                    const std::string& signature) {
    if (!object) return false;
    JNIEnv* env = envFor("instance", object.className(), method);
    if (!env) return false;
    auto target = static_cast<jobject>(object.handle());
    // The lookup uses the runtime class, so it does not depend on the class name stored in the
    // object.
    LocalRef cls(env, env->GetObjectClass(target));
    if (!cls) {
        clearPendingException(env, "finding an object's class", false);
        return false;
    }
    jmethodID id = env->GetMethodID(static_cast<jclass>(cls.get()), method.c_str(), signature.c_str());
    if (!id) {
        clearPendingException(env, "looking up an instance method", false);
        log("Java: instance method %s.%s %s not found, skipped", object.className().c_str(), method.c_str(),
            signature.c_str());
        return false;
    }
    env->CallVoidMethod(target, id);
    clearPendingException(env, (object.className() + "." + method).c_str());
    log("Java: instance %s.%s %s", object.className().c_str(), method.c_str(), signature.c_str());
    return true;
}

}  // namespace engine::jni
