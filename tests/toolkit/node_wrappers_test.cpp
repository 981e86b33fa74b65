// Node wrappers: creation forms, the quirks of their setters and getters, menu layout, layers,
// arrays, strings, frame animations and the texture cache.

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "ToolkitTest.h"
#include "ZebArray.h"
#include "ZebButton.h"
#include "ZebButtonImage.h"
#include "ZebFrameAnimation.h"
#include "ZebImage.h"
#include "ZebLayer.h"
#include "ZebMemoryManagement.h"
#include "ZebParticle.h"
#include "ZebString.h"
#include "engine/actions/Animation.h"
#include "engine/actions/IntervalActions.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/MenuItem.h"

namespace {

using engine::Size;
using engine::Vec2;
using toolkittest::ToolkitTest;

using NodeWrapperTest = ToolkitTest;

// Sprites -----------------------------------------------------------------------------------------

TEST_F(NodeWrapperTest, ImageAddForms) {
    // The parent form attaches the sprite at z 0 and takes the coordinates in the parent's space.
    // The content size comes from the picture itself, here 110 by 110.
    ZebImage* placed = ZebImage::imageAdd(scene, "setting.png", 30, 40);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->parent(), scene);
    EXPECT_EQ(placed->zOrder(), 0);
    EXPECT_EQ(placed->position(), (Vec2{30, 40}));
    EXPECT_EQ(placed->contentSize(), (Size{110, 110}));
    EXPECT_EQ(placed->pictureName(), "setting.png");

    // Without coordinates the sprite is still attached, but it stays at the origin.
    ZebImage* unplaced = ZebImage::imageAdd(scene, "menu.png");
    ASSERT_NE(unplaced, nullptr);
    EXPECT_EQ(unplaced->parent(), scene);
    EXPECT_EQ(unplaced->position(), (Vec2{0, 0}));

    // With no parent given, the sprite belongs to the autorelease pool alone. A caller has to add
    // it to a node or retain it before the pool drains, or the pointer goes stale.
    ZebImage* loose = ZebImage::imageAdd("menu.png");
    ASSERT_NE(loose, nullptr);
    EXPECT_EQ(loose->parent(), nullptr);
    EXPECT_TRUE(engine::AutoreleasePool::current().contains(loose));
}

// A failed load is reported in the log and not by the return value. The caller gets a real node,
// already in the scene, whose texture is null, so code that needs the picture must check texture()
// and not the returned pointer.
TEST_F(NodeWrapperTest, MissingPictureGivesAnEmptySpriteNotACrash) {
    ZebImage* sprite = ZebImage::imageAdd(scene, "no-such-picture.png", 10, 10);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->parent(), scene);
    EXPECT_EQ(sprite->texture(), nullptr);
    EXPECT_TRUE(logContains("no-such-picture.png"));
}

TEST_F(NodeWrapperTest, SpriteFrameForms) {
    // A null frame gives a null sprite, unlike a missing picture file, which gives an empty one.
    EXPECT_EQ(ZebImage::imageAddWithSpriteFrame(nullptr), nullptr);

    // This lookup has to come before the sheet is loaded below. With MainScreen.plist in the frame
    // cache the same name would be found and the failure path would go untested.
    EXPECT_EQ(ZebImage::imageAddWithSpriteFrameName("MainScreen_Title.png"), nullptr);
    EXPECT_TRUE(logContains("Invalid spriteFrameName: MainScreen_Title.png"));
    EXPECT_TRUE(logContains("imageAddWithSpriteFrameName"));

    // Loading the sheet fills the shared frame cache, which both the lookup by name and the direct
    // frame fetch below read from.
    ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile("MainScreen.plist"));
    ZebImage* title = ZebImage::imageAddWithSpriteFrameName("MainScreen_Title.png");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->contentSize(), (Size{540, 300}));
    EXPECT_EQ(title->pictureName(), "MainScreen_Title.png");
    engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().spriteFrameByName("MainScreen_Soap.png");
    ZebImage* soap = ZebImage::imageAddWithSpriteFrame(frame);
    ASSERT_NE(soap, nullptr);
    EXPECT_TRUE(soap->isFrameDisplayed(frame));
}

// imageChange swaps the texture and leaves the rectangle alone. A sprite cut from a sheet
// therefore goes on showing the same rectangle, now taken from the new picture, whatever size that
// picture has.
TEST_F(NodeWrapperTest, ImageChangeKeepsTheTextureRectangle) {
    ASSERT_TRUE(engine::SpriteFrameCache::instance().addSpriteFramesWithFile("MainScreen.plist"));
    ZebImage* sprite = ZebImage::imageAddWithSpriteFrameName("MainScreen_Soap.png");
    ASSERT_NE(sprite, nullptr);
    const engine::Rect rect = sprite->textureRect();
    sprite->imageChange("menu.png");
    EXPECT_EQ(sprite->texture(), engine::TextureCache::instance().textureForKey("menu.png"));
    EXPECT_EQ(sprite->textureRect(), rect);

    engine::Texture* before = sprite->texture();
    // A change to a picture that cannot be loaded does nothing: the sprite keeps the texture it
    // had and does not go blank.
    sprite->imageChange("no-such-picture.png");
    EXPECT_EQ(sprite->texture(), before);
}

TEST_F(NodeWrapperTest, ImageSettersReachTheSprite) {
    ZebImage* sprite = ZebImage::imageAdd(scene, "setting.png", 0, 0);
    ZebImage* child = ZebImage::imageAdd("menu.png");
    sprite->applyPosition(5, 6);
    // This overwrites the 6 set just above and must leave x alone, hence the expected (5, 7).
    sprite->applyPositionY(7);
    sprite->applyRotation(30);
    sprite->applyScaleX(2);
    sprite->applyScaleY(3);
    sprite->applyTag(12);
    sprite->applyFlipX(true);
    sprite->applyAnchorPoint(0, 1);
    // The child has to be attached before applyReorder, since reordering concerns a node's own
    // children.
    sprite->addObject(child);
    sprite->applyReorder(child, 4);
    sprite->applyAction(engine::DelayTime::create(1));
    EXPECT_EQ(sprite->position(), (Vec2{5, 7}));
    EXPECT_EQ(sprite->rotation(), 30);
    EXPECT_EQ(sprite->scaleX(), 2);
    EXPECT_EQ(sprite->scaleY(), 3);
    EXPECT_EQ(sprite->fetchTag(), 12);
    EXPECT_TRUE(sprite->isFlipX());
    EXPECT_FALSE(sprite->isFlipY());
    EXPECT_EQ(sprite->anchorPoint(), (Vec2{0, 1}));
    EXPECT_EQ(child->parent(), sprite);
    EXPECT_EQ(child->zOrder(), 4);
    EXPECT_EQ(sprite->fetchRunAction(), 1u);
    // Width and height are read from the content size, before scaling. The sprite is scaled by 2
    // and 3 at this point, yet both answers stay 110.
    EXPECT_EQ(sprite->fetchWidth(), 110);
    EXPECT_EQ(sprite->fetchHeight(), 110);
}

// The operations all four wrappers offer ---------------------------------------------------------------

template <class W>
W* makeWrapper(engine::Node* parent);
// Each specialization returns its wrapper already attached to the parent, so the typed tests below
// can treat the kinds alike. A new kind in WrapperKinds needs its own specialization here, because
// the primary template is declared without a body.
template <>
ZebImage* makeWrapper<ZebImage>(engine::Node* parent) { return ZebImage::imageAdd(parent, "setting.png", 0, 0); }
// The picture form used here takes no parent, so the item is attached by hand. It hangs directly
// under the given node and not inside a menu.
template <>
ZebButtonImage* makeWrapper<ZebButtonImage>(engine::Node* parent) {
    ZebButtonImage* item = ZebButtonImage::imageAdd("menu.png", "menu.png");
    parent->addChild(item);
    return item;
}
// The node under test is the menu, not the item. The menu already holds one child when the tests
// receive it.
template <>
ZebButton* makeWrapper<ZebButton>(engine::Node* parent) {
    return ZebButton::btnAdd(ZebButtonImage::imageAdd("menu.png", "menu.png"), parent, 0, 0);
}
template <>
ZebLayer* makeWrapper<ZebLayer>(engine::Node* parent) { return ZebLayer::layerAdd(parent); }

template <class W>
class SharedOperations : public NodeWrapperTest {};
using WrapperKinds = ::testing::Types<ZebImage, ZebButtonImage, ZebButton, ZebLayer>;
// The suite runs each of its tests once per type in WrapperKinds, so a method called there has to
// exist with a matching signature on all four wrappers.
TYPED_TEST_SUITE(SharedOperations, WrapperKinds);

// Distinct values per axis, so that a setter reaching the wrong field shows.
TYPED_TEST(SharedOperations, SettersReachTheNodeAndGettersReadIt) {
    // The fixture is a template here, so inherited members such as scene and frames are found only
    // when written with this->.
    TypeParam* node = makeWrapper<TypeParam>(this->scene);
    ASSERT_NE(node, nullptr);
    node->applyPosition(5, 6);
    EXPECT_EQ(node->position(), (Vec2{5, 6}));
    node->applyPositionX(7);
    node->applyPositionY(8);
    EXPECT_EQ(node->position(), (Vec2{7, 8}));
    EXPECT_EQ(node->fetchPositionX(), 7);
    EXPECT_EQ(node->fetchPositionY(), 8);

    // applyScale sets both axes. fetchScale is read now, while the axes are equal, because the
    // next calls set them to 2 and 3.
    node->applyScale(1.5f);
    EXPECT_EQ(node->fetchScale(), 1.5f);
    EXPECT_EQ(node->scaleY(), 1.5f);
    node->applyScaleX(2);
    node->applyScaleY(3);
    EXPECT_EQ(node->scaleX(), 2);
    EXPECT_EQ(node->scaleY(), 3);
    EXPECT_EQ(node->fetchScaleX(), 2);
    EXPECT_EQ(node->fetchScaleY(), 3);

    // The result is checked through isVisible and not through the wrapper's own getter, whose
    // meaning differs between kinds, as HiddenAnswersDifferByKind shows.
    node->applyHidden(true);
    EXPECT_FALSE(node->isVisible());
    node->applyHidden(false);
    EXPECT_TRUE(node->isVisible());

    node->applyTag(42);
    EXPECT_EQ(node->tag(), 42);
    EXPECT_EQ(node->fetchTag(), 42);
    // 0.25 and 1 have exact float values, so plain equality is enough here.
    node->applyAnchorPoint(0.25f, 1);
    EXPECT_EQ(node->anchorPoint(), (Vec2{0.25f, 1}));

    // The child starts at z 1, so the later -3 can come only from applyReorder. The negative value
    // also shows that the order is signed.
    engine::Node* child = engine::Node::create();
    node->addChild(child, 1);
    node->applyReorder(child, -3);
    EXPECT_EQ(child->zOrder(), -3);

    EXPECT_EQ(node->fetchRunAction(), 0u);
    // Two delays of different length run side by side and are counted separately. Were they run
    // one after the other or merged, the count of 2 would not hold.
    node->applyAction(engine::DelayTime::create(1));
    node->applyAction(engine::DelayTime::create(2));
    EXPECT_EQ(node->fetchRunAction(), 2u);
    // At 60 frames a second, 70 frames are about 1.17 s: past the one-second delay, which drops
    // out of the count, and short of the two-second one.
    this->frames(70);
    EXPECT_EQ(node->fetchRunAction(), 1u);
}

// A second typed suite with a shorter list of kinds: ZebLayer is not in it, so addObject,
// fetchWidth and fetchHeight are exercised on the other three.
template <class W>
class VisualOperations : public NodeWrapperTest {};
using VisualKinds = ::testing::Types<ZebImage, ZebButtonImage, ZebButton>;
TYPED_TEST_SUITE(VisualOperations, VisualKinds);

TYPED_TEST(VisualOperations, ChildrenAndSize) {
    TypeParam* node = makeWrapper<TypeParam>(this->scene);
    ASSERT_NE(node, nullptr);
    // The count is compared with its starting value because a wrapper need not start empty: the
    // menu from makeWrapper already holds its item.
    const size_t before = node->childrenCount();
    // A child that was at z 9 elsewhere: addObject puts it at z 0, not at the z it carries.
    engine::Node* child = engine::Node::create();
    this->scene->addChild(child, 9);
    child->removeFromParentAndCleanup(false);
    // Guards the premise of the test. If removal reset the order to 0, the check after addObject
    // would pass without proving anything.
    ASSERT_EQ(child->zOrder(), 9);
    node->addObject(child);
    EXPECT_EQ(child->parent(), node);
    EXPECT_EQ(child->zOrder(), 0);
    EXPECT_EQ(node->childrenCount(), before + 1);

    // The two numbers differ so that a getter returning the other dimension would fail.
    node->setContentSize(Size{31, 47});
    EXPECT_EQ(node->fetchWidth(), 31);
    EXPECT_EQ(node->fetchHeight(), 47);
}

// Quirks shared by the wrappers -----------------------------------------------------------------------

TEST_F(NodeWrapperTest, HiddenAnswersDifferByKind) {
    ZebImage* sprite = ZebImage::imageAdd(scene, "setting.png", 0, 0);
    ZebButtonImage* item = ZebButtonImage::imageAdd("menu.png", "menu.png");
    ZebButton* menu = ZebButton::btnAdd(item, scene, 0, 0);
    ZebLayer* layer = ZebLayer::layerAdd(scene);

    // All the nodes are visible at this point, yet the answers differ: the sprite says false and
    // the item and layer say true. Code that handles several kinds cannot read these getters as
    // one question.
    EXPECT_FALSE(sprite->fetchHidden());
    EXPECT_TRUE(item->fetchHidden());
    EXPECT_TRUE(layer->checkHidden());

    // The setters do agree: true hides each of the four kinds. The getters alone differ, so
    // passing an item's fetchHidden() back to applyHidden() would flip its visibility.
    sprite->applyHidden(true);
    item->applyHidden(true);
    menu->applyHidden(true);
    layer->applyHidden(true);
    EXPECT_FALSE(sprite->isVisible());
    EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(menu->isVisible());
    EXPECT_FALSE(layer->isVisible());
    EXPECT_TRUE(sprite->fetchHidden());   // a sprite answers "hidden"
    EXPECT_FALSE(item->fetchHidden());    // an item answers its visible flag
    EXPECT_FALSE(layer->checkHidden());   // so does a layer
}

// One input for applyAlpha and the opacity byte that must come out of it.
struct AlphaCase {
    float given;
    uint8_t opacity;
};
// GoogleTest finds this by its name and argument type and uses it to print the parameter in
// failure messages. It has to stay in the same namespace as AlphaCase.
void PrintTo(const AlphaCase& c, std::ostream* os) { *os << c.given; }

class AlphaLowByte : public NodeWrapperTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(AlphaLowByte, OnSpriteItemAndMenu) {
    const AlphaCase& c = GetParam();
    ZebImage* sprite = ZebImage::imageAdd(scene, "setting.png", 0, 0);
    ZebButtonImage* item = ZebButtonImage::imageAdd("menu.png", "menu.png");
    ZebButton* menu = ZebButton::btnAdd(item, scene, 0, 0);
    // The float is cut to a whole number and then reduced to its low byte. For example 300 gives
    // 300 - 256 = 44, while 511 gives 511 - 256 = 255, fully opaque again.
    sprite->applyAlpha(c.given);
    item->applyAlpha(c.given);
    menu->applyAlpha(c.given);
    EXPECT_EQ(sprite->opacity(), c.opacity);
    EXPECT_EQ(item->opacity(), c.opacity);
    EXPECT_EQ(menu->opacity(), c.opacity);
    // The getters read the stored byte, not the value that was given: after applyAlpha(300) they
    // answer 44.
    EXPECT_EQ(sprite->fetchAlpha(), static_cast<float>(c.opacity));
    EXPECT_EQ(item->fetchAlpha(), static_cast<float>(c.opacity));
    EXPECT_EQ(menu->fetchAlpha(), static_cast<float>(c.opacity));
}

// 256 wraps to 0; fractions are cut; values no unsigned can hold give 0.
INSTANTIATE_TEST_SUITE_P(Values, AlphaLowByte,
                         ::testing::Values(AlphaCase{255.0f, 255}, AlphaCase{256.0f, 0}, AlphaCase{300.0f, 44},
                                           AlphaCase{128.9f, 128}, AlphaCase{0.0f, 0}, AlphaCase{511.0f, 255},
                                           AlphaCase{-5.0f, 0}),
                         [](const auto& info) {
                             // "128_9", "minus_5": test names are letters, digits and underscores.
                             std::ostringstream text;
                             // The stream prints 255.0f as "255" and 128.9f as "128.9", so the dot
                             // and the leading minus are the characters that need replacing. The
                             // values must also print differently from one another, since test
                             // names within a suite have to be unique.
                             text << info.param.given;
                             std::string name = text.str();
                             for (char& c : name) if (c == '.') c = '_';
                             return name[0] == '-' ? "minus_" + name.substr(1) : name;
                         });

TEST_F(NodeWrapperTest, ColourComponentsKeepTheirLowByte) {
    ZebImage* sprite = ZebImage::imageAdd(scene, "setting.png", 0, 0);
    // The sprite is given whole numbers: 266 - 256 = 10 and 300 - 256 = 44, while 255 fits and
    // stays.
    sprite->applyColor(266, 300, 255);
    EXPECT_EQ(sprite->color(), (engine::Color3B{10, 44, 255}));

    ZebButtonImage* item = ZebButtonImage::imageAdd("menu.png", "menu.png");
    // The item is given floats, which are cut first: 12.7 becomes 12, and 256 wraps to 0.
    item->applyColor(255.0f, 256.0f, 12.7f);
    EXPECT_EQ(item->color(), (engine::Color3B{255, 0, 12}));
    // The item hands its colour on to the picture it shows; setting it on the item alone would not
    // tint anything visible.
    EXPECT_EQ(item->normalImage()->color(), (engine::Color3B{255, 0, 12}));
}

// The setter stores the opposite of its argument and the getter returns the stored flag, so a
// value does not survive a round trip: after applyIgnoreAnchorePoint(true) the getter answers
// false. Saving the flag and restoring it through this pair would invert it.
TEST_F(NodeWrapperTest, IgnoreAnchorIsSetNegatedAndReadAsIs) {
    ZebImage* sprite = ZebImage::imageAdd(scene, "setting.png", 0, 0);
    ZebButtonImage* item = ZebButtonImage::imageAdd("menu.png", "menu.png");
    ZebButton* menu = ZebButton::btnAdd(item, scene, 0, 0);
    EXPECT_TRUE(menu->fetchIgnoreAnchorePoint());  // a menu's position is its corner
    // Both values are tried, so a setter that ignored its argument would fail on one of the two
    // passes.
    for (bool value : {true, false}) {
        sprite->applyIgnoreAnchorePoint(value);
        item->applyIgnoreAnchorePoint(value);
        menu->applyIgnoreAnchorePoint(value);
        EXPECT_EQ(sprite->ignoresAnchorPointForPosition(), !value);
        EXPECT_EQ(item->ignoresAnchorPointForPosition(), !value);
        EXPECT_EQ(menu->ignoresAnchorPointForPosition(), !value);
        EXPECT_EQ(sprite->fetchIgnoreAnchorePoint(), !value);
        EXPECT_EQ(item->fetchIgnoreAnchorePoint(), !value);
        EXPECT_EQ(menu->fetchIgnoreAnchorePoint(), !value);
    }
}

// Image menu items ----------------------------------------------------------------------------------

class Receiver : public engine::Layer {
public:
    // The new layer belongs to the autorelease pool, so a test adds it to the scene to keep it.
    static Receiver* create() { return engine::createAutoreleased<Receiver>(); }
    // The callback shape that objectSelector wraps: any sender, no result.
    void picked(engine::Ref* sender) { senders.push_back(sender); }
    // A callback with a narrower parameter type and a return value. It is passed as a plain member
    // pointer, without objectSelector, and its result plays no part in the checks.
    int pickedItem(ZebButtonImage* item) { senders.push_back(item); return 1; }
    // A callback without parameters cannot record who called it, so the calls are counted instead.
    void plain() { ++plainCalls; }
    // The senders are kept as bare pointers without being retained. They serve for comparing
    // identity and call order and must not outlive the items.
    std::vector<engine::Ref*> senders;
    int plainCalls = 0;
};

TEST_F(NodeWrapperTest, ButtonImageForms) {
    Receiver* receiver = Receiver::create();
    scene->addChild(receiver);

    ZebButtonImage* bare = ZebButtonImage::imageAdd("menu.png", "setting.png");
    ASSERT_NE(bare, nullptr);
    bare->activate();  // no target: nothing to call
    // The item takes its size from its normal picture.
    EXPECT_EQ(bare->contentSize(), (Size{110, 110}));
    EXPECT_EQ(bare->disabledImage(), nullptr);

    ZebButtonImage* withTarget = ZebButtonImage::imageAdd("menu.png", "setting.png", receiver,
                                                          engine::objectSelector(&Receiver::picked));
    // A third picture name fills the disabled state. The two-picture form leaves disabledImage()
    // null, as checked on the bare item above.
    ZebButtonImage* withDisabled = ZebButtonImage::imageAdd("menu.png", "setting.png", "sound-off.png");
    ZebButtonImage* full = ZebButtonImage::imageAdd("menu.png", "setting.png", "sound-off.png", receiver,
                                                    engine::objectSelector(&Receiver::picked));
    ZebButtonImage* typed = ZebButtonImage::imageAdd("menu.png", "setting.png", receiver, &Receiver::pickedItem);
    ZebButtonImage* plain = ZebButtonImage::imageAdd("menu.png", "setting.png", receiver, &Receiver::plain);
    ASSERT_NE(withDisabled, nullptr);
    EXPECT_NE(withDisabled->disabledImage(), nullptr);
    EXPECT_NE(full->disabledImage(), nullptr);

    // The items are activated in a fixed order because the comparison below checks the sequence of
    // senders as well as the set.
    withTarget->activate();
    full->activate();
    typed->activate();
    plain->activate();
    // Three senders for four activations: the call to plain() passes no sender and shows up in
    // plainCalls.
    EXPECT_EQ(receiver->senders, (std::vector<engine::Ref*>{withTarget, full, typed}));
    EXPECT_EQ(receiver->plainCalls, 1);

    // A disabled item swallows activate(), so the number of senders stays at 3 although the target
    // is still set.
    withTarget->applyEnabled(false);
    EXPECT_FALSE(withTarget->fetchEnable());
    withTarget->activate();
    EXPECT_EQ(receiver->senders.size(), 3u);
}

TEST_F(NodeWrapperTest, ButtonImagePicturesAndPlacement) {
    ZebButtonImage* item = ZebButtonImage::imageAdd("menu.png", "setting.png");
    item->changeNormalImage("Music11.png");
    EXPECT_EQ(item->normalImage()->pictureName(), "Music11.png");
    // Replacing the normal picture also resizes the item, from the size of menu.png to the 60 by
    // 80 of Music11.png. A layout that was computed from the old size has to be redone.
    EXPECT_EQ(item->contentSize(), (Size{60, 80}));
    item->changeSelectedImage("BTN_Previous.png");
    EXPECT_EQ(item->selectedImage()->pictureName(), "BTN_Previous.png");
    // A picture that cannot be loaded leaves the previous one in place.
    item->changeNormalImage("no-such-picture.png");
    EXPECT_EQ(item->normalImage()->pictureName(), "Music11.png");

    ZebImage* marker = ZebImage::imageAdd(scene, "setting.png", 70, 80);
    // Given a node, the item copies that node's position numbers as they are, even though the item
    // has no parent here. The two nodes line up on screen when their parents share the same
    // coordinate space.
    item->applyPosition(marker);
    EXPECT_EQ(item->fetchPosition(), (Vec2{70, 80}));
    item->applyTag(7);
    EXPECT_EQ(item->fetchTag(), 7);
}

// Menus -----------------------------------------------------------------------------------------

TEST_F(NodeWrapperTest, BtnAddMakesAOneButtonMenuWhateverFollows) {
    ZebButtonImage* first = ZebButtonImage::imageAdd("menu.png", "menu.png");
    ZebButtonImage* second = ZebButtonImage::imageAdd("setting.png", "setting.png");

    // The arguments after the coordinates are accepted and ignored: second gets no parent and
    // stays free for the next call. To put several items in one menu, use btnAddWithArray.
    ZebButton* placed = ZebButton::btnAdd(first, scene, 50, 60, second, NULL);
    ASSERT_NE(placed, nullptr);
    EXPECT_EQ(placed->childrenCount(), 1u);
    EXPECT_EQ(first->parent(), placed);
    EXPECT_EQ(second->parent(), nullptr);
    EXPECT_EQ(placed->parent(), scene);
    EXPECT_EQ(placed->zOrder(), 0);
    EXPECT_EQ(placed->position(), (Vec2{50, 60}));

    // With no coordinates the menu goes to the middle of the 320 by 480 window, which is (160,
    // 240).
    ZebButton* centred = ZebButton::btnAdd(second, scene, NULL);
    ASSERT_NE(centred, nullptr);
    EXPECT_EQ(centred->childrenCount(), 1u);
    EXPECT_EQ(centred->position(), (Vec2{160, 240}));

    ZebButtonImage* third = ZebButtonImage::imageAdd("menu.png", "menu.png");
    // Here the parent comes first and the item second. The trailing first already belongs to the
    // menu placed; since it is ignored, it is not attached a second time.
    ZebButton* swapped = ZebButton::btnAdd(scene, third, first, NULL);
    ASSERT_NE(swapped, nullptr);
    EXPECT_EQ(swapped->parent(), scene);
    EXPECT_EQ(swapped->childrenCount(), 1u);
    EXPECT_EQ(third->parent(), swapped);
    EXPECT_EQ(swapped->position(), (Vec2{160, 240}));
}

TEST_F(NodeWrapperTest, BtnAddWithArrayHoldsEveryItem) {
    // Three objects go in and two children come out: the string is not a menu item and is skipped
    // without failing the whole menu.
    ZebArray* items = ZebArray::setObjects(ZebButtonImage::imageAdd("menu.png", "menu.png"),
                                           ZebButtonImage::imageAdd("setting.png", "setting.png"),
                                           ZebString::stringWithFormat("not an item"), NULL);
    ZebButton* menu = ZebButton::btnAddWithArray(items);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->childrenCount(), 2u);
    // This form takes no parent, so the caller has to attach the menu.
    EXPECT_EQ(menu->parent(), nullptr);
}

TEST_F(NodeWrapperTest, ItemsAndMenusGoWhereAnotherNodeIs) {
    ZebImage* marker = ZebImage::imageAdd(scene, "setting.png", 70, 80);
    ZebButtonImage* item = ZebButtonImage::imageAdd("menu.png", "menu.png");
    ZebButton* menu = ZebButton::btnAdd(ZebButtonImage::imageAdd("menu.png", "menu.png"), scene, 1, 2);
    item->applyPosition(marker);
    menu->applyPosition(marker);
    EXPECT_EQ(item->position(), (Vec2{70, 80}));
    EXPECT_EQ(menu->position(), (Vec2{70, 80}));

    // A null node leaves the position as it was and logs one message per call, hence the count of
    // 2 below.
    item->applyPosition(nullptr);
    // The cast spells out that the form taking a node is meant.
    menu->applyPosition(static_cast<const engine::Node*>(nullptr));
    EXPECT_EQ(item->position(), (Vec2{70, 80}));
    EXPECT_EQ(menu->position(), (Vec2{70, 80}));
    EXPECT_EQ(logCount("no node given"), 2);
}

TEST_F(NodeWrapperTest, MenuSwitches) {
    ZebButton* menu = ZebButton::btnAdd(ZebButtonImage::imageAdd("menu.png", "menu.png"), scene, 0, 0);
    auto& dispatcher = engine::Director::instance().touchDispatcher();
    EXPECT_TRUE(menu->fetchEnable());
    EXPECT_TRUE(menu->fetchTouchEnable());
    // The dispatcher is asked about the menu's touch delegate base, so the pointer is converted to
    // that type explicitly.
    EXPECT_TRUE(dispatcher.isRegistered(static_cast<engine::TargetedTouchDelegate*>(menu)));
    menu->applyEnabled(false);
    EXPECT_FALSE(menu->fetchEnable());
    // Switching touches off does more than clear a flag: the menu is also taken out of the
    // dispatcher, so touches no longer reach it.
    menu->applyTouchEnabled(false);
    EXPECT_FALSE(menu->fetchTouchEnable());
    EXPECT_FALSE(dispatcher.isRegistered(static_cast<engine::TargetedTouchDelegate*>(menu)));
}

// One layout case. The three vectors run in parallel, one entry per child, and must have the same
// length, because the test indexes them with the same counter.
struct AlignCase {
    const char* name;
    bool horizontal;
    float padding;            // < 0: the default form
    std::vector<Size> sizes;  // content sizes of the children
    std::vector<float> scales;
    std::vector<float> expected;  // x (horizontal) or y (vertical) of each child
};
void PrintTo(const AlignCase& c, std::ostream* os) { *os << c.name; }

class Alignment : public NodeWrapperTest, public ::testing::WithParamInterface<AlignCase> {};

TEST_P(Alignment, CentresTheRowOrColumnOnTheMenu) {
    const AlignCase& c = GetParam();
    // A null array gives an empty menu rather than null, ready to be filled by hand.
    ZebButton* menu = ZebButton::btnAddWithArray(nullptr);
    std::vector<engine::Node*> children;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
        // Bare menu items are used because their content size can be set freely, without a picture
        // that fits each case.
        engine::MenuItem* item = engine::MenuItem::create();
        item->setContentSize(c.sizes[i]);
        item->setScale(c.scales[i]);
        // A start away from zero on both axes. The alignment must overwrite one coordinate with
        // the expected value and the other with 0, so an axis left untouched would show up as 11
        // or 13.
        item->setPosition(11, 13);
        menu->addChild(item);
        children.push_back(item);
    }
    if (c.horizontal) {
        // Padding 0 is a real case of its own, which is why a negative number selects the default
        // form. The default works out as 5: three widths of 40 and two gaps make 130, so the first
        // centre is -65 + 20 = -45.
        if (c.padding < 0) menu->alignItemsHorizontally();
        else menu->alignItemsHorizontallyWithPadding(c.padding);
    } else {
        if (c.padding < 0) menu->alignItemsVertically();
        else menu->alignItemsVerticallyWithPadding(c.padding);
    }
    // Positions are relative to the menu, so a centred row or column is balanced around 0 wherever
    // the menu stands.
    for (size_t i = 0; i < children.size(); ++i) {
        const Vec2 p = children[i]->position();
        EXPECT_FLOAT_EQ(c.horizontal ? p.x : p.y, c.expected[i]) << "child " << i;
        EXPECT_FLOAT_EQ(c.horizontal ? p.y : p.x, 0) << "child " << i;
    }
}

// Each expected value is a child's centre. In the mixed row the left edges are -55, -25 and 15,
// and adding half of 20, 30 and 40 gives -45, -10 and 35. Columns run downward, first child on
// top: from the top edges 49, 25 and -39, half of 20, 60 and 10 is taken away, giving 39, -5 and
// -44.
INSTANTIATE_TEST_SUITE_P(
    Layouts, Alignment,
    ::testing::Values(
        AlignCase{"ThreeWideDefaultPadding", true, -1, {{40, 10}, {40, 10}, {40, 10}}, {1, 1, 1}, {-45, 0, 45}},
        AlignCase{"ThreeWideNoPadding", true, 0, {{40, 10}, {40, 10}, {40, 10}}, {1, 1, 1}, {-40, 0, 40}},
        // widths 20, 30 (60 at half scale) and 40 with 10 between: 110 wide, from -55
        AlignCase{"MixedWidthsAndScales", true, 10, {{20, 5}, {60, 5}, {40, 5}}, {1, 0.5f, 1}, {-45, -10, 35}},
        AlignCase{"OneChild", true, 30, {{50, 5}}, {1}, {0}},
        AlignCase{"ThreeHighDefaultPadding", false, -1, {{10, 40}, {10, 40}, {10, 40}}, {1, 1, 1}, {45, 0, -45}},
        // heights 20, 60 (30 at double scale) and 10 with 4 between: 98 high, from +49 down
        AlignCase{"MixedHeightsAndScales", false, 4, {{5, 20}, {5, 30}, {5, 10}}, {1, 2, 1}, {39, -5, -44}}),
    [](const auto& info) { return std::string(info.param.name); });

// Layers ----------------------------------------------------------------------------------------

TEST_F(NodeWrapperTest, LayerAddForms) {
    ZebLayer* plain = ZebLayer::layerAdd(scene);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->parent(), scene);
    // kind() tells the variants apart: the form without colour makes a plain layer, and the forms
    // with colour values make a coloured one behind the same ZebLayer pointer.
    EXPECT_STREQ(plain->kind(), "Layer");
    EXPECT_EQ(plain->contentSize(), (Size{320, 480}));

    // The last of the four numbers is the opacity; the first three are red, green and blue.
    ZebLayer* tinted = ZebLayer::layerAdd(scene, 10, 20, 30, 40);
    ASSERT_NE(tinted, nullptr);
    EXPECT_STREQ(tinted->kind(), "LayerColor");
    EXPECT_EQ(tinted->color(), (engine::Color3B{10, 20, 30}));
    EXPECT_EQ(tinted->opacity(), 40);
    EXPECT_EQ(tinted->contentSize(), (Size{320, 480}));

    // Two more numbers replace the window-sized default with an explicit width and height.
    ZebLayer* sized = ZebLayer::layerAdd(scene, 0, 0, 0, 255, 100, 50);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(sized->contentSize(), (Size{100, 50}));
    sized->applyContentSize(70, 80);
    EXPECT_EQ(sized->contentSize(), (Size{70, 80}));
    EXPECT_EQ(sized->zOrder(), 0);
}

TEST_F(NodeWrapperTest, LayerConvertsWindowPointsIntoItsSpace) {
    ZebLayer* layer = ZebLayer::layerAdd(scene);
    layer->applyPosition(50, 60);
    // The layer's offset is taken away: (70, 100) - (50, 60) = (20, 40).
    const Vec2 p = layer->ZebconvertToNodeSpace(Vec2{70, 100});
    EXPECT_FLOAT_EQ(p.x, 20);
    EXPECT_FLOAT_EQ(p.y, 40);

    // Scaled by 2 around its centre (160, 240): the window point (160, 240) + (10, 20) * 2 maps
    // to the centre + (10, 20).
    layer->applyPosition(0, 0);
    // The position was reset first, so the scale is the one thing that shifts the result.
    // Converting back halves the distance from the centre: 180 is 20 to the right of 160, which
    // becomes 10.
    layer->applyScale(2);
    const Vec2 q = layer->ZebconvertToNodeSpace(Vec2{180, 280});
    EXPECT_FLOAT_EQ(q.x, 170);
    EXPECT_FLOAT_EQ(q.y, 260);
}

TEST_F(NodeWrapperTest, LayerTouchSwitch) {
    ZebLayer* layer = ZebLayer::layerAdd(scene);
    // A new layer does not take touches until it is told to, whereas a menu has them on from the
    // start.
    EXPECT_FALSE(layer->checkTouchEnabled());
    layer->setTouchEnabled(true);
    EXPECT_TRUE(layer->checkTouchEnabled());
}

// Arrays and strings ----------------------------------------------------------------------------

TEST_F(NodeWrapperTest, SetObjectsOfNullIsNull) {
    // A null first object means there is no array at all, not an empty one, so callers must be
    // ready for a null result.
    EXPECT_EQ(ZebArray::setObjects(nullptr, NULL), nullptr);
    // Whatever follows a null first object is not read.
    EXPECT_EQ(ZebArray::setObjects(nullptr, ZebString::stringWithFormat("x"), NULL), nullptr);
}

TEST_F(NodeWrapperTest, SetObjectsKeepsTheOrderAndRetains) {
    ZebString* a = ZebString::stringWithFormat("a");
    ZebString* b = ZebString::stringWithFormat("b");
    // The closing NULL ends the argument list. The function has no other way to know the count,
    // and without the NULL it would read past the arguments.
    ZebArray* array = ZebArray::setObjects(a, b, a, NULL);
    ASSERT_NE(array, nullptr);
    EXPECT_TRUE(engine::AutoreleasePool::current().contains(array));
    ASSERT_EQ(array->fetchObjectCount(), 3u);
    EXPECT_EQ(array->fetchObject(0), a);
    EXPECT_EQ(array->fetchObject(1), b);
    EXPECT_EQ(array->fetchObject(2), a);
    EXPECT_EQ(a->referenceCount(), 3u);  // the pool's and the array's two

    // An index past the end gives null and a log message, so a caller that does not check the
    // count must check the pointer.
    EXPECT_EQ(array->fetchObject(3), nullptr);
    EXPECT_TRUE(logContains("index 3 past the end"));
}

TEST_F(NodeWrapperTest, ArrayMadeByTheScenes) {
    // An array made with new is usable at once and belongs to its creator, hence the release at
    // the end. Arrays from setObjects are in the autorelease pool and must not be released this
    // way.
    auto* array = new ZebArray();
    array->setObject(ZebString::stringWithFormat("x"));
    // Null is dropped and not stored as an empty slot, so the count stays at 1 and later indexes
    // are not shifted.
    array->setObject(nullptr);
    EXPECT_EQ(array->fetchObjectCount(), 1u);
    array->release();
}

TEST_F(NodeWrapperTest, Strings) {
    ZebString* name = ZebString::stringWithFormat("char%d_happy_exp%d.png", 2, 3);
    ASSERT_NE(name, nullptr);
    EXPECT_STREQ(name->fetchstring(), "char2_happy_exp3.png");
    EXPECT_TRUE(engine::AutoreleasePool::current().contains(name));

    // Unlike stringWithFormat, string() hands over a reference that the caller owns: the object is
    // not in the pool, its count is 1, and it leaks unless it is released as below.
    ZebString* owned = ZebString::string("kept");
    EXPECT_STREQ(owned->fetchstring(), "kept");
    EXPECT_FALSE(engine::AutoreleasePool::current().contains(owned));
    EXPECT_EQ(owned->referenceCount(), 1u);
    owned->applystring("changed");
    EXPECT_STREQ(owned->fetchstring(), "changed");
    // Null is taken as the empty string, so fetchstring() still returns a usable pointer.
    owned->applystring(nullptr);
    EXPECT_STREQ(owned->fetchstring(), "");
    owned->release();

    // 5000 characters check that the formatted text is not cut to some fixed buffer length.
    const std::string longText(5000, 'z');
    EXPECT_EQ(std::string(ZebString::stringWithFormat("%s", longText.c_str())->fetchstring()), longText);
}

// Particles, frame animations, the texture cache -------------------------------------------------

TEST_F(NodeWrapperTest, ParticleAddPlacesTheSystemWhereAsked) {
    engine::ParticleSystem* steam = ZebParticle::particleAdd(scene, "Steam_Partical.plist", 10, 20);
    ASSERT_NE(steam, nullptr);
    EXPECT_EQ(steam->parent(), scene);
    EXPECT_EQ(steam->zOrder(), 0);
    EXPECT_EQ(steam->position(), (Vec2{10, 20}));  // not the position the file gives
    EXPECT_EQ(steam->pictureName(), "Steam_Partical.plist");

    // A missing particle file gives null and attaches nothing, unlike a missing picture for
    // ZebImage. The count of 1 below is the steam system added earlier.
    EXPECT_EQ(ZebParticle::particleAdd(scene, "no-such-particles.plist", 0, 0), nullptr);
    EXPECT_TRUE(logContains("no-such-particles.plist"));
    EXPECT_EQ(scene->childrenCount(), 1u);
}

TEST_F(NodeWrapperTest, ParticleChangeIsNotSupported) {
    // The call has no effect on any particle system; what can be checked is the log, which names
    // the class and the method.
    ZebParticle::particleChange("Steam_Partical.plist");
    ASSERT_TRUE(logContains("ZebParticle: particle change not implemented."));
    EXPECT_TRUE(logContains("ZebParticle"));
    EXPECT_TRUE(logContains("particleChange"));
}

TEST_F(NodeWrapperTest, FrameAnimationShowsTheFilesInOrder) {
    ZebArray* files = ZebArray::setObjects(ZebString::stringWithFormat("menu.png"),
                                           ZebString::stringWithFormat("Music11.png"),
                                           ZebString::stringWithFormat("BTN_Previous.png"), NULL);
    engine::Animate* animate = ZebFrameAnimation::applyFrame(0.1f, files);
    ASSERT_NE(animate, nullptr);
    ASSERT_EQ(animate->animation()->frames().size(), 3u);
    // The first argument is the time per frame, not the whole length: 3 frames of 0.1 s make 0.3
    // s.
    EXPECT_FLOAT_EQ(animate->duration(), 0.3f);

    ZebImage* sprite = ZebImage::imageAdd(scene, "setting.png", 0, 0);
    sprite->applyAction(animate);
    // The first picture appears as soon as the action runs, replacing setting.png without waiting
    // 0.1 s.
    frames(1);
    EXPECT_EQ(sprite->pictureName(), "menu.png");
    frames(8);  // 0.13 s
    EXPECT_EQ(sprite->pictureName(), "Music11.png");
    // This makes 21 frames, about 0.35 s, which is past the end. The finished action is gone, and
    // the sprite keeps the last picture instead of returning to setting.png.
    frames(12);
    EXPECT_EQ(sprite->fetchRunAction(), 0u);
    EXPECT_EQ(sprite->pictureName(), "BTN_Previous.png");
}

TEST_F(NodeWrapperTest, FrameAnimationSkipsWhatIsNotAFileName) {
    // One usable name, one object that is not a string and one file that does not exist: the last
    // two are skipped, leaving a single frame.
    ZebArray* files = ZebArray::setObjects(ZebString::stringWithFormat("menu.png"), engine::Node::create(),
                                           ZebString::stringWithFormat("no-such-picture.png"), NULL);
    engine::Animate* animate = ZebFrameAnimation::applyFrame(0.1f, files);
    ASSERT_NE(animate, nullptr);
    EXPECT_EQ(animate->animation()->frames().size(), 1u);
    // A null list gives a valid animation without frames, so the result can be passed to
    // applyAction without a null check.
    engine::Animate* empty = ZebFrameAnimation::applyFrame(0.1f, nullptr);
    ASSERT_NE(empty, nullptr);
    // Run, an animation without frames leaves the picture alone and ends.
    ZebImage* sprite = ZebImage::imageAdd(scene, "setting.png", 0, 0);
    sprite->applyAction(empty);
    frames(3);
    EXPECT_EQ(sprite->fetchRunAction(), 0u);
    EXPECT_EQ(sprite->pictureName(), "setting.png");
}

TEST_F(NodeWrapperTest, TextureCachePurges) {
    auto& cache = engine::TextureCache::instance();
    // The three textures differ in who holds them: setting.png is in use by this sprite, while the
    // other two are just loaded into the cache. The purges below depend on that difference.
    ZebImage* held = ZebImage::imageAdd(scene, "setting.png", 0, 0);
    ASSERT_NE(held, nullptr);
    ASSERT_NE(cache.addImage("menu.png"), nullptr);
    ASSERT_NE(cache.addImage("Music11.png"), nullptr);

    ZebMemoryManagement::releaseImageCatchForName("Music11.png");
    EXPECT_EQ(cache.textureForKey("Music11.png"), nullptr);
    // This drops textures that nothing outside the cache holds: menu.png goes, and setting.png
    // stays because the sprite still uses it.
    ZebMemoryManagement::releaseUnusedImageCatch();
    EXPECT_EQ(cache.textureForKey("menu.png"), nullptr);
    EXPECT_NE(cache.textureForKey("setting.png"), nullptr);

    // The report goes to the log. It counts one texture because the two calls before it removed
    // the others.
    ZebMemoryManagement::fetchImageCatchMemory();
    EXPECT_TRUE(logContains("setting.png"));
    EXPECT_TRUE(logContains("1 textures"));

    // This empties the cache even of textures in use. The sprite has its own reference, so its
    // picture survives although the cache no longer knows it.
    ZebMemoryManagement::releaseAllImageCatch();
    EXPECT_EQ(cache.count(), 0u);
    EXPECT_NE(held->texture(), nullptr);  // the sprite keeps what it shows
}

}  // namespace
