/*
 * Defines the globals that carry choices, sound and completion flags from scene to scene, with two
 * ways to reset them and a JSON dump. Both resets share one helper for the choices and then
 * differ: the title's reset places the cap for the current window and spares the sound switch,
 * while the full one brings back load-time values throughout. A new global needs its line in the
 * full reset and in the dump as well.
 */
#include "GameState.h"

#include <jansson.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "Layout.h"
#include "engine/base/Log.h"

int status_sound = 1;
int Character_Selection = 1;
int selected_character = Character_Selection;
int which_Item = 1;
int Dress_No = 1;
int Hair_No = 1;
int Google_No = 1;
int Cap_No = 3;
int Shooes_No = 1;
bool Selection_View_Tag = false;
float CapScaleXY = 0;
engine::Vec2 Cap_Pos{0, 0};
float CapRotation = 0;
int Music_No = 1;
int Step_No = 1;
int fully_finished_tool[kFinishedToolCount] = {};
int Check_Open = 1;
int isBugOpen = 1;
int timezoneOffset = 0x7FFFFFFF;
int checkwinsize = 100;
int I5_Height = 0;

namespace {

// The dress-up choices, the dance selectors and the cap's turn: back to their load-time values
// both when the title is built and when the whole state is restored.
void resetChoices() {
    Character_Selection = 1;
    which_Item = 1;
    Dress_No = 1;
    Hair_No = 1;
    Google_No = 1;
    Cap_No = 3;
    Shooes_No = 1;
    Selection_View_Tag = false;
    CapRotation = 0;
    Music_No = 1;
    Step_No = 1;
}

}  // namespace

void resetPlayState() {
    // Must come first: it sets Character_Selection to 1, which the test below reads, so the cap
    // lands at design point (422, 859).
    resetChoices();
    CapScaleXY = Layout::baseScale();
    // The cap's place on the head differs per character; other numbers keep the stored place.
    if (Character_Selection == 1) {
        Cap_Pos = Layout::designPoint(422, 859);
    } else if (Character_Selection == 2) {
        Cap_Pos = Layout::designPoint(419, 906);
    }
    // The end is exclusive: entries 1 to 12 are cleared, while 0, 13 and 14 keep their values.
    std::fill(fully_finished_tool + 1, fully_finished_tool + 13, 0);
}

void restoreInitialGameState() {
    resetChoices();
    status_sound = 1;
    // Relies on resetChoices having run, so it copies 1 and not the last game's number.
    selected_character = Character_Selection;
    CapScaleXY = 0;
    Cap_Pos = engine::Vec2{0, 0};
    std::fill(fully_finished_tool, fully_finished_tool + kFinishedToolCount, 0);
    Check_Open = 1;
    isBugOpen = 1;
    timezoneOffset = 0x7FFFFFFF;
    checkwinsize = 100;
    I5_Height = 0;
}

namespace {

struct JsonDeleter {
    void operator()(json_t* j) const { json_decref(j); }
};
// json_dumps hands out malloc'ed text, so it goes back through free, not delete.
struct TextDeleter {
    void operator()(char* s) const { free(s); }
};

// The _new setters take over the reference to the value, so dropping the root later releases the
// whole tree.
void setInt(json_t* obj, const char* name, long long value) { json_object_set_new(obj, name, json_integer(value)); }
void setReal(json_t* obj, const char* name, double value) { json_object_set_new(obj, name, json_real(value)); }

}  // namespace

std::string globalsAsJson() {
    std::unique_ptr<json_t, JsonDeleter> root(json_object());
    json_t* obj = root.get();
    setInt(obj, "status_sound", status_sound);
    setInt(obj, "Character_Selection", Character_Selection);
    setInt(obj, "selected_character", selected_character);
    setInt(obj, "which_Item", which_Item);
    setInt(obj, "Dress_No", Dress_No);
    setInt(obj, "Hair_No", Hair_No);
    setInt(obj, "Google_No", Google_No);
    setInt(obj, "Cap_No", Cap_No);
    setInt(obj, "Shooes_No", Shooes_No);
    json_object_set_new(obj, "Selection_View_Tag", json_boolean(Selection_View_Tag));
    setReal(obj, "CapScaleXY", CapScaleXY);
    json_t* cap = json_array();
    json_array_append_new(cap, json_real(Cap_Pos.x));
    json_array_append_new(cap, json_real(Cap_Pos.y));
    // From here the object owns the array; it needs no release of its own.
    json_object_set_new(obj, "Cap_Pos", cap);
    setReal(obj, "CapRotation", CapRotation);
    setInt(obj, "Music_No", Music_No);
    setInt(obj, "Step_No", Step_No);
    json_t* tools = json_array();
    for (int flag : fully_finished_tool) json_array_append_new(tools, json_integer(flag));
    json_object_set_new(obj, "fully_finished_tool", tools);
    setInt(obj, "Check_Open", Check_Open);
    setInt(obj, "isBugOpen", isBugOpen);
    setInt(obj, "timezoneOffset", timezoneOffset);
    setInt(obj, "checkwinsize", checkwinsize);
    setInt(obj, "I5_Height", I5_Height);

    // Floats are single precision: nine significant digits give them back exactly.
    std::unique_ptr<char, TextDeleter> text(json_dumps(obj, JSON_COMPACT | JSON_REAL_PRECISION(9)));
    if (!text) {
        engine::log("Game state: could not write the globals as JSON");
        return "{}";
    }
    // The text is copied into the returned string before its owner frees it.
    return text.get();
}
