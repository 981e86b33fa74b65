// Particle systems: loading emitter files (embedded or named pictures), emission, the physics
// of both modes, seeded repeatability, colours set after loading, and drawing.

#include <gtest/gtest.h>

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/Image.h"
#include "engine/assets/TextureCache.h"
#include "engine/assets/Texture.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"
#include "engine/nodes/ParticleSystem.h"
#include "engine/nodes/Renderer.h"
#include "media/render_support.h"

namespace {

using engine::BlendFunc;
using engine::Color4F;
using engine::Dictionary;
using engine::ParticleSystem;
using engine::Vec2;

/// Records what a system asks the renderer to draw.
class TriangleRecorder : public engine::Renderer {
public:
    void drawQuad(const engine::AffineTransform&, const engine::TexturedQuad&) override {}
    void fillRect(const engine::AffineTransform&, const engine::Rect&, engine::Color4B) override {}
    void drawTriangles(const engine::AffineTransform& toWindow, const engine::Texture* texture,
                       const BlendFunc& blend, const engine::Vertex2D* vertices, size_t vertexCount,
                       const int* indices, size_t indexCount) override {
        // calls counts every batch, while the other fields keep only the latest one, since
        // assign() replaces what was there.
        ++calls;
        lastTexture = texture;
        lastBlend = blend;
        // Copied, so that a test can look at the batch after the visit has returned. The
        // parameters hide the members of the same name, hence this->.
        this->vertices.assign(vertices, vertices + vertexCount);
        this->indices.assign(indices, indices + indexCount);
        this->toWindow = toWindow;
    }
    int calls = 0;
    const engine::Texture* lastTexture = nullptr;
    BlendFunc lastBlend;
    std::vector<engine::Vertex2D> vertices;
    std::vector<int> indices;
    engine::AffineTransform toWindow;
};

/// The text as gzip, in base64, as emitter files embed pictures.
std::string gzipBase64(const std::string& data) {
    z_stream zs{};
    // Adding 16 to the window size of 15 makes zlib write a gzip header and trailer instead of its
    // own.
    deflateInit2(&zs, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
    // deflateBound() gives the worst case, so the single deflate() call with Z_FINISH has room for
    // everything; the string is cut to the bytes written afterwards.
    std::string packed(deflateBound(&zs, data.size()) + 32, '\0');
    // zlib takes a non-const input pointer but only reads through it.
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = reinterpret_cast<Bytef*>(packed.data());
    zs.avail_out = static_cast<uInt>(packed.size());
    deflate(&zs, Z_FINISH);
    packed.resize(zs.total_out);
    deflateEnd(&zs);
    static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Every three bytes become four characters of six bits each. A short last group is padded: the
    // single byte 0x66 gives 25 and 32, so "Zg==".
    for (size_t i = 0; i < packed.size(); i += 3) {
        uint32_t v = uint8_t(packed[i]) << 16;
        if (i + 1 < packed.size()) v |= uint8_t(packed[i + 1]) << 8;
        if (i + 2 < packed.size()) v |= uint8_t(packed[i + 2]);
        out += abc[(v >> 18) & 63];
        out += abc[(v >> 12) & 63];
        out += i + 1 < packed.size() ? abc[(v >> 6) & 63] : '=';
        out += i + 2 < packed.size() ? abc[v & 63] : '=';
    }
    return out;
}

/// A w x h opaque PNG's bytes.
std::string pngBytes(int w, int h) {
    engine::Image image(w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4, 0xFF));
    auto bytes = image.encodePNG();
    // An image that can't be encoded gives an empty string.
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

class ParticleTest : public rendertest::RenderTest {
protected:
    void SetUp() override {
        RenderTest::SetUp();
        // Emission draws on the shared random source, so a fixed seed makes each test see the same
        // particles on every run.
        engine::seedRandom(1234);
        scene = engine::Scene::create();
        engine::Director::instance().runWithScene(scene);
    }
    /// A gravity-mode emitter with no randomness, set up in code.
    ParticleSystem* plainEmitter(unsigned total, float life) {
        ParticleSystem* ps = ParticleSystem::createWithTotalParticles(total);
        ps->setLife(life);
        // The total divided by the life makes particles die as fast as they are born once the
        // system is full: 50 particles of 0.5 s need 100 a second.
        ps->setEmissionRate(float(total) / life);
        ps->setStartSize(10);
        ps->setEndSize(10);
        // Start and end match in size and colour, so a particle's age makes no difference unless a
        // test changes one of them.
        ps->setStartColor(Color4F{1, 1, 1, 1});
        ps->setEndColor(Color4F{1, 1, 1, 1});
        return ps;
    }
    engine::Scene* scene = nullptr;
};

TEST_F(ParticleTest, FileWithAnEmbeddedPictureLoadsItsSettings) {
    ParticleSystem* ps = ParticleSystem::create("Glodstar.plist");
    ASSERT_NE(ps, nullptr);
    EXPECT_STREQ(ps->kind(), "ParticleSystem");
    EXPECT_EQ(ps->pictureName(), "Glodstar.plist");
    ASSERT_NE(ps->texture(), nullptr) << "the embedded gzip + base64 picture did not load";
    EXPECT_EQ(ps->texture()->pixelsWide(), 64);
    EXPECT_EQ(ps->texture()->pixelsHigh(), 64);
    // The embedded picture goes into the shared cache under the texture name, not the name of the
    // emitter file, which is how a second system finds it.
    EXPECT_EQ(engine::TextureCache::instance().textureForKey("Glodstar_texture.png"), ps->texture());
    EXPECT_EQ(ps->emitterMode(), ParticleSystem::Mode::Gravity);
    EXPECT_EQ(ps->totalParticles(), 120u);
    EXPECT_FLOAT_EQ(ps->duration(), 0.8f);
    EXPECT_FLOAT_EQ(ps->life(), 1.2f);
    // Matches the total divided by the life: 120 / 1.2 = 100.
    EXPECT_FLOAT_EQ(ps->emissionRate(), 100.0f);
    EXPECT_EQ(ps->gravity(), Vec2(0, -100));
    EXPECT_EQ(ps->blendFunc(), BlendFunc::additive());
    EXPECT_EQ(ps->startColor(), (Color4F{1.0f, 0.85f, 0.2f, 1.0f}));
    EXPECT_EQ(ps->endColor(), (Color4F{1.0f, 0.6f, 0.0f, 0.0f}));
    EXPECT_EQ(ps->posVar(), Vec2(40, 40));
    EXPECT_EQ(ps->anchorPoint(), Vec2(0.5f, 0.5f));
    // A second system from the same file shares the picture.
    EXPECT_EQ(ParticleSystem::create("Glodstar.plist")->texture(), ps->texture());
}

TEST_F(ParticleTest, EmbeddedPictureSystemEmitsThenStopsAndStaysInTheTree) {
    ParticleSystem* ps = ParticleSystem::create("Glodstar.plist");
    ASSERT_NE(ps, nullptr);
    ps->setPosition(160, 240);
    scene->addChild(ps);
    frames(1);
    frames(12);  // 0.2 s at 100 a second
    EXPECT_TRUE(ps->isActive());
    // 0.2 s at 100 a second gives about 20 particles; the margin of 5 leaves room for the first
    // frame and for rounding.
    EXPECT_GE(ps->particleCount(), 15u);
    EXPECT_LE(ps->particleCount(), 25u);
    frames(60);  // past the 0.8 s duration
    // The system has stopped emitting after 73 frames, about 1.2 s, but particles born near the
    // 0.8 s mark are still alive.
    EXPECT_FALSE(ps->isActive());
    EXPECT_GT(ps->particleCount(), 0u);
    frames(120);  // the longest life is 1.6 s
    EXPECT_EQ(ps->particleCount(), 0u);
    // An empty system stays a child unless auto-removal is on, so it can be restarted in place.
    EXPECT_EQ(ps->parent(), scene);
    // Restarting emits again.
    ps->resetSystem();
    // Six frames are 0.1 s, enough for about ten new particles.
    frames(6);
    EXPECT_TRUE(ps->isActive());
    EXPECT_GT(ps->particleCount(), 0u);
}

TEST_F(ParticleTest, FileNamingAPictureFileUsesIt) {
    ParticleSystem* ps = ParticleSystem::create("Steam_Partical.plist");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->texture(), nullptr);
    EXPECT_EQ(ps->texture()->fileName(), "Particle_Soft.png");
    EXPECT_EQ(ps->duration(), ParticleSystem::kDurationInfinity);
    EXPECT_EQ(ps->position(), Vec2(180, 205));  // the emitter position of the file
    EXPECT_EQ(ps->blendFunc(), BlendFunc::alphaNonPremultiplied());
    scene->addChild(ps);
    // 600 frames are 10 s. A finite system would be over, and one without an upper bound would
    // have passed its total.
    frames(600);  // an endless system keeps going
    EXPECT_TRUE(ps->isActive());
    EXPECT_GT(ps->particleCount(), 20u);
    EXPECT_LE(ps->particleCount(), ps->totalParticles());
}

TEST_F(ParticleTest, BadFilesAreRefusedOrLoggedWithoutACrash) {
    EXPECT_EQ(ParticleSystem::create("No_Such_Particle.plist"), nullptr);
    EXPECT_TRUE(logContains("No_Such_Particle.plist"));

    // The last row overwrites bytes 16 to 23 of a small PNG, where the header keeps width and
    // height with the high byte first: 0x7530 is 30000 and 0x4e20 is 20000. The length of 8 is
    // given because the string contains zero bytes. A picture 4097 wide is just one pixel past the
    // limit.
    struct Case {
        const char* what;
        std::string data;
        // Null where naming the emitter file in the log is enough.
        const char* reason = nullptr;  // what the line says, when it matters
    } cases[] = {
        {"not base64", "@@@@"},
        {"gzip that is cut short", "H4sIAAAAAAACAwEPBvD5iVBORw0KGgoAAAANSUhEUgAAAEAAAABA"},
        {"base64 of no picture", "aGVsbG8gd29ybGQ="},
        // 40 MB of zeros in a few kB
        {"a picture that inflates past the limit", gzipBase64(std::string(40u << 20, '\0')), "too large"},
        {"a picture wider than 4096", gzipBase64(pngBytes(4097, 1)), "4097 x 1 pixels is larger than 4096 on a side"},
        {"a header claiming 30000 x 20000",
         gzipBase64(pngBytes(3, 2).replace(16, 8, std::string("\0\0\x75\x30\0\0\x4e\x20", 8))),
         "30000 x 20000 pixels is larger than 4096 on a side"},
    };
    for (const auto& c : cases) {
        // Starts each case with an empty log, so a line from the case before can't satisfy its
        // checks.
        logs_.clear();
        Dictionary* d = Dictionary::create();
        d->setObject(engine::String::create("50"), "maxParticles");
        d->setObject(engine::String::create("1"), "particleLifespan");
        d->setObject(engine::String::create("10"), "startParticleSize");
        d->setObject(engine::String::create("Broken_texture.png"), "textureFileName");
        d->setObject(engine::String::create(c.data), "textureImageData");
        ParticleSystem* ps = ParticleSystem::createWithDictionary(d, "broken.plist");
        // A broken picture costs only the texture; the system itself is still created.
        ASSERT_NE(ps, nullptr) << c.what;
        EXPECT_EQ(ps->texture(), nullptr) << c.what;
        EXPECT_TRUE(logContains("broken.plist")) << c.what;
        if (c.reason) {
            EXPECT_TRUE(logContains(c.reason)) << c.what;
        }
        // Still runs, drawing untextured squares.
        scene->addChild(ps);
    }
    frames(30);
    TriangleRecorder rec;
    // All the systems draw into one recorder, so the checks below look at the last batch drawn.
    scene->visit(rec, engine::AffineTransform::identity());
    EXPECT_EQ(rec.lastTexture, nullptr);
    EXPECT_GT(rec.indices.size(), 0u);
}

TEST_F(ParticleTest, NumbersOutOfRangeAreLoggedWithFileAndKeyAndTheFallbackUsed) {
    // The values fail in different ways. 4294967336 is 2^32 + 40, so cutting it to 32 bits would
    // pass it off as a harmless 40. 1e39 fits a double but not a float, and -1e400 fits neither.
    // Others are no number at all, or a number the key has no use for, such as emitter type 7.
    struct Case {
        const char* key;
        const char* text;
        // Returns a double, so one table can hold counts, floats and enum values.
        std::function<double(const ParticleSystem&)> read;
        // The fallback depends on the key: most give 0, but a life of 0 would show nothing, so it
        // becomes 1, and a bad duration means endless.
        double expected;
    } cases[] = {
        {"maxParticles", "4294967336", [](const ParticleSystem& p) { return p.totalParticles(); }, 0},
        {"maxParticles", "-5", [](const ParticleSystem& p) { return p.totalParticles(); }, 0},
        {"speed", "1e39", [](const ParticleSystem& p) { return p.speed(); }, 0},
        {"gravityy", "-1e400", [](const ParticleSystem& p) { return p.gravity().y; }, 0},
        {"startParticleSize", "nan", [](const ParticleSystem& p) { return p.startSize(); }, 0},
        {"angle", "ninety", [](const ParticleSystem& p) { return p.angle(); }, 0},
        {"particleLifespan", "-2", [](const ParticleSystem& p) { return p.life(); }, 1},
        {"duration", "inf", [](const ParticleSystem& p) { return p.duration(); }, ParticleSystem::kDurationInfinity},
        {"emitterType", "7", [](const ParticleSystem& p) { return double(p.emitterMode()); }, 0},
        {"blendFuncSource", "-1", [](const ParticleSystem& p) { return p.blendFunc().src; }, BlendFunc::kSrcAlpha},
    };
    // Builds a valid set of numbers, then puts the case's value in. Null for the key leaves the
    // set as it is.
    auto settings = [](const char* key, const char* text) {
        Dictionary* d = Dictionary::create();
        d->setObject(engine::String::create("50"), "maxParticles");
        d->setObject(engine::String::create("0.5"), "particleLifespan");
        d->setObject(engine::String::create("12.5"), "speed");
        d->setObject(engine::String::create("10"), "startParticleSize");
        d->setObject(engine::String::create("1"), "startColorAlpha");
        d->setObject(engine::String::create("1"), "finishColorAlpha");
        // Set last, so it replaces the good value where the key is already there, as with speed,
        // and adds it where it is not, as with gravityy.
        if (key) d->setObject(engine::String::create(text), key);
        return d;
    };
    // In range, the numbers are read as written.
    ParticleSystem* good = ParticleSystem::createWithDictionary(settings(nullptr, nullptr), "good.plist");
    ASSERT_NE(good, nullptr);
    EXPECT_EQ(good->totalParticles(), 50u);
    EXPECT_FLOAT_EQ(good->life(), 0.5f);
    EXPECT_FLOAT_EQ(good->speed(), 12.5f);
    // The good file must not cause a single complaint, or the log checks below would mean little.
    EXPECT_FALSE(logContains("PropertyList"));

    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.text);
        logs_.clear();
        ParticleSystem* ps = ParticleSystem::createWithDictionary(settings(c.key, c.text), "hostile.plist");
        ASSERT_NE(ps, nullptr);
        EXPECT_DOUBLE_EQ(c.read(*ps), c.expected);
        // File, key and value must stand in the same line; spread over several lines they would
        // not count.
        EXPECT_TRUE(std::any_of(logs_.begin(), logs_.end(), [&](const std::string& line) {
            return line.find("hostile.plist") != std::string::npos && line.find(c.key) != std::string::npos &&
                   line.find(c.text) != std::string::npos;
        })) << "one line names the file, the key and the value";
    }

    // A negative life span falls back to a visible emitter.
    ParticleSystem* ps = ParticleSystem::createWithDictionary(settings("particleLifespan", "-2"), "hostile.plist");
    scene->addChild(ps);
    frames(30);
    EXPECT_GT(ps->particleCount(), 0u);
}

TEST_F(ParticleTest, SameSeedSameParticles) {
    auto run = [this](uint32_t seed) {
        // Seeding comes before the system is created, so every random number it uses comes from
        // the same point in the sequence.
        engine::seedRandom(seed);
        ParticleSystem* ps = ParticleSystem::create("Glodstar.plist");
        scene->addChild(ps);
        frames(30);
        std::vector<float> values;
        // Positions, sizes and one colour channel are taken in storage order, so the order of the
        // particles has to repeat as well.
        for (const auto& p : ps->particles()) {
            values.push_back(p.pos.x);
            values.push_back(p.pos.y);
            values.push_back(p.size);
            values.push_back(p.color.g);
        }
        // Otherwise the next run would step two systems drawing on the same random source, and the
        // results could not match.
        ps->removeFromParentAndCleanup(true);
        return values;
    };
    const auto first = run(42);
    // Two empty lists would also be equal, so the first run must have something in it.
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(run(42), first);
    // Shows that the seed really reaches the particles and that the match above is not just
    // constant output.
    EXPECT_NE(run(43), first);
}

// What the cap burst does: the colours are replaced after loading, variance and all.
TEST_F(ParticleTest, StartAndEndColoursSetAfterLoadingColourNewParticles) {
    ParticleSystem* ps = ParticleSystem::create("Colorful_Parti.plist");
    ASSERT_NE(ps, nullptr);
    ASSERT_NE(ps->texture(), nullptr);
    const Color4F cap{0.79f, 0.18f, 0.0f, 1.0f};
    ps->setStartColor(cap);
    ps->setEndColor(cap);
    // Without this the file's own variance would still scatter the new colours around the ones set
    // here.
    ps->setStartColorVar(Color4F{0, 0, 0, 0});
    ps->setEndColorVar(Color4F{0, 0, 0, 0});
    scene->addChild(ps);
    frames(20);
    ASSERT_GT(ps->particleCount(), 0u);
    for (const auto& p : ps->particles()) {
        // Start and end colours are the same, so a particle must show the cap's colour at any age.
        EXPECT_NEAR(p.color.r, cap.r, 1e-4);
        EXPECT_NEAR(p.color.g, cap.g, 1e-4);
        EXPECT_NEAR(p.color.b, cap.b, 1e-4);
        EXPECT_NEAR(p.color.a, cap.a, 1e-4);
    }
}

TEST_F(ParticleTest, GravityModeMovesByVelocityAndGravity) {
    ParticleSystem* ps = plainEmitter(1, 10);
    ps->setSpeed(100);
    ps->setAngle(0);  // to the right
    ps->setGravity(Vec2(0, -20));
    // At 1000 a second about 16 particles are due in the first frame; the total of 1 holds it to a
    // single one, born at once.
    ps->setEmissionRate(1000);
    ps->setEndSize(30);
    scene->addChild(ps);
    frames(1);  // the particle is born this frame
    ASSERT_EQ(ps->particleCount(), 1u);
    // A copy, since the later frames change the particle in place.
    const auto born = ps->particles()[0];
    frames(60);
    const auto& p = ps->particles()[0];
    // One second later: 100 points to the right, and falling.
    EXPECT_NEAR(p.pos.x - born.pos.x, 100, 1);
    // Half of 20 times one second squared is 10 down. The margin allows for the error of moving in
    // steps of 1/60 s.
    EXPECT_NEAR(p.pos.y - born.pos.y, -10, 1.5);
    // The size grows by 20 over 10 s, 2 a second. The frame of birth counts too, so 61 frames have
    // passed: 10 + 2 * 61 / 60, about 12.03.
    EXPECT_NEAR(p.size, 10 + 20.0f / 10 * (61.0f / 60), 0.2);
    EXPECT_NEAR(p.timeToLive, 10 - 61.0f / 60, 1e-3);
}

TEST_F(ParticleTest, RadiusModeTurnsAndShrinksTowardsTheEndRadius) {
    ParticleSystem* ps = plainEmitter(1, 2);
    ps->setEmitterMode(ParticleSystem::Mode::Radius);
    ps->setStartRadius(100);
    ps->setEndRadius(0);
    ps->setRotatePerSecond(90);
    ps->setEmissionRate(1000);
    scene->addChild(ps);
    frames(1);
    ASSERT_EQ(ps->particleCount(), 1u);
    frames(60);
    const auto& p = ps->particles()[0];
    // The radius shrinks by 100 / 2 = 50 a second, so after 61 frames it is about 49.2.
    EXPECT_NEAR(p.pos.length(), 100 - 50 * (61.0f / 60), 0.5);  // halfway through a 2 s life
    // In this mode the position follows from the radius and the angle, so its distance from the
    // centre must equal the radius.
    EXPECT_NEAR(p.radius, p.pos.length(), 1e-3);
}

TEST_F(ParticleTest, StopLetsParticlesDieAndAutoRemoveTakesTheSystemAway) {
    ParticleSystem* ps = plainEmitter(50, 0.5f);
    scene->addChild(ps);
    frames(10);
    ASSERT_GT(ps->particleCount(), 0u);
    ps->stopSystem();
    // Taken after stopping and before the next frame, so any growth would have to come from new
    // particles.
    const size_t before = ps->particleCount();
    frames(1);
    EXPECT_LE(ps->particleCount(), before);  // none are added
    EXPECT_FALSE(ps->isActive());
    ps->setAutoRemoveOnFinish(true);
    {
        // The system removes itself from its parent below. This reference keeps it alive, so that
        // ps can still be read.
        engine::RefPtr<ParticleSystem> keep(ps);
        // 40 frames are about 0.67 s, longer than the 0.5 s life of the youngest particle.
        frames(40);
        EXPECT_EQ(ps->particleCount(), 0u);
        EXPECT_EQ(ps->parent(), nullptr);
    }
}

TEST_F(ParticleTest, FreeParticlesStayBehindWhenTheEmitterMovesGroupedOnesFollow) {
    ParticleSystem* ps = plainEmitter(1, 10);
    ps->setEmissionRate(1000);
    ps->setPosition(100, 100);
    scene->addChild(ps);
    frames(1);
    ASSERT_EQ(ps->particleCount(), 1u);
    ps->setPosition(33000, 91500);  // parked off screen, as the bath's shower is
    TriangleRecorder rec;
    scene->visit(rec, engine::AffineTransform::identity());
    ASSERT_EQ(rec.vertices.size(), 4u);
    // Averages the four corners after the recorded transform. It reads the recorder at the time of
    // the call, so it gives the new centre after each visit.
    auto windowCentre = [&] {
        Vec2 c;
        for (const auto& v : rec.vertices) c += rec.toWindow.apply(v.position);
        return c / 4;
    };
    // The particle was born with the emitter at (100, 100) and is still drawn there, though the
    // emitter is now far away.
    EXPECT_NEAR(windowCentre().x, 100, 0.01);
    EXPECT_NEAR(windowCentre().y, 100, 0.01);
    ps->setPositionType(ParticleSystem::PositionType::Grouped);
    scene->visit(rec, engine::AffineTransform::identity());
    // The same particle, not a new one: only the position type has changed, and now it is drawn
    // along with the emitter.
    EXPECT_NEAR(windowCentre().x, 33000, 0.5);
}

TEST_F(ParticleTest, DrawsOneQuadPerParticleWithTheFilesBlendFunction) {
    ParticleSystem* ps = ParticleSystem::create("Glodstar.plist");
    ps->setPosition(160, 240);
    scene->addChild(ps);
    frames(10);
    TriangleRecorder rec;
    scene->visit(rec, engine::AffineTransform::identity());
    // All particles go out in a single batch, however many there are.
    EXPECT_EQ(rec.calls, 1);
    EXPECT_EQ(rec.lastTexture, ps->texture());
    EXPECT_EQ(rec.lastBlend, BlendFunc::additive());
    EXPECT_EQ(rec.vertices.size(), 4 * ps->particleCount());
    // Two triangles per quad, which share two of its four corners.
    EXPECT_EQ(rec.indices.size(), 6 * ps->particleCount());
    for (int i : rec.indices) {
        EXPECT_GE(i, 0);
        EXPECT_LT(i, int(rec.vertices.size()));
    }
    // Each quad is as large as its particle.
    const auto& p = ps->particles()[0];
    // Corners 0 and 2 lie opposite each other, so their distance is the diagonal, size times the
    // square root of 2, however the quad is turned.
    EXPECT_NEAR(rec.vertices[0].position.distance(rec.vertices[2].position), p.size * std::sqrt(2.0f), 1e-3);
}

// The batch's indices name each quad's own four corners as the count grows and shrinks.
TEST_F(ParticleTest, IndicesFollowTheQuadCountFromFrameToFrame) {
    ParticleSystem* ps = plainEmitter(40, 0.5f);
    scene->addChild(ps);
    // Compares the whole index list with one built from the particle count, so indices left from a
    // larger or smaller frame would show.
    auto expectQuadIndices = [&](const char* when) {
        TriangleRecorder rec;
        scene->visit(rec, engine::AffineTransform::identity());
        const size_t quads = ps->particleCount();
        ASSERT_GT(quads, 0u) << when;
        ASSERT_EQ(rec.vertices.size(), 4 * quads) << when;
        std::vector<int> expected;
        // Each quad's six indices start at four times its number: 0, 1, 2, 0, 2, 3 for the first
        // and 4, 5, 6, 4, 6, 7 for the second.
        for (int k = 0; k < int(quads); ++k)
            for (int i : {0, 1, 2, 0, 2, 3}) expected.push_back(4 * k + i);
        EXPECT_EQ(rec.indices, expected) << when;
    };
    // At 40 / 0.5 = 80 a second, three frames give about 4 particles, and the 20 after that about
    // 30 in all, with none dead yet.
    frames(3);
    expectQuadIndices("a few");
    const size_t few = ps->particleCount();
    frames(20);
    ASSERT_GT(ps->particleCount(), few);
    expectQuadIndices("more");
    const size_t most = ps->particleCount();
    ps->stopSystem();
    // 0.4 s after the stop the particles older than 0.5 s are gone, but the youngest are still
    // there to be drawn.
    frames(24);
    ASSERT_LT(ps->particleCount(), most);
    expectQuadIndices("fewer again");
}

// Real pixels: the burst lights up the frame around the emitter and nowhere far from it.
TEST_F(ParticleTest, RunningSystemLightsTheFrameAroundTheEmitter) {
    useView(320, 480);
    useRenderer(rendertest::Backend::Software);
    ParticleSystem* ps = ParticleSystem::create("Glodstar.plist");
    ps->setPosition(160, 240);
    scene->addChild(ps);
    // A third of a second at 100 a second gives about 33 particles, while the system is still
    // emitting.
    frames(20);
    const engine::Image frame = draw(scene);
    ASSERT_FALSE(frame.empty());
    int lit = 0, litFar = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int x = 0; x < frame.width(); ++x) {
            const auto c = rendertest::atBottomLeft(frame, x, y);
            if (c.r > 60) {
                ++lit;
                // The corners of the view are about 288 points from the emitter, so there are
                // pixels beyond 220 that could light up by mistake.
                if (Vec2(float(x), float(y)).distance(Vec2(160, 240)) > 220) ++litFar;
            }
        }
    EXPECT_GT(lit, 500);
    EXPECT_EQ(litFar, 0);
}

}  // namespace
