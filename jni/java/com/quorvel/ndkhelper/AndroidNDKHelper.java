package com.quorvel.ndkhelper;

/**
 * Messages from the Java side to the game: a JSON object with the handler's name under
 * "calling_method_name" and its parameters under "calling_method_params". The game handles a
 * message on its renderer thread; one sent from another thread is handled at the next frame.
 */
public final class AndroidNDKHelper {
    private AndroidNDKHelper() {}

    public static native void CPPNativeCallHandler(String json);

    /** The message asking the game to go back to its title screen. */
    public static void sendHome() {
        CPPNativeCallHandler("{\"calling_method_name\":\"ChangeLabelSelector\",\"calling_method_params\":{}}");
    }
}
