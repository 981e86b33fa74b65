// Edit boxes: focus by a tap, typed text through the focused box, the four delegate calls,
// input modes, placeholder and colours, touch enabling; and the 9-slice background.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/input/Touch.h"
#include "engine/nodes/EditBox.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Renderer.h"
#include "engine/nodes/Scale9Sprite.h"
#include "media/render_support.h"

namespace {

using engine::Color3B;
using engine::Director;
using engine::EditBox;
using engine::EditBoxInputMode;
using engine::KeyboardReturnType;
using engine::Scale9Sprite;
using engine::Size;
using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

/// Writes down every delegate call in order.
class Recorder : public engine::EditBoxDelegate {
public:
    void editBoxEditingDidBegin(EditBox* box) override { calls.push_back(name(box) + "began"); }
    void editBoxEditingDidEnd(EditBox* box) override { calls.push_back(name(box) + "ended"); }
    void editBoxTextChanged(EditBox* box, const std::string& text) override {
        calls.push_back(name(box) + "changed:" + text);
        // The box has to hold the new text already when it reports a change, so a delegate may
        // read either the argument or the box itself.
        EXPECT_EQ(box->text(), text);
    }
    void editBoxReturn(EditBox* box) override { calls.push_back(name(box) + "return"); }
    // Hands over the calls gathered so far and leaves the list empty, so each expectation covers
    // only what happened since the previous take().
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;

private:
    // Tag 555 marks a box in the record: its calls read "email began" where another box gives
    // plain "began". That is how a test with two boxes tells which one spoke.
    static std::string name(EditBox* box) { return box->tag() == 555 ? "email " : ""; }
};

/// A layer under the boxes that counts the touches it is given.
class Backdrop : public engine::Layer {
public:
    static Backdrop* create() { return engine::createAutoreleased<Backdrop>(); }
    // Counts fingers, not calls: a set of two touches adds two.
    void touchesBegan(const std::set<Touch*>& touches) override { began += int(touches.size()); }
    int began = 0;
};

// Sets up a 320x480 view whose scene holds the backdrop and, added after it, one 200x40 box
// centred on (160, 240), so it covers x 60 to 260 and y 220 to 260. The tap points and pixel
// positions in the tests rely on these numbers. Input goes through the real touch dispatcher, and
// whatever the boxes report ends up in the one shared recorder.
class EditBoxTest : public rendertest::RenderTest {
protected:
    using Strings = std::vector<std::string>;

    void SetUp() override {
        RenderTest::SetUp();
        useView(320, 480);
        scene = engine::Scene::create();
        backdrop = Backdrop::create();
        scene->addChild(backdrop);
        box = makeBox(Vec2(160, 240));
        Director::instance().runWithScene(scene);
        // One pass of the main loop runs before the test body, and the assertion below stops the
        // test unless the box is running by then.
        Director::instance().mainLoop(1.0f / 60);
        backdrop->setTouchEnabled(true);
        ASSERT_TRUE(box->isRunning());
    }
    // The touches are let go only here, so a pointer returned by touch() stays good for later
    // phases throughout the test body.
    void TearDown() override {
        for (Touch* t : touches_) t->release();
        touches_.clear();
        RenderTest::TearDown();
    }
    // Without a parent the box goes straight into the scene. Every box made here reports to the
    // same recorder, so tests that use two need the tag to tell them apart.
    EditBox* makeBox(Vec2 at, engine::Node* parent = nullptr) {
        EditBox* b = EditBox::create(Size(200, 40), Scale9Sprite::create("green_edit.png"));
        EXPECT_NE(b, nullptr);
        b->setPosition(at);
        b->setDelegate(&recorder);
        b->setFont("Verdana", 16);
        (parent ? parent : scene)->addChild(b);
        return b;
    }
    // Without t this starts a new finger, numbered by how many were made before it (0, 1, 2 and so
    // on). To continue a gesture, pass the returned touch back in and it is moved instead. Points
    // are given with y counted upwards and converted before they reach the touch.
    Touch* touch(TouchPhase phase, Vec2 gl, Touch* t = nullptr) {
        if (!t) {
            touches_.push_back(new Touch(int(touches_.size()), Director::instance().convertToUI(gl)));
            t = touches_.back();
        } else {
            t->moveTo(Director::instance().convertToUI(gl));
        }
        Director::instance().touchDispatcher().dispatch(phase, {t});
        return t;
    }
    // The inner call runs first because its result is an argument of the outer one: Began creates
    // the touch, then Ended lifts that same touch at the same point.
    void tap(Vec2 gl) { touch(TouchPhase::Ended, gl, touch(TouchPhase::Began, gl)); }

    // Borrowed pointers: the fixture neither retains nor releases these nodes, so one that a test
    // takes out of the scene must not be used afterwards.
    engine::Scene* scene = nullptr;
    Backdrop* backdrop = nullptr;
    EditBox* box = nullptr;
    Recorder recorder;

private:
    std::vector<Touch*> touches_;
};

TEST_F(EditBoxTest, TapFocusesTypedTextArrivesAndTheDelegateHearsEachStep) {
    box->setInputMode(EditBoxInputMode::EmailAddress);
    box->setTag(555);
    ASSERT_EQ(EditBox::focused(), nullptr);
    tap(Vec2(160, 240));
    EXPECT_EQ(EditBox::focused(), box);
    EXPECT_TRUE(box->hasFocus());
    EXPECT_EQ(recorder.take(), (Strings{"email began"}));
    EXPECT_EQ(backdrop->began, 0) << "the box swallows the touches it takes";

    // Text inserted in one call without a newline is reported once, with the whole new text, not
    // once per character.
    EditBox::focused()->insertText("kid@mail.com");
    EditBox::focused()->deleteBackward();
    EXPECT_EQ(box->text(), "kid@mail.co");
    EXPECT_EQ(recorder.take(), (Strings{"email changed:kid@mail.com", "email changed:kid@mail.co"}));

    EditBox::focused()->returnPressed();
    // Editing closes before the return is announced, so a delegate handling "return" finds the box
    // already without focus.
    EXPECT_EQ(recorder.take(), (Strings{"email ended", "email return"}));
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_EQ(box->text(), "kid@mail.co") << "the text stays after editing";
}

TEST_F(EditBoxTest, TapElsewhereEndsEditingAndAnotherBoxTakesTheFocus) {
    EditBox* other = makeBox(Vec2(160, 100));
    other->setTag(555);
    tap(Vec2(160, 240));
    tap(Vec2(160, 100));
    EXPECT_EQ(EditBox::focused(), other);
    // The old box ends before the new one begins, so two boxes are never being edited at once from
    // the delegate's view.
    EXPECT_EQ(recorder.take(), (Strings{"began", "ended", "email began"}));
    tap(Vec2(20, 440));  // nothing there
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_EQ(recorder.take(), (Strings{"email ended"}));
    // The count runs over the whole test, so 1 also shows that the two earlier taps, which landed
    // on boxes, never reached the layer.
    EXPECT_EQ(backdrop->began, 1) << "a tap outside every box goes on to the layer";
}

TEST_F(EditBoxTest, BoxesThatCannotBeSeenOrTouchedRefuseTheFocus) {
    struct Case {
        const char* what;
        // Runs after the box has been placed at (160, 380). The tap still goes to that spot, so
        // the parked box is tested by touching where it used to be.
        void (*arrange)(EditBox*);
    } cases[] = {
        {"hidden", [](EditBox* b) { b->setVisible(false); }},
        {"hidden parent", [](EditBox* b) { b->parent()->setVisible(false); }},
        {"touch disabled", [](EditBox* b) { b->setTouchEnabled(false); }},
        {"parked off screen", [](EditBox* b) { b->setPosition(384, -224); }},
    };
    // Each case has its own holder, so hiding the parent leaves the scene visible, and removing
    // the holder keeps boxes from piling up on the same spot.
    for (const auto& c : cases) {
        auto* holder = engine::Node::create();
        scene->addChild(holder);
        EditBox* b = makeBox(Vec2(160, 380), holder);
        c.arrange(b);
        tap(Vec2(160, 380));
        EXPECT_EQ(EditBox::focused(), nullptr) << c.what;
        EXPECT_TRUE(recorder.take().empty()) << c.what;
        holder->removeFromParentAndCleanup(true);
    }
    // A finger that lands on the box but lifts elsewhere does not focus it.
    Touch* t = touch(TouchPhase::Began, Vec2(160, 240));
    // The finger lifts 160 units higher, well past the box's upper edge at y 260.
    touch(TouchPhase::Ended, Vec2(160, 400), t);
    EXPECT_EQ(EditBox::focused(), nullptr);
    // A plain tap on the same spot does.
    tap(Vec2(160, 240));
    EXPECT_EQ(EditBox::focused(), box);
}

TEST_F(EditBoxTest, InputModesAndLengthFilterWhatIsTyped) {
    // A maxLength of 0 sets no limit. Numeric keeps a minus only in front: "-12a3-" loses the
    // letter and the last minus. Decimal drops the second point but keeps the digit after it,
    // giving "1.23". The phone mode drops letters but not spaces, hence the trailing space. Length
    // counts characters, not bytes: three Cyrillic letters pass a limit of 3 though they take six
    // bytes. In the e-mail case the tab becomes a space and the control character vanishes.
    struct Case {
        EditBoxInputMode mode;
        int maxLength;
        // The last case splits its literal in two because a hex escape takes in every hex digit
        // that follows: written in one piece, \x01 and c would become a single character.
        const char* typed;
        const char* text;
    } cases[] = {
        {EditBoxInputMode::Numeric, 0, "-12a3-", "-123"},
        {EditBoxInputMode::Decimal, 0, "1.2.3", "1.23"},
        {EditBoxInputMode::PhoneNumber, 0, "+1 (555) call", "+1 (555) "},
        {EditBoxInputMode::Any, 5, "abcdefgh", "abcde"},
        {EditBoxInputMode::Any, 3, "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", "\xD0\xBF\xD1\x80\xD0\xB8"},  // привет
        {EditBoxInputMode::EmailAddress, 0, "a\tb\x01" "c", "a bc"},
    };
    for (const auto& c : cases) {
        box->setText("");
        box->setInputMode(c.mode);
        box->setMaxLength(c.maxLength);
        // The box has no focus in this test; insertText and deleteBackward work, and report, all
        // the same.
        box->insertText(c.typed);
        EXPECT_EQ(box->text(), c.text) << c.typed;
    }
    // Nothing let in, nothing reported.
    box->setInputMode(EditBoxInputMode::Any);
    box->setText("abc");
    box->setMaxLength(3);
    // Throws away the reports of the table above, so that the empty record below speaks for the
    // refused "xyz" alone.
    recorder.take();
    box->insertText("xyz");
    EXPECT_EQ(box->text(), "abc");
    EXPECT_TRUE(recorder.take().empty());
    // Backspace removes whole characters, and does nothing on an empty box.
    box->setMaxLength(0);
    box->setText("\xD0\xB4\xD0\xB0");  // да
    box->deleteBackward();
    EXPECT_EQ(box->text(), "\xD0\xB4");
    box->deleteBackward();
    box->deleteBackward();
    EXPECT_EQ(box->text(), "");
    // Three deletions give two reports, since the one on the empty box changes nothing. The
    // setText before them left no entry either: only editing calls are reported, not text set by
    // the program.
    EXPECT_EQ(recorder.take(), (Strings{"changed:\xD0\xB4", "changed:"}));
}

TEST_F(EditBoxTest, ReturnEndsOneLineBoxesAndBreaksLinesInMultiLineOnes) {
    box->setInputMode(EditBoxInputMode::Any);
    box->focus();
    // Drops the "began" that focus() caused.
    recorder.take();
    box->insertText("line\nnext");
    EXPECT_EQ(box->text(), "line\nnext");
    EXPECT_TRUE(box->hasFocus());

    box->setReturnType(KeyboardReturnType::Done);  // the feedback box's "done" key
    box->returnPressed();
    EXPECT_FALSE(box->hasFocus());
    // A newline inside typed text is handled as a step of its own, so one insertText gives three
    // reports: before, at and after the break. The return key with type Done then ends the
    // editing, although the mode allows several lines.
    EXPECT_EQ(recorder.take(), (Strings{"changed:line", "changed:line\n", "changed:line\nnext", "ended", "return"}));

    // Typing a newline into a one-line box is its return key; the rest of the typing goes too.
    box->setText("");
    box->setInputMode(EditBoxInputMode::SingleLine);
    box->focus();
    recorder.take();
    box->insertText("ok\nlost");
    EXPECT_EQ(box->text(), "ok");
    EXPECT_EQ(recorder.take(), (Strings{"changed:ok", "ended", "return"}));
}

TEST_F(EditBoxTest, PlaceholderColoursAndPasswordsShowAsSet) {
    box->setPlaceHolder("Enter your email...");
    box->setPlaceholderFontColor(Color3B{255, 255, 255});
    box->setFontColor(Color3B{0, 0, 0});
    box->setColor(Color3B{255, 0, 0});
    ASSERT_NE(box->textLabel(), nullptr);
    // The placeholder shows because no text has been set yet; the same label serves for both,
    // changing its string and colour once something is typed.
    EXPECT_TRUE(box->isShowingPlaceholder());
    EXPECT_EQ(box->textLabel()->string(), "Enter your email...");
    EXPECT_EQ(box->textLabel()->color(), (Color3B{255, 255, 255}));
    EXPECT_EQ(box->background()->color(), (Color3B{255, 0, 0})) << "the tint goes to the background";

    box->insertText("kid@mail.com");
    EXPECT_FALSE(box->isShowingPlaceholder());
    EXPECT_EQ(box->textLabel()->string(), "kid@mail.com");
    EXPECT_EQ(box->textLabel()->color(), (Color3B{0, 0, 0}));

    box->setInputFlag(engine::EditBoxInputFlag::Password);
    // Only what is displayed is masked; text() still gives the real password to the program.
    EXPECT_EQ(box->textLabel()->string().find("kid"), std::string::npos);
    EXPECT_EQ(box->pictureName().find("kid"), std::string::npos) << "diagnostics must not show a password";
    EXPECT_EQ(box->text(), "kid@mail.com");

    // Text longer than a one-line box shows its end, where the typing is.
    box->setInputFlag(engine::EditBoxInputFlag::None);
    box->setInputMode(EditBoxInputMode::EmailAddress);
    // The address still fits, so it is aligned left. The longer text below overflows, which
    // switches the label to right alignment and cuts off its start instead of its end.
    EXPECT_EQ(box->textLabel()->horizontalAlignment(), engine::TextHAlignment::Left);
    box->insertText(" and a great deal more text than fits into this box");
    EXPECT_EQ(box->textLabel()->horizontalAlignment(), engine::TextHAlignment::Right);
    EXPECT_LE(box->textLabel()->contentSize().width, box->contentSize().width);
}

TEST_F(EditBoxTest, DisablingTouchesOrLeavingTheSceneDropsTheFocus) {
    tap(Vec2(160, 240));
    recorder.take();
    box->setTouchEnabled(false);  // the form locks itself while a report is sent
    EXPECT_EQ(EditBox::focused(), nullptr);
    // Losing the focus this way still tells the delegate "ended", but there is no "return", as
    // nobody pressed it.
    EXPECT_EQ(recorder.take(), (Strings{"ended"}));
    tap(Vec2(160, 240));
    EXPECT_EQ(EditBox::focused(), nullptr);
    box->setTouchEnabled(true);
    tap(Vec2(160, 240));
    EXPECT_EQ(EditBox::focused(), box);

    // Going with its scene: the focus goes quietly and nothing points at the freed box.
    recorder.take();
    // The box must not be touched after this line, so the check asks the static focused() instead.
    // Unlike disabling touches, removal sends no "ended".
    box->removeFromParentAndCleanup(true);
    EXPECT_EQ(EditBox::focused(), nullptr);
    EXPECT_TRUE(recorder.take().empty());
}

/// Records the rectangles a node fills.
class FillRecorder : public engine::Renderer {
public:
    void drawQuad(const engine::AffineTransform&, const engine::TexturedQuad&) override {}
    void fillRect(const engine::AffineTransform&, const engine::Rect& r, engine::Color4B c) override {
        // Both lists grow together, so rects[i] was filled with colors[i].
        rects.push_back(r);
        colors.push_back(c);
    }
    std::vector<engine::Rect> rects;
    std::vector<engine::Color4B> colors;
};

TEST_F(EditBoxTest, CaretShowsWhileFocusedAndFollowsTheTyping) {
    box->setFontColor(Color3B{0, 0, 255});
    FillRecorder rec;
    box->draw(rec, engine::AffineTransform::identity());
    EXPECT_TRUE(rec.rects.empty()) << "no caret without the focus";

    box->focus();
    const engine::Rect empty = box->caretRect();
    box->insertText("Hello");
    const engine::Rect afterHello = box->caretRect();
    // Compared with a margin of 20 units instead of an exact width, which would depend on the
    // font's glyphs.
    EXPECT_GT(afterHello.minX(), empty.minX() + 20);
    EXPECT_FLOAT_EQ(afterHello.minY(), empty.minY());
    box->draw(rec, engine::AffineTransform::identity());
    // Exactly one filled rectangle: the caret is the only thing the box itself draws through
    // fillRect.
    ASSERT_EQ(rec.rects.size(), 1u);
    EXPECT_EQ(rec.rects[0], afterHello);
    EXPECT_EQ(rec.colors[0], (engine::Color4B{0, 0, 255, 255}));

    // A new line of a multi-line box: back to the left, one line lower.
    box->insertText("\n");
    EXPECT_FLOAT_EQ(box->caretRect().minX(), empty.minX());
    // y grows upwards, so a lower line has the smaller minY.
    EXPECT_LT(box->caretRect().minY(), afterHello.minY() - 10);

    // One-line box: the caret stays inside however long the text gets.
    box->setInputMode(EditBoxInputMode::SingleLine);
    box->insertText(" and on and on and on and on and on and on and on");
    EXPECT_LE(box->caretRect().maxX(), box->contentSize().width);
    // With the box 200 wide, the caret has to start beyond 190 and end by 200: pinned to the right
    // end, not merely somewhere inside.
    EXPECT_GT(box->caretRect().minX(), box->contentSize().width - 10);
}

// The feedback form's e-mail box: 9-slice background tinted red, placeholder in white.
TEST_F(EditBoxTest, DrawsItsTintedBackgroundAndText) {
    useRenderer(rendertest::Backend::Software);
    box->setColor(Color3B{255, 0, 0});
    box->setFontColor(Color3B{0, 0, 0});
    box->insertText("WWWW");
    const engine::Image frame = draw(scene);
    ASSERT_FALSE(frame.empty());
    // Inside the box, right of the text: the background, red only.
    const auto bg = rendertest::atBottomLeft(frame, 230, 240);
    EXPECT_GT(bg.r, 100);
    EXPECT_LT(bg.g, 10);
    EXPECT_LT(bg.b, 10);
    // Where the text is: dark ink over the background.
    int dark = 0;
    // Scans 80 by 20 pixels around the middle of the box's height. The red channel alone tells ink
    // from background: black text falls below 30, while the tinted background was just found to be
    // above 100.
    for (int x = 60; x < 140; ++x)
        for (int y = 230; y < 250; ++y)
            if (rendertest::atBottomLeft(frame, x, y).r < 30) ++dark;
    EXPECT_GT(dark, 50);
    // Outside: untouched.
    EXPECT_TRUE(rendertest::regionIs(frame, 0, 0, 50, 200, engine::Color4B{0, 0, 0, 255}));
}

/// Records the quads a node draws.
class QuadRecorder : public engine::Renderer {
public:
    void drawQuad(const engine::AffineTransform&, const engine::TexturedQuad& q) override { quads.push_back(q); }
    void fillRect(const engine::AffineTransform&, const engine::Rect&, engine::Color4B) override {}
    std::vector<engine::TexturedQuad> quads;
};

TEST_F(EditBoxTest, NineSliceKeepsCornersAndStretchesTheRest) {
    Scale9Sprite* s = Scale9Sprite::create("green_edit.png");
    ASSERT_NE(s, nullptr);
    const Size pic = s->originalSize();
    // The insets below take 3 pixels off each side, so the picture must be larger than 6 both ways
    // for a middle part to remain.
    ASSERT_GT(pic.width, 6);
    ASSERT_GT(pic.height, 6);
    s->setCapInsets(engine::Rect(3, 3, pic.width - 6, pic.height - 6));
    // For example, a 20x20 picture would be drawn at 80x60: the corners stay 3x3 and the middle
    // slice grows from 14x14 to 74x54.
    s->setPreferredSize(Size(pic.width * 4, pic.height * 3));
    QuadRecorder rec;
    s->draw(rec, engine::AffineTransform::identity());
    ASSERT_EQ(rec.quads.size(), 9u);
    float area = 0;
    for (const auto& q : rec.quads) {
        area += q.size.width * q.size.height;
        // A slice cut 3 pixels wide belongs to the left or right column and must keep that width;
        // the same goes for height in the top and bottom rows. Edge slices are therefore checked
        // along one axis only.
        const bool cornerX = q.pixelRect.size.width == 3, cornerY = q.pixelRect.size.height == 3;
        if (cornerX) {
            EXPECT_FLOAT_EQ(q.size.width, 3);
        }
        if (cornerY) {
            EXPECT_FLOAT_EQ(q.size.height, 3);
        }
    }
    EXPECT_FLOAT_EQ(area, pic.width * 4 * pic.height * 3) << "the slices tile the whole box";
    // The top-left corner comes from the picture's top-left pixels and sits at the box's top left.
    bool found = false;
    for (const auto& q : rec.quads)
        if (q.pixelRect.origin == Vec2(0, 0)) {
            found = true;
            // The two sides count y differently: pixelRect from the picture's top, offset from the
            // box's bottom. The top corner therefore sits at the full height less its own 3.
            EXPECT_EQ(q.offset, Vec2(0, pic.height * 3 - 3));
        }
    EXPECT_TRUE(found);

    // Smaller than its caps: the caps shrink, nothing goes negative.
    s->setPreferredSize(Size(4, 4));
    rec.quads.clear();
    s->draw(rec, engine::AffineTransform::identity());
    // The comparison is strict, so a slice left with no width or height must not be drawn at all.
    // The number of quads is left open here.
    for (const auto& q : rec.quads) {
        EXPECT_GT(q.size.width, 0);
        EXPECT_GT(q.size.height, 0);
    }
    // A missing picture gives a null pointer, not an empty sprite, so callers have to check the
    // result.
    EXPECT_EQ(Scale9Sprite::create("No_Such_Picture.png"), nullptr);
}

}  // namespace
