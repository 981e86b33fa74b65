/*
 * Turns the headless runner's arguments into an Options struct and builds its help text.
 * parseOptions goes through the arguments from left to right, separates each flag from its value
 * and hands the value to the check for that flag. A check stores the value only once it has
 * passed; otherwise it fills the error text and returns false, which ends the parse. Fields set by
 * earlier arguments keep their values after such a failure, and a repeated flag overwrites the
 * earlier one.
 */
#include "Options.h"

#include <cctype>
#include <charconv>

#include "Script.h"

namespace headless {

namespace {

// Accepts only a complete decimal number: from_chars skips no blanks and takes no leading plus
// sign, and leftover characters make ptr differ from the end.
bool toInt(const std::string& s, long long& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

// A third letter is refused, so "eng" fails while "es_ES" passes. The casts to unsigned char
// matter because std::isalpha is undefined for negative char values, which non-ASCII bytes can
// give.
bool parseLanguage(const std::string& text, Options& o, std::string& error) {
    // "ja", "es_ES", "ru-RU.UTF-8": the first two letters name the language.
    if (text.size() < 2 || !std::isalpha(static_cast<unsigned char>(text[0])) ||
        !std::isalpha(static_cast<unsigned char>(text[1])) ||
        (text.size() > 2 && std::isalpha(static_cast<unsigned char>(text[2])))) {
        error = "--lang wants a two-letter language code such as en, es, ru or ja, not \"" + text + "\"";
        return false;
    }
    // The whole text is kept, region and encoding included; it is not cut to two letters here.
    o.language = text;
    return true;
}

bool parseSeed(const std::string& text, Options& o, std::string& error) {
    long long v = 0;
    // Checked as a long long before the cast, so -1 and 4294967296 are refused and do not wrap to
    // 4294967295 and 0.
    if (!toInt(text, v) || v < 0 || v > 0xFFFFFFFFLL) {
        error = "--seed wants a whole number from 0 to 4294967295, not \"" + text + "\"";
        return false;
    }
    o.seed = static_cast<uint32_t>(v);
    return true;
}

bool parseUrl(const std::string& text, Options& o, std::string& error) {
    // rfind with position 0 can match only at the start, which makes it a prefix test. It is
    // case-sensitive, and the rest of the address is not examined.
    if (text.rfind("http://", 0) != 0 && text.rfind("https://", 0) != 0) {
        error = "--report-url wants an http:// or https:// address, not \"" + text + "\"";
        return false;
    }
    o.reportUrl = text;
    return true;
}

// An empty string in fields such as assets or writable already means the default, so an explicitly
// empty value is refused and not mistaken for an option left out.
bool notEmpty(const std::string& flag, const std::string& value, std::string& out, std::string& error) {
    if (value.empty()) {
        error = flag + " wants a non-empty value";
        return false;
    }
    out = value;
    return true;
}

}  // namespace

bool parseFrameSize(const std::string& text, int& width, int& height, std::string& error) {
    const size_t x = text.find_first_of("xX");
    long long w = 0, h = 0;
    // The missing x is tested first because the substr calls need a real position. "640x960"
    // splits at 3 into 640 and 960; "640x960x2" fails because its second half is "960x2". The
    // limits are applied before the numbers are narrowed to int.
    if (x == std::string::npos || !toInt(text.substr(0, x), w) || !toInt(text.substr(x + 1), h) || w < 1 ||
        h < 1 || w > kMaxFrameSide || h > kMaxFrameSide) {
        error = "--frame wants WIDTHxHEIGHT in pixels, each 1 to " + std::to_string(kMaxFrameSide) + ", not \"" +
                text + "\"";
        return false;
    }
    // A square frame passes. For "960x640" the message suggests the sides swapped, 640x960.
    if (w > h) {
        error = "--frame " + text + " is wider than tall, and the game is portrait only: give the screen upright, " +
                std::to_string(h) + "x" + std::to_string(w);
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        // A copy, because the flag may be cut at its equals sign while args[i] is still needed
        // whole for the error message.
        std::string flag = args[i];
        std::string value;
        bool hasValue = false;
        // Help is only noted and the parse goes on, so a bad option after it still makes the call
        // fail.
        if (flag == "-h" || flag == "--help") {
            o.help = true;
            continue;
        }
        if (flag.rfind("--", 0) == 0) {
            // Only the first equals sign splits, so "--out=a=b" gives the flag --out and the value
            // "a=b".
            if (size_t eq = flag.find('='); eq != std::string::npos) {
                value = flag.substr(eq + 1);
                flag = flag.substr(0, eq);
                hasValue = true;
            }
        }
        // This list and the chain below must name the same flags. One listed without a branch
        // would be accepted and its value dropped, since ok starts as true; a branch without an
        // entry here is never reached.
        static const char* const kWithValue[] = {"--script", "--frame", "--lang", "--seed",
                                                 "--assets", "--writable", "--report-url", "--out", "--demo",
                                                 "--renderer"};
        bool known = false;
        for (const char* f : kWithValue) known = known || flag == f;
        if (!known) {
            error = "unknown option \"" + args[i] + "\"";
            return false;
        }
        // Asks hasValue and not whether the value is empty, so "--out=" counts as given but empty
        // and does not take the next argument as its value.
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = flag + " wants a value";
                return false;
            }
            value = args[++i];
        }
        bool ok = true;
        if (flag == "--script") ok = notEmpty(flag, value, o.script, error);
        else if (flag == "--frame") ok = parseFrameSize(value, o.frameWidth, o.frameHeight, error);
        else if (flag == "--lang") ok = parseLanguage(value, o, error);
        else if (flag == "--seed") ok = parseSeed(value, o, error);
        else if (flag == "--assets") ok = notEmpty(flag, value, o.assets, error);
        else if (flag == "--writable") ok = notEmpty(flag, value, o.writable, error);
        else if (flag == "--report-url") ok = parseUrl(value, o, error);
        else if (flag == "--out") ok = notEmpty(flag, value, o.out, error);
        else if (flag == "--renderer") {
            ok = value == "opengl" || value == "software" || value == "gles2";
            if (ok) o.renderer = value;
            else error = "--renderer wants opengl, software or gles2, not \"" + value + "\"";
        } else if (flag == "--demo") {
            ok = value == "toolkit";
            if (ok) o.demo = value;
            else error = "--demo knows only \"toolkit\", not \"" + value + "\"";
        }
        if (!ok) return false;
    }
    return true;
}

// The first literal is made a std::string so that the script help, a const char pointer, can be
// appended. The frame size and seed in the text repeat the defaults in Options.h and have to be
// changed along with them.
std::string usage() {
    return std::string(
               "usage: splashkin-headless [--script FILE|-] [--frame WxH] [--lang CODE] [--seed N]\n"
               "                          [--assets DIR] [--writable DIR] [--report-url URL] [--out DIR]\n"
               "                          [--demo toolkit] [--renderer opengl|software|gles2]\n"
               "Runs the game with no window, driven by a script (standard input by default).\n"
               "  --frame WxH       the phone's screen in pixels, portrait (default 640x960)\n"
               "  --lang CODE       the device language: en, zh, es, ru, ja, ... (default from LANG)\n"
               "  --seed N          seed of the game's random source (default 1, so runs repeat)\n"
               "  --assets DIR      asset folder (default $SPLASHKIN_ASSETS, else the built pack)\n"
               "  --writable DIR    the game's own files (default a fresh folder, removed at the end)\n"
               "  --report-url URL  where the feedback report is sent\n"
               "  --out DIR         folder of the shots (default the current folder)\n"
               "  --demo toolkit    the toolkit's showcase instead of the title: the scroll pager, the\n"
               "                    progress timers, every grid effect and every transition in turn\n"
               "  --renderer NAME   what draws the shots: opengl (SDL's OpenGL renderer), software (SDL's\n"
               "                    software renderer) or gles2 (the GL ES 2 renderer the Android library\n"
               "                    uses, in an EGL context with no display); default $SPLASHKIN_RENDERER,\n"
               "                    else opengl, falling back to software\n"
               "Exits 0 at the end of the script; 2 on a bad option or script line, 1 when the game\n"
               "cannot start or a command fails, each with a message naming the cause.\n\n") +
           scriptHelp();
}

}  // namespace headless
