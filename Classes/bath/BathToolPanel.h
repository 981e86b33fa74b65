#pragma once
// The bath's tool panel as data: one row per tool button.

#include "engine/base/Geometry.h"

#include "BathView.h"
#include "Layout.h"

class ZebImage;

/// Which soap and sponge bubbles a tool clears from the kid on its first move.
enum class BubbleClear { None, Both, Sponge, Soap };

/// One tool button of the panel and what the tool does in the hand.
struct BathTool {
    using Step = void (BathView::*)();

    BathToolButton number;      ///< the button's tag is kToolTagBase + number
    const char* button;         ///< the button's picture (both states)
    int page;                   ///< 1 or 2
    float offsetFromTop;        ///< design units from the top of the panel layer
    Fit fit;                    ///< the button's scale: PerAxis or Base
    ZebImage* BathView::*inHand;  ///< the picture under the finger
    engine::Vec2 putBackTarget;   ///< design point the tool flies back to
    BathTask entry;             ///< its completion flag in fully_finished_tool
    BathToolButton menuInUse;   ///< the button hidden while the tool is out (the ice: the cube)
    BathToolButton recordedAs;  ///< what lastTool becomes on the put-back (the ice: the plate)
    BubbleClear clears;
    Step firstMove = nullptr;   ///< the tool's own first-move work (null: none)
    Step follow = nullptr;      ///< each move, before the completion test (null: the picture follows)
    Step work = nullptr;        ///< each move while the task is not done (null: none)
    Step putBack = nullptr;     ///< its own put-back work (null: the hand is parked)
};
