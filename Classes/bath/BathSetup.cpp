// The bath scene's nodes as one table in creation order, their idle animations and the resume
// rules that clear what an earlier visit already finished.
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "BathToolPanel.h"
#include "BathView.h"
#include "GameState.h"
#include "Layout.h"
#include "ZebActions.h"
#include "ZebBeganMenu2.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebImage.h"
#include "ZebLayer.h"
#include "ZebParticle.h"
#include "engine/nodes/ParticleSystem.h"

namespace {

/// Which node a row's sprites are added to.
enum class Parent { Scene, Body, Cloth, ClothDrag, Panel, Ear, Nail, Teeth };
/// How a row's sprites are scaled: per axis (W / 768, H / 1024) or by the base scale, times
/// the row's factor; None leaves the picture at 1.
/// What a row's sprites look like when the scene opens.
enum class First { Shown, Hidden, Parked, Invisible, Shrunk };

using Slots = std::span<ZebImage*> (*)(BathView&);

/// The sprite member, or the members of the array member, of a row.
template <auto Member>
std::span<ZebImage*> slotsOf(BathView& view) {
    // Member is fixed at compile time, so each instance is a plain function that fits Slots. The
    // span covers the view's own storage: hairDirt gives six places and background gives one.
    auto& member = view.*Member;
    if constexpr (std::is_array_v<std::remove_reference_t<decltype(member)>>) return std::span<ZebImage*>(member);
    else return std::span<ZebImage*>(&member, 1);
}

/// One row of the node table. A row is either sprites (slots), a colour layer (layer) or a
/// part built by a method of its own (build).
struct NodeRow {
    // Where the created sprites are stored. buildNodes looks at build first, then at layer, and
    // calls slots just for the rows left over, so a row without those two must set it.
    Slots slots = nullptr;
    /// One picture for every sprite of the row, or one per sprite; "%d" is the character.
    std::vector<std::string> pictures = {};
    // The parent has to be created by an earlier row, because buildNodes reads the member when it
    // reaches this one.
    Parent parent = Parent::Scene;
    /// Design points, one per sprite (or one for all); for children of the clothes, the
    /// clothes' own pixels. None for parked sprites.
    std::vector<engine::Vec2> points = {};
    Fit fit = Fit::PerAxis;
    // For sprites this multiplies the fit. For a layer it is the whole scale: {0, 0} keeps the
    // ear, nail and teeth layers at no size when the scene opens.
    engine::Vec2 factor{1, 1};
    // The order among the parent's children; a layer is ordered within the scene.
    int z = 0;
    // Applied after position and fit, so it can override both.
    First first = First::Shown;
    /// The y is raised by the tall-screen offset.
    bool raised = false;
    /// A backdrop: it reaches the edges of a screen of another shape (Layout::fillScreen).
    bool fillsScreen = false;
    // Says which member receives the new layer, so that later rows can name it as their parent.
    ZebLayer* BathView::*layer = nullptr;
    /// The colour layer's size in design units.
    engine::Vec2 layerSize = {};
    // For parts that do not fit the columns above. The method creates its nodes and stores them
    // itself; nothing else in the row is read.
    void (BathView::*build)() = nullptr;
};

// Fills in the first "%d": with character 2, "CHARACTER_%d_BODY.png" becomes
// "CHARACTER_2_BODY.png". A name without the placeholder comes back unchanged.
std::string withCharacter(std::string picture) {
    const auto at = picture.find("%d");
    if (at != std::string::npos) picture.replace(at, 2, std::to_string(selected_character));
    return picture;
}

// The order of the rows matters: bodyLayer comes before the body's sprites, cloth before clothDust
// and clothDrag before clothDragDust, since a child needs its parent to exist. A row moved above
// its parent would be added to a node that is not there yet.
const std::vector<NodeRow>& nodeTable() {
    using V = engine::Vec2;
    const std::string hint = "hint_image.png";
    // Built on the first call and kept for later visits. It therefore holds member pointers and
    // placeholders, not the sprites of one view or the number of one character.
    static const std::vector<NodeRow> rows = {
        {.slots = slotsOf<&BathView::background>, .pictures = {"Bathview_bg.jpg"}, .points = {V{384, 512}},
         .fillsScreen = true},
        {.slots = slotsOf<&BathView::washingMachine>, .pictures = {"Washing-Machine.png"}, .points = {V{610, 300}}},
        {.slots = slotsOf<&BathView::machinePart1>, .pictures = {"washing_machine_part1.png"}, .points = {V{610, 280}},
         .fit = Fit::Base},
        {.slots = slotsOf<&BathView::machinePart2>, .pictures = {"washing_machine_part2.png"}, .points = {V{610, 280}},
         .fit = Fit::Base, .first = First::Hidden},
        {.slots = slotsOf<&BathView::machineDoor>, .pictures = {"washing_machine_door_close.png"},
         .points = {V{610, 280}}, .fit = Fit::Base, .z = 2},
        {.points = {V{0, 0}}, .layer = &BathView::bodyLayer, .layerSize = {768, 1024}},
        {.slots = slotsOf<&BathView::bodySprite>, .pictures = {"CHARACTER_%d_BODY.png"}, .parent = Parent::Body,
         .points = {V{300, 350}}},
        {.slots = slotsOf<&BathView::innerDress>, .pictures = {"BATH_INNER_DRESS_CHAR%d.png"}, .parent = Parent::Body,
         .points = {V{322, 415}}},
        {.slots = slotsOf<&BathView::spongeDirt>,
         .pictures = {"Spunch_Dust-1.png", "Spunch_Dust-2.png", "soap_Dust-1.png", "soap_Dust-1.png", "soap_Dust-1.png",
                      "soap_Dust-1.png", "soap_Dust-1.png", "soap_Dust-1.png", "soap_Dust-1.png"},
         .parent = Parent::Body,
         .points = {V{230, 460}, V{395, 500}, V{320, 500}, V{340, 450}, V{290, 390}, V{350, 370}, V{290, 250},
                    V{300, 180}, V{370, 230}}},
        {.slots = slotsOf<&BathView::spongeHints>, .pictures = {hint}, .parent = Parent::Body,
         .points = {V{230, 460}, V{395, 500}, V{320, 500}, V{340, 450}, V{290, 390}, V{350, 370}, V{290, 250},
                    V{300, 180}, V{370, 230}},
         .fit = Fit::Base, .z = 10, .first = First::Hidden},
        {.slots = slotsOf<&BathView::spongeBubbles>, .pictures = {"soap_Bubbles.png"},
         .points = {V{230, 460}, V{395, 500}, V{320, 500}, V{340, 450}, V{290, 390}, V{350, 370}, V{290, 250},
                    V{300, 180}, V{370, 230}},
         .fit = Fit::Base, .first = First::Hidden},
        {.slots = slotsOf<&BathView::tubeInjury>, .pictures = {"tube_Injery-1.png"}, .parent = Parent::Body,
         .points = {V{260, 495}, V{320, 380}, V{300, 225}, V{360, 270}}},
        {.slots = slotsOf<&BathView::tubeCream>, .pictures = {"tube_cream.png"}, .parent = Parent::Body,
         .points = {V{260, 495}, V{320, 380}, V{300, 225}, V{360, 270}}, .first = First::Hidden},
        {.slots = slotsOf<&BathView::tubeHints>, .pictures = {hint}, .parent = Parent::Body,
         .points = {V{260, 495}, V{320, 380}, V{300, 225}, V{360, 270}}, .fit = Fit::Base, .factor = {0.8f, 0.8f},
         .z = 10, .first = First::Hidden},
        {.slots = slotsOf<&BathView::insects>,
         .pictures = {"Pluckr1-Remove-1.png", "Pluckr1-Remove-2.png", "Pluckr1-Remove-3.png"}, .parent = Parent::Body,
         .points = {V{350, 400}, V{280, 490}, V{370, 500}}},
        {.slots = slotsOf<&BathView::insectHints>, .pictures = {hint}, .parent = Parent::Body,
         .points = {V{350, 400}, V{280, 490}, V{370, 500}}, .fit = Fit::Base, .factor = {0.8f, 0.8f}, .z = 10,
         .first = First::Hidden},
        {.slots = slotsOf<&BathView::thorns>, .pictures = {"Pluckr2-Remove-.png"}, .parent = Parent::Body,
         .points = {V{270, 520}, V{410, 450}, V{265, 395}, V{380, 270}, V{290, 205}}},
        {.slots = slotsOf<&BathView::thornHints>, .pictures = {hint}, .parent = Parent::Body,
         .points = {V{270, 520}, V{410, 450}, V{265, 395}, V{380, 270}, V{290, 205}}, .fit = Fit::Base,
         .factor = {0.8f, 0.8f}, .z = 10, .first = First::Hidden},
        {.slots = slotsOf<&BathView::cloth>, .pictures = {"Wash-Cloth_char%d.png"}, .parent = Parent::Body,
         .points = {V{318, 370}}},
        {.slots = slotsOf<&BathView::clothDust>, .pictures = {"Dust_on_Cloth.png"}, .parent = Parent::Cloth,
         .points = {V{130, 180}}, .fit = Fit::Keep},
        {.slots = slotsOf<&BathView::faceSprite>, .pictures = {"char%d_sad_face.png"}, .points = {V{340, 700}},
         .fit = Fit::Base},
        {.slots = slotsOf<&BathView::showerButton>, .pictures = {"Shawer-Button.png"}, .points = {V{330, 1000}},
         .raised = true},
        {.slots = slotsOf<&BathView::headDust>, .pictures = {"Head-Dust.png"}, .points = {V{340, 630}}},
        {.slots = slotsOf<&BathView::hairDirtMain>, .pictures = {"Dirt-Hair-1.png"}, .points = {V{300, 800}}},
        {.slots = slotsOf<&BathView::hairDirt>,
         .pictures = {"Dirt-Hair-2.png", "Dirt-Hair-3.png", "Dirt-Hair-2.png", "Dirt-Hair-3.png", "Dirt-Hair-4.png",
                      "Dirt-Hair-4.png"},
         .points = {V{220, 750}, V{270, 770}, V{300, 830}, V{350, 820}, V{400, 820}, V{450, 760}}},
        {.slots = slotsOf<&BathView::iceInjury>, .pictures = {"Ice_Injery.png"}, .points = {V{250, 580}}},
        {.slots = slotsOf<&BathView::iceHint>, .pictures = {hint}, .points = {V{250, 580}}, .fit = Fit::Base,
         .first = First::Hidden},
        {.slots = slotsOf<&BathView::soapDirt>, .pictures = {"soap_Dust-1.png"},
         .points = {V{340, 650}, V{400, 590}, V{270, 590}, V{340, 550}}},
        {.slots = slotsOf<&BathView::soapBubbles>, .pictures = {"soap_Bubbles.png"},
         .points = {V{340, 650}, V{400, 590}, V{270, 590}, V{340, 550}, V{310, 610}, V{300, 560}, V{375, 560},
                    V{360, 605}},
         .factor = {0.6f, 0.6f}, .first = First::Hidden},
        {.points = {V{1000, 0}}, .layer = &BathView::panelLayer, .layerSize = {60, 1024}},
        {.build = &BathView::buildPanelButtons},
        {.build = &BathView::buildPageButtons},
        {.build = &BathView::buildShowerParticle},
        {.slots = slotsOf<&BathView::clothDrag>, .pictures = {"Wash-Cloth_char%d.png"}, .points = {V{20000, 2000}},
         .factor = {0.3f, 0.3f}, .z = 20},
        {.slots = slotsOf<&BathView::clothDragDust>, .pictures = {"Dust_on_Cloth.png"}, .parent = Parent::ClothDrag,
         .points = {V{130, 180}}, .fit = Fit::Keep},
        {.slots = slotsOf<&BathView::combUse>, .pictures = {"Comb-Button-Use.png"}, .z = 20, .first = First::Parked},
        {.slots = slotsOf<&BathView::tweezers1Use>, .pictures = {"Pluckr1-Use-2.png"}, .z = 20, .first = First::Parked},
        {.slots = slotsOf<&BathView::heldItem>, .pictures = {"Pluckr1-Remove-1.png"}, .z = 20, .first = First::Parked},
        {.slots = slotsOf<&BathView::tweezers2Use>, .pictures = {"Pluckr2-Use-2.png"}, .z = 20, .first = First::Parked},
        {.slots = slotsOf<&BathView::soapUse>, .pictures = {"Soap-Use.png"}, .z = 20, .first = First::Parked},
        {.slots = slotsOf<&BathView::spongeUse>, .pictures = {"Spanch-Use.png"}, .z = 20, .first = First::Parked},
        {.slots = slotsOf<&BathView::iceUse>, .pictures = {"Ice-Use.png"}, .z = 20, .first = First::Parked},
        {.slots = slotsOf<&BathView::tubeUse>, .pictures = {"Tube_Use.png"}, .z = 20, .first = First::Parked},
        {.slots = slotsOf<&BathView::earStickUse>, .pictures = {"Ear-Cleaner-Stick-Use-1.png"}, .z = 20,
         .first = First::Parked},
        {.slots = slotsOf<&BathView::nailCutterBefore>, .pictures = {"Nial-Cutter-Use_before_cut.png"}, .z = 20,
         .first = First::Parked},
        {.slots = slotsOf<&BathView::toothBrushBefore>, .pictures = {"Tooth-Brush-Use_before.png"}, .z = 20,
         .first = First::Parked},
        // Never drawn: only its box marks the working tip of a tool.
        {.slots = slotsOf<&BathView::toolTip>, .pictures = {"soap_Dust-1.png"}, .factor = {0.8f, 0.8f}, .z = 20,
         .first = First::Invisible},
        {.points = {V{0, 0}}, .factor = {0, 0}, .z = 10, .layer = &BathView::earLayer, .layerSize = {768, 1024}},
        {.slots = slotsOf<&BathView::earZoomView>, .pictures = {"Ear-Zoom-View.png"}, .parent = Parent::Ear,
         .points = {V{384, 620}}, .factor = {1.1f, 1}},
        {.slots = slotsOf<&BathView::earDust>,
         .pictures = {"Ear_Dust-4.png", "Ear_Dust-2.png", "Ear_Dust-3.png", "Ear_Dust-1.png"}, .parent = Parent::Ear,
         .points = {V{240, 610}, V{350, 460}, V{500, 460}, V{500, 730}}},
        {.points = {V{0, 0}}, .factor = {0, 0}, .layer = &BathView::nailLayer, .layerSize = {768, 1024}},
        {.slots = slotsOf<&BathView::nailHand>, .pictures = {"Nail_Hand.png"}, .parent = Parent::Nail,
         .points = {V{370, 680}}},
        {.slots = slotsOf<&BathView::bigNails>,
         .pictures = {"Big-Nail1.png", "Big-Nail2.png", "Big-Nail3.png", "Big-Nail4.png", "Big-Nail5.png"},
         .parent = Parent::Nail, .points = {V{160, 600}, V{345, 425}, V{465, 455}, V{550, 510}, V{585, 600}}},
        {.slots = slotsOf<&BathView::cutNails>,
         .pictures = {"Cut Nail 1.png", "Cut Nail 2.png", "Cut Nail 3.png", "Cut Nail 4.png", "Cut Nail 5.png"},
         .parent = Parent::Nail, .points = {V{145, 580}, V{345, 410}, V{470, 435}, V{550, 500}, V{595, 590}},
         .first = First::Hidden},
        {.slots = slotsOf<&BathView::nailCutterUse>, .pictures = {"Nial-Cutter-Use-1.png"}, .z = 4,
         .first = First::Parked},
        {.points = {V{0, 0}}, .factor = {0, 0}, .layer = &BathView::teethLayer, .layerSize = {768, 1024}},
        {.slots = slotsOf<&BathView::mouth>, .pictures = {"Mouth.png"}, .parent = Parent::Teeth,
         .points = {V{370, 640}}, .fit = Fit::Base},
        {.slots = slotsOf<&BathView::dirtyTeeth>, .pictures = {"Dirty-Teeth.png"}, .parent = Parent::Teeth,
         .points = {V{370, 550}}},
        {.build = &BathView::buildToothBubbles},
        {.slots = slotsOf<&BathView::brushUse>, .pictures = {"Brush-Use.png"}, .z = 20, .first = First::Parked},
        {.slots = slotsOf<&BathView::magnifier>, .pictures = {"Magnifying-Glass.png"}, .points = {V{384, 530}},
         .z = 11, .first = First::Shrunk},
        {.slots = slotsOf<&BathView::handPlate>, .pictures = {"Hand_Plate.png"}, .points = {V{1200, 600}}, .z = 9},
        {.slots = slotsOf<&BathView::tub>, .pictures = {"Tub.png"}, .points = {V{170, 120}}, .z = 9},
        {.slots = slotsOf<&BathView::handIndicator>, .pictures = {"Hand-Indicator.png"}, .points = {V{480, 360}},
         .z = 15},
        {.build = &BathView::buildChromeRow},
    };
    return rows;
}

}  // namespace

// Walks the table once and creates each row's nodes, writing them into the view's members as it
// goes. The idle animations come last, and applyResumeRules relies on all of these nodes being
// there.
void BathView::buildNodes() {
    // Captures the view and not the layers, so each call sees the layers created by the rows
    // before it.
    auto parentOf = [this](Parent parent) -> engine::Node* {
        switch (parent) {
            case Parent::Scene: return this;
            case Parent::Body: return bodyLayer;
            case Parent::Cloth: return cloth;
            case Parent::ClothDrag: return clothDrag;
            case Parent::Panel: return panelLayer;
            case Parent::Ear: return earLayer;
            case Parent::Nail: return nailLayer;
            case Parent::Teeth: return teethLayer;
        }
        // Reached just by a value outside the enum; the switch names each parent.
        return this;
    };

    for (const NodeRow& row : nodeTable()) {
        // Must come before the slots call further down: a build row has no slots function, and
        // calling a null one would crash.
        if (row.build) {
            (this->*row.build)();
            continue;
        }
        if (row.layer) {
            // Design units become screen units here. The panel layer is 60 by 1024 at x 1000,
            // beyond the 768 of the design width, so it waits off screen to the right.
            const engine::Vec2 size = at(row.layerSize.x, row.layerSize.y);
            ZebLayer* layer = ZebLayer::layerAdd(this, 0, 0, 0, 0, size.x, size.y);
            const engine::Vec2 where = at(row.points.front().x, row.points.front().y);
            layer->applyPosition(where.x, where.y);
            // The factor is used bare, without the screen's scale, because the layer's size is
            // already in screen units.
            layer->applyScaleX(row.factor.x);
            layer->applyScaleY(row.factor.y);
            // The layer is added without a z, so the row's own is given to it afterwards.
            reorderChild(layer, row.z);
            this->*row.layer = layer;
            continue;
        }
        std::span<ZebImage*> sprites = row.slots(*this);
        engine::Node* parent = parentOf(row.parent);
        // Children of the clothes are scaled along with them, so their points stay in the
        // picture's pixels. Passing (130, 180) through at() would apply the screen's scale twice.
        const bool inPixels = row.parent == Parent::Cloth || row.parent == Parent::ClothDrag;
        for (size_t k = 0; k < sprites.size(); ++k) {
            // One name serves the whole row, as for the five thorns. Otherwise there must be one
            // per sprite: at(k) throws when the list is too short instead of reading past its end.
            const std::string& picture = row.pictures.size() == 1 ? row.pictures.front() : row.pictures.at(k);
            ZebImage* sprite = ZebImage::imageAdd(parent, withCharacter(picture), 0, 0, row.z);
            // Goes through the span into the view's member, which makes cloth and clothDrag
            // available as parents for the rows after them.
            sprites[k] = sprite;
            // The held tools have no points and wait in the parking place until they are needed.
            if (row.points.empty()) park(sprite);
            else {
                // The same rule as for the pictures: one point for all or one per sprite, and a
                // list that is too short throws.
                const engine::Vec2 point = row.points.size() == 1 ? row.points.front() : row.points.at(k);
                engine::Vec2 where = inPixels ? point : at(point.x, point.y);
                // Added after the conversion, because tallOffset is in screen units.
                if (row.raised) where.y += tallOffset;
                sprite->applyPosition(where.x, where.y);
            }
            // The scale is settled before the switch below. In the other order the fit would give
            // the magnifier, which opens at scale 0, its full size again.
            Layout::applyFit(sprite, row.fit, row.factor);
            if (row.fillsScreen) Layout::fillScreen(sprite);
            switch (row.first) {
                case First::Shown: break;
                case First::Hidden:
                // The tool tip ends up both parked and hidden: it has no points, and this hides it
                // as well.
                case First::Invisible: sprite->applyHidden(true); break;
                // Nothing left to do: the rows marked so have no points and were parked above.
                case First::Parked: break;
                case First::Shrunk: sprite->applyScale(0); break;
            }
        }
    }
    // Thorns 1, 3 and 5 grow the other way.
    for (int k : {0, 2, 4}) thorns[k]->applyFlipX(true);
    // Comes after the whole table, since it reaches sprites from many rows and reads the bubbles'
    // fitted scales as the size to return to.
    startIdleAnimations();
}

void BathView::buildToothBubbles() {
    // Two rows of fifteen, 35 design units apart: 0 to 14 above, 15 to 29 below.
    for (int k = 0; k < 30; ++k) {
        // k % 15 is the column. Bubble 0 is at (130, 620) and 14 at (130 + 490, 620) = (620, 620);
        // 15 starts the lower row at (130, 545) and 29 ends it at (620, 545).
        const engine::Vec2 where = at(130 + 35.0f * (k % 15), k < 15 ? 620 : 545);
        ZebImage* bubble = ZebImage::imageAdd(teethLayer, "tooth_brush_Bubbles.png", where.x, where.y);
        bubble->applyScaleX(Layout::scaleX());
        bubble->applyScaleY(Layout::scaleY());
        bubble->applyHidden(true);
        toothBubbles[k] = bubble;
    }
}

void BathView::buildPanelButtons() {
    // Half the layer's size puts the picture in its middle. The layer must already have its size,
    // so its row stands just before this one in the table.
    ZebImage* image = ZebImage::imageAdd(panelLayer, "Panel.png", panelLayer->contentSize().width / 2,
                                         panelLayer->contentSize().height / 2);
    image->applyScaleX(Layout::scaleX());
    image->applyScaleY(Layout::scaleY());
    panelImage = image;
    const float x = atX(30);
    const float top = panelLayer->contentSize().height;
    // Tools are numbered from 1 and the arrays from 0, so tool 1 is kept at index 0. The same
    // shift is needed wherever a tool number is used as an index.
    for (int n = 1; n <= kToolCount; ++n) {
        const BathTool& row = tool(n);
        ZebButtonImage* item = ZebButtonImage::imageAdd(row.button, row.button, this, &BathView::fetch_tool_tag);
        // The buttons share one action, fetch_tool_tag, so the tag is what tells them apart.
        item->applyTag(kToolTagBase + n);
        Layout::applyFit(item, row.fit);
        toolItems[n - 1] = item;
        // The offset counts down from the top edge while y grows upwards: on a panel 1024 high, an
        // offset of 200 gives y 824.
        toolMenus[n - 1] = ZebBeganMenu2::btnAdd(panelLayer, x, top - at(0, row.offsetFromTop).y, item, nullptr);
    }
}

void BathView::buildPageButtons() {
    // One row per button, with member pointers for its action and for the two places that keep it,
    // so a single loop can build both buttons.
    struct PageButton {
        const char* picture;
        void (BathView::*action)();
        engine::Vec2 point;
        ZebButtonImage* BathView::*item;
        ZebButton* BathView::*button;
    };
    const PageButton buttons[] = {
        {"Panel_Button_next.png", &BathView::panel_next, {635, 135}, &BathView::nextItem, &BathView::nextButton},
        {"Panel_Button_previous.png", &BathView::panel_prev, {635, 890}, &BathView::prevItem, &BathView::prevButton},
    };
    for (const PageButton& b : buttons) {
        ZebButtonImage* item = ZebButtonImage::imageAdd(b.picture, b.picture, this, b.action);
        item->applyScaleX(Layout::scaleX());
        item->applyScaleY(Layout::scaleY());
        const engine::Vec2 where = at(b.point.x, b.point.y);
        ZebButton* button = ZebButton::btnAdd(item, this, where.x, where.y);
        // Both begin hidden. The next button is shown by show_panel_buttons after the slide, or by
        // openPanelAtOnce on a later visit.
        button->applyHidden(true);
        this->*b.item = item;
        this->*b.button = button;
    }
}

void BathView::buildShowerParticle() {
    // It runs all the time; the shower shows and hides it by moving it on and off screen.
    const engine::Vec2 away = at(33000, 91500);
    showerParticle = ZebParticle::particleAdd(this, "ShowerPrtcl.plist", away.x, away.y);
    if (!showerParticle) return;
    // One factor for both axes, so the spray keeps its shape on a screen of other proportions.
    showerParticle->setScale(Layout::baseScale());
    // 8 puts the water in front of the body at 0 and behind the tub and the hand plate at 9.
    reorderChild(showerParticle, 8);
}

// A table row needs a method without arguments, so this one supplies chrome() itself.
void BathView::buildChromeRow() { buildChrome(chrome()); }

void BathView::startIdleAnimations() {
    const float w = Layout::scaleX();
    const float h = Layout::scaleY();
    const float m = Layout::baseScale();
    // Joins two actions into an endless loop. The second has to undo the first, or the node would
    // jump or drift at each repeat.
    auto forever = [](engine::FiniteTimeAction* a, engine::FiniteTimeAction* b) {
        return ZebRepeatForever::applyRepeatForever(ZebSequence::applyWithTwoActions(a, b));
    };

    // A breath every 5.6 s.
    bodyLayer->applyAction(ZebRepeatForever::applyRepeatForever(ZebSequence::applySequence(
        ZebDelayTime::applyDelayTime(4), ZebScaleTo::applyScale(0.8f, 1.01f), ZebScaleTo::applyScale(0.8f, 1.0f),
        nullptr)));

    // Collected from all the tools, since the hints share one pulse. It also runs while they are
    // hidden, so a tool has just to unhide its hint.
    std::vector<ZebImage*> hints = {iceHint};
    for (auto group : {std::span<ZebImage*>(spongeHints), std::span<ZebImage*>(tubeHints),
                       std::span<ZebImage*>(insectHints), std::span<ZebImage*>(thornHints)})
        hints.insert(hints.end(), group.begin(), group.end());
    for (ZebImage* hint : hints)
        hint->applyAction(forever(ZebScaleTo::applyScale(0.5f, 1.03f * m), ZebScaleTo::applyScale(0.5f, m)));

    for (auto group : {std::span<ZebImage*>(soapBubbles), std::span<ZebImage*>(spongeBubbles)}) {
        for (ZebImage* bubble : group) {
            // The bubbles are fitted in different ways, so each swells from its own scale. With a
            // screen scale of 1, a soap bubble goes from 0.6 to 0.65 and back in 2 s, while a
            // sponge bubble starts from 1.
            const float sx = bubble->fetchScaleX();
            const float sy = bubble->fetchScaleY();
            bubble->applyAction(forever(ZebScaleTo::applyScale(1.0f, sx + 0.05f, sy + 0.05f),
                                        ZebScaleTo::applyScale(1.0f, sx, sy)));
        }
    }
    for (ZebImage* bubble : toothBubbles) {
        bubble->applyAction(ZebSequence::applyWithTwoActions(ZebScaleTo::applyScale(1.0f, 1.03f * w, 1.03f * h),
                                                             ZebScaleTo::applyScale(1.0f, w, h)));
    }

    // Both turns rotate by their angle: down to the clothes and straight back.
    handIndicator->applyAction(ZebRepeatForever::applyRepeatForever(ZebSequence::applySequence(
        ZebDelayTime::applyDelayTime(0.3f), ZebRotateTo::applyRotate(1.0f, -160), ZebDelayTime::applyDelayTime(0.3f),
        ZebRotateTo::applyRotate(0.00001f, 160), nullptr)));

    // Shrinks the buttons of the second page to nothing, so that the panel opens on the first.
    // They are created like the others, and their menus still exist at scale 0.
    for (int n = 1; n <= kToolCount; ++n) {
        if (tool(n).page == 2)
            toolMenus[n - 1]->applyAction(ZebEaseBackOut::applyAction(ZebScaleTo::applyScale(0.3f, 0)));
    }
}

// Brings a freshly built scene to the point an earlier visit reached. It needs buildNodes to have
// run. The rules go from the single tools to the clothes to the panel, and a later one may
// override the stage and the hand set by an earlier one.
void BathView::applyResumeRules() {
    const int* done = fully_finished_tool;
    if (done[kTaskHair] == 1) {
        for (ZebImage* piece : hairDirt) park(piece, true);
        hairDirtMain->applyAlpha(0);
    }
    if (done[kTaskInsects] == 1)
        for (ZebImage* insect : insects) park(insect);
    if (done[kTaskThorns] == 1)
        for (ZebImage* thorn : thorns) park(thorn);
    // Parked and not just hidden, because rinse counts a spot as gone by its parking place. The
    // same holds for the sponge's dirt below.
    if (done[kTaskSoap] == 1)
        for (ZebImage* spot : soapDirt) park(spot);
    if (done[kTaskSponge] == 1)
        for (ZebImage* spot : spongeDirt) park(spot);
    // Opacity 0 is also what iceWork leaves behind, and what makes it ignore further rubbing.
    if (done[kTaskIce] == 1) iceInjury->applyAlpha(0);
    if (done[kTaskCream] == 1)
        for (ZebImage* cut : tubeInjury) cut->applyAction(ZebFadeOut::applyFadeOut(0.00001f));
    // The clothes are in the tub, so the washing is skipped and the hand points at the shower.
    // This stage stands if neither the shower nor a tool task was finished.
    if (done[kTaskClothesInTub] == 1) {
        cloth->applyHidden(true);
        park(tub);
        wiggleAtShower();
        bathStage = kStageShowerReady;
    }
    // The first shower, or any tool task, means the panel was already in use.
    bool panelUsed = done[kTaskFirstShower] == 1;
    // One finished entry is enough. The loop starts at 1 and includes kToolTaskCount.
    for (int entry = 1; entry <= kToolTaskCount; ++entry) panelUsed = panelUsed || done[entry] == 1;
    // Must stay last: it replaces the kStageShowerReady set above with kStagePanel and parks the
    // hand that wiggleAtShower has just put out.
    if (panelUsed) openPanelAtOnce();
}

// Sets at once what show_Panel and show_panel_buttons reach through a slide and a timer: the
// machine gone, the panel in, the next button shown. The ad dialog is not asked for on this way.
void BathView::openPanelAtOnce() {
    cloth->applyHidden(true);
    for (ZebImage* part : {washingMachine, machineDoor, machinePart1, machinePart2}) park(part);
    // The same resting point that the slide in show_Panel ends at; the two have to agree.
    const engine::Vec2 in = at(600, 0);
    panelLayer->applyPosition(in.x, in.y);
    nextButton->applyHidden(false);
    // A fade too short to see. It leaves the dust as the first shower does, cleared by its
    // opacity.
    headDust->applyAction(ZebFadeOut::applyFadeOut(0.00001f));
    park(handIndicator);
    bathStage = kStagePanel;
}

// Used both when the clothes have just reached the tub and when a later visit resumes at the
// shower, so it takes nothing for granted about the hand.
void BathView::wiggleAtShower() {
    // On a resumed visit the idle turning is still running and would go on rotating the hand while
    // it moves.
    handIndicator->stopAllActions();
    engine::Vec2 where = at(460, 980);
    where.y += tallOffset;
    handIndicator->applyPosition(where.x, where.y);
    // The trace to the tub leaves the hand at -90, so it is turned upright again.
    handIndicator->applyRotation(0);
    const engine::Vec2 nudge = at(10, 0);
    // The two moves are relative and cancel out, 10 design units right and 10 back in 1 s, so the
    // hand does not drift however long it repeats.
    handIndicator->applyAction(ZebRepeatForever::applyRepeatForever(ZebSequence::applyWithTwoActions(
        ZebMoveBy::applyMove(0.5f, nudge.x, nudge.y), ZebMoveBy::applyMove(0.5f, -nudge.x, -nudge.y))));
}
