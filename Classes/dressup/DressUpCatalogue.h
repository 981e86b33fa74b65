#pragma once
// The five dress-up categories as data: which global holds the pick, how the pictures, thumbnails
// and numbers are formed, the none number and the voice line. The scene and its chooser share it.

#include <string>

/// The `which_Item` codes.
enum DressUpCategoryCode { kDressCategory = 1, kHairCategory = 2, kGogglesCategory = 3, kCapCategory = 4, kShoesCategory = 5 };

struct DressUpCategory {
    int code;
    const char* name;
    /// The global that holds the latest pick (Dress_No and so on).
    int* pick;
    /// Picture number of chooser button 1; button k stores k + firstNumber - 1.
    int firstNumber;
    /// The number that means "not worn" (shown as the none button), or 0 when there is none.
    int noneNumber;
    /// printf patterns of the worn picture and the chooser thumbnail, taking the picture number.
    const char* picture;
    const char* thumbnail;
    /// Said the first time the category is opened in a visit; null for none.
    const char* voiceLine;

    /// The picture number chooser button k (1 to 10) stands for.
    int numberOfButton(int k) const { return k + firstNumber - 1; }
    bool isNone(int number) const { return noneNumber != 0 && number == noneNumber; }
    std::string pictureOf(int number) const;
    std::string thumbnailOf(int number) const;
};

/// The chooser's ten buttons.
inline constexpr int kChoicesPerCategory = 10;
/// The chooser button that offers "none" in the categories that have it.
inline constexpr int kNoneButton = 7;

/// The category of a `which_Item` code; null for any other value.
const DressUpCategory* dressUpCategory(int code);
/// All five, in code order.
const DressUpCategory (&dressUpCategories())[5];
