// Drawing on the capture: one brush stamp per point of stroke length, the pen and its palette,
// and erasing the drawing.

#include <cmath>

#include "FeedBack.h"
#include "Layout.h"
#include "engine/director/Director.h"
#include "engine/input/Touch.h"
#include "engine/nodes/Menu.h"
#include "engine/nodes/MenuItem.h"
#include "engine/nodes/RenderTexture.h"
#include "engine/nodes/Sprite.h"

namespace {

/// Drawing colour of each palette item, tags 101 to 105.
constexpr engine::Color3B kPalette[FeedBack::kColourCount] = {
    {200, 63, 44}, {40, 91, 152}, {103, 177, 0}, {213, 164, 0}, {209, 114, 0},
};

/// Where the brush waits between strokes, far outside the window.
constexpr engine::Vec2 kBrushParking{4546, 45564};

}  // namespace

// No flag records the panel's state: it is read from the feedback box's y, so any code that moves
// this box also decides whether the tools act. A form without the box counts as closed.
bool FeedBack::isTextPanelOpen() const { return descriptionBox && descriptionBox->positionY() >= 0; }

// openTextPanel moves the box by an action, so y can still read as parked while that action is
// pending; counting running actions covers the gap.
bool FeedBack::toolsMayAct() const {
    return !isTextPanelOpen() && !(descriptionBox && descriptionBox->numberOfRunningActions() > 0);
}

void FeedBack::setBarsAndButtonsVisible(bool visible) {
    for (engine::Node* n : std::initializer_list<engine::Node*>{cancelMenu, sendMenu, toolMenu, bottomBar, topBar}) {
        if (n) n->setVisible(visible);
    }
}

void FeedBack::touchesBegan(const std::set<engine::Touch*>& touches) {
    if (touches.empty()) return;
    touchPoint = engine::Director::instance().convertToGL((*touches.begin())->locationInView());
}

// Needs a brush and a canvas, and must run between the canvas's begin and end; touchesMoved sees
// to both.
void FeedBack::stamp(engine::Vec2 at) {
    brushSprite->setPosition(at);
    drawingCanvas->visitNode(brushSprite);
    lastMoveStamps_.push_back(at);
    ++stampsDrawn_;
}

void FeedBack::touchesMoved(const std::set<engine::Touch*>& touches) {
    if (touches.empty()) return;
    engine::Touch* touch = *touches.begin();
    const engine::Vec2 c = convertTouchToNodeSpace(touch);
    const engine::Vec2 p = convertToNodeSpace(engine::Director::instance().convertToGL(touch->previousLocationInView()));
    touchPoint = c;
    if (isTextPanelOpen() || !drawingCanvas || !brushSprite) return;

    lastMoveStamps_.clear();
    drawingCanvas->begin();
    const float d = std::hypot(p.x - c.x, p.y - c.y);
    // From p's side to c, both ends included: n + 1 stamps for a stroke of length n.
    for (int i = int(d); i >= 0; --i) {
        // A move of no length would divide by zero, so t is 0 and one stamp lands on c. With d =
        // 2.5, i starts at 2 and t runs 0.8, 0.4, 0: the first stamp lies half a point short of p.
        const float t = d > 0 ? float(i) / d : 0;
        stamp(engine::Vec2{c.x + (p.x - c.x) * t, c.y + (p.y - c.y) * t});
    }
    drawingCanvas->end();

    // The picture is uncovered while the finger moves.
    if (paletteMenu && paletteMenu->isEnabled()) {
        // The menu is hidden but stays enabled, which is how touchesEnded knows to show it again.
        paletteMenu->setVisible(false);
        if (paletteBackground) paletteBackground->setVisible(false);
    }
    setBarsAndButtonsVisible(false);
}

void FeedBack::touchesEnded(const std::set<engine::Touch*>& touches) {
    if (!touches.empty()) touchPoint = convertTouchToNodeSpace(*touches.begin());
    if (brushSprite) brushSprite->setPosition(kBrushParking);
    setBarsAndButtonsVisible(true);
    if (paletteMenu && paletteMenu->isEnabled()) {
        paletteMenu->setVisible(true);
        if (paletteBackground) paletteBackground->setVisible(true);
    }
}

// Disabling matters as much as hiding: a menu left enabled would reappear at the end of the next
// touch.
void FeedBack::closePalette() {
    if (paletteMenu) {
        paletteMenu->setVisible(false);
        paletteMenu->setEnabled(false);
    }
    if (paletteBackground) paletteBackground->setVisible(false);
    paletteHidden = true;
}

void FeedBack::Call_Color(engine::Ref*) {
    if (!toolsMayAct() || !paletteMenu) return;
    // A drag hides the palette without setting paletteHidden, so the toggle still knows it as
    // open.
    if (paletteHidden) {
        paletteMenu->setVisible(true);
        paletteMenu->setEnabled(true);
        if (paletteBackground) paletteBackground->setVisible(true);
        paletteHidden = false;
    } else {
        closePalette();
    }
}

void FeedBack::Color_Touch_Method(engine::Ref* sender) {
    const auto* item = dynamic_cast<engine::Node*>(sender);
    // Tag 103 gives index 2, the third colour. A sender that is no node, or has a tag outside the
    // range, leaves the colour alone but still closes the palette.
    const int index = item ? item->tag() - kFirstColourTag : -1;
    if (index >= 0 && index < kColourCount) {
        if (brushSprite) brushSprite->setColor(kPalette[index]);
        if (colourIndicator) colourIndicator->setColor(kPalette[index]);
    }
    closePalette();
}

void FeedBack::Call_Erase(engine::Ref*) {
    if (!toolsMayAct() || !drawingCanvas) return;
    // Zero alpha lets the capture show through again. The stamp count and the last move's points
    // are not reset.
    drawingCanvas->clear(engine::Color4B{0, 0, 0, 0});
}
