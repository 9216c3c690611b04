// The flat player-select screens: up to four players join with their pads,
// each steps through the eight characters and confirms; the background
// scene's player markers stand at the chosen characters.
#include <cmath>

#include "app/process.h"
#include "base/format.h"
#include "engine/assets/matanim.h"
#include "engine/core/memory.h"
#include "engine/core/text.h"
#include "engine/draw/colour.h"
#include "engine/draw/font.h"
#include "engine/draw/image.h"
#include "engine/objects/framenode.h"
#include "engine/scene/scene.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padquery.h"
#include "game/frontend/playerselect.h"
#include "game/frontend/screens.h"

namespace {

constexpr u32 kFrameJoin = 8;
constexpr u32 kFrameConfirmed = 9;
constexpr i32 kPlayGameSingleVehicle = 1;
constexpr u32 kPads = 4;
// Where the join word stands on pad 0's portrait (its capitals about the
// portrait's middle), the panels' spacing, and the word's size: as wide as
// the portrait's tile at most.
constexpr f32 kJoinFirstX = 120.0f, kJoinSpacing = 136.5f, kJoinY = 362.0f;
constexpr f32 kJoinScale = 0.62f, kJoinWidth = 64.0f;

PlayerSelectState* g_states[2];
// When each player's Enter on a locked kart was last refused, by screen.
f32 g_refusedAt[2][4];

f32 Shake(u32 screen, u32 p) {
    return PlayerSelect_RefusalShake(SELECT_REFUSAL_TIME - (Process_GetTime() - g_refusedAt[screen][p]));
}

struct Layout {
    f32 spacing, lockX, starX, countX;
};

// By pads in use 1..4, for each screen.
constexpr Layout kLayouts[2][4] = {
    {{136.5f, 264.75f, 284.75f, 324.75f}, {273.0f, 130.0f, 150.0f, 187.0f}, {136.5f, 128.25f, 148.25f, 188.25f},
     {136.5f, 60.0f, 80.0f, 120.0f}},
    {{136.5f, 264.75f, 284.75f, 324.75f}, {136.5f, 196.5f, 216.5f, 256.5f}, {136.5f, 128.25f, 148.25f, 188.25f},
     {136.5f, 60.0f, 80.0f, 120.0f}},
};

const Layout& LayoutOf(u32 screen) {
    const u32 pads = PlayerSelect_PadsInUse();
    return kLayouts[screen][(pads > kPads ? kPads : pads) - 1];
}

bool SingleVehicle() { return Screen_GetResult(SCREEN_PLAYGAME) == kPlayGameSingleVehicle; }

void ShowFrame(PlayerSelectState* state, u32 portrait, u32 frame) {
    if (portrait < SELECT_CHARACTERS && state->portraits[portrait]) MatAnim_SetFrame(state->portraits[portrait], frame);
}

// The portrait material animations: by pad on the first screen, by
// character on the second, each under one of two texture names.
MatAnim* FindPortrait(u32 screen, u32 i) {
    const GameContext* context = Game_GetContext();
    const char* forms[2][2] = {{"FrontEnd\\%s\\Scenes\\Char01.bmp_%.2u", "FrontEnd\\%s\\Scenes\\Char01.png_%.2u"},
                               {"FrontEnd\\%s\\Scenes\\Char_01.png_%.2u", "FrontEnd\\%s\\Scenes\\01.png_%.2u"}};
    for (const char* form : forms[screen]) {
        char name[MATANIM_NAME_CAPACITY];
        Fmt_Print(name, sizeof name, form, context->frontEndDir, i);
        if (MatAnim* portrait = MatAnim_Find(name)) return portrait;
    }
    return nullptr;
}

void FindPortraits(PlayerSelectState* state, u32 screen) {
    const u32 count = screen == PLAYERSELECT_FIRST ? kPads : SELECT_CHARACTERS;
    for (u32 i = 0; i < count; ++i) state->portraits[i] = FindPortrait(screen, i);
}

bool Free(const PlayerSelectState* state, i32 character) {
    for (const PlayerSelectPlayer& other : state->players) {
        if (!other.notJoined && other.character == character) return false;
    }
    return true;
}

// A joined player's step to the next character no joined player holds: the
// first screen stops at the ends of the row, the second goes round.
u32 Step(u32 screen, i8 player, i8 dir) {
    PlayerSelectState* state = g_states[screen];
    if (!state || player < 0 || player >= static_cast<i8>(SELECT_PLAYERS)) return 0;
    PlayerSelectPlayer& p = state->players[player];
    if (p.notJoined) return 0;
    const i32 step = dir >= 1 ? 1 : -1;
    const i32 n = static_cast<i32>(SELECT_CHARACTERS);
    for (i32 k = 1; k < n; ++k) {
        i32 c = p.character + step * k;
        if (screen == PLAYERSELECT_SECOND) c = ((c % n) + n) % n;
        else if (c < 0 || c >= n) break;
        if (!Free(state, c)) continue;
        p.character = static_cast<i8>(c);
        FrontEnd_PlaySound(FESOUND_MOVEFOCUS);
        return 1;
    }
    return 0;
}

u32 StepCharacter(u32 screen, u32 player, i32 dir) {
    const i8 p = static_cast<i8>(player), d = static_cast<i8>(dir);
    return screen == PLAYERSELECT_FIRST ? PlayerSelect_StepCharacter(p, d) : PlayerSelect2_StepCharacter(p, d);
}

void Enter(u32 screen) {
    GameContext* context = Game_GetContext();
    for (f32& at : g_refusedAt[screen]) at = -SELECT_REFUSAL_TIME;
    auto* state = static_cast<PlayerSelectState*>(Mem_CallocAligned(sizeof(PlayerSelectState), 16));
    g_states[screen] = state;
    if (!context || !state) return;
    for (PlayerSelectPlayer& p : state->players) {
        p.notJoined = 1;
        p.pad = SELECT_NONE;
    }
    FindPortraits(state, screen);
    for (u32 i = 0; i < SELECT_CHARACTERS; ++i) ShowFrame(state, i, SingleVehicle() ? kFrameConfirmed : kFrameJoin);
    const Colour tint = Colour_MakeARGB(200, 150, 150, 150);
    state->tint = Image_Create(&tint, 1, 1);
    // The pad that accepted on the screen before joins at once.
    const u8 pad = context->lastPad < kPads ? context->lastPad : 0;
    state->players[pad].notJoined = 0;
    state->players[pad].pad = screen == PLAYERSELECT_FIRST ? pad : 0;
    state->joinedCount = 1;
    Screen_Current()->override = 1;
    context->lockOut = 0;
}

// Joining: a player not yet joined joins with any press of its own pad.
void Join(PlayerSelectState* state, u32 screen, bool joinedNow[kPads]) {
    if (SingleVehicle()) return;
    for (u8 p = 0; p < kPads && state->joinedCount < PlayerSelect_PadsInUse(); ++p) {
        PlayerSelectPlayer& player = state->players[p];
        if (!player.notJoined) continue;
        // The keyboard's Escape is Start of every pad that shares the
        // keyboard, and Back: it leaves the screen and joins nobody.
        if (Pad_BackPressed(p)) continue;
        if (!(Pad_StartPressed(p) || Pad_UpPressed(p) || Pad_DownPressed(p) || Pad_LeftPressed(p) ||
              Pad_RightPressed(p) || Pad_AcceptPressed(p) || Pad_Action5Pressed(p) || Pad_Action6Pressed(p)))
            continue;
        player.notJoined = 0;
        player.character = 0;
        player.pad = p;
        StepCharacter(screen, p, 1);
        ++state->joinedCount;
        joinedNow[p] = true;
    }
}

// The markers "P<pad + 1>_NULL" of the background scene stand under the
// nodes "CHAR_NULL<character + 1>" of the joined players' characters.
void PlaceMarkers(const PlayerSelectState* state) {
    LwsScene* scene = Game_GetContext()->backgroundScene;
    if (!scene) return;
    char name[32];
    for (u32 m = 1; m <= kPads; ++m) {
        Fmt_Print(name, sizeof name, "P%u_NULL", m);
        if (FrameNode* marker = Scene_FindNumberedItem(scene, name, 0)) FrameNode_Attach(marker, nullptr);
    }
    for (const PlayerSelectPlayer& player : state->players) {
        if (player.notJoined || player.pad >= kPads) continue;
        Fmt_Print(name, sizeof name, "P%u_NULL", player.pad + 1u);
        FrameNode* marker = Scene_FindNumberedItem(scene, name, 0);
        Fmt_Print(name, sizeof name, "CHAR_NULL%.2d", player.character + 1);
        FrameNode* character = Scene_FindNumberedItem(scene, name, 0);
        if (marker && character) FrameNode_Attach(marker, character);
    }
}

void Update(u32 screen) {
    PlayerSelectState* state = g_states[screen];
    if (!state) return;
    bool joinedNow[kPads] = {};
    Join(state, screen, joinedNow);
    for (u32 p = 0; p < kPads; ++p) {
        PlayerSelectPlayer& player = state->players[p];
        if (player.notJoined || player.pad >= kPads) continue;
        const u32 portrait = screen == PLAYERSELECT_FIRST ? player.pad : static_cast<u32>(player.character);
        if (player.ready) {
            ShowFrame(state, portrait, kFrameConfirmed);
            continue;
        }
        if (!joinedNow[p]) {
            if (Pad_LeftPressed(player.pad)) StepCharacter(screen, p, -1);
            else if (Pad_RightPressed(player.pad)) StepCharacter(screen, p, 1);
        }
        const u32 shown = screen == PLAYERSELECT_FIRST ? player.pad : static_cast<u32>(player.character);
        ShowFrame(state, shown, static_cast<u32>(player.character));
    }
    PlaceMarkers(state);
    for (u32 p = 0; p < kPads; ++p) {
        PlayerSelectPlayer& player = state->players[p];
        if (player.notJoined || player.pad >= kPads || !Pad_AcceptPressed(player.pad)) continue;
        if (Progress_IsLocked(static_cast<u32>(player.character))) {
            FrontEnd_PlaySound(FESOUND_INVALID);
            g_refusedAt[screen][p] = Process_GetTime();
        } else if (!joinedNow[p] && !player.ready) {
            player.ready = 1;
            if (screen == PLAYERSELECT_FIRST) FrontEnd_PlaySound(FESOUND_ANNOUNCER_CHAR1 + player.character);
        }
    }
    // The Accept that readies the last player also follows the item's link.
    u32 waiting = 0;
    for (const PlayerSelectPlayer& player : state->players) {
        if (player.notJoined) continue;
        if (!player.ready || Progress_IsLocked(static_cast<u32>(player.character))) waiting = 1;
    }
    FrontEndScreen* current = Screen_Current();
    current->override = waiting;
    if (screen == PLAYERSELECT_FIRST) current->focus = Screen_GetResult(SCREEN_PLAYGAME);
    else current->focus = state->joinedCount < 2 ? 0 : 1;
}

void DrawImage(ImageQuad* image, f32 x, f32 y, f32 size) {
    const f32 rect[4] = {x, y, size, size};
    if (image) Image_Draw(image, 0, rect, 0);
}

// Locks over the locked characters of the row. The overlay draws them, so
// that they stand over the kart pictures of the screen's slides.
void DrawCharacterLocks(u32 screen) {
    const GameContext* context = Game_GetContext();
    if (!g_states[screen] || !context) return;
    const bool first = screen == PLAYERSELECT_FIRST;
    for (u32 k = 0; k < SELECT_CHARACTERS; ++k) {
        if (!Progress_IsLocked(k)) continue;
        const f32 x = 63.0f * static_cast<f32>(k) + (first ? 77.0f + static_cast<f32>(context->lockOffsetX) : 76.0f);
        DrawImage(context->lockGraphic, x, 157.0f + (first ? static_cast<f32>(context->lockOffsetY) : 0.0f), 50.0f);
    }
}

// For each player holding a locked character, a big lock and the star over
// the player's panel. The screen's draw puts them under the slides, so that
// the player's name and keys on the panel stay readable over them.
void DrawPlayerLocks(u32 screen) {
    const PlayerSelectState* state = g_states[screen];
    const GameContext* context = Game_GetContext();
    if (!state || !context) return;
    const bool first = screen == PLAYERSELECT_FIRST;
    const Layout& layout = LayoutOf(screen);
    for (u32 p = 0; p < kPads; ++p) {
        const PlayerSelectPlayer& player = state->players[p];
        if (player.notJoined || !Progress_IsLocked(static_cast<u32>(player.character))) continue;
        const f32 column = static_cast<f32>(first ? player.pad : p) * layout.spacing + Shake(screen, p);
        DrawImage(context->lockGraphic, column + layout.lockX, first ? 220.0f : 235.0f, 120.0f);
        DrawImage(context->starGraphic, column + layout.starX, first ? 330.0f : 320.0f, 80.0f);
    }
}

// The word that asks a player to join, in the game's language, over the
// blank join frame of each pad's portrait that no joined player holds. A
// word drawn in the picture would read the same in every language.
void DrawJoinWords(u32 screen) {
    const PlayerSelectState* state = g_states[screen];
    BitmapFont* font = Game_GetContext() ? Game_GetContext()->titleFont : nullptr;
    if (!state || !font || SingleVehicle()) return;
    char word[64];
    Text_Get("LS_FE_JOIN", 0, word, sizeof word);
    const u8 colour[4] = {255, 255, 255, 110};
    for (u32 pad = 0; pad < kPads; ++pad) {
        bool held = false;
        for (const PlayerSelectPlayer& player : state->players) held = held || (!player.notJoined && player.pad == pad);
        if (held) continue;
        Font_SetScale(font, kJoinScale);
        const f32 width = Font_GetTextWidth(font, "%s", word);
        if (width > kJoinWidth) Font_SetScale(font, kJoinScale * kJoinWidth / width);
        const f32 x = kJoinFirstX + kJoinSpacing * static_cast<f32>(pad);
        Font_SetColour(font, colour);
        Font_Printf(font, x - Font_GetTextWidth(font, "%s", word) / 2.0f, kJoinY - Font_GetLineHeight(font) / 2.0f, "%s",
                    word);
    }
}

// The stars each locked character still needs, under the player's panel.
void Overlay(u32 screen) {
    DrawCharacterLocks(screen);
    DrawJoinWords(screen);
    const PlayerSelectState* state = g_states[screen];
    BitmapFont* font = Game_GetContext() ? Game_GetContext()->titleFont : nullptr;
    if (!state || !font) return;
    const Layout& layout = LayoutOf(screen);
    const u8 white[4] = {255, 255, 255, 255};
    for (u32 p = 0; p < kPads; ++p) {
        const PlayerSelectPlayer& player = state->players[p];
        if (player.notJoined || !Progress_IsLocked(static_cast<u32>(player.character))) continue;
        const i32 stars = Progress_GetStarThreshold(player.character);
        if (stars == -1) continue;
        const f32 x = static_cast<f32>(screen == PLAYERSELECT_FIRST ? player.pad : p) * layout.spacing + layout.countX +
                      Shake(screen, p);
        Font_SetScale(font, 1.0f);
        Font_SetColour(font, Shake(screen, p) != 0.0f ? kSelectRefusedColour : white);
        // Standing on the panel's foot, above the help line's bar (y 400).
        Font_Printf(font, x - Font_GetTextWidth(font, "%d", stars) / 2.0f, 398.0f, "%d", stars);
    }
}

// The second screen's portraits are one a character, which the sample's
// background scene does not have: it has one a pad, as the first screen
// uses. Without this the pads' portraits kept whatever the first screen
// last showed (Sunny on every panel); here they show the second screen's
// players as the first screen shows its own: the character, "ready", or the
// join frame for a pad no player holds.
void ShowPadPortraits(const PlayerSelectState* state) {
    if (!state || !Game_GetContext()) return;
    for (u32 pad = 0; pad < kPads; ++pad) {
        MatAnim* portrait = FindPortrait(PLAYERSELECT_FIRST, pad);
        if (!portrait) continue;
        u32 frame = SingleVehicle() ? kFrameConfirmed : kFrameJoin;
        for (const PlayerSelectPlayer& player : state->players) {
            if (player.notJoined || player.pad != pad) continue;
            frame = player.ready ? kFrameConfirmed : static_cast<u32>(player.character);
        }
        MatAnim_SetFrame(portrait, frame);
    }
}

void Leave(u32 screen) {
    PlayerSelectState* state = g_states[screen];
    if (!state) return;
    if (state->tint) Image_Destroy(state->tint);
    state->tint = nullptr;
    PlayerSelect_Commit(state, screen);
    Mem_FreeAligned(state);
    g_states[screen] = nullptr;
}

}  // namespace

const u8 kSelectRefusedColour[4] = {255, 70, 60, 255};

f32 PlayerSelect_RefusalShake(f32 left) {
    if (left <= 0.0f || left > SELECT_REFUSAL_TIME) return 0.0f;
    return 10.0f * std::sin(left * 40.0f) * left / SELECT_REFUSAL_TIME;
}

void PlayerSelect_PlaceMarkers(const PlayerSelectState* state) { PlaceMarkers(state); }

u32 PlayerSelect_StepCharacter(i8 player, i8 dir) { return Step(PLAYERSELECT_FIRST, player, dir); }
u32 PlayerSelect2_StepCharacter(i8 player, i8 dir) { return Step(PLAYERSELECT_SECOND, player, dir); }

void PlayerSelect_Enter(void*) { Enter(PLAYERSELECT_FIRST); }
void PlayerSelect_Update(void*) { Update(PLAYERSELECT_FIRST); }
void PlayerSelect_Draw(void*) { DrawPlayerLocks(PLAYERSELECT_FIRST); }
void PlayerSelect_Overlay(void*) { Overlay(PLAYERSELECT_FIRST); }
void PlayerSelect_Leave(void*) { Leave(PLAYERSELECT_FIRST); }
void PlayerSelect2_Enter(void*) { Enter(PLAYERSELECT_SECOND); }
void PlayerSelect2_Update(void*) {
    Update(PLAYERSELECT_SECOND);
    ShowPadPortraits(g_states[PLAYERSELECT_SECOND]);
}
void PlayerSelect2_Draw(void*) { DrawPlayerLocks(PLAYERSELECT_SECOND); }
void PlayerSelect2_Overlay(void*) { Overlay(PLAYERSELECT_SECOND); }
void PlayerSelect2_Leave(void*) { Leave(PLAYERSELECT_SECOND); }
