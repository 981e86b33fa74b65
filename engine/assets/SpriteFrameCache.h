#pragma once
// Sprite frames by name, loaded from sheets (a property list and its picture).

#include <map>
#include <set>
#include <string>
#include <vector>

namespace engine {

class Dictionary;
class Ref;
class SpriteFrame;
class Texture;

/// Keeps sprite frames by name; loads whole sheets at once.
class SpriteFrameCache {
public:
    static SpriteFrameCache& instance();

    /// Loads a sheet: its frames ("frames") and the picture named by its metadata
    /// ("textureFileName", else the sheet's name with ".png"), through the texture cache.
    /// A sheet already loaded, or whose frames are all present, is left alone (the picture is
    /// not loaded again). Frames whose names are present are kept as they are; a malformed frame
    /// entry is skipped with a log line. False (with a log line) when the sheet or its picture is
    /// missing or malformed; then nothing is added. A frame whose rectangle does not lie inside
    /// the picture is refused, with one line naming the sheet and the frame (once, however often
    /// the sheet is loaded again).
    bool addSpriteFramesWithFile(const std::string& plistName);
    /// The same with the picture given.
    bool addSpriteFramesWithFile(const std::string& plistName, const std::string& textureFileName);
    /// Starts decoding the picture of a sheet that will be loaded soon (TextureCache::prefetch),
    /// unless the sheet is loaded already.
    void prefetchSheet(const std::string& plistName, const Ref* owner);
    /// Adds the frames of an already parsed sheet over the texture; returns how many were added.
    /// sheetName is what log lines name (the texture's file name when empty).
    int addSpriteFramesWithDictionary(Dictionary* sheet, Texture* texture, const std::string& sheetName = {});

    /// Caches the frame under the name, replacing any frame of that name.
    void addSpriteFrame(SpriteFrame* frame, const std::string& name);
    /// Null when no frame has that name.
    SpriteFrame* spriteFrameByName(const std::string& name) const;
    /// The name a frame is cached under, or "".
    std::string nameOfSpriteFrame(const SpriteFrame* frame) const;

    void removeSpriteFrameByName(const std::string& name);
    /// Drops the frames that only the cache holds, and forgets which sheets were loaded, so that
    /// loading a sheet again restores its dropped frames.
    void removeUnusedSpriteFrames();
    /// Drops every frame and forgets every sheet.
    void removeSpriteFrames();
    /// Drops the frames a sheet defines.
    void removeSpriteFramesFromFile(const std::string& plistName);

    std::vector<std::string> frameNames() const;
    size_t count() const { return frames_.size(); }
    bool isSheetLoaded(const std::string& plistName) const { return loadedSheets_.count(plistName) > 0; }

private:
    SpriteFrameCache();
    bool loadSheet(const std::string& plistName, const std::string* textureFileName);

    std::map<std::string, SpriteFrame*> frames_;  // each retained once by the cache
    std::set<std::string> loadedSheets_;
    std::set<std::pair<std::string, std::string>> reportedFrames_;  // (sheet, frame) already logged
};

}  // namespace engine
