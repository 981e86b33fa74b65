#pragma once
// Ready-made entry, exit and attention effects run on a sprite, a menu item or a menu.

namespace engine {
class Menu;
class MenuItem;
class Node;
class Sprite;
}

/// The presets, in table order.
enum ActionEffects {
    EnterFromTop = 0,
    EnterFromBottom = 1,
    EnterFromLeft = 2,
    EnterFromRight = 3,
    ExitToTop = 4,
    ExitToBottom = 5,
    ExitToLeft = 6,
    ExitToRight = 7,
    Pulse = 8,
    Shake = 9,
    Squash = 10,
};

/// Runs a preset on a node at once. X, Y is the node's position at the call; moves span one
/// window height or width; scales are relative to the base scale. A value outside 0 to 10 does
/// nothing.
class ZebActionEffects {
public:
    /// After `delay` seconds, over `duration` (the shake keeps its own 0.03 s steps; the squash
    /// has no delay).
    static void ZebEntryAction(engine::Sprite* node, float duration, float delay, int effect);
    static void ZebEntryAction(engine::MenuItem* node, float duration, float delay, int effect);
    static void ZebEntryAction(engine::Menu* node, float duration, float delay, int effect);
    /// No delay.
    static void ZebEntryAction(engine::Sprite* node, float duration, int effect);
    static void ZebEntryAction(engine::MenuItem* node, float duration, int effect);
    static void ZebEntryAction(engine::Menu* node, float duration, int effect);
    /// No delay and no duration: the node reaches the end state on its next action step.
    static void ZebEntryAction(engine::Sprite* node, int effect);
    static void ZebEntryAction(engine::MenuItem* node, int effect);
    static void ZebEntryAction(engine::Menu* node, int effect);

    /// Seconds of each of the shake's sixteen moves.
    static constexpr float kShakeStep = 0.03f;

private:
    static void run(engine::Node* node, float duration, float delay, int effect);
};
