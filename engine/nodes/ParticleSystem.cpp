/*
 * Builds particle emitters from property lists or from code, simulates them and draws them as one
 * batch of quads. Loading sizes the pool first, then reads the settings, derives the emission rate
 * from pool and life, and finds a picture by name or from embedded data. Each update emits first,
 * then ages and moves the live particles, and may end by removing the node from its parent.
 * Drawing only reads the particles: it places them according to the position type and rebuilds the
 * vertices. Random draws follow a fixed order, because a seeded run has to repeat exactly.
 */
#include "engine/nodes/ParticleSystem.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <optional>

#include "engine/assets/FileUtils.h"
#include "engine/assets/Image.h"
#include "engine/assets/PropertyList.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/base/Value.h"

namespace engine {

namespace {

// Limits on what a data file may ask for: particle count, and the size of an embedded picture
// once inflated (a small file must not be able to claim gigabytes).
constexpr unsigned kMaxParticles = 20000;
// 32 MiB, checked after each chunk is appended, so the buffer passes it by less than one 16 KiB
// chunk before inflating stops.
constexpr size_t kMaxInflatedBytes = 32u << 20;
float boundedSize(float size) {
    // The finite test comes first because std::clamp would let a NaN through. Infinity also
    // becomes 0, while a finite 1e7 becomes 4096.
    return std::isfinite(size) ? std::clamp(size, 0.0f, ParticleSystem::kMaxParticleSize) : 0.0f;
}

float radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }
float clamp01(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f; }
float finiteOr(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Turns base64 text into bytes, skipping blanks and line breaks; nullopt on a foreign character or
// on data after '='. Each character adds 6 bits to acc, and a byte leaves as soon as 8 are
// waiting. "TQ==" gives 19 and 16, so acc is 1232 with 12 bits; shifting by 4 yields 77, and the 4
// bits left over are dropped. Empty text gives an empty vector, not a failure.
std::optional<std::vector<uint8_t>> decodeBase64(const std::string& text) {
    static const auto table = [] {
        std::array<int8_t, 256> t{};
        t.fill(-1);
        const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(alphabet[i])] = static_cast<int8_t>(i);
        return t;
    }();
    std::vector<uint8_t> out;
    out.reserve(text.size() * 3 / 4);
    uint32_t acc = 0;
    int bits = 0;
    bool padding = false;
    for (unsigned char c : text) {
        if (c == ' ' || c == '\n' || c == '\r' || c == '\t') continue;
        if (c == '=') { padding = true; continue; }
        if (padding || table[c] < 0) return std::nullopt;  // data after padding, or not base64
        // Old bits shifted out at the top of acc do no harm: it is unsigned, and at most 4 unread
        // bits are carried from one character to the next.
        acc = (acc << 6) | static_cast<uint32_t>(table[c]);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((acc >> bits) & 0xFF));
        }
    }
    return out;
}

// gzip or zlib streams are inflated; anything else is taken to be the picture itself.
std::optional<std::vector<uint8_t>> inflateIfCompressed(const std::vector<uint8_t>& in, std::string* error) {
    const bool gzip = in.size() >= 2 && in[0] == 0x1F && in[1] == 0x8B;
    // A zlib header has 8 (deflate) in the low half of its first byte, and its two bytes read as
    // one big-endian number divide by 31: 0x78 0x9C is 30876, or 31 * 996. A PNG starts with 0x89,
    // whose low half is 9, so it is passed through untouched.
    const bool zlib = in.size() >= 2 && (in[0] & 0x0F) == 8 && ((in[0] << 8) | in[1]) % 31 == 0;
    if (!gzip && !zlib) return in;
    z_stream zs{};
    // 15 is the largest window, and adding 32 makes zlib tell gzip from zlib by the header, so one
    // path serves both. From here on every exit has to call inflateEnd, or zlib's internal state
    // leaks.
    if (inflateInit2(&zs, 15 + 32) != Z_OK) {
        *error = "cannot start inflating";
        return std::nullopt;
    }
    std::vector<uint8_t> out;
    // The cast is needed because next_in is not const in zlib's default declaration; inflate only
    // reads from it.
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = static_cast<uInt>(in.size());
    int ret = Z_OK;
    uint8_t chunk[16384];
    while (ret != Z_STREAM_END) {
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        ret = inflate(&zs, Z_NO_FLUSH);
        if (ret != Z_OK && ret != Z_STREAM_END) {
            *error = zs.msg ? zs.msg : "corrupt compressed data";
            inflateEnd(&zs);
            return std::nullopt;
        }
        out.insert(out.end(), chunk, chunk + (sizeof chunk - zs.avail_out));
        if (out.size() > kMaxInflatedBytes) {
            *error = "embedded picture too large";
            inflateEnd(&zs);
            return std::nullopt;
        }
        // No input left and room still in the chunk means the stream stopped before its end
        // marker. If the chunk is full, more output may be pending inside zlib, so the loop goes
        // round once more instead of failing here.
        if (ret == Z_OK && zs.avail_in == 0 && zs.avail_out != 0) {
            *error = "compressed data ends early";
            inflateEnd(&zs);
            return std::nullopt;
        }
    }
    inflateEnd(&zs);
    return out;
}

Color4F randomColor(const Color4F& base, const Color4F& var) {
    // Drawn in a fixed order (r, g, b, a) so a seeded run repeats exactly.
    const float r = clamp01(base.r + var.r * randomMinus1To1());
    const float g = clamp01(base.g + var.g * randomMinus1To1());
    const float b = clamp01(base.b + var.b * randomMinus1To1());
    const float a = clamp01(base.a + var.a * randomMinus1To1());
    return Color4F{r, g, b, a};
}

}  // namespace

ParticleSystem* ParticleSystem::create(const std::string& plistFile) {
    return createAutoreleasedWith<ParticleSystem>(
        [&](ParticleSystem& ps) { return ps.initWithFile(plistFile); });
}

ParticleSystem* ParticleSystem::createWithDictionary(Dictionary* dictionary, const std::string& name) {
    return createAutoreleasedWith<ParticleSystem>(
        [&](ParticleSystem& ps) { return ps.initWithDictionary(dictionary, name); });
}

ParticleSystem* ParticleSystem::createWithTotalParticles(unsigned n) {
    return createAutoreleasedWith<ParticleSystem>(
        [&](ParticleSystem& ps) { return ps.initWithTotalParticles(n); });
}

ParticleSystem::ParticleSystem() { anchorPoint_ = Vec2(0.5f, 0.5f); }

// Assigning null gives up the reference held on the texture.
ParticleSystem::~ParticleSystem() { assignRetained(texture_, static_cast<Texture*>(nullptr)); }

// Shared first step of every way to create a system. It resets the emission state but not the
// settings, so callers configure the emitter after it.
bool ParticleSystem::initWithTotalParticles(unsigned n) {
    if (!Node::init()) return false;
    setTotalParticles(n);
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    scheduleUpdate();  // paused until the system joins a running scene
    return true;
}

bool ParticleSystem::initWithFile(const std::string& plistFile) {
    Dictionary* dict = PropertyList::dictionaryFromFile(plistFile);
    if (!dict) {
        log("ParticleSystem: cannot load particle file '%s'", plistFile.c_str());
        return false;
    }
    return initWithDictionary(dict, plistFile);
}

namespace {
// What a file may ask of an emitter: finite and well inside float. Lengths, speeds and angles
// beyond this are not drawable anyway; drawing bounds what it takes from the rest.
constexpr float kLargest = 1e9f;
constexpr float kDefaultLife = 1;  // seconds; an emitter whose particles never live shows nothing
}  // namespace

bool ParticleSystem::initWithDictionary(Dictionary* d, const std::string& name) {
    if (!d) {
        log("ParticleSystem: no emitter settings given");
        return false;
    }
    // Every number is range-checked: a bad one is logged with the file and key, and its
    // fallback used.
    const CheckedNumbers n(d, name);
    const int maxParticles = n.integer("maxParticles", 0, 0, std::numeric_limits<int>::max());
    // Only logged, not a failure: the system is still created, but with a pool of 0 isFull() is
    // always true, so it never emits.
    if (maxParticles <= 0) {
        log("ParticleSystem: '%s' allows no particles (maxParticles %d)", name.c_str(), maxParticles);
    }
    // Has to come before the settings are read: it fixes totalParticles_, after the cap, and the
    // emission rate below is computed from that.
    if (!initWithTotalParticles(static_cast<unsigned>(maxParticles))) return false;
    fileName_ = name;

    // The default lower bound is far below zero, so the value -1 that means "same as at the start"
    // for the finish size and the minimum radius passes the check. Duration and life pass their
    // own lower bounds.
    auto real = [&](const char* key, float fallback = 0, float lo = -kLargest) {
        return n.realAsFloat(key, fallback, lo, kLargest);
    };
    // Settings that are copied as they are, with 0 when missing. A new one needs just a row here;
    // those with another fallback, another bound or several parts are read separately below.
    // maxRadius is where a particle starts and minRadius where it ends.
    static const struct {
        const char* key;
        float ParticleSystem::*field;
    } kPlain[] = {
        {"angle", &ParticleSystem::angle_},
        {"angleVariance", &ParticleSystem::angleVar_},
        {"startParticleSize", &ParticleSystem::startSize_},
        {"startParticleSizeVariance", &ParticleSystem::startSizeVar_},
        {"finishParticleSize", &ParticleSystem::endSize_},
        {"finishParticleSizeVariance", &ParticleSystem::endSizeVar_},
        {"rotationStart", &ParticleSystem::startSpin_},
        {"rotationStartVariance", &ParticleSystem::startSpinVar_},
        {"rotationEnd", &ParticleSystem::endSpin_},
        {"rotationEndVariance", &ParticleSystem::endSpinVar_},
        {"speed", &ParticleSystem::speed_},
        {"speedVariance", &ParticleSystem::speedVar_},
        {"radialAcceleration", &ParticleSystem::radialAccel_},
        {"radialAccelVariance", &ParticleSystem::radialAccelVar_},
        {"tangentialAcceleration", &ParticleSystem::tangentialAccel_},
        {"tangentialAccelVariance", &ParticleSystem::tangentialAccelVar_},
        {"maxRadius", &ParticleSystem::startRadius_},
        {"maxRadiusVariance", &ParticleSystem::startRadiusVar_},
        {"minRadius", &ParticleSystem::endRadius_},
        {"minRadiusVariance", &ParticleSystem::endRadiusVar_},
        {"rotatePerSecond", &ParticleSystem::rotatePerSecond_},
        {"rotatePerSecondVariance", &ParticleSystem::rotatePerSecondVar_},
        {"particleLifespanVariance", &ParticleSystem::lifeVar_},
    };
    for (const auto& setting : kPlain) this->*setting.field = real(setting.key);

    duration_ = real("duration", kDurationInfinity, kDurationInfinity);
    // Maps the rest of the range between -1 and 0 onto the one value update() compares with: -0.5
    // would otherwise count as a finite duration that is already over.
    if (duration_ < 0) duration_ = kDurationInfinity;
    constexpr int kLargestBlendFactor = 0xFFFF;
    blend_.src = static_cast<unsigned>(n.integer("blendFuncSource", BlendFunc::kSrcAlpha, 0, kLargestBlendFactor));
    blend_.dst = static_cast<unsigned>(
        n.integer("blendFuncDestination", BlendFunc::kOneMinusSrcAlpha, 0, kLargestBlendFactor));

    auto colour = [&](const std::string& prefix) {
        return Color4F{real((prefix + "Red").c_str()), real((prefix + "Green").c_str()),
                       real((prefix + "Blue").c_str()), real((prefix + "Alpha").c_str())};
    };
    startColor_ = colour("startColor");
    startColorVar_ = colour("startColorVariance");
    endColor_ = colour("finishColor");
    endColorVar_ = colour("finishColorVariance");

    // The emitter's position in the file is where the node stands.
    setPosition(real("sourcePositionx"), real("sourcePositiony"));
    posVar_ = Vec2(real("sourcePositionVariancex"), real("sourcePositionVariancey"));

    mode_ = n.integer("emitterType", 0, 0, 1) == 1 ? Mode::Radius : Mode::Gravity;
    gravity_ = Vec2(real("gravityx"), real("gravityy"));

    life_ = real("particleLifespan", kDefaultLife, 0);
    // The file gives no rate: the emitter keeps its pool full over one life.
    emissionRate_ = life_ > 0 ? static_cast<float>(totalParticles_) / life_ : 0;

    if (!loadTexture(d))
        log("ParticleSystem: '%s' has no usable picture; its particles are drawn as plain squares",
            name.c_str());
    return true;
}

// Looks for the picture in the cache, then as a file, then in the embedded data, and takes the
// first that works. A failure while decoding returns before setTexture, so texture_ keeps what it
// had. The caller treats false as a warning, not as a failed load.
bool ParticleSystem::loadTexture(Dictionary* d) {
    TextureCache& cache = TextureCache::instance();
    const std::string textureName = d->stringForKey("textureFileName");
    Texture* tex = nullptr;
    if (!textureName.empty()) {
        tex = cache.textureForKey(textureName);
        if (!tex && FileUtils::instance().isFileExist(textureName)) tex = cache.addImage(textureName);
    }
    if (!tex) {
        const std::string data = d->stringForKey("textureImageData");
        if (data.empty()) {
            if (!textureName.empty()) log("ParticleSystem: picture '%s' not found", textureName.c_str());
            return false;
        }
        auto raw = decodeBase64(data);
        if (!raw) {
            log("ParticleSystem: embedded picture of '%s' is not valid base64", fileName_.c_str());
            return false;
        }
        std::string error;
        auto bytes = inflateIfCompressed(*raw, &error);
        if (!bytes) {
            log("ParticleSystem: embedded picture of '%s' cannot be inflated: %s", fileName_.c_str(), error.c_str());
            return false;
        }
        auto image = Image::decode(bytes->data(), bytes->size(), &error);
        if (!image) {
            log("ParticleSystem: embedded picture of '%s' does not decode: %s", fileName_.c_str(), error.c_str());
            return false;
        }
        // Without a texture name the picture is labelled with the emitter's own file name and is
        // not cached, so each such system decodes its own copy.
        tex = Texture::createWithImage(std::move(*image), textureName.empty() ? fileName_ : textureName);
        // Cached under its name so that the next system from the same file shares it.
        if (tex && !textureName.empty()) cache.addTexture(tex, textureName);
    }
    setTexture(tex);
    return tex != nullptr;
}

void ParticleSystem::setTexture(Texture* texture) { assignRetained(texture_, texture); }

// Sets the pool size, capped at kMaxParticles. Shrinking drops the particles at the end of the
// vector at once. Reserving the whole pool here means that emitting, which stops at isFull(), does
// not reallocate it.
void ParticleSystem::setTotalParticles(unsigned n) {
    if (n > kMaxParticles) {
        log("ParticleSystem: %u particles asked for, %u allowed", n, kMaxParticles);
        n = kMaxParticles;
    }
    totalParticles_ = n;
    if (particles_.size() > n) particles_.resize(n);
    particles_.reserve(n);
}

void ParticleSystem::onEnter() {
    Node::onEnter();
    scheduleUpdate();
}

// Clearing the counter throws away time saved up towards the next particle. Live particles are
// untouched, and update() goes on moving them until they die.
void ParticleSystem::stopSystem() {
    active_ = false;
    elapsed_ = duration_;
    emitCounter_ = 0;
}

void ParticleSystem::resetSystem() {
    active_ = true;
    elapsed_ = 0;
    emitCounter_ = 0;
    particles_.clear();
}

// The emitter's place in the space its particles stay fixed to: world for Free, the parent for
// Relative, and zero for Grouped, which needs no reference point. draw() converts it back with the
// matching transform, so the two have to change together.
Vec2 ParticleSystem::emitterOrigin() const {
    switch (positionType_) {
    case PositionType::Free: return convertToWorldSpace(Vec2{});
    case PositionType::Relative: return position_;
    case PositionType::Grouped: break;
    }
    return Vec2{};
}

// Fills in a new particle: each value is a base plus its variance times a random number from -1 to
// 1, and each end value becomes a change per second over the particle's own life. Adding, removing
// or reordering a draw changes every later particle of a seeded run.
void ParticleSystem::initParticle(Particle& p) {
    p.timeToLive = std::max(0.0f, finiteOr(life_ + lifeVar_ * randomMinus1To1(), 0));
    // One draw a statement: the order of a call's arguments is the compiler's choice, and the
    // same seed must make the same particles whichever compiler built the engine (GCC's order,
    // y first, is the one the native pictures were made with).
    const float dy = randomMinus1To1();
    const float dx = randomMinus1To1();
    p.pos = Vec2(sourcePosition_.x + posVar_.x * dx, sourcePosition_.y + posVar_.y * dy);
    const float ttl = p.timeToLive;
    // A particle with no life gets rates of 0 instead of infinities; the same update() that emits
    // it removes it.
    auto perSecond = [ttl](float change) { return ttl > 0 ? change / ttl : 0.0f; };

    const Color4F start = randomColor(startColor_, startColorVar_);
    const Color4F end = randomColor(endColor_, endColorVar_);
    p.color = start;
    p.deltaColor = Color4F{perSecond(end.r - start.r), perSecond(end.g - start.g),
                           perSecond(end.b - start.b), perSecond(end.a - start.a)};

    // The rate is taken between bounded sizes, so the particle reaches the end size as it dies: 16
    // to 64 over 2 seconds is 24 a second.
    const float startSize = boundedSize(startSize_ + startSizeVar_ * randomMinus1To1());
    p.size = startSize;
    // Tests the setting itself, before any variance, so the special value has to be exactly -1.
    // This branch makes no random draw, unlike the radius case below, which draws its end radius
    // even when it is ignored.
    if (endSize_ == kStartSizeEqualToEndSize) {
        p.deltaSize = 0;
    } else {
        const float endSize = boundedSize(endSize_ + endSizeVar_ * randomMinus1To1());
        p.deltaSize = perSecond(endSize - startSize);
    }

    const float startSpin = startSpin_ + startSpinVar_ * randomMinus1To1();
    const float endSpin = endSpin_ + endSpinVar_ * randomMinus1To1();
    p.rotation = startSpin;
    p.deltaRotation = perSecond(endSpin - startSpin);

    p.startPos = emitterOrigin();

    const float a = radians(angle_ + angleVar_ * randomMinus1To1());
    if (mode_ == Mode::Gravity) {
        const float s = speed_ + speedVar_ * randomMinus1To1();
        p.dir = Vec2(std::cos(a) * s, std::sin(a) * s);
        p.radialAccel = radialAccel_ + radialAccelVar_ * randomMinus1To1();
        p.tangentialAccel = tangentialAccel_ + tangentialAccelVar_ * randomMinus1To1();
    } else {
        const float startRadius = startRadius_ + startRadiusVar_ * randomMinus1To1();
        const float endRadius = endRadius_ + endRadiusVar_ * randomMinus1To1();
        p.radius = startRadius;
        p.deltaRadius = endRadius_ == kStartRadiusEqualToEndRadius ? 0 : perSecond(endRadius - startRadius);
        p.angle = a;
        // Holds radians per second whatever its name says, because update() adds it straight to
        // angle, which is in radians.
        p.degreesPerSecond = radians(rotatePerSecond_ + rotatePerSecondVar_ * randomMinus1To1());
        // Replaces the position drawn above, so sourcePosition_ and posVar_ do not affect this
        // mode, although their draws are still used up. The minus signs put angle 0 to the left of
        // the centre, at (-radius, 0).
        p.pos = Vec2(-std::cos(a) * startRadius, -std::sin(a) * startRadius);
    }
}

void ParticleSystem::addParticle() {
    if (isFull()) return;
    particles_.emplace_back();
    initParticle(particles_.back());
}

// One simulation step. Particles emitted in it go through the loop below as well, so they age and
// move by the full dt straight away. A negative or non-finite dt is ignored, since it would
// lengthen lives or spoil every position.
void ParticleSystem::update(float dt) {
    if (!std::isfinite(dt) || dt < 0) return;
    if (active_) {
        if (emissionRate_ > 0) {
            // Seconds between two particles, not a rate. At 50 a second it is 0.02, so a dt of
            // 0.05 emits two particles and carries 0.01 over to the next step.
            const float rate = 1.0f / emissionRate_;
            if (!isFull()) emitCounter_ += dt;
            while (!isFull() && emitCounter_ > rate) {
                addParticle();
                emitCounter_ -= rate;
            }
            // While full, at most one interval stays saved, so a freed slot is refilled promptly
            // without all the waiting time turning into particles at once.
            if (isFull()) emitCounter_ = std::min(emitCounter_, rate);  // no burst once room frees up
        }
        elapsed_ += dt;
        // Tested after emitting, so the step that crosses the end of the duration still emits its
        // share.
        if (duration_ != kDurationInfinity && duration_ < elapsed_) stopSystem();
    }

    for (size_t i = 0; i < particles_.size();) {
        Particle& p = particles_[i];
        p.timeToLive -= dt;
        if (p.timeToLive <= 0) {
            // Order does not matter for additive or soft particles; swap-remove keeps this O(1).
            particles_[i] = particles_.back();
            particles_.pop_back();
            // i stays where it is: the particle just moved into this slot has not been stepped
            // yet.
            continue;
        }
        if (mode_ == Mode::Gravity) {
            Vec2 radial;
            // At the origin there is no outward direction, so radial stays zero and the division
            // by a zero length is avoided.
            if (p.pos.x != 0 || p.pos.y != 0) radial = p.pos / p.pos.length();
            // The outward direction turned a quarter counter-clockwise: (1, 0) becomes (0, 1).
            const Vec2 tangential = Vec2(-radial.y, radial.x) * p.tangentialAccel;
            const Vec2 accel = radial * p.radialAccel + tangential + gravity_;
            p.dir += accel * dt;
            // Uses the velocity already changed above; swapping the two lines would change every
            // path.
            p.pos += p.dir * dt;
        } else {
            p.angle += p.degreesPerSecond * dt;
            p.radius += p.deltaRadius * dt;
            p.pos = Vec2(-std::cos(p.angle) * p.radius, -std::sin(p.angle) * p.radius);
        }
        // Colour may drift outside 0 to 1 here; draw() clamps it. Size is bounded at each step
        // instead.
        p.color.r += p.deltaColor.r * dt;
        p.color.g += p.deltaColor.g * dt;
        p.color.b += p.deltaColor.b * dt;
        p.color.a += p.deltaColor.a * dt;
        p.size = boundedSize(p.size + p.deltaSize * dt);
        p.rotation += p.deltaRotation * dt;
        ++i;
    }

    // Needs an inactive emitter as well as an empty pool, since an active one can be empty between
    // particles. Removal may release the last reference to this node, so nothing may touch a
    // member after it.
    if (!active_ && particles_.empty() && autoRemoveOnFinish_ && parent_) {
        unscheduleUpdate();
        removeFromParentAndCleanup(true);
    }
}

void ParticleSystem::draw(Renderer& renderer, const AffineTransform& toWindow) {
    if (particles_.empty()) return;
    // Where, in this node's space, each particle's emission point lies now.
    AffineTransform toNode;
    Vec2 here;
    if (positionType_ == PositionType::Free) {
        toNode = worldToNodeTransform();
    } else if (positionType_ == PositionType::Relative) {
        toNode = parentToNodeTransform();
        // Relative offsets are differences from the emitter's present place. Emitted at x = 10
        // with the emitter now at 30 and no scaling or rotation, the particle is shifted by -20
        // and so stays put in the parent.
        here = toNode.apply(position_);
    }
    const bool premultiply = texture_ && texture_->hasPremultipliedAlpha();

    vertices_.clear();
    vertices_.reserve(particles_.size() * 4);
    for (const Particle& p : particles_) {
        Vec2 centre = p.pos;
        if (positionType_ != PositionType::Grouped) centre += toNode.apply(p.startPos) - here;
        // Skipped particles stay alive, so there may be fewer quads than particles; the count is
        // taken from the vertices below.
        if (!std::isfinite(centre.x) || !std::isfinite(centre.y) || p.size <= 0) continue;
        const float half = p.size / 2;
        const float r = radians(p.rotation);
        const float c = std::cos(r), s = std::sin(r);
        // Clockwise on screen with y up.
        auto corner = [&](float x, float y) { return Vec2(centre.x + x * c + y * s, centre.y - x * s + y * c); };
        const float a = clamp01(p.color.a);
        // A premultiplied texture needs vertex colours scaled by alpha too: red 1 at alpha 0.5 is
        // stored as 128 instead of 255.
        const float k = premultiply ? a : 1.0f;
        const Color4B color{static_cast<uint8_t>(std::lround(clamp01(p.color.r) * k * 255)),
                            static_cast<uint8_t>(std::lround(clamp01(p.color.g) * k * 255)),
                            static_cast<uint8_t>(std::lround(clamp01(p.color.b) * k * 255)),
                            static_cast<uint8_t>(std::lround(a * 255))};
        // Corners run counter-clockwise from the bottom left before rotation. The second texture
        // coordinate is 1 at the bottom, because the picture's first row is its top.
        vertices_.push_back({corner(-half, -half), Vec2(0, 1), color});
        vertices_.push_back({corner(half, -half), Vec2(1, 1), color});
        vertices_.push_back({corner(half, half), Vec2(1, 0), color});
        vertices_.push_back({corner(-half, half), Vec2(0, 0), color});
    }
    const size_t quads = vertices_.size() / 4;
    if (quads == 0) return;
    // Quad k is always vertices 4k..4k+3, so the index list only grows, never changes.
    for (size_t k = indices_.size() / 6; k < quads; ++k) {
        const int base = static_cast<int>(k * 4);
        for (int i : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + i);
    }
    // Passes quads * 6 rather than the size of indices_, which may still cover a busier earlier
    // frame and would point past this frame's vertices.
    renderer.drawTriangles(toWindow, texture_, blend_, vertices_.data(), vertices_.size(), indices_.data(),
                           quads * 6);
}

}  // namespace engine
