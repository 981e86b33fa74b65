/*
 * Answers a request for a particle change with an assertion alone.
 */
#include "ZebParticle.h"

#include "engine/base/Log.h"

void ZebParticle::particleChange(const std::string&) {
    ENGINE_ASSERT(false, "ZebParticle: particle change not implemented.");
}
