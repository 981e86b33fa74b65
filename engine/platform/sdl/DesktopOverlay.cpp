/*
 * Keeps timed notices, a hint and a help panel, and draws them over a frame. Showing or setting
 * something only stores its text; draw() first calls update() to drop what has faded, then lays
 * out in frame pixels, and textFor() makes each texture when it is first needed. Messages and
 * their cached textures sit in two deques matched by index, so both must grow and shrink together.
 * The cache does not notice changed text, so whoever changes a text must reset its slot.
 */
#include "engine/platform/sdl/DesktopOverlay.h"

#include <algorithm>
#include <cmath>

#include "engine/base/Log.h"
#include "engine/input/View.h"
#include "engine/nodes/Renderer.h"
#include "engine/platform/freetype/FreeTypeTextRasterizer.h"

namespace engine {

namespace {

constexpr Color4B kPanel{16, 24, 40, 215};
constexpr Color4B kEdge{255, 210, 80, 255};
constexpr Color4B kTitleInk{255, 210, 80, 255};
constexpr Color4B kInk{255, 255, 255, 255};

// Clamps the opacity first, so the product stays within 0 to 255: 215 at 0.5 gives 107.5, rounded
// to 108.
uint8_t scaled(uint8_t value, float opacity) {
    return static_cast<uint8_t>(std::lround(value * std::clamp(opacity, 0.0f, 1.0f)));
}

// Only alpha changes; this suits the non-premultiplied blend in drawText(), where colour must not
// be scaled along with alpha.
Color4B faded(Color4B c, float opacity) { return {c.r, c.g, c.b, scaled(c.a, opacity)}; }

}  // namespace

void DesktopOverlay::showMessage(const std::string& text, const std::string& title, double now) {
    messages_.push_back({text, title, now});
    // An empty slot keeps the indexes aligned; its textures are made by the first draw that
    // reaches this message.
    shown_.emplace_back();
    while (messages_.size() > kMaxMessages) {
        messages_.pop_front();
        shown_.pop_front();
    }
}

// Linear fade by age: 4.25 s after showing, with 4 s full and 1 s of fade, gives 1 - 0.25 / 1 =
// 0.75.
float DesktopOverlay::opacityAt(const Message& message, double now) {
    const double age = now - message.shownAt;
    if (age < kMessageSeconds) return 1;
    if (age >= kMessageSeconds + kFadeSeconds) return 0;
    return static_cast<float>(1 - (age - kMessageSeconds) / kFadeSeconds);
}

void DesktopOverlay::showHint(const std::string& text, double now) {
    // Showing the same text again restarts its time but keeps the texture.
    if (hint_.text != text) hintText_ = Text{};
    hint_ = {text, "", now};
    hasHint_ = true;
}

// Checks the opacity too, because hasHint_ stays set until the next update() after the fade.
bool DesktopOverlay::hintShowing(double now) const { return hasHint_ && opacityAt(hint_, now) > 0; }

void DesktopOverlay::setHelp(std::string heading, std::vector<std::pair<std::string, std::string>> rows) {
    helpHeading_ = std::move(heading);
    helpRows_ = std::move(rows);
    // New rows can have the same count as the old ones, so without this reset the old textures
    // would go on being drawn.
    helpHeadingText_ = Text{};
    helpKeyTexts_.clear();
    helpWhatTexts_.clear();
}

void DesktopOverlay::update(double now) {
    while (!messages_.empty() && opacityAt(messages_.front(), now) <= 0) {
        messages_.pop_front();
        shown_.pop_front();
    }
    // A later notice may outlast an earlier one only by arriving later, so front-first is enough.
    if (hasHint_ && opacityAt(hint_, now) <= 0) {
        hasHint_ = false;
        hintText_ = Text{};
    }
}

void DesktopOverlay::releaseTextures() {
    // Slots are emptied, not removed, so they still match messages_; a later draw rasterises them
    // again.
    for (Shown& s : shown_) s = Shown{};
    hintText_ = Text{};
    helpHeadingText_ = Text{};
    helpKeyTexts_.clear();
    helpWhatTexts_.clear();
}

RefPtr<Texture> DesktopOverlay::rasterise(const std::string& text, int pixelSize, int wrapWidth, bool bold) {
    if (text.empty()) return {};
    TextStyle style;
    style.fontName = bold ? "Verdana-Bold" : "Verdana";
    style.pixelSize = pixelSize;
    style.boxWidth = wrapWidth;
    style.hAlign = TextHAlignment::Left;
    auto image = FreeTypeTextRasterizer::instance().render(text, style);
    if (!image || image->empty()) {
        if (!image && !loggedNoFont_) log("desktop: no font for the overlay text; notices show as boxes only");
        loggedNoFont_ = true;
        return {};
    }
    return RefPtr<Texture>(Texture::createWithImage(std::move(*image), "<overlay text>"));
}

void DesktopOverlay::textFor(Text& slot, const std::string& text, int pixelSize, int wrapWidth, bool bold) {
    // The text and weight are not compared, only the sizes. A slot that yielded no texture also
    // counts as made, so a failure is not retried each frame.
    if (slot.made && slot.pixelSize == pixelSize && slot.wrapWidth == wrapWidth) return;
    slot.texture = rasterise(text, pixelSize, wrapWidth, bold);
    slot.made = true;
    slot.pixelSize = pixelSize;
    slot.wrapWidth = wrapWidth;
}

void DesktopOverlay::drawText(Renderer& renderer, const AffineTransform& toWindow, const Texture* texture,
                              Vec2 topLeft, Color4B ink) {
    if (!texture) return;
    TexturedQuad quad;
    quad.texture = texture;
    const float w = static_cast<float>(texture->pixelsWide()), h = static_cast<float>(texture->pixelsHigh());
    quad.pixelRect = Rect(0, 0, w, h);
    quad.size = Size(w, h);
    quad.tint = ink;
    quad.blend = BlendFunc::alphaNonPremultiplied();
    // The quad's origin is its bottom left corner, hence the height taken off the top. It is
    // placed in frame pixels first, then converted to window coordinates.
    renderer.drawQuad(AffineTransform::translation(topLeft.x, topLeft.y - h).then(toWindow), quad);
}

void DesktopOverlay::draw(Renderer& renderer, const View& view, double now) {
    update(now);
    const Size frame = view.frameSize();
    const float W = frame.width, H = frame.height;
    if (W < 1 || H < 1) return;
    // Everything here is laid out in frame pixels, origin bottom left, y up.
    const AffineTransform toWindow = view.windowToFrameTransform().inverted();
    // A 640x960 frame gives min(640, 720) / 26, so 24 pixels; pad is then 14 and edge 3.
    const int text = std::clamp(static_cast<int>(std::min(W, H * 0.75f) / 26), 11, 40);
    const float pad = std::round(text * 0.6f);
    const float edge = std::max(1.0f, std::round(text / 8.0f));
    auto box = [&](float x, float top, float w, float h, float opacity) {
        // The border is a larger rectangle filled first; the panel must follow, leaving only the
        // rim uncovered.
        renderer.fillRect(toWindow, Rect(x - edge, top - h - edge, w + 2 * edge, h + 2 * edge), faded(kEdge, opacity));
        renderer.fillRect(toWindow, Rect(x, top - h, w, h), faded(kPanel, opacity));
    };
    auto height = [](const Text& t) { return t.texture ? static_cast<float>(t.texture->pixelsHigh()) : 0.0f; };
    auto width = [](const Text& t) { return t.texture ? static_cast<float>(t.texture->pixelsWide()) : 0.0f; };

    // Message boxes, newest at the top.
    float top = H - pad;
    const float boxW = std::round(W * 0.86f);
    const float boxX = std::round((W - boxW) / 2);
    const int wrap = std::max(16, static_cast<int>(boxW - 2 * pad));
    for (size_t i = messages_.size(); i-- > 0;) {
        const float opacity = opacityAt(messages_[i], now);
        if (opacity <= 0) continue;
        Shown& s = shown_[i];
        textFor(s.title, messages_[i].title, text, wrap, true);
        textFor(s.body, messages_[i].text, text, wrap, false);
        const float gap = s.title.texture && s.body.texture ? pad / 2 : 0;
        // At least one text line tall, so a notice without any texture still shows as a box.
        const float h = std::max(height(s.title) + gap + height(s.body), static_cast<float>(text)) + 2 * pad;
        box(boxX, top, boxW, h, opacity);
        drawText(renderer, toWindow, s.title.texture.get(), {boxX + pad, top - pad}, faded(kTitleInk, opacity));
        drawText(renderer, toWindow, s.body.texture.get(), {boxX + pad, top - pad - height(s.title) - gap},
                 faded(kInk, opacity));
        // Both boxes' borders reach out by edge, so counting it twice leaves exactly pad between
        // them.
        top -= h + pad + 2 * edge;
        // Tested after drawing, so the newest notice is drawn however tall it is; older ones stay
        // queued.
        if (top < H / 3) break;  // never cover the whole game
    }

    // The hint line at the bottom.
    if (hasHint_) {
        const float opacity = opacityAt(hint_, now);
        textFor(hintText_, hint_.text, text, 0, false);
        // Unlike a message, a hint without a texture draws no box.
        if (opacity > 0 && hintText_.texture) {
            const float w = width(hintText_) + 2 * pad, h = height(hintText_) + pad;
            const float x = std::round((W - w) / 2);
            box(x, pad + h, w, h, opacity * 0.9f);
            drawText(renderer, toWindow, hintText_.texture.get(), {x + pad, pad + h - pad / 2}, faded(kInk, opacity));
        }
    }

    // The help panel, in the middle, two columns: keys and what they do.
    if (!helpVisible_) return;
    // Adds empty slots after a reset; when the count is unchanged, the cached textures stay.
    helpKeyTexts_.resize(helpRows_.size());
    helpWhatTexts_.resize(helpRows_.size());
    const float panelW = std::round(W * 0.92f);
    const float keyW = std::round(panelW * 0.34f);
    // The three pads are the left margin, the column gap and the right margin: at a width of 640,
    // 589 - 200 - 42 = 347.
    const int whatWrap = std::max(16, static_cast<int>(panelW - keyW - 3 * pad));
    textFor(helpHeadingText_, helpHeading_, text, static_cast<int>(panelW - 2 * pad), true);
    float rowsH = 0;
    for (size_t i = 0; i < helpRows_.size(); ++i) {
        textFor(helpKeyTexts_[i], helpRows_[i].first, text, static_cast<int>(keyW), true);
        textFor(helpWhatTexts_[i], helpRows_[i].second, text, whatWrap, false);
        rowsH += std::max({height(helpKeyTexts_[i]), height(helpWhatTexts_[i]), static_cast<float>(text)}) + pad / 2;
    }
    const float panelH = height(helpHeadingText_) + pad + rowsH + 2 * pad;
    const float panelX = std::round((W - panelW) / 2);
    // Centred when it fits: 600 high in 960 puts the top at 780. A panel too tall is held at the
    // top margin, so its heading stays visible and the excess runs off the bottom.
    float y = std::round(std::min(H - pad, (H + panelH) / 2));
    box(panelX, y, panelW, panelH, 1);
    drawText(renderer, toWindow, helpHeadingText_.texture.get(), {panelX + pad, y - pad}, kTitleInk);
    y -= pad + height(helpHeadingText_) + pad;
    for (size_t i = 0; i < helpRows_.size(); ++i) {
        drawText(renderer, toWindow, helpKeyTexts_[i].texture.get(), {panelX + pad, y}, kTitleInk);
        drawText(renderer, toWindow, helpWhatTexts_[i].texture.get(), {panelX + 2 * pad + keyW, y}, kInk);
        // Must match the step summed into rowsH, or the rows would no longer fit the panel's
        // height.
        y -= std::max({height(helpKeyTexts_[i]), height(helpWhatTexts_[i]), static_cast<float>(text)}) + pad / 2;
    }
}

}  // namespace engine
