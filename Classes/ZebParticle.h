#pragma once
// Particle systems loaded from property-list files.

#include <string>

/// Stateless particle-system helpers.
class ZebParticle {
public:
    /// Not supported: reports a non-fatal assertion and changes nothing.
    static void particleChange(const std::string& file);
};
