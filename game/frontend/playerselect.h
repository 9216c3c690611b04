#pragma once
// The flat player-select screens' shared state: who joined with which pad,
// the character each holds and whether they confirmed; and the commit that
// turns it into race slots.
#include "base/types.h"

struct ImageQuad;
struct MatAnim;

constexpr u32 SELECT_PLAYERS = 8;
constexpr u32 SELECT_CHARACTERS = 8;
constexpr u8 SELECT_NONE = 255;

struct PlayerSelectPlayer {
    u32 notJoined;
    i8 character;
    u32 ready;
    u8 pad;  // 255: none
};

struct PlayerSelectState {
    MatAnim* portraits[SELECT_CHARACTERS];
    PlayerSelectPlayer players[SELECT_PLAYERS];
    u8 joinedCount;
    ImageQuad* tint;
};

// The two screens' differences: PlayerSelect (0) and PlayerSelect2 (1).
enum : u32 { PLAYERSELECT_FIRST = 0, PLAYERSELECT_SECOND = 1 };

// The commit of a screen's choices into the race set-up and the game
// context's racer tables.
void PlayerSelect_Commit(const PlayerSelectState* state, u32 screen);
// Gives every slot of character 255 a character no other slot holds: a
// random start, then the next one round the eight. With more than eight
// such slots the search gives up after eight tries and allows a repeat.
void PlayerSelect_DrawComputerCharacters(u8 characters[SELECT_PLAYERS]);
// The game type of a PlayGame choice: 0 cup, 1 single vehicle, 2 single
// race; anything else a cup.
u32 PlayerSelect_GameType(i32 choice);
// The slot's vehicle configuration from the character the game context
// holds for it, in the engine class's folder; a computer driver takes the
// configuration's "AI_" variant when there is one.
void PlayerSelect_WriteVehicleConfig(u32 slot, u32 engineClass);
// A computer driver's rubber banding for the difficulty, stronger in the
// faster classes.
void PlayerSelect_TuneComputerDriver(i32 slot, u32 engineClass, u32 difficulty);
// The players' markers "P<pad + 1>_NULL" of the background scene stand at
// their characters' nodes "CHAR_NULL<character + 1>".
void PlayerSelect_PlaceMarkers(const PlayerSelectState* state);
// Enter on a kart still locked shakes its lock and turns the stars it needs
// red for SELECT_REFUSAL_TIME seconds: the sideways shake with `left`
// seconds of it to go (0 once none is left), and the colour of the stars.
constexpr f32 SELECT_REFUSAL_TIME = 0.6f;
f32 PlayerSelect_RefusalShake(f32 left);
extern const u8 kSelectRefusedColour[4];
// The pads with an input device (at least 1): the layouts' "pads in use".
u32 PlayerSelect_PadsInUse();
