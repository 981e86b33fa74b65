#pragma once
// Particle systems loaded from property-list files.

#include <string>

namespace engine {
class Node;
class ParticleSystem;
}

/// Stateless particle-system helpers.
class ZebParticle {
public:
    /// The system of the property-list file at (x, y) in window points (in place of the position
    /// the file gives), added to the parent at z 0. Null (logged) when the file does not load.
    static engine::ParticleSystem* particleAdd(engine::Node* parent, const std::string& plistFile, float x,
                                               float y);
    /// Not supported: reports a non-fatal assertion and changes nothing.
    static void particleChange(const std::string& file);
};
