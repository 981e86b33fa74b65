#pragma once
// Shared helpers of the dress-up tests: reaching the scene as a child does, opening a category,
// picking an item, and looking at the boy, the choosers and the cap.

#include <string>
#include <vector>

#include "DressUpCatalogue.h"
#include "Dressup_Class.h"
#include "GameTest.h"
#include "Level_Selection_Screen.h"
#include "MainScreen.h"
#include "Splashkin_DressUpPhase.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "engine/nodes/ParticleSystem.h"

namespace dressuptest {

/// Seconds from a category tap until its chooser's buttons wake (the fly-in), with a frame spare.
inline constexpr double kFlyIn = 1.05;
/// Seconds from an item tap until the scene has put it on (press 0.5 s, closing 1.0 s, a frame).
inline constexpr double kApplied = 1.6;

class DressUpTest : public gametest::GameTest {
protected:
    /// Launches the game and walks from the title through the phase selection into the scene,
    /// as a child does; the panel has landed when it returns.
    Splashkin_DressUpPhase* enterFromTitle() {
        launch();
        driver.advance(2);
        MainScreen* title = screen<MainScreen>();
        if (!title) return nullptr;
        driver.tap(title->playButton->position());
        return enterFromSelection();
    }

    /// From the phase selection (being entered or on screen) into the scene, panel landed.
    Splashkin_DressUpPhase* enterFromSelection() {
        Level_Selection_Screen* selection = waitFor<Level_Selection_Screen>();
        if (!selection) return nullptr;
        driver.advance(1.1);
        tapNode(selection->dressUpItem);
        Splashkin_DressUpPhase* scene = waitFor<Splashkin_DressUpPhase>(4);
        driver.advance(1.1);
        return scene;
    }

    /// The category button of a `which_Item` code.
    static ZebButtonImage* categoryItem(Splashkin_DressUpPhase* s, int code) {
        switch (code) {
            case kDressCategory: return s->clothItem;
            case kHairCategory: return s->hairItem;
            case kGogglesCategory: return s->glassItem;
            case kCapCategory: return s->capItem;
            case kShoesCategory: return s->shoesItem;
            default: return nullptr;
        }
    }
    static engine::Sprite* categorySprite(Splashkin_DressUpPhase* s, int code) {
        switch (code) {
            case kDressCategory: return s->dressSprite;
            case kHairCategory: return s->hairSprite;
            case kGogglesCategory: return s->googlesSprite;
            case kCapCategory: return s->capSprite;
            case kShoesCategory: return s->shoesSprite;
            default: return nullptr;
        }
    }

    /// Taps a category button and waits until its chooser's buttons are awake.
    Dressup_Class* openCategory(Splashkin_DressUpPhase* s, int code) {
        tapNode(categoryItem(s, code));
        driver.advance(kFlyIn);
        return newestChooser(s);
    }

    /// Taps item button k of the newest chooser (no waiting).
    void tapChoice(Splashkin_DressUpPhase* s, int k) {
        Dressup_Class* chooser = newestChooser(s);
        ASSERT_NE(chooser, nullptr);
        tapNode(chooser->choiceItems[size_t(k - 1)]);
    }

    /// Opens the category, picks button k and waits until the scene has put it on.
    void pick(Splashkin_DressUpPhase* s, int code, int k) {
        ASSERT_NE(openCategory(s, code), nullptr);
        tapChoice(s, k);
        driver.advance(kApplied);
    }

    /// Every chooser in the scene, oldest first.
    static std::vector<Dressup_Class*> choosers(Splashkin_DressUpPhase* s) {
        std::vector<Dressup_Class*> list;
        for (engine::Node* child : s->children())
            if (auto* c = dynamic_cast<Dressup_Class*>(child)) list.push_back(c);
        return list;
    }
    static Dressup_Class* newestChooser(Splashkin_DressUpPhase* s) {
        auto list = choosers(s);
        return list.empty() ? nullptr : list.back();
    }

    /// The scene's bursts of one particle file, oldest first.
    static std::vector<engine::ParticleSystem*> bursts(Splashkin_DressUpPhase* s, const std::string& file) {
        std::vector<engine::ParticleSystem*> list;
        for (engine::Node* child : s->children()) {
            auto* p = dynamic_cast<engine::ParticleSystem*>(child);
            if (p && p->pictureName() == file) list.push_back(p);
        }
        return list;
    }

    static bool categoryButtonsEnabled(Splashkin_DressUpPhase* s) {
        for (ZebButton* m : {s->capMenu, s->clothMenu, s->glassMenu, s->hairMenu, s->shoesMenu})
            if (!m->fetchEnable()) return false;
        return true;
    }
};

}  // namespace dressuptest
