/*
 * Keeps the last twelve letters entered on the pads while the credits are shown, and runs a
 * cheat's effect when they spell its sequence. Each letter gives the player one more second; when
 * that runs out the buffer goes back to spaces.
 */
#include <cstring>

#include "engine/core/strparse.h"
#include "game/frontend/frontend.h"
#include "game/frontend/gamecontext.h"
#include "game/frontend/gamestate.h"
#include "game/frontend/padquery.h"

namespace {

// The whole buffer is compared, so a sequence needs exactly this many letters.
constexpr u32 kCheatLength = 12;

struct Cheat {
    const char* sequence;
    void (*effect)();
};

// Every sequence is made of the letters a pad can enter (PressedLetter): a
// sequence with any other letter could never be typed.
constexpr Cheat kCheats[] = {
    {"BADULRBADULR", Cheat_AddStars},   {"RLRLDUDUAABB", Cheat_UnlockNext},
    {"DDUULLRRBBAA", Cheat_UnlockAll},  {"ABBAUDDULRRL", Cheat_ShowCounter},
    {"LRLRABBAUDUD", Cheat_SetControlSwitch},
};

char g_buffer[kCheatLength + 1] = "            ";
f32 g_timer;

// One letter a call, the first match winning: Up and Accept pressed together give only 'U'.
char PressedLetter() {
    if (Pad_UpPressed(PAD_ANY)) return 'U';
    if (Pad_DownPressed(PAD_ANY)) return 'D';
    if (Pad_LeftPressed(PAD_ANY)) return 'L';
    if (Pad_RightPressed(PAD_ANY)) return 'R';
    if (Pad_AcceptPressed(PAD_ANY)) return 'A';
    if (Pad_Action5Pressed(PAD_ANY)) return 'B';
    return 0;
}

}  // namespace

const char* FrontEnd_GetCheatBuffer() { return g_buffer; }

void FrontEnd_CheatEntry(f32 dt) {
    g_timer -= dt;
    if (g_timer <= 0.0f) {
        g_timer = 0.0f;
        std::memset(g_buffer, ' ', kCheatLength);
    }
    const GameContext* context = Game_GetContext();
    if (!context || context->currentScreen != SCREEN_CREDITS) return;
    if (const char letter = PressedLetter()) {
        // Eleven letters move one place down and the new one takes index 11; the terminator at
        // index 12 is not touched.
        std::memmove(g_buffer, g_buffer + 1, kCheatLength - 1);
        g_buffer[kCheatLength - 1] = letter;
        g_timer = 1.0f;
    }
    for (const Cheat& cheat : kCheats) {
        if (!Str_EqualNoCase(g_buffer, cheat.sequence)) continue;
        FrontEnd_PlaySound(FESOUND_CHEAT);
        cheat.effect();
        // With the timer at zero the next call blanks the buffer, so one entry does not fire the
        // effect again.
        g_timer = 0.0f;
        return;
    }
}
