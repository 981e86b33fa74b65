/*
 * Hands out rectangles on shared pages by filling shelves from left to right and stacking the
 * shelves downwards. place tries the pages in use in order through placeOn and opens a page only
 * when they all fail; free undoes one placement and resets a page at its last picture. Page
 * numbers are indices into pages_, and they stay valid because the list never shrinks.
 */
#include "engine/platform/gles2/AtlasPacker.h"

namespace engine {

bool AtlasPacker::fits(int width, int height) const {
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           width + 2 * kGutter <= side_ && height + 2 * kGutter <= side_;
}

std::optional<AtlasPlace> AtlasPacker::place(int width, int height, int* opened) {
    if (!fits(width, height)) return std::nullopt;
    for (int p = 0; p < int(pages_.size()); ++p)
        if (pages_[p].inUse)
            if (auto place = placeOn(p, width, height)) return place;
    // A new page, in the first released slot of the list if there is one.
    int p = 0;
    while (p < int(pages_.size()) && pages_[p].inUse) ++p;
    if (p == int(pages_.size())) pages_.emplace_back();
    pages_[p] = Page{};
    pages_[p].inUse = true;
    if (opened) *opened = p;
    return placeOn(p, width, height);
}

std::optional<AtlasPlace> AtlasPacker::placeOn(int p, int width, int height) {
    Page& page = pages_[p];
    const int w = width + 2 * kGutter;
    // Rounds up to whole shelf steps with the gutter counted in: 14 texels need 16 and get a shelf
    // of 16, 15 need 17 and get 32.
    const int h = (height + 2 * kGutter + kShelfStep - 1) / kShelfStep * kShelfStep;
    auto placed = [&](const Shelf& shelf, int x) {
        ++page.pictures;
        return AtlasPlace{p, x + kGutter, shelf.y + kGutter, width, height};
    };
    for (Shelf& shelf : page.shelves) {
        if (shelf.height != h) continue;
        for (auto it = shelf.freed.begin(); it != shelf.freed.end(); ++it) {
            // First fit: the slot gives up its left part and keeps the rest, so a slot of 40 that
            // takes 18 goes on as 22.
            if (it->width < w) continue;
            const int x = it->x;
            it->x += w;
            it->width -= w;
            if (it->width == 0) shelf.freed.erase(it);
            return placed(shelf, x);
        }
        if (shelf.end + w <= side_) {
            const int x = shelf.end;
            shelf.end += w;
            return placed(shelf, x);
        }
    }
    if (page.bottom + h > side_) return std::nullopt;
    page.shelves.push_back(Shelf{page.bottom, h, w, {}});
    page.bottom += h;
    return placed(page.shelves.back(), 0);
}

bool AtlasPacker::free(const AtlasPlace& place) {
    if (place.page < 0 || place.page >= int(pages_.size()) || !pages_[place.page].inUse) return false;
    Page& page = pages_[place.page];
    const int y = place.y - kGutter, x = place.x - kGutter, w = place.width + 2 * kGutter;
    for (Shelf& shelf : page.shelves) {
        if (shelf.y != y) continue;
        if (x + w == shelf.end) shelf.end = x;  // the last on its shelf: the shelf just gets shorter
        else shelf.freed.push_back(Slot{x, w});
        break;
    }
    // Each place must come back once only, as this count alone decides when the page is reset with
    // its shelves and freed slots.
    if (--page.pictures > 0) return false;
    page = Page{};
    return true;
}

int AtlasPacker::pagesInUse() const {
    int n = 0;
    for (const Page& p : pages_) n += p.inUse;
    return n;
}

int AtlasPacker::pictures() const {
    int n = 0;
    for (const Page& p : pages_) n += p.pictures;
    return n;
}

}  // namespace engine
