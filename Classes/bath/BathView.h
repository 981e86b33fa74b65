#pragma once
// The bath phase: the kid is undressed, showered and cleaned with the panel's tools.
//
// The scene's work is split by concern: BathSetup builds the nodes and applies the resume rules,
// BathFlow runs the stage machine (clothes, washing machine, shower), BathToolPanel the panel and
// the pick-up and put-back every tool shares, BathComb, BathTweezers, BathSoapSponge and
// BathIceCream the body tools, BathZoomViews the ear, nail and teeth close-ups, BathFace the face.

#include <set>
#include <vector>

#include "SceneChrome.h"
#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"

class ZebBeganMenu2;
class ZebImage;
class ZebLayer;
struct BathTool;

namespace engine {
class ParticleSystem;
class Scene;
class Touch;
}

/// Where a node goes to leave the picture: far off screen, in design units. Several rules read a
/// parked node's x and compare it with these values, so a parked node keeps that exact place.
namespace bathpark {
inline constexpr float kAway = 20000;
/// Where a finished soap or sponge task moves its last spot, so that its one-time burst does
/// not repeat while the rinse still sees every spot as gone.
inline constexpr float kDisarmed = 21000;
}

/// Stages of the bath (`bathStage`).
enum BathStage : int {
    kStageClothesOn = 0,       ///< drag the clothes into the washing machine
    kStageClothesWashed = 1,   ///< drag them from the machine to the tub
    kStageShowerReady = 2,     ///< tap the shower
    kStageShowerRunning = 3,   ///< tap the shower to turn it off
    kStagePanel = 4,           ///< the tool panel is in use
    kStageRinsed = 5,          ///< rinse over, shower still running: tap it to turn it off
    kStageEarZoom = 8,
    kStageNailZoom = 9,
    kStageBusy = 10,           ///< a timed step runs; touches do nothing
    kStageTeethZoom = 11,
    kStageBubbles = 15,        ///< soap or sponge bubbles on the kid: tap the shower to rinse
};

/// The panel's tool buttons, by the numbers the game gives them (a button's tag is kToolTagBase +
/// its number). Both ice buttons pick the ice.
enum BathToolButton : int {
    kToolComb = 1,
    kToolInsectTweezers = 2,
    kToolThornTweezers = 3,
    kToolSoap = 4,
    kToolSponge = 5,
    kToolIcePlate = 6,
    kToolIceCube = 7,
    kToolTube = 8,
    kToolEarStick = 9,
    kToolNailCutter = 10,
    kToolToothBrush = 11,
};
/// Number of tool buttons on the panel (numbered 1 to kToolCount).
inline constexpr int kToolCount = kToolToothBrush;
/// A tool button's tag is kToolTagBase + its number.
inline constexpr int kToolTagBase = 1000;

/// The bath's tasks: their entries in fully_finished_tool. The two ice buttons share one task, so
/// from the tube on a task's number is one less than its tool's.
enum BathTask : int {
    kTaskHair = 1,
    kTaskInsects = 2,
    kTaskThorns = 3,
    kTaskSoap = 4,
    kTaskSponge = 5,
    kTaskIce = 6,
    kTaskCream = 7,
    kTaskEar = 8,
    kTaskNails = 9,
    kTaskTeeth = 10,
    kTaskClothesInTub = 11,   ///< not a tool's: the clothes reached the tub
    kTaskFirstShower = 12,    ///< not a tool's: the first shower is over and the panel came out
};
/// Number of the panel's tool tasks (1 to kToolTaskCount); the level is complete when all are done.
inline constexpr int kToolTaskCount = kTaskTeeth;
/// The last task entry in use.
inline constexpr int kLastTask = kTaskFirstShower;

class BathView : public SceneChrome {
public:
    static BathView* create();
    /// A new scene holding a new BathView layer.
    static engine::Scene* scene();

    bool init() override;
    const char* kind() const override { return "BathView"; }
    /// The scene goes for good: the looping sounds it started stop with it.
    void cleanup() override;

    /// Where this scene's chrome differs from the others'.
    static ChromeStyle chrome();

    // Touches (routing by stage in BathFlow) --------------------------------------------------------
    void touchesBegan(const std::set<engine::Touch*>& touches) override;
    void touchesMoved(const std::set<engine::Touch*>& touches) override;
    void touchesEnded(const std::set<engine::Touch*>& touches) override;
    /// A touch taken away by the system ends like a lifted finger: the tool flies back and the
    /// drag's looping sound stops.
    void touchesCancelled(const std::set<engine::Touch*>& touches) override;

    // Timed and scheduled steps -----------------------------------------------------------------------
    /// Every frame: once the ten tool tasks are done, the drawer opens and the menu button pulses.
    void Level_Complete(float dt = 0);
    /// Every 5 s: a random expression on the face.
    void random_Expression_Char(float dt = 0);
    /// Draws the expression of the next change from the random source and starts decoding its sheet.
    void drawNextExpression();
    void stop_Shower(float dt = 0);
    void stop_Shower_After_Soap(float dt = 0);
    void putOut_Cloth_From_Machine(float dt = 0);
    void show_Panel();
    void show_panel_buttons(float dt = 0);
    void setTouchOn(float dt = 0);
    void hide_nail_cut_layer(float dt = 0);
    void hide_big_teeth_layer(float dt = 0);

    // The panel ---------------------------------------------------------------------------------------
    /// A touch began on a tool button: that tool is picked, while the panel is in use (stage 4).
    /// Returns the picked tool (0: none).
    int fetch_tool_tag(ZebButtonImage* item);
    void panel_prev();
    void panel_next();
    /// A task is finished: a voice line, a chime and a burst of stars.
    void tool_finish_prtcl();
    /// The row of tool n (1 to kToolCount) of the panel's table.
    static const BathTool& tool(int n);

    // Progress ----------------------------------------------------------------------------------------
    int bathStage = kStageClothesOn;
    int pickedTool = 0;
    int lastTool = 0;
    int dragStarted = 0;
    int dragSoundStarted = 0;
    int tallOffset = 0;
    int levelCompleteShown = 0;
    int adDialogShown = 0;
    int expressionId = 0;
    int nextExpressionId = 1;  // drawn a change ahead (drawNextExpression)
    int hairDirtRemoved[6] = {};
    int holdingItem = 0;
    int heldIndex = 0;
    int rinseRunning = 0;
    int soapWorkPending = 0;
    int teethBubbleCount = 0;
    int creamCount = 0;
    int thornsVoicePlayed = 0;
    engine::Vec2 touchPoint;
    engine::Vec2 facePosition, dressPosition, clothPosition;

    // Nodes (built by BathSetup, in this order) --------------------------------------------------------
    ZebImage* background = nullptr;
    ZebImage* washingMachine = nullptr;
    ZebImage* machinePart1 = nullptr;
    ZebImage* machinePart2 = nullptr;
    ZebImage* machineDoor = nullptr;
    ZebLayer* bodyLayer = nullptr;
    ZebImage* bodySprite = nullptr;
    ZebImage* innerDress = nullptr;
    ZebImage* spongeDirt[9] = {};
    ZebImage* spongeHints[9] = {};
    ZebImage* spongeBubbles[9] = {};
    ZebImage* tubeInjury[4] = {};
    ZebImage* tubeCream[4] = {};
    ZebImage* tubeHints[4] = {};
    ZebImage* insects[3] = {};
    ZebImage* insectHints[3] = {};
    ZebImage* thorns[5] = {};
    ZebImage* thornHints[5] = {};
    ZebImage* cloth = nullptr;
    ZebImage* clothDust = nullptr;
    ZebImage* faceSprite = nullptr;
    ZebImage* showerButton = nullptr;
    ZebImage* headDust = nullptr;
    ZebImage* hairDirtMain = nullptr;
    ZebImage* hairDirt[6] = {};
    ZebImage* iceInjury = nullptr;
    ZebImage* iceHint = nullptr;
    ZebImage* soapDirt[4] = {};
    ZebImage* soapBubbles[8] = {};
    ZebLayer* panelLayer = nullptr;
    ZebImage* panelImage = nullptr;
    ZebButtonImage* toolItems[kToolCount] = {};
    ZebBeganMenu2* toolMenus[kToolCount] = {};
    ZebButtonImage* nextItem = nullptr;
    ZebButton* nextButton = nullptr;
    ZebButtonImage* prevItem = nullptr;
    ZebButton* prevButton = nullptr;
    engine::ParticleSystem* showerParticle = nullptr;
    ZebImage* clothDrag = nullptr;
    ZebImage* clothDragDust = nullptr;
    ZebImage* combUse = nullptr;
    ZebImage* tweezers1Use = nullptr;
    ZebImage* heldItem = nullptr;
    ZebImage* tweezers2Use = nullptr;
    ZebImage* soapUse = nullptr;
    ZebImage* spongeUse = nullptr;
    ZebImage* iceUse = nullptr;
    ZebImage* tubeUse = nullptr;
    ZebImage* earStickUse = nullptr;
    ZebImage* nailCutterBefore = nullptr;
    ZebImage* toothBrushBefore = nullptr;
    ZebImage* toolTip = nullptr;
    ZebLayer* earLayer = nullptr;
    ZebImage* earZoomView = nullptr;
    ZebImage* earDust[4] = {};
    ZebLayer* nailLayer = nullptr;
    ZebImage* nailHand = nullptr;
    ZebImage* bigNails[5] = {};
    ZebImage* cutNails[5] = {};
    ZebImage* nailCutterUse = nullptr;
    ZebLayer* teethLayer = nullptr;
    ZebImage* mouth = nullptr;
    ZebImage* dirtyTeeth = nullptr;
    ZebImage* toothBubbles[30] = {};
    ZebImage* brushUse = nullptr;
    ZebImage* magnifier = nullptr;
    ZebImage* handPlate = nullptr;
    ZebImage* tub = nullptr;
    ZebImage* handIndicator = nullptr;
    /// The latest task-finished burst, while it lasts.
    engine::WeakRef<engine::ParticleSystem> finishParticle;

    // Shared helpers of the units ------------------------------------------------------------------------
    /// Design point (x, y) in window points.
    static engine::Vec2 at(float x, float y);
    /// Window x of design x.
    static float atX(float x);
    /// Parks the node at design (20000, 20000), or (-20000, -20000) when `below`.
    static void park(engine::Node* node, bool below = false);
    /// The node's x is at or beyond design x 20000 (a parked node).
    static bool isParked(const engine::Node* node);
    /// The node's x is exactly design x 20000 (parked by a tool, not yet disarmed).
    static bool isParkedExactly(const engine::Node* node);
    /// A one-time task burst: the chime and the stars, no voice.
    void finishBurst();
    /// Starts a looping effect and remembers it, so that the scene's end stops it.
    void playLoop(const char* file);
    /// Stops every effect (the loops this scene started among them); only those loops while a
    /// cancelled touch ends.
    void stopAllEffects();
    /// The hand points at the shower and wiggles there (when the clothes are in the tub).
    void wiggleAtShower();
    /// The hand traces the way from the machine to the tub, forever.
    void traceMachineToTub();
    /// The shower: its water on screen and its loop sound.
    void startShower();

    // Parts of the node table that are built by code rather than read from its rows.
    void buildPanelButtons();
    void buildToothBubbles();
    void buildPageButtons();
    void buildShowerParticle();
    void buildChromeRow();

private:
    // BathSetup
    void buildNodes();
    void startIdleAnimations();
    void applyResumeRules();
    void openPanelAtOnce();

    // BathFlow
    void beganInStage();
    void dragClothesToMachine();
    void dragClothesToTub();
    void rinse();
    void turnShowerOff();
    void letGoOfClothes();

    // BathToolPanel
    void moveTool();
    void putToolBack();
    void showToolMenu(int n);
    ZebBeganMenu2* menuInUse(const BathTool& row) const;

    // Tools: first move, each move before the completion test, work, put-back.
    void combFirstMove();
    void combFollow();
    void combWork();
    void tweezers1FirstMove();
    void tweezers1Work();
    void tweezers1PutBack();
    void tweezers2FirstMove();
    void tweezers2Work();
    void tweezers2PutBack();
    void soapFirstMove();
    void soapWork();
    void soapPutBack();
    void spongeWork();
    void spongePutBack();
    void iceFirstMove();
    void iceWork();
    void icePutBack();
    void tubeFirstMove();
    void tubeFollow();
    void tubeWork();
    void tubePutBack();
    void parkHand();

    // BathZoomViews
    void earFirstMove();
    void earWork();
    void nailFirstMove();
    void nailWork();
    void brushFirstMove();
    void brushWork();
    void zoomFollow();
    void openZoom(int n);
    void cleanEar();
    void cutNail();
    void brushTeeth();
    void closeZoomLayer(ZebLayer* layer);

    // BathTweezers: both pairs share one set of rules
    struct Plucking;
    Plucking plucking(int tool);
    void pluckFirstMove(const Plucking& p);
    void pluckWork(const Plucking& p);
    void pluckPutBack(const Plucking& p);

    // BathFace
    void gazeAtTouch();
    void lookStraight();
    void showLookingAroundFrame(int frame);

    std::vector<unsigned> loopIds_;
    bool ownLoopsOnly_ = false;
};
