#pragma once
// The game state that outlives scenes: plain globals, read and written on the engine's thread
// only. Nothing here is saved between runs.

#include <string>

#include "engine/base/Geometry.h"

// Sound on (1) or off (0): off pauses the background music and silences effects. Never reset.
extern int status_sound;
// The dressed-up character's number (always 1); picks picture variants and the cap position.
extern int Character_Selection;
// The bath phase's character number (face expressions); a copy of Character_Selection at load.
extern int selected_character;
// Category the dress-up item chooser shows: 1 dress, 2 hair, 3 goggles, 4 cap, 5 shoes.
extern int which_Item;
// Picture numbers of the dress-up choices ("Boy_Dress%d.png" and the like); caps start at 3.
extern int Dress_No;
extern int Hair_No;
extern int Google_No;
extern int Cap_No;
extern int Shooes_No;
// The dress-up item chooser is open.
extern bool Selection_View_Tag;
// Scale, position (window points) and rotation (degrees) of the cap on the dressed character.
extern float CapScaleXY;
extern engine::Vec2 Cap_Pos;
extern float CapRotation;
// Dance-phase track (1 to 5) and dance (1 to 3).
extern int Music_No;
extern int Step_No;
// Completion flags of the bath tasks, 1 = done; entries 1 to 12 are used.
inline constexpr int kFinishedToolCount = 15;
extern int fully_finished_tool[kFinishedToolCount];
// Feedback form: 1 closed and the shake trigger armed, 2 open.
extern int Check_Open;
// The feedback trigger is enabled; nothing changes it.
extern int isBugOpen;
// Cached local time-zone offset of the report's date stamp; 0x7FFFFFFF until known.
extern int timezoneOffset;
// Tall-screen switch: the variant is on only at 1, which nothing sets, so I5_Height stays 0.
extern int checkwinsize;
extern int I5_Height;

/// What building the title does to the play state: dress-up choices, dance selectors and bath
/// task flags back to their defaults, the cap back to its place on the character. The sound
/// switch and the feedback state are left alone.
void resetPlayState();

/// Every global back to the value it has when the library is loaded (a fresh process). Runners
/// and tests call it before starting a game in a process that already ran one.
void restoreInitialGameState();

/// Every global by its name as one JSON object (arrays as arrays, Cap_Pos as [x, y]).
std::string globalsAsJson();
