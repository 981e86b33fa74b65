// The dress-up categories' table.

#include "DressUpCatalogue.h"

#include "GameState.h"
#include "ZebString.h"

namespace {

// Holds one row per dress-up category and serves the rows by code or as a whole, turning their
// file name patterns into names. A noneNumber has to match what button 7 stores: caps start at 3,
// so it is 7 + 3 - 1 = 9, while goggles and shoes start at 1 and use 7.
const DressUpCategory kCategories[5] = {
    {kDressCategory, "dress", &Dress_No, 1, 0, "Boy_Dress%d.png", "Boy_Dress_Thumb%d.png", "i need to have a new dress.ogg"},
    {kHairCategory, "hair", &Hair_No, 1, 0, "Boy_Hair%d.png", "Boy_Hair_Thumb%d.png", "i need a hair style.ogg"},
    {kGogglesCategory, "goggles", &Google_No, 1, 7, "Googles%d.png", "Googles_Thumb%d.png", "can i have new pair of glares.ogg"},
    {kCapCategory, "cap", &Cap_No, 3, 9, "Boy_Cap%d.png", "Boy_Cap_Thumb%d.png", nullptr},
    {kShoesCategory, "shoes", &Shooes_No, 1, 7, "Boy_Shoes%d.png", "Boy_Shoes_Thumb%d.png", nullptr},
};

// The pattern must hold exactly one %d, since one int is all that is passed.
std::string format(const char* pattern, int number) {
    return ZebString::stringWithFormat(pattern, number)->fetchstring();
}

}  // namespace

std::string DressUpCategory::pictureOf(int number) const { return format(picture, number); }

std::string DressUpCategory::thumbnailOf(int number) const { return format(thumbnail, number); }

const DressUpCategory* dressUpCategory(int code) {
    for (const DressUpCategory& c : kCategories)
        if (c.code == code) return &c;
    return nullptr;
}

// Returning a reference to the array keeps its length in the type, so callers can use a
// range-based for.
const DressUpCategory (&dressUpCategories())[5] { return kCategories; }
