#pragma once
// Edit boxes: a text field on a 9-slice background that takes focus by a tap and receives the
// text the platform types into it.

#include <string>

#include "engine/input/TouchDispatcher.h"
#include "engine/nodes/Node.h"

namespace engine {

class EditBox;
class Label;
class Scale9Sprite;

/// What the keyboard is for; it filters what may be typed.
enum class EditBoxInputMode {
    Any,           ///< any text, several lines
    EmailAddress,  ///< one line
    Numeric,       ///< digits and a leading sign
    PhoneNumber,   ///< digits, spaces and + * # ( ) -
    Url,           ///< one line
    Decimal,       ///< digits, one decimal point and a leading sign
    SingleLine,    ///< any text, one line
};

/// How the text is shown and typed.
enum class EditBoxInputFlag {
    None,
    Password,                 ///< shown as bullets
    Sensitive,                ///< no suggestions (no effect here)
    InitialCapsWord,          ///< first letter of each word upper case (ASCII)
    InitialCapsSentence,      ///< first letter of each sentence upper case (ASCII)
    InitialCapsAllCharacters, ///< every letter upper case (ASCII)
};

/// The label of the keyboard's return key.
enum class KeyboardReturnType { Default, Done, Send, Search, Go };

/// Told about an edit box's editing. Not retained by the box: the delegate (usually the layer
/// that owns the box) must outlive it or clear itself.
class EditBoxDelegate {
public:
    virtual ~EditBoxDelegate() = default;
    virtual void editBoxEditingDidBegin(EditBox* editBox) {}
    virtual void editBoxEditingDidEnd(EditBox* editBox) {}
    virtual void editBoxTextChanged(EditBox* editBox, const std::string& text) {}
    virtual void editBoxReturn(EditBox* editBox) {}
};

/// A text field; anchored at its centre, its content size is the box.
///
/// A tap inside a box that is visible (with all its ancestors) and touch-enabled gives it the
/// focus and begins editing ("editing began"); a tap elsewhere, returnPressed on a one-line box
/// or disabling its touches ends it ("editing ended"). At most one box has the focus; the
/// platform types into EditBox::focused() through insertText, deleteBackward and returnPressed,
/// each change calling "text changed". It takes touches as a targeted, swallowing handler of
/// the menus' priority while it is in a running scene. The placeholder shows, in its own
/// colour, while the text is empty.
class EditBox : public Node, public TargetedTouchDelegate {
public:
    /// Touch priority of edit boxes (the same as menus).
    static constexpr int kTouchPriority = -128;

    /// A box of the size in points over the background (which may be null: no background).
    static EditBox* create(const Size& size, Scale9Sprite* background);

    EditBox();
    ~EditBox() override;
    bool init(const Size& size, Scale9Sprite* background);

    const char* kind() const override { return "EditBox"; }
    /// What the box shows (diagnostics): bullets for a password.
    std::string pictureName() const override;

    // Content ------------------------------------------------------------------------------------
    const std::string& text() const { return text_; }
    /// Replaces the text (filtered by the input mode and cut to the maximum length); calls no
    /// delegate method.
    void setText(const std::string& text);
    const std::string& placeHolder() const { return placeHolder_; }
    void setPlaceHolder(const std::string& text);
    /// Longest text in characters; 0 or less: no limit.
    int maxLength() const { return maxLength_; }
    void setMaxLength(int length);

    // Looks --------------------------------------------------------------------------------------
    /// Font of the text and the placeholder; size in points.
    void setFont(const std::string& fontName, float fontSize);
    const std::string& fontName() const { return fontName_; }
    float fontSize() const { return fontSize_; }
    void setFontColor(const Color3B& color);
    const Color3B& fontColor() const { return fontColor_; }
    void setPlaceholderFontColor(const Color3B& color);
    const Color3B& placeholderFontColor() const { return placeholderColor_; }
    /// Tints the background picture (the text keeps its own colour).
    void setColor(const Color3B& color) override;
    void setOpacity(uint8_t opacity) override;
    void setContentSize(const Size& size) override;
    Scale9Sprite* background() const { return background_; }
    /// The label showing the text or the placeholder (tests and diagnostics).
    Label* textLabel() const { return label_; }
    /// True while the placeholder is what shows.
    bool isShowingPlaceholder() const;
    /// Where the caret is drawn while the box has the focus, in the box's space.
    const Rect& caretRect() const { return caret_; }

    // Keyboard -----------------------------------------------------------------------------------
    EditBoxInputMode inputMode() const { return inputMode_; }
    void setInputMode(EditBoxInputMode mode);
    EditBoxInputFlag inputFlag() const { return inputFlag_; }
    void setInputFlag(EditBoxInputFlag flag);
    KeyboardReturnType returnType() const { return returnType_; }
    void setReturnType(KeyboardReturnType type) { returnType_ = type; }
    /// True for the modes that take one line (all but Any).
    bool isSingleLine() const { return inputMode_ != EditBoxInputMode::Any; }

    EditBoxDelegate* delegate() const { return delegate_; }
    void setDelegate(EditBoxDelegate* delegate) { delegate_ = delegate; }

    // Touches and focus --------------------------------------------------------------------------
    /// Off: taps are ignored and a box that has the focus loses it.
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return touchEnabled_; }
    /// The box being edited, or null.
    static EditBox* focused();
    bool hasFocus() const { return focused() == this; }
    /// Begins editing (as a tap does): the box that had the focus ends its editing first.
    void focus();
    /// Ends editing when this box has the focus.
    void unfocus();
    /// Ends the editing of whichever box has the focus.
    static void clearFocus();

    // Typing (what the platform sends to the focused box) -------------------------------------
    /// Inserts UTF-8 text at the end, keeping what the input mode allows and the maximum length
    /// lets in; "text changed" when anything was added. '\n' in the text counts as a return on
    /// a one-line box.
    void insertText(const std::string& utf8);
    /// Removes the last character; "text changed" when there was one.
    void deleteBackward();
    /// The return key: a new line in a multi-line box with the default return key; otherwise
    /// "editing ended" (the focus goes) and then "return".
    void returnPressed();

    // Node ---------------------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    /// Draws the caret at the end of the text while the box has the focus (the background lies
    /// under it, the text over it).
    void draw(Renderer& renderer, const AffineTransform& toWindow) override;

    bool touchBegan(Touch* touch) override;
    void touchEnded(Touch* touch) override;
    void touchCancelled(Touch* touch) override;

private:
    bool containsTouch(Touch* touch) const;
    bool isShownAndTouchable() const;
    void registerTouches();
    void unregisterTouches();
    std::string filtered(const std::string& utf8) const;
    std::string applyCaps(const std::string& utf8) const;
    std::string displayedText() const;
    void updateLabel();
    void textChanged();
    void endEditing();

    std::string text_;
    std::string placeHolder_;
    std::string fontName_ = "Arial";
    float fontSize_ = 20;
    Color3B fontColor_{255, 255, 255};
    Color3B placeholderColor_{128, 128, 128};
    int maxLength_ = 0;
    EditBoxInputMode inputMode_ = EditBoxInputMode::Any;
    EditBoxInputFlag inputFlag_ = EditBoxInputFlag::None;
    KeyboardReturnType returnType_ = KeyboardReturnType::Default;
    EditBoxDelegate* delegate_ = nullptr;
    bool touchEnabled_ = true;
    bool registered_ = false;
    bool tracking_ = false;
    Rect caret_;                          // where the caret goes, in the box's space
    Scale9Sprite* background_ = nullptr;  // children; the tree keeps them alive
    Label* label_ = nullptr;
};

}  // namespace engine
