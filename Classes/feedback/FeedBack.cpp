// Building the feedback form: the capture, the canvas and brush, Cancel and Send, the tools,
// the palette, the two text boxes, the close button, the spinner, the bars and the flash.

#include "FeedBack.h"

#include <string>

#include "FeedBackForm.h"
#include "FeedBackTexts.h"
#include "Layout.h"
#include "engine/actions/IntervalActions.h"
#include "engine/assets/FileUtils.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/services/Application.h"
#include "engine/services/UserDefaults.h"

namespace {

constexpr const char* kFont = "Verdana";
// Left unscaled because labelMenu scales the finished item instead.
constexpr float kButtonFontSize = 35;
constexpr float kBoxFontDesignSize = 20;
constexpr const char* kBoxBackground = "green_edit.png";
// Serves three times: as the palette's background and, stretched and tinted, as the top and bottom
// bars.
constexpr const char* kBarPicture = "Instabug-colorContainer@2x~ipad.png";
constexpr const char* kBrushPicture = "Brush.png";
constexpr const char* kPenPicture = "Instabug-pen@2x~ipad.png";
constexpr const char* kTextPicture = "Instabug-T@2x~ipad.png";
constexpr const char* kErasePicture = "Instabug-delete@2x~ipad.png";
constexpr const char* kIndicatorPicture = "Color_Displayer.png";
constexpr const char* kClosePicture = "Close_Button_FeedBack.png";
constexpr const char* kSpinnerPicture = "FeedBackLoading.png";
constexpr const char* kFlashPicture = "flash.png";
/// Every picture of the form but the palette's (colourPicture), the slowest to decode first.
constexpr const char* kPictures[] = {kFlashPicture, kBoxBackground, kBarPicture,    kBrushPicture, kPenPicture,
                                     kTextPicture,  kErasePicture,  kIndicatorPicture, kClosePicture, kSpinnerPicture};
constexpr engine::Color3B kBrushColour{200, 63, 44};
constexpr engine::Color3B kBarColour{114, 123, 132};
constexpr engine::Color3B kRed{255, 0, 0};
constexpr engine::Color3B kWhite{255, 255, 255};
constexpr engine::Color3B kBlack{0, 0, 0};
constexpr engine::Color3B kGrey{166, 166, 166};
constexpr float kToolSpacing = 150;
constexpr float kColourSpacing = 23;
constexpr float kSpinnerTurnSeconds = 1.5f;
constexpr float kFlashSeconds = 0.1f;

/// Picture of a palette item, 1 to 5.
std::string colourPicture(int i) { return "Instabug-color" + std::to_string(i) + "@2x~ipad.png"; }

}  // namespace

// Static, so the pictures can be requested before any form exists. A picture added to one of the
// build methods must also be added to kPictures, or it will not be requested here.
void FeedBack::prefetchPictures(const engine::Ref* owner) {
    engine::TextureCache& cache = engine::TextureCache::instance();
    for (const char* picture : kPictures) cache.prefetch(picture, owner);
    for (int i = 1; i <= kColourCount; ++i) cache.prefetch(colourPicture(i), owner);
}

engine::Scene* FeedBack::scene() {
    engine::Scene* scene = engine::Scene::create();
    if (FeedBack* layer = create()) scene->addChild(layer);
    return scene;
}

FeedBack* FeedBack::create() { return engine::createAutoreleased<FeedBack>(); }

// The build methods read winSize, layoutScaleX and layoutScaleY, so these are set first. The
// textures are dropped before buildPicture loads the capture, and prefillEmail comes last because
// it needs the box made by buildTextPanel.
bool FeedBack::init() {
    if (!Layer::init()) return false;
    // Has to agree with buildPalette, which leaves the palette invisible and disabled.
    paletteHidden = true;
    setKeypadEnabled(true);
    setTouchEnabled(true);
    winSize = Layout::winSize();
    // The capture is rewritten under a fixed name: a cached texture of an earlier one must go.
    engine::TextureCache::instance().removeAllTextures();
    engine::TextureCache::instance().removeUnusedTextures();
    const FeedBackTexts& texts = feedBackTexts();
    engine::Application::messageBox(texts.hint, texts.alertTitle);
    layoutScaleX = Layout::scaleX();
    layoutScaleY = Layout::scaleY();

    buildPicture();
    buildButtons();
    buildPalette();
    buildTextPanel();
    buildDecorations();
    prefillEmail();
    return true;
}

// Stacks the drawing area from the back: margins at -2, the brush at -1, then the capture and the
// canvas at 0, with the canvas added later so that strokes lie over the picture.
void FeedBack::buildPicture() {
    const std::string capture = engine::FileUtils::instance().writablePathForFilename(FeedBackForm::kCaptureFile);
    // Without a capture the form still opens; the failure is only logged and the canvas is built
    // all the same.
    if ((screenshotSprite = engine::Sprite::create(capture))) {
        screenshotSprite->setPosition(Layout::designPoint(384, 512));
        addChild(screenshotSprite, 0);
    } else {
        engine::log("FeedBack: the capture %s could not be shown", FeedBackForm::kCaptureFile);
    }
    // The capture is of the window; margins of a screen of another shape take the bars' colour,
    // so the form frames the picture (2:3 screens have none).
    const engine::Rect screen = Layout::visibleRect();
    // Half a unit of tolerance keeps rounding from adding a layer nobody would see: with a window
    // width of 640, a visible width of 640.3 gets no margins, while 700 does.
    if (screen.size.width > winSize.width + 0.5f || screen.size.height > winSize.height + 0.5f) {
        if (engine::LayerColor* margins = engine::LayerColor::create(
                engine::Color4B{kBarColour.r, kBarColour.g, kBarColour.b, 255}, screen.size.width, screen.size.height)) {
            // The layer covers the whole visible area from its own origin, not just the edges; the
            // capture above it hides the middle.
            margins->setPosition(screen.origin);
            addChild(margins, -2);
        }
    }
    // As large as the window, with fractions cut off, and centred on the same point as the
    // capture, so the two cover each other.
    if ((drawingCanvas = engine::RenderTexture::create(int(winSize.width), int(winSize.height)))) {
        drawingCanvas->setPosition(Layout::designPoint(384, 512));
        addChild(drawingCanvas, 0);
    }
    if ((brushSprite = engine::Sprite::create(kBrushPicture))) {
        brushSprite->setScale(Layout::baseScale() * 0.25f);
        brushSprite->setColor(kBrushColour);
        addChild(brushSprite, -1);
    }
}

void FeedBack::buildButtons() {
    const FeedBackTexts& texts = feedBackTexts();
    // Makes a scaled text button, stores the item in the member passed by reference and returns
    // its menu. The z of 26 puts it over the bars at 15.
    auto labelMenu = [this](const char* text, engine::ObjectSelector action, engine::MenuItemLabel*& item,
                            float x, float y) {
        engine::Label* label = engine::Label::create(text, kFont, kButtonFontSize);
        item = engine::MenuItemLabel::create(label, this, action);
        // The cast gives both return statements the same type, which the lambda's deduced return
        // type requires.
        if (!item) return static_cast<engine::Menu*>(nullptr);
        item->setScale(layoutScaleX, layoutScaleY);
        engine::Menu* menu = engine::Menu::createWithItem(item);
        menu->setPosition(Layout::designPoint(x, y));
        addChild(menu, 26);
        return menu;
    };
    cancelMenu = labelMenu(texts.cancel, engine::objectSelector(&FeedBack::Call_FeedBack_Cancle), cancelItem, 145, 974);
    sendMenu = labelMenu(texts.send, engine::objectSelector(&FeedBack::Call_FeedBack_Send), sendItem, 650, 974);

    auto tool = [this](const char* picture, engine::ObjectSelector action) {
        engine::MenuItemImage* item = engine::MenuItemImage::create(picture, picture, this, action);
        if (item) item->setScale(layoutScaleX, layoutScaleY);
        return item;
    };
    toolPenItem = tool(kPenPicture, engine::objectSelector(&FeedBack::Call_Color));
    toolTextItem = tool(kTextPicture, engine::objectSelector(&FeedBack::Call_Text));
    toolEraseItem = tool(kErasePicture, engine::objectSelector(&FeedBack::Call_Erase));
    toolMenu = engine::Menu::createWithItems({toolPenItem, toolTextItem, toolEraseItem});
    // The gap is scaled like the items, so the row keeps its proportions: at a horizontal scale of
    // 2 the 150 becomes 300.
    toolMenu->alignItemsHorizontallyWithPadding(kToolSpacing * layoutScaleX);
    toolMenu->setPosition(Layout::designPoint(384, 50));
    addChild(toolMenu, 23);

    // The indicator is a child of the pen button, so it follows the button's place and scale, and
    // half the button's unscaled content size is its centre. With no pen button, no indicator is
    // created.
    if (toolPenItem && (colourIndicator = engine::Sprite::create(kIndicatorPicture))) {
        const engine::Size area = toolPenItem->contentSize();
        colourIndicator->setPosition(area.width / 2, area.height / 2);
        colourIndicator->setColor(kRed);
        toolPenItem->addChild(colourIndicator);
    }
}

// Builds the colour row above the tools in its closed state. Background and menu are separate
// children of the form, so whatever opens or closes the palette has to switch both.
void FeedBack::buildPalette() {
    if ((paletteBackground = engine::Sprite::create(kBarPicture))) {
        paletteBackground->setPosition(Layout::designPoint(325, 146));
        paletteBackground->setScale(layoutScaleX, layoutScaleY);
        paletteBackground->setVisible(false);
        addChild(paletteBackground, 23);
    }
    std::vector<engine::MenuItem*> items;
    for (int i = 1; i <= kColourCount; ++i) {
        const std::string picture = colourPicture(i);
        engine::MenuItemImage* item = engine::MenuItemImage::create(
            picture, picture, this, engine::objectSelector(&FeedBack::Color_Touch_Method));
        if (!item) continue;
        // All colours share one handler, and the tags from 101 upwards tell them apart. Tag and
        // array slot both follow from i, so a picture that fails to load does not shift the rest:
        // without colour 3, colour 4 still has tag 104 and slot 3.
        item->setTag(100 + i);
        item->setScale(Layout::baseScale());
        colourItems[i - 1] = item;
        items.push_back(item);
    }
    paletteMenu = engine::Menu::createWithItems(items);
    paletteMenu->alignItemsHorizontallyWithPadding(kColourSpacing * layoutScaleX);
    paletteMenu->setPosition(Layout::designPoint(325, 150));
    paletteMenu->setVisible(false);
    // Hiding and disabling are set separately, so opening the palette means undoing both.
    paletteMenu->setEnabled(false);
    addChild(paletteMenu, 23);
}

// Builds the two text boxes at their parked points and the close button hidden, so the panel
// starts out closed.
void FeedBack::buildTextPanel() {
    const FeedBackTexts& texts = feedBackTexts();
    const int fontSize = int(kBoxFontDesignSize * Layout::baseScale());
    // Makes what the two boxes have in common; only the height differs, 60 or 400 design units. A
    // null result is handed back for the caller's test.
    auto box = [&](float designHeight) {
        engine::Scale9Sprite* background = engine::Scale9Sprite::create(kBoxBackground);
        engine::EditBox* b = engine::EditBox::create(
            engine::Size{668 * layoutScaleX, designHeight * layoutScaleY}, background);
        if (!b) return b;
        // Anchored at the middle, so the parked points are centres of the boxes, whatever their
        // height.
        b->setAnchorPoint(engine::Vec2{0.5f, 0.5f});
        b->setDelegate(this);
        addChild(b, 25);
        return b;
    };
    if ((emailBox = box(60))) {
        // Both boxes report to this form as their delegate; only this one gets a tag, which sets
        // it apart.
        emailBox->setTag(kEmailBoxTag);
        // Red is the starting tint; prefillEmail changes it if the stored address passes the
        // check.
        emailBox->setColor(kRed);
        emailBox->setInputMode(engine::EditBoxInputMode::EmailAddress);
        emailBox->setFont(kFont, float(fontSize));
        emailBox->setFontColor(kBlack);
        emailBox->setPlaceholderFontColor(kWhite);
        emailBox->setPlaceHolder(texts.emailPlaceholder);
        emailBox->setPosition(parkedPoint(kEmailParkedY));
    }
    if ((descriptionBox = box(400))) {
        descriptionBox->setInputMode(engine::EditBoxInputMode::Any);
        descriptionBox->setReturnType(engine::KeyboardReturnType::Done);
        descriptionBox->setFont(kFont, float(fontSize));
        descriptionBox->setFontColor(kBlack);
        descriptionBox->setPlaceholderFontColor(kGrey);
        descriptionBox->setPlaceHolder(texts.feedbackPlaceholder);
        descriptionBox->setPosition(parkedPoint(kDescriptionParkedY));
    }
    closeTextItem = engine::MenuItemImage::create(kClosePicture, kClosePicture, this,
                                                  engine::objectSelector(&FeedBack::CloseTextMethod));
    if (closeTextItem) closeTextItem->setScale(layoutScaleX, layoutScaleY);
    closeTextMenu = engine::Menu::createWithItem(closeTextItem);
    // At z 50 the button lies over the boxes, which are at 25.
    closeTextMenu->setPosition(Layout::designPoint(670, 900));
    closeTextMenu->setVisible(false);
    closeTextMenu->setEnabled(false);
    addChild(closeTextMenu, 50);
}

void FeedBack::buildDecorations() {
    const float m = Layout::baseScale();
    if ((loadingSpinner = engine::Sprite::create(kSpinnerPicture))) {
        loadingSpinner->setPosition(Layout::designPoint(384, 512));
        loadingSpinner->setScale(m);
        loadingSpinner->setVisible(false);
        addChild(loadingSpinner, 50);
        // The turning starts now and never stops, even while the spinner is hidden, so showing it
        // takes no more than making it visible.
        loadingSpinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(kSpinnerTurnSeconds, 360)));
    }
    auto bar = [this](float y) {
        engine::Sprite* s = engine::Sprite::create(kBarPicture);
        if (!s) return s;
        s->setPosition(Layout::designPoint(384, y));
        s->setScale(2.5f * layoutScaleX, layoutScaleY);
        s->setColor(kBarColour);
        // At 15 the bars cover the capture and the strokes on the canvas but stay under the tools
        // at 23 and the Cancel and Send labels at 26.
        addChild(s, 15);
        return s;
    };
    bottomBar = bar(46);
    topBar = bar(978);
    if (engine::Sprite* flash = engine::Sprite::create(kFlashPicture)) {
        flash->setPosition(Layout::designPoint(384, 512));
        flash->setScale(m);
        // Above everything else in the form, including the spinner and close button at 50.
        addChild(flash, 100);
        // Shrinks the flash to nothing in a tenth of a second. It is not removed afterwards, but
        // stays a child of the form at scale 0.
        flash->runAction(engine::ScaleTo::create(kFlashSeconds, 0));
    }
}

// Puts the remembered address into the box, then checks what the box holds. An address that passes
// is tinted as valid and stored again; one that fails stays in the box, with the red from
// buildTextPanel, for the user to correct.
void FeedBack::prefillEmail() {
    if (!emailBox) return;
    const std::string stored = engine::UserDefaults::instance().stringForKey(kEmailKey);
    // With nothing stored the box is left alone, so its placeholder can show.
    if (!stored.empty()) emailBox->setText(stored);
    if (isValidEmailAddress(emailBox->text())) {
        tintEmailBox(true, true);
        storeEmail(emailBox->text());
    }
}
