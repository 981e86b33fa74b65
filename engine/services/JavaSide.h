#pragma once
// Calls into the Java side of the application: static methods of a class and instance methods on
// what they return. Without a Java VM (desktop, tests) a recording back end stands in.

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace engine {

/// A Java object returned by a static call; empty when the call was skipped or returned null.
/// Copies share the object; the back end's release runs when the last copy goes.
class JavaObject {
public:
    JavaObject() = default;
    JavaObject(std::shared_ptr<void> handle, std::string className)
        : handle_(std::move(handle)), className_(std::move(className)) {}

    explicit operator bool() const { return handle_ != nullptr; }
    void* handle() const { return handle_.get(); }
    /// The class named by the call's return type ("com/example/Thing").
    const std::string& className() const { return className_; }

private:
    std::shared_ptr<void> handle_;
    std::string className_;
};

/// The back end that reaches Java. Signatures arrive checked: no arguments, and a return type
/// that matches the kind of call. A method that cannot be found is skipped, never an error.
class JavaBackend {
public:
    virtual ~JavaBackend() = default;
    virtual JavaObject callStaticObjectMethod(const std::string& className, const std::string& method,
                                              const std::string& signature) = 0;
    /// true when the method was found and called.
    virtual bool callStaticVoidMethod(const std::string& className, const std::string& method,
                                      const std::string& signature) = 0;
    virtual bool callVoidMethod(const JavaObject& object, const std::string& method,
                                const std::string& signature) = 0;
    /// The engine is being reset: forget records, back to the defaults.
    virtual void reset() {}
};

/// One call as recorded.
struct JavaCall {
    enum class Kind { Static, Instance };
    Kind kind = Kind::Static;
    std::string className;
    std::string method;
    std::string signature;
    bool found = true;  ///< false: the method did not exist, so nothing was called
    bool operator==(const JavaCall&) const = default;
};

/// The back end without a Java VM: records and logs every call; methods declared missing are
/// skipped as on a device where they do not exist.
class RecordingJavaBackend : public JavaBackend {
public:
    JavaObject callStaticObjectMethod(const std::string& className, const std::string& method,
                                      const std::string& signature) override;
    bool callStaticVoidMethod(const std::string& className, const std::string& method,
                              const std::string& signature) override;
    bool callVoidMethod(const JavaObject& object, const std::string& method,
                        const std::string& signature) override;
    void reset() override;

    /// Makes (className, method) unknown; an empty className matches every class.
    void declareMissing(const std::string& className, const std::string& method);
    const std::vector<JavaCall>& calls() const { return calls_; }
    /// Calls since the last take; taking empties the list.
    std::vector<JavaCall> takeCalls();
    void clearCalls() { calls_.clear(); }
    /// Objects handed out and not yet released (every copy gone).
    long liveObjects() const { return *live_; }

private:
    bool isMissing(const std::string& className, const std::string& method) const;
    bool record(JavaCall::Kind kind, const std::string& className, const std::string& method,
                const std::string& signature);

    std::set<std::pair<std::string, std::string>> missing_;
    std::vector<JavaCall> calls_;
    std::shared_ptr<long> live_ = std::make_shared<long>(0);
};

/// Entry points of the game's Java calls (main thread).
class JavaSide {
public:
    /// The object a static method returns; empty when the method is missing or the signature is
    /// unusable (it must take no arguments and return an object).
    static JavaObject callStaticObjectMethod(const std::string& className, const std::string& method,
                                             const std::string& signature);
    /// A static method returning void ("()V"); false when skipped.
    static bool callStaticVoidMethod(const std::string& className, const std::string& method,
                                     const std::string& signature);
    /// An instance method returning void on an object from a static call; an empty object skips it.
    static bool callVoidMethod(const JavaObject& object, const std::string& method,
                               const std::string& signature);

    /// Replaces the back end (null installs a new RecordingJavaBackend).
    static void setBackend(std::unique_ptr<JavaBackend> backend);
    static JavaBackend& backend();
    /// The back end when it is the recording one, else null.
    static RecordingJavaBackend* recordingBackend();

    /// The class of an object return type: "()Lcom/a/B;" gives "com/a/B"; empty otherwise.
    static std::string returnedClass(const std::string& signature);
};

}  // namespace engine
