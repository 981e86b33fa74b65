#pragma once
// The headless runner's command line.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace headless {

struct Options {
    std::string script = "-";     ///< file, or "-" for standard input
    int frameWidth = 640;         ///< frame in pixels (two pixels a point of the 320 x 480 design)
    int frameHeight = 960;
    std::string language;         ///< two-letter code; empty: from LANG, else English
    std::optional<uint32_t> seed; ///< empty: the fixed default seed
    std::string assets;           ///< empty: $SPLASHKIN_ASSETS, else the built pack
    std::string writable;         ///< empty: a fresh folder, removed at the end
    std::string reportUrl;        ///< where the feedback report goes
    std::string out = ".";        ///< folder of the shots
    std::string demo;             ///< a showcase to run instead of the game's title ("toolkit")
    std::string renderer;         ///< "opengl", "software" or "gles2"; empty: $SPLASHKIN_RENDERER, else opengl
    bool help = false;
};

/// The seed when none is given, so that runs repeat.
inline constexpr uint32_t kDefaultSeed = 1;
/// Largest frame side accepted, in pixels.
inline constexpr int kMaxFrameSide = 8192;

/// A frame size "WIDTHxHEIGHT" in pixels, each 1 to kMaxFrameSide and no wider than tall (the
/// game is portrait only); false with a message naming the text (the desktop program reads its
/// --frame the same way).
bool parseFrameSize(const std::string& text, int& width, int& height, std::string& error);

/// Parses the arguments after the program name; false with a message naming the bad one.
bool parseOptions(const std::vector<std::string>& args, Options& options, std::string& error);

/// The usage text (flags and the script language).
std::string usage();

}  // namespace headless
