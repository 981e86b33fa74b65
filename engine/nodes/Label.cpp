#include "engine/nodes/Label.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Texture.h"
#include "engine/base/Log.h"
#include "engine/input/Input.h"
#include "engine/input/View.h"
#include "engine/nodes/Renderer.h"

namespace engine {

namespace {
// Pixels per point for new pictures: the frame's scale, so text is drawn at the resolution it
// is shown at (kept between 1 and 4 so a huge frame cannot ask for enormous pictures).
float currentRenderScale() {
    float scale = 1;
    if (View* view = Input::instance().view()) scale = std::max(view->scaleX(), view->scaleY());
    if (!std::isfinite(scale)) scale = 1;
    return std::clamp(scale, 1.0f, 4.0f);
}
}  // namespace

Label* Label::create() { return createAutoreleased<Label>(); }

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize) {
    return createAutoreleased<Label>(text, fontName, fontSize, Size{}, TextHAlignment::Center,
                                     TextVAlignment::Top);
}

Label* Label::create(const std::string& text, const std::string& fontName, float fontSize,
                     const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    return createAutoreleased<Label>(text, fontName, fontSize, dimensions, hAlign, vAlign);
}

Label::Label() { anchorPoint_ = Vec2(0.5f, 0.5f); }

Label::~Label() { assignRetained(texture_, static_cast<Texture*>(nullptr)); }

bool Label::init() { return init("", "", 12, Size{}, TextHAlignment::Center, TextVAlignment::Top); }

bool Label::init(const std::string& text, const std::string& fontName, float fontSize,
                 const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign) {
    if (!Node::init()) return false;
    // The fields are set directly, not through the setters, so the first picture is made once and
    // not once per field.
    text_ = text;
    fontName_ = fontName;
    fontSize_ = fontSize;
    dimensions_ = dimensions;
    hAlign_ = hAlign;
    vAlign_ = vAlign;
    refresh();
    return true;
}

// The content size must be right as soon as a setter returns (menu items and layouts read it),
// so the picture is made again at once.
template <class T>
void Label::assignAndRefresh(T& field, const T& value) {
    // An equal value returns before refresh, so setting the same string again costs no drawing but
    // does not pick up a new view scale either.
    if (field == value) return;
    field = value;
    refresh();
}

void Label::setString(const std::string& text) { assignAndRefresh(text_, text); }
void Label::setFontName(const std::string& fontName) { assignAndRefresh(fontName_, fontName); }
void Label::setFontSize(float size) { assignAndRefresh(fontSize_, size); }
void Label::setDimensions(const Size& dimensions) { assignAndRefresh(dimensions_, dimensions); }
void Label::setHorizontalAlignment(TextHAlignment align) { assignAndRefresh(hAlign_, align); }
void Label::setVerticalAlignment(TextVAlignment align) { assignAndRefresh(vAlign_, align); }
void Label::setWrapsLines(bool wrap) { assignAndRefresh(wrap_, wrap); }

void Label::refresh() {
    renderScale_ = currentRenderScale();
    // A negative, infinite or NaN size counts as 0, and the rasterizer is then not asked at all.
    const float size = std::isfinite(fontSize_) ? std::max(fontSize_, 0.0f) : 0.0f;
    TextStyle style;
    style.fontName = fontName_;
    style.pixelSize = std::max(1, static_cast<int>(std::lround(size * renderScale_)));
    auto px = [&](float points) {
        // 0 means no limit on that axis, so a small positive size must not round down to it: 0.2
        // points at scale 2 is 0.4 pixels and becomes 1.
        return std::isfinite(points) && points > 0 ? std::max(1, static_cast<int>(std::lround(points * renderScale_))) : 0;
    };
    style.boxWidth = px(dimensions_.width);
    style.boxHeight = px(dimensions_.height);
    style.wrap = wrap_;
    style.hAlign = hAlign_;
    style.vAlign = vAlign_;

    // The old picture goes first, so a failure below leaves the label blank instead of showing
    // outdated text.
    assignRetained(texture_, static_cast<Texture*>(nullptr));
    std::optional<Image> image;
    TextRasterizer* text = size > 0 ? TextRasterizer::currentFor("Label") : nullptr;
    if (text) image = text->render(text_, style);
    if (!image) {
        if (text) log("Label: cannot draw '%s' in font '%s'", text_.c_str(), fontName_.c_str());
        // Without a picture the label still takes up the box it was given; an axis without one
        // gets 0.
        setContentSize(Size(std::max(dimensions_.width, 0.0f), std::max(dimensions_.height, 0.0f)));
        return;
    }
    const Size points(image->width() / renderScale_, image->height() / renderScale_);
    // An axis with a box keeps the exact size asked for, not the rounded picture's: 100.3 points
    // at scale 1 draws 100 pixels but stays 100.3 wide. A free axis follows the picture, so 300
    // pixels at scale 2 give 150 points.
    setContentSize(Size(style.boxWidth > 0 ? dimensions_.width : points.width,
                        style.boxHeight > 0 ? dimensions_.height : points.height));
    // Moves the image away, so its size has to be read before this. An empty image is no failure:
    // the size is set and the texture stays null.
    if (!image->empty()) assignRetained(texture_, Texture::createWithImage(std::move(*image), "label:" + text_));
}

void Label::draw(Renderer& renderer, const AffineTransform& toWindow) {
    Texture* tex = texture();
    if (!tex) return;
    TexturedQuad quad;
    quad.texture = tex;
    // The source is the whole texture in pixels and the target is the content size in points, so
    // the quad undoes the render scale.
    quad.pixelRect = Rect(0, 0, static_cast<float>(tex->pixelsWide()), static_cast<float>(tex->pixelsHigh()));
    quad.size = contentSize_;
    quad.offset = Vec2{};
    quad.tint = Color4B{color_.r, color_.g, color_.b, opacity_};
    quad.blend = BlendFunc::alphaNonPremultiplied();
    renderer.drawQuad(toWindow, quad);
}

}  // namespace engine
