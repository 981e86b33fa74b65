// Particle files: any bytes read as a property list and made into an emitter, which then runs for
// a second of frames (emitting, moving and ageing its particles).

#include "FuzzSupport.h"
#include "engine/assets/PropertyList.h"
#include "engine/base/Value.h"
#include "engine/nodes/ParticleSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    fuzzsupport::Drain drain;
    auto* file = dynamic_cast<engine::Dictionary*>(engine::PropertyList::parse(data, size));
    if (!file) return 0;
    engine::ParticleSystem* system = engine::ParticleSystem::createWithDictionary(file, "fuzz.plist");
    if (!system) return 0;
    for (int i = 0; i < 60; ++i) system->update(1.0f / 60);
    return 0;
}
