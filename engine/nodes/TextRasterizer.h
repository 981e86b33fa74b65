#pragma once
// What labels and edit boxes lay text out and draw it with. A platform installs the back end
// at start-up, as it gives the director its renderer.

#include <optional>
#include <string>
#include <utility>

#include "engine/assets/Image.h"

namespace engine {

enum class TextHAlignment { Left, Center, Right };
enum class TextVAlignment { Top, Center, Bottom };

/// How to lay text out, in pixels.
struct TextStyle {
    std::string fontName;
    int pixelSize = 12;
    /// Box width (0: as wide as the text) and height (0: as tall as the text). Text wider or
    /// taller than a box is cut at its edges, as alignment places it.
    int boxWidth = 0, boxHeight = 0;
    /// With a box width, long lines wrap at spaces (or between CJK characters); without
    /// wrapping, lines only break at '\n'.
    bool wrap = true;
    TextHAlignment hAlign = TextHAlignment::Center;
    TextVAlignment vAlign = TextVAlignment::Top;
};

/// How text lays out (pixels), before any box cuts it.
struct TextMetrics {
    int width = 0, height = 0;  ///< the text's own size
    int lineHeight = 0;
    int lines = 0;
    int lastLineWidth = 0;      ///< where typing would go on
};

/// Renders UTF-8 text as white coverage (RGBA, alpha = ink) for a label to tint. Main thread only.
class TextRasterizer {
public:
    using Metrics = TextMetrics;
    virtual ~TextRasterizer() = default;

    /// The font file a name resolves to ("" when none can be found).
    virtual std::string fontFileFor(const std::string& fontName) const = 0;
    /// The laid-out text; an empty picture for empty text without a box, nothing (logged) when
    /// no font can be opened.
    virtual std::optional<Image> render(const std::string& utf8, const TextStyle& style) = 0;
    /// The size render would give, without drawing.
    virtual std::optional<std::pair<int, int>> measure(const std::string& utf8, const TextStyle& style) = 0;
    /// How the text lays out, without drawing.
    virtual std::optional<TextMetrics> metrics(const std::string& utf8, const TextStyle& style) = 0;

    /// The one nodes use; null until a platform installs one (text then shows nothing, logged
    /// once).
    static TextRasterizer* current();
    /// The same, and when there is none a log line naming the user (once until one is installed).
    static TextRasterizer* currentFor(const char* user);
    /// Installs the back end (not owned: it lives for the process or until replaced; null
    /// takes it away).
    static void install(TextRasterizer* rasterizer);
};

}  // namespace engine
