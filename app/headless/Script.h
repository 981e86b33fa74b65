#pragma once
// The headless runner's script language: one command a line, parsed into plain data.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Geometry.h"
#include "engine/input/TouchDispatcher.h"

namespace headless {

/// What a script line asks for.
enum class Op {
    Wait,     ///< wait S
    Touch,    ///< down/move/up/cancel N X Y [N X Y ...]
    Tap,      ///< tap X Y
    Drag,     ///< drag X1 Y1 X2 Y2 S
    Back,     ///< back
    Home,     ///< home (the Java side's "go to the title" message)
    Bridge,   ///< bridge JSON
    Accel,    ///< accel X Y Z
    Shake,    ///< shake
    Pause,    ///< pause (background)
    Resume,   ///< resume (foreground)
    Surface,  ///< surface (drawing surface re-created)
    Type,     ///< type TEXT
    Net,      ///< net S
    Shot,     ///< shot FILE
    State,    ///< state
};

/// A finger of a touch line, at a design point of the 768 x 1024 canvas.
struct ScriptFinger {
    int id = 0;
    engine::Vec2 point;
};

/// One parsed command. Only the fields of its op are meaningful.
struct Command {
    Op op = Op::State;
    int line = 0;                        ///< 1-based line number in the script
    engine::TouchPhase phase = engine::TouchPhase::Began;  ///< Touch
    std::vector<ScriptFinger> fingers;   ///< Touch
    engine::Vec2 from, to;               ///< Tap (from), Drag
    double seconds = 0;                  ///< Wait, Drag, Net
    double x = 0, y = 0, z = 0;          ///< Accel
    std::string text;                    ///< Bridge, Type, Shot
};

/// The outcome of parsing one line: a command, nothing (blank line or comment), or an error.
struct ParsedLine {
    std::optional<Command> command;
    std::string error;  ///< empty when the line is good
    bool ok() const { return error.empty(); }
};

/// Parses one line of a script. `#` at the start of a line (after blanks), or after a blank
/// among the arguments of a command that takes numbers, starts a comment. `type` and `bridge`
/// take the rest of the line as it stands, so a `#` there is part of the text.
ParsedLine parseLine(std::string_view text, int lineNumber);

/// A whole script, every line checked before anything runs.
struct ParsedScript {
    std::vector<Command> commands;
    std::string error;  ///< the first bad line ("line N: ..."), empty when all are good
    bool ok() const { return error.empty(); }
};
ParsedScript parseScript(std::string_view text);

/// The summary of the language printed by --help.
const char* scriptHelp();

}  // namespace headless
