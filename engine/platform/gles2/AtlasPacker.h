#pragma once
// Where small pictures go in shared atlas pages: shelves of rounded heights, freed places used
// again. Bookkeeping only; the GL side is the device's.

#include <optional>
#include <vector>

namespace engine {

/// A picture's place: its page and the picture's own top-left texel (inside a gutter of one
/// texel all round, which repeats the picture's edge so filtering never reads a neighbour).
struct AtlasPlace {
    int page = -1;
    int x = 0, y = 0, width = 0, height = 0;
};

/// Packs pictures of at most kMaxSide texels a side into square pages of pageSide texels, on
/// shelves whose heights are rounded up to kShelfStep (so a freed place fits the next picture
/// of its kind). A page nothing lives on any more is given back (pageReleased says so once).
class AtlasPacker {
public:
    static constexpr int kMaxSide = 256;
    static constexpr int kGutter = 1;
    static constexpr int kShelfStep = 16;

    explicit AtlasPacker(int pageSide) : side_(pageSide) {}

    /// Whether a picture of that size shares pages (else it gets a texture of its own).
    bool fits(int width, int height) const;
    /// A place for it; a new page is opened when none has room (opened says which).
    std::optional<AtlasPlace> place(int width, int height, int* opened = nullptr);
    /// Gives the place back; true when its page is empty now and was released.
    bool free(const AtlasPlace& place);
    int pageSide() const { return side_; }
    /// Pages in use (some slots of the list may be released ones).
    int pagesInUse() const;
    /// Pictures placed now.
    int pictures() const;

private:
    struct Slot {
        int x, width;
    };
    struct Shelf {
        int y, height, end;         // end: where the next picture goes along it
        std::vector<Slot> freed;   // places given back, taken again first
    };
    struct Page {
        bool inUse = false;
        int bottom = 0;  // below the last shelf
        int pictures = 0;
        std::vector<Shelf> shelves;
    };
    std::optional<AtlasPlace> placeOn(int page, int width, int height);

    int side_;
    std::vector<Page> pages_;
};

}  // namespace engine
