// The headless runner's script language: what each line becomes, and the errors bad lines give.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Options.h"
#include "Script.h"

namespace {

using headless::Op;
using headless::parseLine;
using headless::parseScript;

// Tables and literal strings go through the runner's two parsers, one for script lines and one for
// command-line flags, and the results are compared field by field. Single lines go to parseLine
// together with a line number, whole texts to parseScript, and argument lists to parseOptions,
// which fills an Options and an error string. Good input must give the expected values, and bad
// input must fail with a message containing a given fragment. The tests share no state, so they
// can run in any order.
struct GoodLine {
    const char* text;
    Op op;
};

// Only the kind of command and its line number are checked here; argument values have their own
// test. The words down, move, up and cancel all map to Op::Touch, so this table cannot tell them
// apart.
TEST(ScriptParse, EveryCommandOfTheLanguageParses) {
    const GoodLine lines[] = {
        {"wait 1.5", Op::Wait},         {"down 1 10 20", Op::Touch},  {"move 1 10 20 2 30 40", Op::Touch},
        {"up 1 10 20", Op::Touch},      {"cancel 3 0 0", Op::Touch},  {"tap 384 512", Op::Tap},
        {"drag 1 2 3 4 0.5", Op::Drag}, {"back", Op::Back},           {"home", Op::Home},
        {"bridge {\"a\":1}", Op::Bridge}, {"accel 0 0 -1", Op::Accel}, {"shake", Op::Shake},
        {"pause", Op::Pause},           {"resume", Op::Resume},       {"surface", Op::Surface},
        {"type hello", Op::Type},       {"net 5", Op::Net},           {"shot a/b.png", Op::Shot},
        {"state", Op::State},           {"  state   # trailing comment", Op::State},
    };
    for (const GoodLine& l : lines) {
        auto parsed = parseLine(l.text, 7);
        ASSERT_TRUE(parsed.ok()) << l.text << ": " << parsed.error;
        // A separate check from ok(), because a blank line is also ok yet carries no command. It
        // must stop the test on failure, since the next lines dereference the command.
        ASSERT_TRUE(parsed.command) << l.text;
        EXPECT_EQ(parsed.command->op, l.op) << l.text;
        EXPECT_EQ(parsed.command->line, 7) << l.text;
    }
}

TEST(ScriptParse, BlankLinesAndCommentsGiveNoCommand) {
    // A lone "\r" is what a blank line of a CRLF file leaves once the text is split at "\n".
    for (const char* text : {"", "   ", "\t", "# a comment", "   # indented comment", "\r"}) {
        auto parsed = parseLine(text, 1);
        EXPECT_TRUE(parsed.ok()) << '"' << text << "\": " << parsed.error;
        EXPECT_FALSE(parsed.command) << '"' << text << '"';
    }
}

TEST(ScriptParse, ArgumentsAreReadIntoTheCommand) {
    // Fingers come as triples of id, x and y, so six arguments make two fingers. Exponents are
    // accepted (1e2 reads as 100), and so are negative coordinates.
    auto touch = parseLine("move 1 10.5 20 2 -30 1e2", 1).command;
    ASSERT_TRUE(touch);
    EXPECT_EQ(touch->phase, engine::TouchPhase::Moved);
    ASSERT_EQ(touch->fingers.size(), 2u);
    EXPECT_EQ(touch->fingers[0].id, 1);
    EXPECT_FLOAT_EQ(touch->fingers[0].point.x, 10.5f);
    EXPECT_FLOAT_EQ(touch->fingers[0].point.y, 20.f);
    EXPECT_EQ(touch->fingers[1].id, 2);
    EXPECT_FLOAT_EQ(touch->fingers[1].point.x, -30.f);
    EXPECT_FLOAT_EQ(touch->fingers[1].point.y, 100.f);

    auto drag = parseLine("drag 1 2 3 4 0.25", 1).command;
    ASSERT_TRUE(drag);
    EXPECT_FLOAT_EQ(drag->from.x, 1);
    EXPECT_FLOAT_EQ(drag->from.y, 2);
    EXPECT_FLOAT_EQ(drag->to.x, 3);
    EXPECT_FLOAT_EQ(drag->to.y, 4);
    EXPECT_DOUBLE_EQ(drag->seconds, 0.25);

    // A leading plus sign must be accepted as well as a minus.
    auto accel = parseLine("accel 0.1 -0.2 +0.3", 1).command;
    ASSERT_TRUE(accel);
    EXPECT_DOUBLE_EQ(accel->x, 0.1);
    EXPECT_DOUBLE_EQ(accel->y, -0.2);
    EXPECT_DOUBLE_EQ(accel->z, 0.3);
}

TEST(ScriptParse, TypeAndBridgeKeepTheRestOfTheLineAsText) {
    // The run of spaces after the command word and the final "\r" go, but the "#" and the two
    // trailing spaces stay, because they may be part of what is typed.
    auto type = parseLine("type  a@b.c # not a comment  \r", 1).command;
    ASSERT_TRUE(type);
    EXPECT_EQ(type->text, "a@b.c # not a comment  ");
    // Here the trailing space is dropped, unlike with type, while a "#" inside the message still
    // does not start a comment.
    auto bridge = parseLine(R"(bridge {"calling_method_name":"x#y"} )", 1).command;
    ASSERT_TRUE(bridge);
    EXPECT_EQ(bridge->text, R"({"calling_method_name":"x#y"})");
    // A path is an ordinary argument, so the comment after it is cut off.
    auto shot = parseLine("shot dir/title.png # the title", 1).command;
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->text, "dir/title.png");
}

// A line that must be refused, with a fragment its message must contain; the rest of the wording
// can change without breaking the test.
struct BadLine {
    const char* text;
    const char* errorPart;
};

TEST(ScriptParse, BadLinesSayWhatIsWrong) {
    // Touch arguments must come in threes, so "move 1 2 3 4" fails with one left over. "nan" must
    // be refused as not a number, although common C number parsing accepts it, while -1 and 1e9
    // are numbers and fail on range.
    const BadLine lines[] = {
        {"jump 1 2", "unknown command \"jump\""},
        {"wait", "\"wait\" takes 1 argument"},
        {"wait soon", "\"soon\" is not a number"},
        {"wait -1", "out of range"},
        {"wait nan", "is not a number"},
        {"wait 1e9", "out of range"},
        {"tap 1", "\"tap\" takes 2 arguments"},
        {"tap 1 2 3", "\"tap\" takes 2 arguments"},
        {"tap x 2", "\"x\" is not a number"},
        {"down 1 2", "a finger and a point"},
        {"move 1 2 3 4", "a finger and a point"},
        {"down -1 2 3", "not a finger number"},
        {"down 1.5 2 3", "not a finger number"},
        {"move 1 2 3 1 4 5", "finger 1 appears twice"},
        {"drag 1 2 3 4", "\"drag\" takes 5 arguments"},
        {"back now", "\"back\" takes no arguments"},
        {"state 1", "\"state\" takes no arguments"},
        {"accel 1 2", "\"accel\" takes 3 arguments"},
        {"type", "needs the text"},
        {"bridge   ", "needs the message text"},
        {"shot", "\"shot\" takes 1 argument"},
        {"shot /tmp/x.png", "not an absolute path"},
        {"shot ../x.png", "must not leave the output folder"},
        {"shot a/../../x.png", "must not leave the output folder"},
        {"shot dir/", "names a folder"},
        {"net", "\"net\" takes 1 argument"},
    };
    for (const BadLine& l : lines) {
        auto parsed = parseLine(l.text, 3);
        EXPECT_FALSE(parsed.ok()) << l.text;
        EXPECT_FALSE(parsed.command) << l.text;
        EXPECT_NE(parsed.error.find(l.errorPart), std::string::npos)
            << "line \"" << l.text << "\" gave \"" << parsed.error << "\"";
    }
}

TEST(ScriptParse, AScriptIsCheckedWholeAndNamesItsFirstBadLine) {
    auto good = parseScript("# tour\nwait 1\n\ntap 10 20\r\nstate");
    ASSERT_TRUE(good.ok()) << good.error;
    ASSERT_EQ(good.commands.size(), 3u);
    EXPECT_EQ(good.commands[0].line, 2);
    EXPECT_EQ(good.commands[1].line, 4);
    EXPECT_EQ(good.commands[2].line, 5);

    auto bad = parseScript("wait 1\nstate\ntap 1\nfrobnicate\n");
    EXPECT_FALSE(bad.ok());
    EXPECT_TRUE(bad.commands.empty()) << "nothing of a bad script may run";
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(bad.error.rfind("line 3: ", 0), 0u) << bad.error;
    EXPECT_NE(bad.error.find("tap 1"), std::string::npos) << "the message quotes the line: " << bad.error;
}

}  // namespace

// The runner's command line.

namespace {

TEST(RunnerOptions, FlagsAreRead) {
    headless::Options o;
    std::string error;
    // Both spellings are covered: a value as the next argument, and "--assets=/a" joined by an
    // equals sign.
    ASSERT_TRUE(headless::parseOptions({"--script", "tour.txt", "--frame", "480x720", "--lang", "ja", "--seed", "7",
                                        "--assets=/a", "--writable", "/w", "--report-url",
                                        "http://localhost:8080/report", "--out", "shots"},
                                       o, error))
        << error;
    EXPECT_EQ(o.script, "tour.txt");
    EXPECT_EQ(o.frameWidth, 480);
    EXPECT_EQ(o.frameHeight, 720);
    EXPECT_EQ(o.language, "ja");
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.assets, "/a");
    EXPECT_EQ(o.writable, "/w");
    EXPECT_EQ(o.reportUrl, "http://localhost:8080/report");
    EXPECT_EQ(o.out, "shots");

    headless::Options defaults;
    ASSERT_TRUE(headless::parseOptions({}, defaults, error));
    EXPECT_EQ(defaults.script, "-") << "standard input when no script is given";
    EXPECT_FALSE(defaults.seed);
}

TEST(RunnerOptions, BadFlagsNameWhatIsWrong) {
    // Seed 4294967296 is 2^32, one more than an unsigned 32-bit number can hold. "--out" with
    // nothing after it and "--out=" with an empty value must give different messages.
    const struct {
        std::vector<std::string> args;
        const char* errorPart;
    } cases[] = {
        {{"--frame", "640"}, "--frame wants WIDTHxHEIGHT"},
        {{"--frame", "0x960"}, "--frame wants"},
        {{"--frame", "640x99999"}, "--frame wants"},
        {{"--frame", "axb"}, "--frame wants"},
        {{"--frame", "1920x1080"}, "--frame 1920x1080 is wider than tall, and the game is portrait only: give the "
                                   "screen upright, 1080x1920"},
        {{"--lang", "j"}, "--lang wants a two-letter"},
        {{"--lang", "jpn"}, "--lang wants a two-letter"},
        {{"--seed", "-1"}, "--seed wants"},
        {{"--seed", "4294967296"}, "--seed wants"},
        {{"--report-url", "ftp://x"}, "--report-url wants an http"},
        {{"--out"}, "--out wants a value"},
        {{"--out="}, "--out wants a non-empty value"},
        {{"--fast"}, "unknown option \"--fast\""},
        {{"tour.txt"}, "unknown option \"tour.txt\""},
    };
    for (const auto& c : cases) {
        // Fresh objects for each case, so that no value or message left by an earlier one can
        // affect the result.
        headless::Options o;
        std::string error;
        // Each case needs at least one argument, because the failure messages read args[0].
        EXPECT_FALSE(headless::parseOptions(c.args, o, error)) << c.args[0];
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << c.args[0] << " gave \"" << error << "\"";
    }
}

}  // namespace
