#pragma once
// The Java VM the library was loaded into, and a JNI environment for the calling thread.

#include <jni.h>

#include <string>

namespace engine::jni {

/// Stores the VM (the load hook does this once); null forgets it.
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

/// The calling thread's environment. A thread the VM does not know yet is attached (as a daemon,
/// so it never holds the VM open) and detached again when it ends. Null without a VM or when the
/// thread cannot be attached (logged).
JNIEnv* currentEnv();

/// Clears a pending Java exception, logging what was being done; true when there was one. Every
/// JNI call that can throw is followed by this before the next JNI call. With describe, the
/// exception's stack trace goes to the Java side's error stream first (a failure inside Java
/// code); without, only the log line (an expected miss, such as a method that does not exist).
bool clearPendingException(JNIEnv* env, const char* doing, bool describe = true);

/// A Java string as UTF-8. Pairs of UTF-16 surrogates become one 4-byte sequence; a lone
/// surrogate becomes U+FFFD. False (and nothing read) when the string is null or longer than
/// maxChars UTF-16 units.
bool readString(JNIEnv* env, jstring text, size_t maxChars, std::string* out);

/// UTF-16 code units to UTF-8, by the rules of readString.
std::string utf16ToUtf8(const char16_t* units, size_t count);

}  // namespace engine::jni
