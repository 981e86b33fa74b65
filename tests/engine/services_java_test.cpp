// Calls to the Java side without a Java VM: recorded, logged, and skipped when a method is missing.

#include "EngineTest.h"
#include "engine/services/JavaSide.h"

namespace {

using engine::JavaCall;
using engine::JavaObject;
using engine::JavaSide;

// JNI form of a class name, with slashes instead of dots.
constexpr const char* kActivity = "com/quorvel/splashkin/splashkin";
// JNI signature for a method that takes no arguments and returns an object of the class above: L,
// the class name, then a semicolon.
constexpr const char* kReturnsActivity = "()Lcom/quorvel/splashkin/splashkin;";

class JavaSideTest : public enginetest::EngineTest {
protected:
    // Dereferenced unchecked, so the recording back end must be the one installed.
    engine::RecordingJavaBackend& backend() { return *JavaSide::recordingBackend(); }
};

TEST_F(JavaSideTest, StaticCallThenInstanceCallOnItsResult) {
    {
        // With no VM to ask, the handle still carries a class name, and the instance call below is
        // recorded under it. The inner block ends the handle's life before the count of live
        // objects is checked again.
        JavaObject ad = JavaSide::callStaticObjectMethod(kActivity, "getAd", kReturnsActivity);
        ASSERT_TRUE(ad);
        EXPECT_EQ(ad.className(), kActivity);
        EXPECT_TRUE(JavaSide::callVoidMethod(ad, "adhide", "()V"));
        EXPECT_EQ(backend().liveObjects(), 1);
    }
    EXPECT_EQ(backend().liveObjects(), 0) << "the object is released with its last handle";

    // The last field tells whether the method was found; both were here.
    EXPECT_EQ(backend().calls(),
              (std::vector<JavaCall>{{JavaCall::Kind::Static, kActivity, "getAd", kReturnsActivity, true},
                                     {JavaCall::Kind::Instance, kActivity, "adhide", "()V", true}}));
    EXPECT_TRUE(logContains("Java: static com/quorvel/splashkin/splashkin.getAd"));
    EXPECT_TRUE(logContains("Java: instance com/quorvel/splashkin/splashkin.adhide ()V"));
    // Hands over the records and empties the list in one step, unlike calls(), which leaves them
    // in place.
    EXPECT_EQ(backend().takeCalls().size(), 2u);
    EXPECT_TRUE(backend().calls().empty());
}

TEST_F(JavaSideTest, AMissingMethodIsSkipped) {
    backend().declareMissing(kActivity, "getAd");
    // An empty class name acts as a wildcard, so the later instance call is skipped although this
    // class was not named for "adshow".
    backend().declareMissing("", "adshow");  // missing on every class

    JavaObject ad = JavaSide::callStaticObjectMethod(kActivity, "getAd", kReturnsActivity);
    EXPECT_FALSE(ad);
    // The missing static method gave an empty handle. A call on it fails before it is recorded,
    // which is why no entry for it appears in the list below.
    EXPECT_FALSE(JavaSide::callVoidMethod(ad, "adshow", "()V"));  // nothing to call it on
    EXPECT_TRUE(logContains("getAd ()Lcom/quorvel/splashkin/splashkin; not found, skipped"));

    // Other methods of the class still work; the instance method missing everywhere is skipped.
    JavaObject instance = JavaSide::callStaticObjectMethod(kActivity, "getInstance", kReturnsActivity);
    ASSERT_TRUE(instance);
    EXPECT_FALSE(JavaSide::callVoidMethod(instance, "adshow", "()V"));

    // A missing method is still recorded, with false in the last field, so a test can see that the
    // call was attempted.
    EXPECT_EQ(backend().calls(),
              (std::vector<JavaCall>{{JavaCall::Kind::Static, kActivity, "getAd", kReturnsActivity, false},
                                     {JavaCall::Kind::Static, kActivity, "getInstance", kReturnsActivity, true},
                                     {JavaCall::Kind::Instance, kActivity, "adshow", "()V", false}}));
}

// The static cases fail for different reasons: a void return where an object is wanted, an
// argument in the signature, a class name of no length, no signature, no class, no method, and an
// object return where void is wanted.
TEST_F(JavaSideTest, UnusableCallsNeverReachTheBackEnd) {
    // Each would make a JNI call read arguments that are not passed or use the wrong return kind.
    EXPECT_FALSE(JavaSide::callStaticObjectMethod(kActivity, "getAd", "()V"));
    EXPECT_FALSE(JavaSide::callStaticObjectMethod(kActivity, "getAd", "(I)Lcom/a/B;"));
    EXPECT_FALSE(JavaSide::callStaticObjectMethod(kActivity, "getAd", "()L;"));
    EXPECT_FALSE(JavaSide::callStaticObjectMethod(kActivity, "getAd", ""));
    EXPECT_FALSE(JavaSide::callStaticObjectMethod("", "getAd", kReturnsActivity));
    EXPECT_FALSE(JavaSide::callStaticObjectMethod(kActivity, "", kReturnsActivity));
    EXPECT_FALSE(JavaSide::callStaticVoidMethod(kActivity, "ping", kReturnsActivity));
    JavaObject ad = JavaSide::callStaticObjectMethod(kActivity, "getAd", kReturnsActivity);
    // The valid call that supplies the handle leaves a record, cleared here so the final check
    // sees what the two calls below add.
    backend().clearCalls();
    EXPECT_FALSE(JavaSide::callVoidMethod(ad, "adshow", "(Z)V"));
    EXPECT_FALSE(JavaSide::callVoidMethod(ad, "", "()V"));

    EXPECT_TRUE(backend().calls().empty());
    EXPECT_TRUE(logContains("skipped"));
}

TEST_F(JavaSideTest, StaticVoidCallAndArrayReturns) {
    EXPECT_TRUE(JavaSide::callStaticVoidMethod(kActivity, "ping", "()V"));
    // An array keeps its whole descriptor, while a plain class loses the L and the semicolon; JNI
    // looks classes up by these same two forms. Text after the semicolon makes the signature
    // invalid and gives an empty name.
    EXPECT_EQ(JavaSide::returnedClass("()[Ljava/lang/String;"), "[Ljava/lang/String;");
    EXPECT_EQ(JavaSide::returnedClass("()Ljava/lang/String;"), "java/lang/String");
    EXPECT_EQ(JavaSide::returnedClass("()Ljava/lang/String;X"), "");
}

TEST_F(JavaSideTest, ResetForgetsCallsAndMissingMethods) {
    backend().declareMissing(kActivity, "getAd");
    // Leaves a record of a skipped call, so the reset has both a call and a missing method to
    // forget. Afterwards the same call succeeds.
    JavaSide::callStaticObjectMethod(kActivity, "getAd", kReturnsActivity);
    engine::Director::reset();
    EXPECT_TRUE(backend().calls().empty());
    EXPECT_TRUE(JavaSide::callStaticObjectMethod(kActivity, "getAd", kReturnsActivity));
}

}  // namespace
