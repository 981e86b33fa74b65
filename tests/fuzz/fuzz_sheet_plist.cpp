// Sprite sheets: any bytes read as a property list, its frames added over a small picture, each
// frame put on a sprite, then the sheet dropped again.

#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "engine/assets/Image.h"
#include "engine/assets/PropertyList.h"
#include "engine/assets/SpriteFrameCache.h"
#include "engine/assets/Texture.h"
#include "engine/base/Value.h"
#include "engine/nodes/Sprite.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::quietLog();
    fuzzsupport::Drain drain;
    static engine::Texture* picture = [] {
        engine::Texture* t = engine::Texture::createWithImage(engine::Image(64, 32, std::vector<uint8_t>(64 * 32 * 4, 200)),
                                                              "sheet.png");
        t->retain();
        return t;
    }();
    auto* sheet = dynamic_cast<engine::Dictionary*>(engine::PropertyList::parse(data, size));
    if (!sheet) return 0;
    engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    cache.addSpriteFramesWithDictionary(sheet, picture);
    for (const std::string& name : cache.frameNames()) {
        if (engine::SpriteFrame* frame = cache.spriteFrameByName(name)) engine::Sprite::createWithSpriteFrame(frame);
    }
    cache.removeSpriteFrames();
    return 0;
}
