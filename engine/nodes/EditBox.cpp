/*
 * Keeps an edit box's text as UTF-8 and turns typing, touches and setter calls into a new label
 * and caret layout. Typed text passes through applyCaps and filtered before it joins text_, then
 * textChanged lays the box out and tells the delegate; setText skips the capitals and the
 * delegate. One file-wide pointer holds the focused box: focus ends the previous box's editing
 * before taking it, and endEditing clears it before the delegate hears. Touch registration follows
 * onEnter and onExit. Delegate calls may drop the box from its scene, so the methods that go on
 * using the box afterwards retain it first.
 */
#include "engine/nodes/EditBox.h"

#include <algorithm>
#include <cmath>

#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/input/Input.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/TextRasterizer.h"

namespace engine {

namespace {

// Room between the box's edge and its text, in points.
constexpr float kPadding = 5;
// The bullet shown for each character of a password.
constexpr char32_t kBullet = 0x25CF;

// The box being edited. Not retained: a box clears it when it goes (destructor, leaving the
// scene), so it never points at a freed box.
EditBox* s_focused = nullptr;

// The flag outlives engine resets, so the handler is added once however many boxes are made. A
// reset drops the focus without telling a delegate.
void registerResetOnce() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    onEngineReset([] { s_focused = nullptr; });
}

bool isAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char32_t asciiUpper(char32_t c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }
bool isDigit(char32_t c) { return c >= '0' && c <= '9'; }

// Gives nothing when there is no rasterizer; updateLabel then takes the text as zero wide and a
// line as 1.2 times the font size, 24 points for size 20.
std::optional<TextMetrics> measureText(const std::string& text, const TextStyle& style) {
    TextRasterizer* r = TextRasterizer::currentFor("EditBox");
    return r ? r->metrics(text, style) : std::nullopt;
}

}  // namespace

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
    return createAutoreleased<EditBox>(size, background);
}

EditBox::EditBox() { anchorPoint_ = Vec2(0.5f, 0.5f); }

EditBox::~EditBox() {
    if (s_focused == this) s_focused = nullptr;
}

bool EditBox::init(const Size& size, Scale9Sprite* background) {
    if (!Node::init()) return false;
    registerResetOnce();
    if (background) {
        // A node has one parent, so a background already placed elsewhere is refused and the box
        // goes on without one.
        if (background->parent()) {
            ENGINE_ASSERT(background->parent() == nullptr, "EditBox: the background already has a parent");
        } else {
            background_ = background;
            background_->setAnchorPoint(Vec2{0, 0});
            background_->setPosition(Vec2{0, 0});
            // Order -1 puts the background under the box's own drawing, the caret, and the label
            // at order 0 goes over it.
            addChild(background_, -1);
        }
    }
    label_ = Label::create("", fontName_, fontSize_);
    if (!label_) return false;
    addChild(label_, 0);
    // Comes after both children exist, because this call sizes the background and lays out the
    // label for the first time.
    setContentSize(size);
    return true;
}

// Content ---------------------------------------------------------------------------------------

void EditBox::setText(const std::string& text) {
    // The copy is needed: setInputMode passes text_ itself, which is cleared below before the
    // filter reads its input.
    std::string single = text;
    if (isSingleLine()) std::replace(single.begin(), single.end(), '\n', ' ');
    text_.clear();  // filtered() measures the room left against the current text
    text_ = filtered(single);
    updateLabel();
}

void EditBox::setPlaceHolder(const std::string& text) {
    placeHolder_ = text;
    updateLabel();
}

// Counts code points, not bytes, so a cut can't split a character: "añb" with a limit of 2 becomes
// "añ". Raising the limit changes no text, and the delegate isn't told of a cut.
void EditBox::setMaxLength(int length) {
    maxLength_ = length;
    if (maxLength_ > 0) {
        std::u32string cps = decodeUtf8(text_);
        if (cps.size() > static_cast<size_t>(maxLength_)) {
            cps.resize(static_cast<size_t>(maxLength_));
            text_ = encodeUtf8(cps);
            updateLabel();
        }
    }
}

std::string EditBox::pictureName() const { return displayedText(); }

// Looks -----------------------------------------------------------------------------------------

void EditBox::setFont(const std::string& fontName, float fontSize) {
    fontName_ = fontName;
    fontSize_ = fontSize;
    if (label_) {
        label_->setFontName(fontName);
        label_->setFontSize(fontSize);
    }
    updateLabel();
}

void EditBox::setFontColor(const Color3B& color) {
    fontColor_ = color;
    updateLabel();
}

void EditBox::setPlaceholderFontColor(const Color3B& color) {
    placeholderColor_ = color;
    updateLabel();
}

void EditBox::setColor(const Color3B& color) {
    Node::setColor(color);
    if (background_) background_->setColor(color);
}

void EditBox::setOpacity(uint8_t opacity) {
    Node::setOpacity(opacity);
    if (background_) background_->setOpacity(opacity);
    if (label_) label_->setOpacity(opacity);
}

void EditBox::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (background_) background_->setPreferredSize(size);
    updateLabel();
}

bool EditBox::isShowingPlaceholder() const { return text_.empty(); }

// Passwords get one bullet per code point, so the four bytes of "añb" show as three bullets. The
// caret is measured on this string too, which keeps it in step with what is drawn.
std::string EditBox::displayedText() const {
    if (text_.empty()) return placeHolder_;
    if (inputFlag_ == EditBoxInputFlag::Password)
        return encodeUtf8(std::u32string(decodeUtf8(text_).size(), kBullet));
    return text_;
}

// The label sits inside the padding: one line centred vertically, showing its end when it is
// longer than the box (that is where typing happens); several lines from the top, showing the
// last lines when they overflow.
void EditBox::updateLabel() {
    // The setters that end here may run before init has made the label; the values they stored are
    // picked up by the first layout after it.
    if (!label_) return;
    const float availW = std::max(1.0f, contentSize_.width - 2 * kPadding);
    const float availH = std::max(1.0f, contentSize_.height - 2 * kPadding);
    const std::string shown = displayedText();
    // Empty while the placeholder shows, so the caret stands at the start of the box and not after
    // the placeholder.
    const std::string typed = text_.empty() ? std::string() : shown;
    // Measured without drawing, at the label's resolution, so that each change draws the
    // label's picture once.
    const float scale = label_->renderScale();
    // Metrics are in pixels and the layout in points: size 20 at scale 2 is measured as 40 pixels,
    // and a width of 120 pixels comes back as 60 points. At least one pixel is asked for, even for
    // a zero or negative font size.
    TextStyle style;
    style.fontName = fontName_;
    style.pixelSize = std::max(1, static_cast<int>(std::lround(std::max(fontSize_, 0.0f) * scale)));
    const float caretWidth = std::max(1.0f, fontSize_ / 12);
    if (isSingleLine()) {
        style.wrap = false;
        const auto m = measureText(typed, style);
        const float width = m ? m->width / scale : 0;
        const float lineHeight = std::min(contentSize_.height,
                                          m && m->lineHeight > 0 ? m->lineHeight / scale : fontSize_ * 1.2f);
        const bool overflows = width > availW;
        label_->setWrapsLines(false);
        label_->setVerticalAlignment(TextVAlignment::Top);
        label_->setHorizontalAlignment(overflows ? TextHAlignment::Right : TextHAlignment::Left);
        label_->setAnchorPoint(Vec2(0, 0.5f));
        label_->setPosition(Vec2(kPadding, contentSize_.height / 2));
        label_->setDimensions(Size(availW, 0));
        // In a box 200 wide the text has 190 points. Text 60 wide puts the caret at x 65; text 250
        // wide is right-aligned, and the caret stops at 195, the end of the room.
        caret_ = Rect(kPadding + std::min(width, availW), (contentSize_.height - lineHeight) / 2, caretWidth, lineHeight);
    } else {
        style.boxWidth = std::max(1, static_cast<int>(std::lround(availW * scale)));
        const auto m = measureText(typed, style);
        const float height = m ? m->height / scale : 0;
        const float lineHeight = std::min(availH,
                                          m && m->lineHeight > 0 ? m->lineHeight / scale : fontSize_ * 1.2f);
        const bool overflows = height > availH;
        label_->setWrapsLines(true);
        label_->setHorizontalAlignment(TextHAlignment::Left);
        label_->setVerticalAlignment(overflows ? TextVAlignment::Bottom : TextVAlignment::Top);
        label_->setAnchorPoint(Vec2(0, 0));
        label_->setPosition(Vec2(kPadding, kPadding));
        label_->setDimensions(Size(availW, availH));
        // At the end of the last line: a line under the top, or the bottom line when the text
        // overflows and its end is what shows.
        const int lines = m ? std::max(1, m->lines) : 1;
        const float lastX = m ? std::min(m->lastLineWidth / scale, availW) : 0;
        const float lastBottom = overflows ? kPadding : contentSize_.height - kPadding - lines * lineHeight;
        // With a height of 100 and three lines of 24, the caret's bottom is at 100 - 5 - 72 = 23.
        // It isn't allowed below the bottom padding.
        caret_ = Rect(kPadding + lastX, std::max(kPadding, lastBottom), caretWidth, lineHeight);
    }
    label_->setColor(text_.empty() ? placeholderColor_ : fontColor_);
    label_->setString(shown);
}

// Keyboard --------------------------------------------------------------------------------------

void EditBox::setInputMode(EditBoxInputMode mode) {
    inputMode_ = mode;
    setText(text_);  // what the new mode does not allow goes
}

void EditBox::setInputFlag(EditBoxInputFlag flag) {
    inputFlag_ = flag;
    updateLabel();
}

// What of the typed text this box takes, given the text it already has.
std::string EditBox::filtered(const std::string& utf8) const {
    const std::u32string current = decodeUtf8(text_);
    // A limit of 5 with 3 characters present leaves room for 2. The largest size_t stands for no
    // limit and isn't counted down.
    size_t room = maxLength_ > 0 ? static_cast<size_t>(std::max(0, maxLength_ - static_cast<int>(current.size())))
                                 : static_cast<size_t>(-1);
    // Starts from the text already there, so typing ".5" after "1.2" in decimal mode adds only
    // "5".
    bool hasPoint = current.find(U'.') != std::u32string::npos;
    size_t length = current.size();
    std::u32string out;
    for (char32_t c : decodeUtf8(utf8)) {
        if (room == 0) break;
        if (c == '\t') c = ' ';
        // A newline is judged only by whether the box takes one line; other control characters are
        // dropped in every mode. Tabs have already become spaces, which the numeric modes then
        // drop.
        if (c == '\n' ? isSingleLine() : (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))) continue;
        bool keep = true;
        const bool first = length == 0;
        switch (inputMode_) {
        case EditBoxInputMode::Numeric:
            keep = isDigit(c) || (first && (c == '-' || c == '+'));
            break;
        case EditBoxInputMode::Decimal:
            keep = isDigit(c) || (first && (c == '-' || c == '+')) || (c == '.' && !hasPoint);
            if (c == '.' && keep) hasPoint = true;
            break;
        case EditBoxInputMode::PhoneNumber:
            keep = isDigit(c) || c == ' ' || c == '+' || c == '*' || c == '#' || c == '(' || c == ')' || c == '-';
            break;
        default:
            break;
        }
        if (!keep) continue;
        out.push_back(c);
        ++length;
        if (room != static_cast<size_t>(-1)) --room;
    }
    return encodeUtf8(out);
}

// Runs before the filter, so the character before a letter may be one the filter later drops.
// Letters outside ASCII are left as they are.
std::string EditBox::applyCaps(const std::string& utf8) const {
    if (inputFlag_ != EditBoxInputFlag::InitialCapsWord && inputFlag_ != EditBoxInputFlag::InitialCapsSentence &&
        inputFlag_ != EditBoxInputFlag::InitialCapsAllCharacters)
        return utf8;
    const std::u32string before = decodeUtf8(text_);
    std::u32string cps = decodeUtf8(utf8);
    for (size_t i = 0; i < cps.size(); ++i) {
        if (!isAsciiLetter(cps[i])) continue;
        bool upper = inputFlag_ == EditBoxInputFlag::InitialCapsAllCharacters;
        // The characters before this one: earlier typed ones, then the box's text.
        auto prev = [&](size_t back) -> char32_t {
            // Steps back through the new text, then on into the box's text from its end: with "ab"
            // in the box and i = 1, back = 2 reads 'b' and back = 3 reads 'a'. Past the beginning
            // it gives 0, which counts as the start of a word or sentence.
            if (back <= i) return cps[i - back];
            const size_t k = back - i;
            return k <= before.size() ? before[before.size() - k] : 0;
        };
        if (inputFlag_ == EditBoxInputFlag::InitialCapsWord) {
            const char32_t p = prev(1);
            upper = p == 0 || p == ' ' || p == '\n';
        } else if (inputFlag_ == EditBoxInputFlag::InitialCapsSentence) {
            // Skips blanks to find what ended the text before: after "Hi. " the letter b sees the
            // point and becomes B, after "Hi, " it stays small. The 0 past the beginning ends the
            // loop.
            size_t back = 1;
            while (prev(back) == ' ' || prev(back) == '\n') ++back;
            const char32_t p = prev(back);
            upper = p == 0 || p == '.' || p == '!' || p == '?';
        }
        if (upper) cps[i] = asciiUpper(cps[i]);
    }
    return encodeUtf8(cps);
}

// Touches and focus -----------------------------------------------------------------------------

EditBox* EditBox::focused() { return s_focused; }

void EditBox::focus() {
    if (s_focused == this) return;
    RefPtr<EditBox> keep(this);  // a delegate may remove the box from its scene
    // The old box's delegate hears of the end before this box's hears of the beginning.
    if (s_focused) s_focused->endEditing();
    s_focused = this;
    if (delegate_) delegate_->editBoxEditingDidBegin(this);
}

void EditBox::unfocus() {
    if (s_focused == this) endEditing();
}

void EditBox::clearFocus() {
    if (s_focused) s_focused->unfocus();
}

void EditBox::endEditing() {
    if (s_focused != this) return;
    RefPtr<EditBox> keep(this);
    // Cleared before the delegate is called, so hasFocus is already false there and a nested call
    // to endEditing returns at once.
    s_focused = nullptr;
    if (delegate_) delegate_->editBoxEditingDidEnd(this);
}

void EditBox::setTouchEnabled(bool enabled) {
    if (enabled == touchEnabled_) return;
    touchEnabled_ = enabled;
    if (enabled) {
        // Outside a running scene only the flag changes; onEnter registers the box later.
        if (running_) registerTouches();
    } else {
        unregisterTouches();
        tracking_ = false;
        unfocus();
    }
}

// The flag keeps the box in the dispatcher at most once, whichever of onEnter and setTouchEnabled
// comes first.
void EditBox::registerTouches() {
    if (registered_) return;
    Input::instance().touchDispatcher().addTargetedDelegate(this, this, kTouchPriority, true);
    registered_ = true;
}

void EditBox::unregisterTouches() {
    if (!registered_) return;
    Input::instance().touchDispatcher().removeDelegate(static_cast<TargetedTouchDelegate*>(this));
    registered_ = false;
}

void EditBox::onEnter() {
    Node::onEnter();
    if (touchEnabled_) registerTouches();
}

void EditBox::onExit() {
    unregisterTouches();
    tracking_ = false;
    // The scene is going: the focus goes quietly, without calling a delegate that may be
    // half torn down.
    if (s_focused == this) s_focused = nullptr;
    Node::onExit();
}

bool EditBox::isShownAndTouchable() const { return touchEnabled_ && running_ && isVisibleInTree(); }

bool EditBox::containsTouch(Touch* touch) const {
    const Vec2 p = convertTouchToNodeSpace(touch);
    return Rect(Vec2{}, contentSize_).containsPoint(p);
}

// Returning true claims the touch. The focus waits for the release, so a finger that slides off
// the box before lifting doesn't begin editing.
bool EditBox::touchBegan(Touch* touch) {
    if (!isShownAndTouchable()) return false;
    if (containsTouch(touch)) {
        tracking_ = true;
        return true;
    }
    // A tap elsewhere ends this box's editing; the touch goes on to whoever wants it.
    if (hasFocus()) unfocus();
    return false;
}

void EditBox::touchEnded(Touch* touch) {
    const bool wasTracking = tracking_;
    tracking_ = false;
    // Checked again, since the box may have been hidden or disabled while the finger was down.
    if (wasTracking && isShownAndTouchable() && containsTouch(touch)) focus();
}

void EditBox::touchCancelled(Touch* touch) { tracking_ = false; }

// Typing ----------------------------------------------------------------------------------------

void EditBox::insertText(const std::string& utf8) {
    RefPtr<EditBox> keep(this);
    size_t start = 0;
    // A start equal to the size is allowed: after a final newline the last piece is empty and the
    // loop ends at the break.
    while (start <= utf8.size()) {
        const size_t nl = utf8.find('\n', start);
        const std::string part = utf8.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!part.empty()) {
            const std::string added = filtered(applyCaps(part));
            if (!added.empty()) {
                text_ += added;
                textChanged();
            }
        }
        if (nl == std::string::npos) break;
        const bool hadFocus = hasFocus();
        returnPressed();
        // A return that ended the editing takes the rest of the typing with it.
        if (hadFocus && !hasFocus()) break;
        start = nl + 1;
    }
}

void EditBox::deleteBackward() {
    if (text_.empty()) return;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the character's first byte: "aé" is
    // 61 C3 A9, so cut goes from 2 to 1 and "a" remains. One code point goes per call.
    size_t cut = text_.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(text_[cut]) & 0xC0) == 0x80) --cut;
    text_.erase(cut);
    textChanged();
}

void EditBox::returnPressed() {
    RefPtr<EditBox> keep(this);
    if (!isSingleLine() && returnType_ == KeyboardReturnType::Default) {
        // Goes through the filter for the length limit: in a full box nothing is added and the
        // delegate isn't called.
        const std::string added = filtered("\n");
        if (!added.empty()) {
            text_ += added;
            textChanged();
        }
        return;
    }
    // The focus goes first, so a delegate may focus another box from editBoxReturn. That call
    // comes even when this box had no focus.
    endEditing();
    if (delegate_) delegate_->editBoxReturn(this);
}

// The layout is brought up to date first, so the delegate sees a caret and label that match the
// new text.
void EditBox::textChanged() {
    updateLabel();
    if (delegate_) delegate_->editBoxTextChanged(this, text_);
}

// Drawing ---------------------------------------------------------------------------------------

void EditBox::draw(Renderer& renderer, const AffineTransform& toWindow) {
    // A box of zero height in a one-line mode has a caret of zero height, and nothing is drawn for
    // it.
    if (!hasFocus() || caret_.size.height <= 0) return;
    renderer.fillRect(toWindow, caret_, Color4B{fontColor_.r, fontColor_.g, fontColor_.b, opacity_});
}

}  // namespace engine
