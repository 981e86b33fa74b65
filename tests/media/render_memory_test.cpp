// Drawing frame after frame, as a headless run that draws every frame does, holds its memory
// flat on both back ends.

#include <fstream>
#include <string>

#include "engine/actions/IntervalActions.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Sprite.h"
#include "render_support.h"

#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer's run-time (its header does not come with every compiler).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace rendertest {
namespace {

using engine::Color4B;
using engine::Scene;
using engine::Sprite;
using engine::Texture;
using engine::Vec2;

/// The memory the process holds, in bytes. Under the address sanitizer, resident memory mostly
/// tells how full its quarantine of freed blocks is, so there the blocks still in use count.
size_t heldBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return size_t(std::stoull(line.substr(6))) * 1024;
    return 0;
#endif
}

/// Full-screen pictures, a hundred turning sprites, particles and a label: every frame differs.
Scene* busyScene() {
    Scene* scene = Scene::create();
    Texture* back = Texture::createWithImage(
        makeImage(512, 512, [](int x, int y) { return Color4B{uint8_t(x / 2), uint8_t(y / 2), 160, 255}; }));
    for (int i = 0; i < 2; ++i) {
        Sprite* bg = Sprite::createWithTexture(back);
        bg->setPosition(Vec2{160, 240});
        bg->setScale(1.0f - i * 0.3f);
        bg->runAction(engine::RepeatForever::create(engine::RotateBy::create(3, i ? -360.0f : 360.0f)));
        scene->addChild(bg);
    }
    Texture* dot = Texture::createWithImage(makeImage(32, 32, patternTexel));
    for (int i = 0; i < 100; ++i) {
        Sprite* s = Sprite::createWithTexture(dot);
        s->setPosition(Vec2{float((i * 37) % 320), float((i * 53) % 480)});
        s->runAction(engine::RepeatForever::create(engine::RotateBy::create(1 + i % 3, 360)));
        scene->addChild(s);
    }
    for (const Vec2 at : {Vec2{100, 150}, Vec2{220, 330}}) {
        engine::ParticleSystem* p = engine::ParticleSystem::create("Glodstar.plist");
        if (!p) {
            ADD_FAILURE() << "the particle file of the pack does not load";
            break;
        }
        p->setPosition(at);
        scene->addChild(p);
    }
    if (engine::Label* label = engine::Label::create("Splashkin 1234", "Arial", 28)) {
        label->setPosition(Vec2{160, 440});
        scene->addChild(label);
    }
    return scene;
}

class DrawingMemoryTest : public RenderBackendTest {};

TEST_P(DrawingMemoryTest, HundredsOfFramesHoldTheirMemoryFlat) {
    useView(640, 960);
    engine::OffscreenFrame& offscreen = useRenderer(GetParam());
    engine::Director& director = engine::Director::instance();
    director.setRenderer(&offscreen.renderer());
    director.runWithScene(busyScene());
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) engine::runFrame(director, offscreen.renderer(), 1.0f / 60);
    };
    // Two seconds: textures uploaded, particle pools full, the driver's buffers grown to a frame.
    frames(120);
    const size_t early = heldBytes();
    ASSERT_GT(early, 0u);
    frames(300);
    const size_t late = heldBytes();
    // The frames themselves drew something (the particles and sprites of the scene).
    const auto frame = offscreen.captureFrame();
    ASSERT_TRUE(frame.has_value());
    EXPECT_FALSE(regionIs(*frame, 0, 0, 640, 960, Color4B{0, 0, 0, 255}));
    // A leak of 20 kB a frame would show as 6 MB here.
    constexpr size_t kMargin = 6u << 20;
    EXPECT_LE(late, early + kMargin) << "held " << early / 1024 << " kB after 120 frames and " << late / 1024
                                     << " kB after 420";
    director.setRenderer(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Backends, DrawingMemoryTest, allBackends(), BackendName());

}  // namespace
}  // namespace rendertest
