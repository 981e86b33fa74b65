#pragma once
// TrueType labels: a line or a box of text in a font by name, tinted by the node's colour.

#include <string>

#include "engine/nodes/Node.h"
#include "engine/nodes/TextRasterizer.h"

namespace engine {

class Texture;

/// A node showing text; anchored at its centre, its content size is the text's size in points
/// (or the box given as dimensions).
///
/// The text is drawn in white and tinted by colour and opacity (white by default). It is
/// rasterised at the frame's resolution, so a label stays sharp on a scaled-up screen; the
/// picture is made again whenever the text, font, size, box or alignment changes. Fonts are
/// found by name as the installed TextRasterizer says; a label whose font cannot be opened (or
/// drawn before a platform installed one) shows nothing and has no size (logged).
class Label : public Node {
public:
    static Label* create();
    static Label* create(const std::string& text, const std::string& fontName, float fontSize);
    /// Text laid out in a box of the given size in points (0 on an axis: as large as the text).
    static Label* create(const std::string& text, const std::string& fontName, float fontSize,
                         const Size& dimensions, TextHAlignment hAlign = TextHAlignment::Center,
                         TextVAlignment vAlign = TextVAlignment::Top);

    Label();
    ~Label() override;
    bool init() override;
    bool init(const std::string& text, const std::string& fontName, float fontSize,
              const Size& dimensions, TextHAlignment hAlign, TextVAlignment vAlign);

    const char* kind() const override { return "Label"; }
    /// The text shown (diagnostics show labels by their text).
    std::string pictureName() const override { return text_; }

    const std::string& string() const { return text_; }
    void setString(const std::string& text);
    const std::string& fontName() const { return fontName_; }
    void setFontName(const std::string& fontName);
    /// In points.
    float fontSize() const { return fontSize_; }
    void setFontSize(float size);
    const Size& dimensions() const { return dimensions_; }
    void setDimensions(const Size& dimensions);
    TextHAlignment horizontalAlignment() const { return hAlign_; }
    void setHorizontalAlignment(TextHAlignment align);
    TextVAlignment verticalAlignment() const { return vAlign_; }
    void setVerticalAlignment(TextVAlignment align);
    /// With a box width: wrap long lines (default) or keep them whole, cut at the box edge.
    bool wrapsLines() const { return wrap_; }
    void setWrapsLines(bool wrap);

    /// The rasterised text (null for empty text or when no font opens).
    Texture* texture() const { return texture_; }
    /// Pixels of the texture per point.
    float renderScale() const { return renderScale_; }

    /// One quad of the text picture over the content area, tinted by colour and opacity.
    void draw(Renderer& renderer, const AffineTransform& toWindow) override;

private:
    /// Sets the field and draws the picture again, when the value changes.
    template <class T>
    void assignAndRefresh(T& field, const T& value);
    void refresh();

    std::string text_;
    std::string fontName_;
    float fontSize_ = 12;
    Size dimensions_;
    TextHAlignment hAlign_ = TextHAlignment::Center;
    TextVAlignment vAlign_ = TextVAlignment::Top;
    bool wrap_ = true;
    float renderScale_ = 1;
    Texture* texture_ = nullptr;  // retained; null when there is nothing to show
};

}  // namespace engine
