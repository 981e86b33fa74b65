/*
 * Reads the runner's script language into Command records without running them. parseScript cuts
 * the text into numbered lines, parseLine splits a line into words, and parseCommand matches the
 * first word and fills the Command, using Args to check counts and numbers. Errors travel back the
 * same way as text, with parseScript adding the line number and the line itself. Words are views
 * into the caller's text, which must outlive the parse of its line; text that a command keeps is
 * copied into a std::string.
 */
#include "Script.h"

#include <charconv>
#include <cmath>
#include <string>

#include "engine/platform/headless/HeadlessDriver.h"

namespace headless {

namespace {

// Newline is not included: parseScript splits on it and parseLine cuts it from the end. The
// carriage return is, so lines ending in CR LF split into the same words.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }

// Returns a view into the same characters, empty if they are all blank.
std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

/// Blank-separated words up to a `#` word (a comment).
std::vector<std::string_view> words(std::string_view s) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < s.size()) {
        while (i < s.size() && isBlank(s[i])) ++i;
        // A # starts a comment only at the beginning of a word: "back #x" gives one word, while
        // "a#b" stays whole.
        if (i >= s.size() || s[i] == '#') break;
        size_t j = i;
        while (j < s.size() && !isBlank(s[j])) ++j;
        out.push_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool toDouble(std::string_view word, double& out) {
    // from_chars does not accept a leading plus sign, so it is removed to let "+1.5" read as 1.5.
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    // from_chars also reads "inf" and "nan". NaN would pass the range test in seconds, as both of
    // its comparisons would be false, so non-finite values are stopped here.
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool toInt(std::string_view word, int& out) {
    if (!word.empty() && word.front() == '+') word.remove_prefix(1);
    const char* end = word.data() + word.size();
    auto [ptr, ec] = std::from_chars(word.data(), end, out);
    return ec == std::errc() && ptr == end;
}

/// Longest wait a line may ask for: as much game time as the driver simulates at once.
constexpr double kMaxSeconds = engine::HeadlessDriver::kMaxAdvanceSeconds;

/// Reads the numbers of a line into a command, or says what is wrong with them.
class Args {
public:
    Args(std::string_view name, std::vector<std::string_view> args) : name_(name), args_(std::move(args)) {}

    size_t count() const { return args_.size(); }
    /// Exactly n arguments, else an error naming the expected form.
    bool expect(size_t n, const char* form, std::string& error) const {
        if (args_.size() == n) return true;
        // For "wait" with nothing after it this reads: "wait" takes 1 argument (S), got 0.
        error = quoted(name_) + " takes " + (n == 0 ? std::string("no arguments") : std::to_string(n) +
                (n == 1 ? " argument" : " arguments")) + " (" + form + "), got " + std::to_string(args_.size());
        return false;
    }
    // Indexes args_ without a bounds check, as do seconds, finger and point, so the count must be
    // checked first. parseCommand does this by calling expect ahead of them, or by testing count
    // for touches.
    bool number(size_t i, const char* what, double& out, std::string& error) const {
        if (toDouble(args_[i], out)) return true;
        error = quoted(args_[i]) + " is not a number (" + what + " of " + quoted(name_) + ")";
        return false;
    }
    bool seconds(size_t i, double& out, std::string& error) const {
        if (!number(i, "seconds", out, error)) return false;
        // Both ends of the range are allowed, so a wait of 0 is valid.
        if (out < 0 || out > kMaxSeconds) {
            error = quoted(args_[i]) + " seconds is out of range (0 to " + std::to_string(int(kMaxSeconds)) +
                    ") for " + quoted(name_);
            return false;
        }
        return true;
    }
    bool finger(size_t i, int& out, std::string& error) const {
        // "-1" is a valid int, so the sign needs its own test.
        if (toInt(args_[i], out) && out >= 0) return true;
        error = quoted(args_[i]) + " is not a finger number (a whole number, 0 or more)";
        return false;
    }
    // Reads two arguments, i and i + 1, and sets the point only when both are numbers.
    bool point(size_t i, engine::Vec2& out, std::string& error) const {
        double x = 0, y = 0;
        if (!number(i, "x", x, error) || !number(i + 1, "y", y, error)) return false;
        out = {static_cast<float>(x), static_cast<float>(y)};
        return true;
    }

private:
    std::string_view name_;
    std::vector<std::string_view> args_;
};

/// The text after the command word, as it stands (one separating blank run removed, line end cut).
std::string_view restOfLine(std::string_view line, std::string_view name) {
    // The name must be the first word of the line. Only blanks then stand before it, so the first
    // match is the word itself and not the same letters further on. Blanks at the end of the line
    // are kept: only line ends are cut there.
    std::string_view rest = line.substr(line.find(name) + name.size());
    while (!rest.empty() && isBlank(rest.front())) rest.remove_prefix(1);
    while (!rest.empty() && (rest.back() == '\r' || rest.back() == '\n')) rest.remove_suffix(1);
    return rest;
}

/// A shot's file name must stay inside the output folder.
bool checkShotName(std::string_view name, std::string& error) {
    // front needs a non-empty name, which holds because the caller passes a word found by words.
    if (name.front() == '/') {
        error = "shot file " + quoted(name) + " must be a name under the output folder, not an absolute path";
        return false;
    }
    size_t start = 0;
    // Checks the name part by part between slashes. The <= gives a name ending in a slash one more
    // round: for "a/" start becomes 2, the size, and the empty last part is refused as a folder.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        std::string_view part = name.substr(start, slash == std::string_view::npos ? name.size() - start : slash - start);
        // Compares the whole part, so "a/../b" is refused while a name such as "a..b" is allowed.
        if (part == "..") {
            error = "shot file " + quoted(name) + " must not leave the output folder (\"..\")";
            return false;
        }
        if (slash == std::string_view::npos) {
            // Only the last part has to name a file, so empty or "." parts further forward pass.
            if (part.empty() || part == ".") {
                error = "shot file " + quoted(name) + " names a folder, not a file";
                return false;
            }
            break;
        }
        start = slash + 1;
    }
    return true;
}

// Ties a script word to the touch phase it sends, so the four touch commands share one piece of
// parsing.
struct TouchWord {
    std::string_view word;
    engine::TouchPhase phase;
};
constexpr TouchWord kTouchWords[] = {
    {"down", engine::TouchPhase::Began},
    {"move", engine::TouchPhase::Moved},
    {"up", engine::TouchPhase::Ended},
    {"cancel", engine::TouchPhase::Cancelled},
};

// A command without arguments; a further one needs a row in the table below but no new branch in
// parseCommand.
struct SimpleWord {
    std::string_view word;
    Op op;
};
constexpr SimpleWord kSimpleWords[] = {
    {"back", Op::Back},   {"home", Op::Home},     {"shake", Op::Shake}, {"pause", Op::Pause},
    {"resume", Op::Resume}, {"surface", Op::Surface}, {"state", Op::State},
};

// Matches the command word, which is case-sensitive, and fills c. On false c may be partly filled,
// and parseLine then discards it. In the && chains below the order matters: expect comes first, so
// the readers after it have arguments to index.
bool parseCommand(std::string_view line, std::string_view name, const Args& args, Command& c, std::string& error) {
    for (const TouchWord& t : kTouchWords) {
        if (name != t.word) continue;
        c.op = Op::Touch;
        c.phase = t.phase;
        // Zero needs its own test because 0 % 3 is 0 and would pass as a multiple. Six arguments
        // make two fingers in one event.
        if (args.count() == 0 || args.count() % 3 != 0) {
            error = quoted(name) + " takes a finger and a point (N X Y), or several such triples, got " +
                    std::to_string(args.count()) + " arguments";
            return false;
        }
        for (size_t i = 0; i < args.count(); i += 3) {
            ScriptFinger f;
            if (!args.finger(i, f.id, error) || !args.point(i + 1, f.point, error)) return false;
            // One event can hold a finger only once, so "down 0 10 20 0 30 40" is refused.
            for (const ScriptFinger& other : c.fingers) {
                if (other.id == f.id) {
                    error = "finger " + std::to_string(f.id) + " appears twice in one " + quoted(name);
                    return false;
                }
            }
            c.fingers.push_back(f);
        }
        return true;
    }
    for (const SimpleWord& s : kSimpleWords) {
        if (name != s.word) continue;
        c.op = s.op;
        return args.expect(0, "no arguments", error);
    }
    if (name == "wait") {
        c.op = Op::Wait;
        return args.expect(1, "S", error) && args.seconds(0, c.seconds, error);
    }
    if (name == "net") {
        c.op = Op::Net;
        return args.expect(1, "S", error) && args.seconds(0, c.seconds, error);
    }
    if (name == "tap") {
        c.op = Op::Tap;
        return args.expect(2, "X Y", error) && args.point(0, c.from, error);
    }
    if (name == "drag") {
        c.op = Op::Drag;
        // Arguments 0 and 1 are the start, 2 and 3 the end, and 4 the duration.
        return args.expect(5, "X1 Y1 X2 Y2 S", error) && args.point(0, c.from, error) &&
               args.point(2, c.to, error) && args.seconds(4, c.seconds, error);
    }
    if (name == "accel") {
        c.op = Op::Accel;
        // The samples may be negative and have no limit here beyond being finite.
        return args.expect(3, "X Y Z", error) && args.number(0, "x", c.x, error) &&
               args.number(1, "y", c.y, error) && args.number(2, "z", c.z, error);
    }
    if (name == "shot") {
        c.op = Op::Shot;
        if (!args.expect(1, "FILE", error)) return false;
        // Taking the first word drops trailing blanks and a comment. It exists because expect has
        // just confirmed one argument.
        c.text = std::string(words(restOfLine(line, name)).front());
        return checkShotName(c.text, error);
    }
    if (name == "type") {
        c.op = Op::Type;
        // Taken from the line and not from the split words, so inner blanks, trailing blanks and #
        // are typed too: "type a  #1" gives "a  #1".
        c.text = std::string(restOfLine(line, name));
        if (c.text.empty()) {
            error = "\"type\" needs the text to type";
            return false;
        }
        return true;
    }
    if (name == "bridge") {
        c.op = Op::Bridge;
        // Unlike type, blanks at the end are cut as well. The text is only tested for being empty;
        // whether it is valid JSON is not checked here.
        c.text = std::string(trim(restOfLine(line, name)));
        if (c.text.empty()) {
            error = "\"bridge\" needs the message text (JSON)";
            return false;
        }
        return true;
    }
    error = "unknown command " + quoted(name);
    return false;
}

}  // namespace

// Has three outcomes: an error, a command, or neither for a blank or comment line. The line number
// is stored in the command but not put into the error, which parseScript does for whole scripts.
ParsedLine parseLine(std::string_view text, int lineNumber) {
    ParsedLine out;
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
    // NUL is not a blank, so without this test it would become part of a word or of the text kept
    // by type and bridge.
    if (text.find('\0') != std::string_view::npos) {
        out.error = "the line holds a NUL character";
        return out;
    }
    std::vector<std::string_view> all = words(text);
    if (all.empty()) return out;  // blank or comment
    std::string_view name = all.front();
    Command c;
    c.line = lineNumber;
    // type and bridge keep '#' as text, so their argument words are not checked here.
    std::vector<std::string_view> args(all.begin() + 1, all.end());
    if (!parseCommand(text, name, Args(name, std::move(args)), c, out.error)) return out;
    // Set only after the whole line has parsed, so a failed line carries an error and no command.
    out.command = std::move(c);
    return out;
}

ParsedScript parseScript(std::string_view text) {
    ParsedScript out;
    int lineNumber = 0;
    size_t start = 0;
    // With < a final newline adds no extra line: for "back" and a newline, start becomes 5, the
    // size, and the loop ends. Empty text gives no commands and no error.
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        // Blank and comment lines are counted too, so the numbers match those an editor shows.
        ++lineNumber;
        std::string_view line = text.substr(start, end - start);
        ParsedLine parsed = parseLine(line, lineNumber);
        if (!parsed.ok()) {
            out.error = "line " + std::to_string(lineNumber) + ": " + parsed.error + " (the line reads \"" +
                        std::string(trim(line)) + "\")";
            // Drops the commands already read, so a script with one bad line yields none of them.
            out.commands.clear();
            return out;
        }
        if (parsed.command) out.commands.push_back(std::move(*parsed.command));
        // Steps over the newline. After a last line without one, start passes the size, which also
        // ends the loop.
        start = end + 1;
    }
    return out;
}

// The result is a string literal, so it stays valid for the whole run and is not to be freed. The
// text is separate from the parser: a change to the commands or their arguments in parseCommand
// has to be made here by hand.
const char* scriptHelp() {
    return R"(Script: one command a line; '#' starts a comment. Points are design points of the
768 x 1024 canvas (origin bottom left), times are seconds of game time (frames of 1/60 s).
  wait S                      advance S seconds
  down N X Y | move N X Y | up N X Y | cancel N X Y
                              one touch event of finger N; more "N X Y" triples move
                              several fingers in the same event (a pinch)
  tap X Y                     down, one frame, up
  drag X1 Y1 X2 Y2 S          down, a move every frame for S seconds, up
  back                        the back key
  home                        the Java side's "go to the title" message
  bridge JSON                 any message text from the Java side
  accel X Y Z                 one accelerometer sample in g
  shake                       one sample of 2 g on x
  pause | resume              the app goes to the background / comes back
  surface                     the drawing surface is lost and made again
  type TEXT                   types TEXT into the edit box that has the focus
  net S                       runs in real time until no HTTP request is in flight (at most S s)
  shot FILE                   the current frame as PNG under the output folder; touches,
                              keys and samples given just before it are delivered first
                              (one frame), so the shot shows them
  state                       one JSON line on standard output describing the game
)";
}

}  // namespace headless
