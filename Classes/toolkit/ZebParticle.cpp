/*
 * Loads a particle system from a property-list file, positions it and attaches it to a parent;
 * changing a system only raises an assertion.
 */
#include "ZebParticle.h"

#include "ZebNodeOps.h"
#include "engine/base/Log.h"
#include "engine/nodes/ParticleSystem.h"

engine::ParticleSystem* ZebParticle::particleAdd(engine::Node* parent, const std::string& plistFile, float x,
                                                 float y) {
    engine::ParticleSystem* system = engine::ParticleSystem::create(plistFile);
    if (!system) {
        engine::log("ZebParticle::particleAdd: particle file '%s' did not load; nothing added", plistFile.c_str());
        return nullptr;
    }
    system->setPosition(x, y);
    // With a null parent this only logs, and the system is still returned, unattached.
    zebAddToParent(parent, system, 0, "ZebParticle::particleAdd");
    return system;
}

void ZebParticle::particleChange(const std::string&) {
    ENGINE_ASSERT(false, "ZebParticle: particle change not implemented.");
}
