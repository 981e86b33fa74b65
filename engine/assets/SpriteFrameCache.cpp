/*
 * Parses sprite sheets into frames kept by name, one cache for the whole process. A load runs
 * through loadSheet, which reads the property list, settles the picture and has
 * addSpriteFramesWithDictionary pass each new entry through readFrame and insidePicture before a
 * frame is made. The name map owns one reference per entry, given back on removal. A separate set
 * of loaded sheets lets repeated loads return early, so code that drops frames must also clear the
 * marks, or a later load would not bring them back.
 */
#include "engine/assets/SpriteFrameCache.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "engine/assets/PropertyList.h"
#include "engine/assets/SpriteFrame.h"
#include "engine/assets/Texture.h"
#include "engine/assets/TextureCache.h"
#include "engine/base/EngineReset.h"
#include "engine/base/Log.h"
#include "engine/base/Value.h"

namespace engine {

namespace {

// One sheet entry in a common form, whatever format it came from. It is filled and checked before
// any SpriteFrame exists, so a refused entry leaves nothing to release.
struct FrameSpec {
    Rect rect;
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
};

// Reads one frame entry of any of the sheet formats (0: separate numbers; 1 and 2: "frame",
// "offset", "rotated", "sourceSize"; 3: "textureRect", "spriteOffset", "textureRotated",
// "spriteSourceSize"). Nothing when the entry lacks its rectangle.
// Each failure is reported through bad(why).
template <class Bad>
std::optional<FrameSpec> readFrame(const Dictionary& d, Bad bad) {
    FrameSpec f;
    // A missing key or a value that is not a string counts as false, since the cast then gives
    // null.
    auto boolOf = [&](const char* key) {
        auto* s = dynamic_cast<String*>(d.objectForKey(key));
        return s && s->boolValue();
    };
    // The text forms are tried first; separate numbers are read only when neither key gives a
    // rectangle.
    std::string rectText = d.stringForKey("frame", d.stringForKey("textureRect"));
    if (!rectText.empty()) {
        auto rect = rectFromString(rectText);
        if (!rect) return bad("bad frame rectangle");
        f.rect = *rect;
        f.rotated = boolOf("rotated") || boolOf("textureRotated");
        std::string offsetText = d.stringForKey("offset", d.stringForKey("spriteOffset", "{0,0}"));
        auto offset = pointFromString(offsetText);
        if (!offset) return bad("bad offset");
        f.offset = *offset;
        std::string sizeText = d.stringForKey("sourceSize", d.stringForKey("spriteSourceSize"));
        if (sizeText.empty()) {
            f.originalSize = f.rect.size;
        } else {
            auto size = sizeFromString(sizeText);
            if (!size) return bad("bad source size");
            f.originalSize = *size;
        }
    } else if (d.objectForKey("width") && d.objectForKey("height")) {
        f.rect = Rect(d.floatForKey("x"), d.floatForKey("y"), d.floatForKey("width"), d.floatForKey("height"));
        f.offset = Vec2(d.floatForKey("offsetX"), d.floatForKey("offsetY"));
        // A size the entry leaves out falls back to the rectangle's, which means untrimmed; a
        // negative one loses its sign.
        f.originalSize = Size(std::fabs(d.floatForKey("originalWidth", f.rect.size.width)),
                              std::fabs(d.floatForKey("originalHeight", f.rect.size.height)));
    } else {
        return bad("no frame rectangle");
    }
    // A negative size must be stopped here because insidePicture would let it through: origin 10
    // with width -5 ends at 5, inside the picture. NaN compares false with everything, so the sign
    // tests alone would miss it.
    if (f.rect.size.width < 0 || f.rect.size.height < 0 || !std::isfinite(f.rect.origin.x) ||
        !std::isfinite(f.rect.origin.y) || !std::isfinite(f.rect.size.width) || !std::isfinite(f.rect.size.height))
        return bad("bad frame rectangle");
    return f;
}

// A rotated frame covers its height across and its width down the picture.
bool insidePicture(const FrameSpec& f, const Texture& texture) {
    // The rectangle holds the upright size, so the sides swap for a turned frame. One of 30 x 50
    // at the origin fits a 64 x 32 picture when rotated (50 across, 30 down) but not upright,
    // where 50 exceeds 32.
    const float across = f.rotated ? f.rect.size.height : f.rect.size.width;
    const float down = f.rotated ? f.rect.size.width : f.rect.size.height;
    return f.rect.origin.x >= 0 && f.rect.origin.y >= 0 && f.rect.origin.x + across <= float(texture.pixelsWide()) &&
           f.rect.origin.y + down <= float(texture.pixelsHigh());
}

// Picture names are relative to the sheet's folder: "ui/menu.plist" with "menu.png" gives
// "ui/menu.png". A sheet without a folder leaves the name unchanged.
std::string siblingPath(const std::string& plistName, const std::string& file) {
    std::filesystem::path dir = std::filesystem::path(plistName).parent_path();
    return dir.empty() ? file : (dir / file).string();
}

/// The picture a sheet names in its metadata, else the sheet's own name with ".png".
std::string pictureOf(const std::string& plistName, Dictionary& sheet) {
    Dictionary* meta = sheet.dictionaryForKey("metadata");
    const std::string named = meta ? meta->stringForKey("textureFileName", meta->stringForKey("realTextureFileName")) : "";
    if (!named.empty()) return siblingPath(plistName, named);
    return std::filesystem::path(plistName).replace_extension(".png").string();
}

}  // namespace

// The reset hook keeps a plain pointer to the cache, which stays valid because the cache is never
// deleted.
SpriteFrameCache& SpriteFrameCache::instance() {
    static SpriteFrameCache* self = [] {
        auto* cache = new SpriteFrameCache();  // never destroyed
        onEngineReset([cache] { cache->removeSpriteFrames(); });
        return cache;
    }();
    return *self;
}

SpriteFrameCache::SpriteFrameCache() = default;

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName) {
    return loadSheet(plistName, nullptr);
}

// The picture's name comes from pictureOf, as in a load without a given picture, so both ask the
// texture cache for the same name.
void SpriteFrameCache::prefetchSheet(const std::string& plistName, const Ref* owner) {
    if (loadedSheets_.count(plistName)) return;
    Dictionary* sheet = PropertyList::dictionaryFromFile(plistName);
    if (!sheet) return;  // logged; the load says it again
    TextureCache::instance().prefetch(pictureOf(plistName, *sheet), owner);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistName, const std::string& textureFileName) {
    return loadSheet(plistName, &textureFileName);
}

bool SpriteFrameCache::loadSheet(const std::string& plistName, const std::string* textureFileName) {
    if (loadedSheets_.count(plistName)) return true;
    Dictionary* sheet = PropertyList::dictionaryFromFile(plistName);
    if (!sheet) return false;  // logged
    Dictionary* frames = sheet->dictionaryForKey("frames");
    if (!frames) {
        log("SpriteFrameCache: rejected '%s': no \"frames\" dict", plistName.c_str());
        return false;
    }
    // Only names are compared, so frames added by another sheet or by hand count too. An empty
    // "frames" dict also passes, and its picture is never loaded.
    bool allPresent = true;
    for (const auto& [name, obj] : frames->items())
        if (!frames_.count(name)) allPresent = false;
    if (allPresent) {
        // Nothing to add, and the picture need not be loaded again.
        loadedSheets_.insert(plistName);
        return true;
    }
    const std::string pictureName = textureFileName ? *textureFileName : pictureOf(plistName, *sheet);
    // The picture is loaded before any frame is added, so a failure leaves the frames and the
    // loaded mark untouched and a later call tries again.
    Texture* texture = TextureCache::instance().addImage(pictureName);
    if (!texture) {
        log("SpriteFrameCache: rejected '%s': its picture '%s' does not load", plistName.c_str(), pictureName.c_str());
        return false;
    }
    addSpriteFramesWithDictionary(sheet, texture, plistName);
    // The sheet is marked even when some of its frames were refused; those are not tried again
    // until the mark is cleared.
    loadedSheets_.insert(plistName);
    return true;
}

int SpriteFrameCache::addSpriteFramesWithDictionary(Dictionary* sheet, Texture* texture, const std::string& sheetName) {
    if (!sheet || !texture) return 0;
    Dictionary* frames = sheet->dictionaryForKey("frames");
    if (!frames) return 0;
    const std::string& shown = sheetName.empty() ? texture->fileName() : sheetName;
    int added = 0;
    for (const auto& [name, obj] : frames->items()) {
        if (frames_.count(name)) continue;  // a frame in use keeps its identity
        // One line per bad frame of a sheet, however often the sheet is loaded again.
        auto bad = [&, &name = name](const std::string& why) -> std::optional<FrameSpec> {
            if (reportedFrames_.emplace(shown, name).second)
                log("SpriteFrameCache: refused frame '%s' of sheet '%s': %s", name.c_str(), shown.c_str(), why.c_str());
            return std::nullopt;
        };
        auto* entry = dynamic_cast<Dictionary*>(obj);
        if (!entry) {
            bad("not a dict");
            continue;
        }
        auto spec = readFrame(*entry, bad);
        if (!spec) continue;
        if (!insidePicture(*spec, *texture)) {
            char why[512];
            std::snprintf(why, sizeof why, "{{%g,%g},{%g,%g}}%s lies outside its picture '%s' of %d x %d",
                          double(spec->rect.origin.x), double(spec->rect.origin.y), double(spec->rect.size.width),
                          double(spec->rect.size.height), spec->rotated ? " (rotated)" : "",
                          texture->fileName().c_str(), texture->pixelsWide(), texture->pixelsHigh());
            bad(why);
            continue;
        }
        // The reference that comes with new passes to the map, so there is no further retain.
        auto* frame = new SpriteFrame();
        frame->init(texture, spec->rect, spec->rotated, spec->offset, spec->originalSize);
        frame->setName(name);
        frames_[name] = frame;  // the cache's reference
        ++added;
    }
    return added;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame || name.empty()) return;
    // A new name starts as a null slot, so adding and replacing take the same path.
    assignRetained(frames_[name], frame);
    // A frame cached under a second name keeps its first one.
    if (frame->name().empty()) frame->setName(name);
}

SpriteFrame* SpriteFrameCache::spriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second;
}

// Searches every entry; a frame cached under several names gives the first in sorted order.
std::string SpriteFrameCache::nameOfSpriteFrame(const SpriteFrame* frame) const {
    for (const auto& [name, f] : frames_)
        if (f == frame) return name;
    return {};
}

void SpriteFrameCache::removeSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it == frames_.end()) return;
    // The entry goes before the release, so the map never holds a pointer to a deleted frame. The
    // name is not read afterwards, as it may be the frame's own string.
    SpriteFrame* f = it->second;
    frames_.erase(it);
    f->release();
    // The sheet that had this frame is no longer whole; let it be loaded again.
    loadedSheets_.clear();
}

void SpriteFrameCache::removeUnusedSpriteFrames() {
    bool removed = false;
    for (auto it = frames_.begin(); it != frames_.end();) {
        // A count of 1 is the cache's own reference. A frame cached under two names has at least 2
        // and stays.
        if (it->second->referenceCount() == 1) {
            SpriteFrame* f = it->second;
            it = frames_.erase(it);
            f->release();
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed) loadedSheets_.clear();
}

void SpriteFrameCache::removeSpriteFrames() {
    // The map is emptied before the first release, so code run by a frame's destruction finds no
    // stale entries. The explicit clear is needed because a moved-from map has no guaranteed
    // content.
    auto all = std::move(frames_);
    frames_.clear();
    loadedSheets_.clear();
    reportedFrames_.clear();
    for (auto& [name, f] : all) f->release();
}

// The file is read again to learn the names, and if that fails nothing is dropped. Frames go by
// name, whichever sheet added them.
void SpriteFrameCache::removeSpriteFramesFromFile(const std::string& plistName) {
    Dictionary* sheet = PropertyList::dictionaryFromFile(plistName);
    Dictionary* frames = sheet ? sheet->dictionaryForKey("frames") : nullptr;
    if (!frames) return;
    for (const auto& [name, obj] : frames->items()) {
        auto it = frames_.find(name);
        if (it == frames_.end()) continue;
        SpriteFrame* f = it->second;
        frames_.erase(it);
        f->release();
    }
    loadedSheets_.erase(plistName);
}

std::vector<std::string> SpriteFrameCache::frameNames() const {
    std::vector<std::string> out;
    out.reserve(frames_.size());
    for (const auto& [name, f] : frames_) out.push_back(name);
    return out;
}

}  // namespace engine
