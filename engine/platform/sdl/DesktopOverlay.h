#pragma once
// What the desktop window draws over the game's frame: message boxes that fade away, a one-line
// hint and the help panel listing the keys.

#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Renderer;
class View;

/// Notices and help drawn in frame pixels on top of whatever the game drew, after the director's
/// frame and before it is shown. Nothing here blocks or takes input: a message box shows for
/// kMessageSeconds, then fades out over kFadeSeconds. Text is rasterised once per notice.
/// Times are seconds on the caller's clock. Main thread only.
class DesktopOverlay {
public:
    static constexpr double kMessageSeconds = 4;
    static constexpr double kFadeSeconds = 1;
    /// Most notices kept on screen; a new one pushes the oldest out.
    static constexpr size_t kMaxMessages = 4;

    struct Message {
        std::string text;
        std::string title;
        double shownAt = 0;
    };

    DesktopOverlay() = default;
    DesktopOverlay(const DesktopOverlay&) = delete;
    DesktopOverlay& operator=(const DesktopOverlay&) = delete;

    void showMessage(const std::string& text, const std::string& title, double now);
    /// The notices still showing (oldest first); faded ones are dropped by update or draw.
    const std::deque<Message>& messages() const { return messages_; }
    /// 1 while a notice shows, falling to 0 over its fade; 0 once gone.
    static float opacityAt(const Message& message, double now);

    /// A short line at the bottom of the window (the help key), shown like a notice.
    void showHint(const std::string& text, double now);
    bool hintShowing(double now) const;

    /// (keys, what they do) rows of the help panel.
    void setHelp(std::string heading, std::vector<std::pair<std::string, std::string>> rows);
    void setHelpVisible(bool visible) { helpVisible_ = visible; }
    void toggleHelp() { helpVisible_ = !helpVisible_; }
    bool helpVisible() const { return helpVisible_; }

    /// Drops what has faded out.
    void update(double now);
    /// Draws over the current frame of the renderer; the view gives the frame's pixel size.
    void draw(Renderer& renderer, const View& view, double now);
    /// Forgets the rasterised text (textures), e.g. before the renderer goes.
    void releaseTextures();

private:
    struct Text {
        RefPtr<Texture> texture;  // null for empty text, or when no font could draw it
        bool made = false;        // rasterised at these sizes (not again each frame)
        int pixelSize = 0, wrapWidth = 0;
    };
    struct Shown {
        Text title, body;
    };
    RefPtr<Texture> rasterise(const std::string& text, int pixelSize, int wrapWidth, bool bold);
    void textFor(Text& slot, const std::string& text, int pixelSize, int wrapWidth, bool bold);
    void drawText(Renderer& renderer, const AffineTransform& toWindow, const Texture* texture, Vec2 topLeft,
                  Color4B ink);

    std::deque<Message> messages_;
    std::deque<Shown> shown_;  // parallel to messages_
    Message hint_;
    bool hasHint_ = false;
    Text hintText_;
    std::string helpHeading_;
    std::vector<std::pair<std::string, std::string>> helpRows_;
    bool helpVisible_ = false;
    Text helpHeadingText_;
    std::vector<Text> helpKeyTexts_, helpWhatTexts_;
    bool loggedNoFont_ = false;
};

}  // namespace engine
