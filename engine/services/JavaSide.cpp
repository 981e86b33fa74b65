/*
 * Checks calls into Java before handing them to the installed back end, and supplies a back end
 * that records calls instead of making them. The entry points turn away empty names, an empty
 * object or an unsuitable signature with a log line; what passes goes to the one back end held in
 * a process-wide slot. That slot starts with the recording back end, which answers from its set of
 * methods declared missing. An object from a static call carries the class name cut from its
 * signature, and a later instance call on it uses that name for its lookup.
 */
#include "engine/services/JavaSide.h"

#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"

namespace engine {

namespace {

std::unique_ptr<JavaBackend>& backendSlot() {
    static auto* slot = [] {
        auto* s = new std::unique_ptr<JavaBackend>(std::make_unique<RecordingJavaBackend>());
        // The hook captures the slot, not the back end in it, so a reset reaches whichever back
        // end is installed at that time.
        onEngineReset([s] { (*s)->reset(); });
        return s;
    }();
    return *slot;
}

/// The call passes no arguments, so a signature that expects some would read garbage in JNI.
bool takesNoArguments(const std::string& signature) { return signature.rfind("()", 0) == 0; }

bool validNames(const char* what, const std::string& className, const std::string& method) {
    if (className.empty() || method.empty()) {
        log("Java: %s call without a class or method name skipped", what);
        return false;
    }
    return true;
}

const char* kindName(JavaCall::Kind kind) { return kind == JavaCall::Kind::Static ? "static" : "instance"; }

}  // namespace

// RecordingJavaBackend ------------------------------------------------------------------------

void RecordingJavaBackend::declareMissing(const std::string& className, const std::string& method) {
    missing_.insert({className, method});
}

bool RecordingJavaBackend::isMissing(const std::string& className, const std::string& method) const {
    // The second lookup is the wildcard: declareMissing("", "foo") makes foo missing in every
    // class. It cannot be mistaken for a real class, since JavaSide refuses empty class names.
    return missing_.count({className, method}) || missing_.count({std::string(), method});
}

bool RecordingJavaBackend::record(JavaCall::Kind kind, const std::string& className,
                                  const std::string& method, const std::string& signature) {
    bool found = !isMissing(className, method);
    // Missing methods are recorded too, with found false, so a test can see the attempt. The same
    // flag becomes the result of both void calls.
    calls_.push_back({kind, className, method, signature, found});
    if (found)
        log("Java: %s %s.%s %s", kindName(kind), className.c_str(), method.c_str(), signature.c_str());
    else
        log("Java: %s method %s.%s %s not found, skipped", kindName(kind), className.c_str(),
            method.c_str(), signature.c_str());
    return found;
}

JavaObject RecordingJavaBackend::callStaticObjectMethod(const std::string& className,
                                                        const std::string& method,
                                                        const std::string& signature) {
    if (!record(JavaCall::Kind::Static, className, method, signature)) return {};
    // A stand-in object; the counter shows that every handle is released.
    ++*live_;
    // The deleter keeps its own share of the counter, so an object may outlive the back end that
    // made it and still count down on release. For the same reason reset() leaves the counter
    // alone.
    std::shared_ptr<long> live = live_;
    // The int's value is unused; its address gives the handle something non-null, which is what
    // makes the JavaObject test true.
    auto* token = new int(0);
    std::shared_ptr<void> handle(token, [live](void* p) {
        delete static_cast<int*>(p);
        --*live;
    });
    return JavaObject(std::move(handle), JavaSide::returnedClass(signature));
}

bool RecordingJavaBackend::callStaticVoidMethod(const std::string& className,
                                                const std::string& method,
                                                const std::string& signature) {
    return record(JavaCall::Kind::Static, className, method, signature);
}

bool RecordingJavaBackend::callVoidMethod(const JavaObject& object, const std::string& method,
                                          const std::string& signature) {
    return record(JavaCall::Kind::Instance, object.className(), method, signature);
}

void RecordingJavaBackend::reset() {
    missing_.clear();
    calls_.clear();
}

std::vector<JavaCall> RecordingJavaBackend::takeCalls() {
    std::vector<JavaCall> out;
    out.swap(calls_);
    return out;
}

// JavaSide -----------------------------------------------------------------------------------

std::string JavaSide::returnedClass(const std::string& signature) {
    if (!takesNoArguments(signature)) return {};
    // Skips the "()": "()Lcom/a/B;" leaves "Lcom/a/B;", and dropping its first and last characters
    // gives "com/a/B". "()V" leaves "V", which matches neither form and gives an empty string.
    std::string ret = signature.substr(2);
    // The semicolon must be the first one as well as the last character, so two types run
    // together, as in "()LA;LB;", are refused. Size 3 demands at least one character of class
    // name.
    if (ret.size() >= 3 && ret.front() == 'L' && ret.back() == ';' &&
        ret.find(';') == ret.size() - 1)
        return ret.substr(1, ret.size() - 2);
    if (ret.size() >= 2 && ret.front() == '[') return ret;  // arrays are objects too
    return {};
}

JavaObject JavaSide::callStaticObjectMethod(const std::string& className, const std::string& method,
                                            const std::string& signature) {
    if (!validNames("static", className, method)) return {};
    // An empty class name doubles as the signature check: "()V", "()I" and "(I)Lcom/a/B;" all give
    // one and stop here.
    if (returnedClass(signature).empty()) {
        log("Java: static %s.%s skipped: signature %s must take no arguments and return an object",
            className.c_str(), method.c_str(), signature.c_str());
        return {};
    }
    return backend().callStaticObjectMethod(className, method, signature);
}

bool JavaSide::callStaticVoidMethod(const std::string& className, const std::string& method,
                                    const std::string& signature) {
    if (!validNames("static", className, method)) return false;
    if (signature != "()V") {
        log("Java: static %s.%s skipped: signature %s must be ()V", className.c_str(), method.c_str(),
            signature.c_str());
        return false;
    }
    return backend().callStaticVoidMethod(className, method, signature);
}

bool JavaSide::callVoidMethod(const JavaObject& object, const std::string& method,
                              const std::string& signature) {
    if (!object) {
        log("Java: instance method %s skipped: no object", method.c_str());
        return false;
    }
    // The class comes from the object itself, so a handle built with an empty class name is
    // refused here.
    if (!validNames("instance", object.className(), method)) return false;
    if (signature != "()V") {
        log("Java: instance %s.%s skipped: signature %s must be ()V", object.className().c_str(),
            method.c_str(), signature.c_str());
        return false;
    }
    return backend().callVoidMethod(object, method, signature);
}

void JavaSide::setBackend(std::unique_ptr<JavaBackend> backend) {
    // The previous back end is destroyed by this assignment, so references and pointers obtained
    // from backend() or recordingBackend() must not be kept across it.
    backendSlot() = backend ? std::move(backend) : std::make_unique<RecordingJavaBackend>();
}

JavaBackend& JavaSide::backend() { return *backendSlot(); }

RecordingJavaBackend* JavaSide::recordingBackend() {
    return dynamic_cast<RecordingJavaBackend*>(backendSlot().get());
}

}  // namespace engine
