#pragma once
// Particle systems: emitters loaded from property-list files, simulated every frame and drawn
// as one batch of textured quads.

#include <string>
#include <vector>

#include "engine/base/Types.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Renderer.h"

namespace engine {

class Dictionary;
class Texture;

/// A particle emitter and its live particles; anchored at its centre, with no size of its own.
///
/// Loaded from a property list (the usual emitter file: gravity or radius mode, rate, life,
/// speed, angle, sizes, spins, colours with their variances, position variance, duration,
/// blend function, and a texture file name or an embedded gzip + base64 picture). The emitter
/// position given in the file becomes the node's position. It updates itself every frame while
/// it is in a running scene, drawing randomness from the engine's seedable random source. A
/// finite system stops emitting when its duration is over and stays in the tree (unless told
/// to remove itself); stopSystem / resetSystem stop and restart it.
class ParticleSystem : public Node {
public:
    enum class Mode { Gravity = 0, Radius = 1 };
    /// Free: particles stay where they were emitted in the world when the emitter moves.
    /// Relative: they stay put in the parent's space (they follow the parent, not the emitter).
    /// Grouped: they move with the emitter.
    enum class PositionType { Free, Relative, Grouped };
    /// A duration that never ends.
    static constexpr float kDurationInfinity = -1;
    /// A size or radius meaning "the same as at the start".
    static constexpr float kStartSizeEqualToEndSize = -1;
    static constexpr float kStartRadiusEqualToEndRadius = -1;
    /// The largest particle, in points: many screens across. Sizes asked beyond it (a data
    /// file's 1e7) are emitted and grow to this one; a size that is not a number is 0.
    static constexpr float kMaxParticleSize = 4096;

    /// One live particle, in the emitter's space (points, degrees clockwise).
    struct Particle {
        Vec2 pos;           // displacement from where it was emitted
        Vec2 startPos;      // the emitter's place at emission (world or parent space, see PositionType)
        Color4F color, deltaColor;
        float size = 0, deltaSize = 0;
        float rotation = 0, deltaRotation = 0;
        float timeToLive = 0;
        // gravity mode
        Vec2 dir;
        float radialAccel = 0, tangentialAccel = 0;
        // radius mode
        float angle = 0, degreesPerSecond = 0, radius = 0, deltaRadius = 0;
    };

    /// From a property-list asset; null (logged) when the file is missing or malformed.
    static ParticleSystem* create(const std::string& plistFile);
    /// From an already parsed emitter dictionary; name is what diagnostics show.
    static ParticleSystem* createWithDictionary(Dictionary* dictionary, const std::string& name = {});
    /// An empty emitter for up to n particles, configured in code.
    static ParticleSystem* createWithTotalParticles(unsigned n);

    ParticleSystem();
    ~ParticleSystem() override;
    bool initWithFile(const std::string& plistFile);
    bool initWithDictionary(Dictionary* dictionary, const std::string& name);
    bool initWithTotalParticles(unsigned n);

    const char* kind() const override { return "ParticleSystem"; }
    /// The property-list file it was loaded from.
    std::string pictureName() const override { return fileName_; }

    // Running ----------------------------------------------------------------------------------
    /// Stops emitting; the live particles run out their lives.
    void stopSystem();
    /// Starts afresh: removes the live particles, restarts the duration and emits again.
    void resetSystem();
    /// True while emitting (false after stopSystem or the end of the duration).
    bool isActive() const { return active_; }
    /// True when it holds as many particles as it may.
    bool isFull() const { return particles_.size() >= totalParticles_; }
    size_t particleCount() const { return particles_.size(); }
    const std::vector<Particle>& particles() const { return particles_; }
    /// Seconds since the (re)start.
    float elapsed() const { return elapsed_; }
    /// Removes itself from its parent once it has stopped and its last particle died.
    bool isAutoRemoveOnFinish() const { return autoRemoveOnFinish_; }
    void setAutoRemoveOnFinish(bool remove) { autoRemoveOnFinish_ = remove; }
    /// Advances the simulation (called every frame by the scheduler while running).
    void update(float dt) override;
    /// Joins the scheduler's per-frame updates (again, after a cleanup).
    void onEnter() override;

    // Settings (as loaded; changing them affects particles emitted from then on) ----------------
    Mode emitterMode() const { return mode_; }
    void setEmitterMode(Mode mode) { mode_ = mode; }
    PositionType positionType() const { return positionType_; }
    void setPositionType(PositionType type) { positionType_ = type; }
    unsigned totalParticles() const { return totalParticles_; }
    void setTotalParticles(unsigned n);
    float duration() const { return duration_; }
    void setDuration(float seconds) { duration_ = seconds; }
    /// Particles per second.
    float emissionRate() const { return emissionRate_; }
    void setEmissionRate(float rate) { emissionRate_ = rate; }
    float life() const { return life_; }
    void setLife(float seconds) { life_ = seconds; }
    float lifeVar() const { return lifeVar_; }
    void setLifeVar(float seconds) { lifeVar_ = seconds; }
    /// Where particles start, relative to the node's origin, and how far from it at random.
    const Vec2& sourcePosition() const { return sourcePosition_; }
    void setSourcePosition(const Vec2& p) { sourcePosition_ = p; }
    const Vec2& posVar() const { return posVar_; }
    void setPosVar(const Vec2& v) { posVar_ = v; }
    /// Degrees, 0 = right, 90 = up.
    float angle() const { return angle_; }
    void setAngle(float degrees) { angle_ = degrees; }
    float angleVar() const { return angleVar_; }
    void setAngleVar(float degrees) { angleVar_ = degrees; }

    // Gravity mode
    const Vec2& gravity() const { return gravity_; }
    void setGravity(const Vec2& g) { gravity_ = g; }
    float speed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    float speedVar() const { return speedVar_; }
    void setSpeedVar(float s) { speedVar_ = s; }
    float radialAccel() const { return radialAccel_; }
    void setRadialAccel(float a) { radialAccel_ = a; }
    float radialAccelVar() const { return radialAccelVar_; }
    void setRadialAccelVar(float a) { radialAccelVar_ = a; }
    float tangentialAccel() const { return tangentialAccel_; }
    void setTangentialAccel(float a) { tangentialAccel_ = a; }
    float tangentialAccelVar() const { return tangentialAccelVar_; }
    void setTangentialAccelVar(float a) { tangentialAccelVar_ = a; }

    // Radius mode
    float startRadius() const { return startRadius_; }
    void setStartRadius(float r) { startRadius_ = r; }
    float startRadiusVar() const { return startRadiusVar_; }
    void setStartRadiusVar(float r) { startRadiusVar_ = r; }
    float endRadius() const { return endRadius_; }
    void setEndRadius(float r) { endRadius_ = r; }
    float endRadiusVar() const { return endRadiusVar_; }
    void setEndRadiusVar(float r) { endRadiusVar_ = r; }
    float rotatePerSecond() const { return rotatePerSecond_; }
    void setRotatePerSecond(float degrees) { rotatePerSecond_ = degrees; }
    float rotatePerSecondVar() const { return rotatePerSecondVar_; }
    void setRotatePerSecondVar(float degrees) { rotatePerSecondVar_ = degrees; }

    // Looks
    float startSize() const { return startSize_; }
    void setStartSize(float s) { startSize_ = s; }
    float startSizeVar() const { return startSizeVar_; }
    void setStartSizeVar(float s) { startSizeVar_ = s; }
    float endSize() const { return endSize_; }
    void setEndSize(float s) { endSize_ = s; }
    float endSizeVar() const { return endSizeVar_; }
    void setEndSizeVar(float s) { endSizeVar_ = s; }
    float startSpin() const { return startSpin_; }
    void setStartSpin(float degrees) { startSpin_ = degrees; }
    float startSpinVar() const { return startSpinVar_; }
    void setStartSpinVar(float degrees) { startSpinVar_ = degrees; }
    float endSpin() const { return endSpin_; }
    void setEndSpin(float degrees) { endSpin_ = degrees; }
    float endSpinVar() const { return endSpinVar_; }
    void setEndSpinVar(float degrees) { endSpinVar_ = degrees; }
    const Color4F& startColor() const { return startColor_; }
    void setStartColor(const Color4F& c) { startColor_ = c; }
    const Color4F& startColorVar() const { return startColorVar_; }
    void setStartColorVar(const Color4F& c) { startColorVar_ = c; }
    const Color4F& endColor() const { return endColor_; }
    void setEndColor(const Color4F& c) { endColor_ = c; }
    const Color4F& endColorVar() const { return endColorVar_; }
    void setEndColorVar(const Color4F& c) { endColorVar_ = c; }

    Texture* texture() const { return texture_; }
    /// Particles draw the whole texture; null draws untextured squares.
    void setTexture(Texture* texture);
    const BlendFunc& blendFunc() const { return blend_; }
    void setBlendFunc(const BlendFunc& blend) { blend_ = blend; }

    /// The live particles as quads through Renderer::drawTriangles, with the blend function.
    void draw(Renderer& renderer, const AffineTransform& toWindow) override;

private:
    bool loadTexture(Dictionary* dictionary);
    void addParticle();
    void initParticle(Particle& p);
    Vec2 emitterOrigin() const;

    std::vector<Vertex2D> vertices_;  // reused from frame to frame
    std::vector<int> indices_;        // two triangles per quad, for the most quads drawn so far
    std::string fileName_;
    Mode mode_ = Mode::Gravity;
    PositionType positionType_ = PositionType::Free;
    unsigned totalParticles_ = 0;
    float duration_ = kDurationInfinity;
    float emissionRate_ = 0;
    float life_ = 0, lifeVar_ = 0;
    Vec2 sourcePosition_, posVar_;
    float angle_ = 0, angleVar_ = 0;
    Vec2 gravity_;
    float speed_ = 0, speedVar_ = 0;
    float radialAccel_ = 0, radialAccelVar_ = 0, tangentialAccel_ = 0, tangentialAccelVar_ = 0;
    float startRadius_ = 0, startRadiusVar_ = 0, endRadius_ = 0, endRadiusVar_ = 0;
    float rotatePerSecond_ = 0, rotatePerSecondVar_ = 0;
    float startSize_ = 0, startSizeVar_ = 0, endSize_ = 0, endSizeVar_ = 0;
    float startSpin_ = 0, startSpinVar_ = 0, endSpin_ = 0, endSpinVar_ = 0;
    Color4F startColor_, startColorVar_{0, 0, 0, 0}, endColor_, endColorVar_{0, 0, 0, 0};
    Texture* texture_ = nullptr;  // retained
    BlendFunc blend_ = BlendFunc::alphaNonPremultiplied();

    std::vector<Particle> particles_;
    bool active_ = true;
    bool autoRemoveOnFinish_ = false;
    float elapsed_ = 0;
    float emitCounter_ = 0;
};

}  // namespace engine
