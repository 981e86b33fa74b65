#pragma once
// The Java side reached through a real Java VM.

#include "engine/services/JavaSide.h"

namespace engine::jni {

/// Static calls by class, name and signature, and instance calls on what they return, through
/// the stored Java VM on the calling thread. A class or method that cannot be found is skipped
/// and logged; an exception thrown by the Java method is logged and cleared; every local
/// reference is freed before the call returns. Objects handed back hold a global reference that
/// is deleted with the last copy.
class JniJavaBackend : public JavaBackend {
public:
    JavaObject callStaticObjectMethod(const std::string& className, const std::string& method,
                                      const std::string& signature) override;
    bool callStaticVoidMethod(const std::string& className, const std::string& method,
                              const std::string& signature) override;
    bool callVoidMethod(const JavaObject& object, const std::string& method,
                        const std::string& signature) override;
};

}  // namespace engine::jni
