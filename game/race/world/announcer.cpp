/*
 * Loads the race's spoken lines and crowd cheers into the sound bank and decides which of them to
 * play. Lap calls turn a completed lap and a race position into at most two line ids, while the
 * explosion comments compare every running kart with every exploding one each frame. In both cases
 * the choice is kept apart from the playing: one function fills an array of ids and its caller
 * plays them. The explosion cooldown is kept in the race state, so it lasts from frame to frame.
 * Announcer_Load has to run before the ids can be heard.
 */
#include "game/race/world/announcer.h"

#include "base/crand.h"
#include "engine/objects/framenode.h"
#include "engine/objects/gameobject.h"
#include "engine/objects/scalar.h"
#include "engine/platform/soundbank.h"
#include "game/frontend/gamestate.h"
#include "game/race/kart/truck.h"
#include "game/race/players.h"
#include "game/race/truckmain.h"

namespace {

constexpr u32 STREAMED = 1024;
constexpr f32 HEARING_DISTANCE_SQ = 900.0f;  // 30 units
constexpr f32 COS_45 = 0.70710678f;

// The ids must match AnnouncerLine, and the three lines of each place must stay consecutive,
// because Announcer_ChooseLapLines computes ids by adding to the first one.
constexpr AnnouncerEntry kLines[ANNOUNCER_LINES] = {
    {196, "SoundFX\\InGameSpeech\\Announcer_Start_Engines.wav", 0},
    {197, "SoundFX\\InGameSpeech\\Announcer_321Go.wav", STREAMED},
    {198, "SoundFX\\InGameSpeech\\Announcer_Lap_2nd.wav", 0},
    {199, "SoundFX\\InGameSpeech\\Announcer_Lap_3rd.wav", 0},
    {200, "SoundFX\\InGameSpeech\\Announcer_Lap_4th.wav", 0},
    {201, "SoundFX\\InGameSpeech\\Announcer_Lap_Final.wav", 0},
    {202, "SoundFX\\InGameSpeech\\Announcer_Place_1st_1.wav", 0},
    {203, "SoundFX\\InGameSpeech\\Announcer_Place_1st_2.wav", 0},
    {204, "SoundFX\\InGameSpeech\\Announcer_Place_1st_3.wav", 0},
    {205, "SoundFX\\InGameSpeech\\Announcer_Place_2nd_1.wav", 0},
    {206, "SoundFX\\InGameSpeech\\Announcer_Place_2nd_2.wav", 0},
    // Second place has two lines; its third id plays the second again.
    {207, "SoundFX\\InGameSpeech\\Announcer_Place_2nd_2.wav", 0},
    {208, "SoundFX\\InGameSpeech\\Announcer_Place_3rd_1.wav", 0},
    {209, "SoundFX\\InGameSpeech\\Announcer_Place_3rd_2.wav", 0},
    {210, "SoundFX\\InGameSpeech\\Announcer_Place_3rd_3.wav", 0},
    {211, "SoundFX\\InGameSpeech\\Announcer_Place_4th_1.wav", 0},
    {212, "SoundFX\\InGameSpeech\\Announcer_Place_4th_2.wav", 0},
    {213, "SoundFX\\InGameSpeech\\Announcer_Place_4th_3.wav", 0},
    {214, "SoundFX\\InGameSpeech\\Announcer_Explosion_1.wav", 0},
    {215, "SoundFX\\InGameSpeech\\Announcer_Explosion_2.wav", 0},
    {280, "SoundFx\\Crowd_Cheer_1.wav", 0},
    {281, "SoundFx\\Crowd_Cheer_2.wav", 0},
    {282, "SoundFx\\Crowd_Cheer_3.wav", 0},
};

// An explosion at b is in view of a when it lies within 45 degrees of a's
// facing; a kart's own explosion always is.
u32 InView(const AnnouncerKart& a, const AnnouncerKart& b) {
    Vector3d to;
    Vector3d_Sub(&to, &b.position, &a.position);
    const f32 length = Vector3d_Length(&to);
    // With almost no distance there is no usable direction. This also covers a kart compared with
    // itself.
    if (length < 1e-3f) return 1;
    // Multiplying the cosine by the length avoids normalising the offset, but facing must be a
    // unit vector. For facing (0, 0, 1) an offset of (3, 0, 4) gives 4 against 3.54 and is in
    // view; (4, 0, 3) gives 3 and is not.
    return Vector3d_Dot(&to, &a.facing) >= COS_45 * length ? 1 : 0;
}

}  // namespace

const AnnouncerEntry* Announcer_GetTable() { return kLines; }

void Announcer_Load() {
    for (const AnnouncerEntry& line : kLines) SoundBank_Load(line.file, line.flags, line.id);
}

u32 Announcer_ChooseLapLines(u32 newLap, u32 lapCount, u32 place, u32 cheerPick, u32 placePick, u32 lines[2]) {
    if (newLap == 0 || newLap > lapCount) return 0;
    // The finish is tested before the final-lap call, so a one-lap race goes straight to the place
    // call.
    if (newLap == lapCount) {
        if (place >= 4) return 0;
        u32 n = 0;
        if (place == 0) lines[n++] = CROWD_CHEER_FIRST + cheerPick % 3;
        lines[n++] = ANNOUNCER_PLACE_FIRST + 3 * place + placePick % 3;
        return n;
    }
    if (newLap == lapCount - 1) {
        lines[0] = ANNOUNCER_LAP_FINAL;
        return 1;
    }
    // Only laps two to four have a line of their own: past them the bank
    // holds the final lap and the place calls.
    if (ANNOUNCER_321GO + newLap > ANNOUNCER_LAP_4TH) return 0;
    // Completing lap 1 gives 198, the call for the second lap. Completing lap 4 would give 201,
    // the final-lap line, which the check above prevents. In a six-lap race laps 1 to 3 are
    // numbered, lap 4 is silent and lap 5 calls the final lap.
    lines[0] = ANNOUNCER_321GO + newLap;
    return 1;
}

// The picks are drawn before it is known whether a line will play, so even a silent lap advances
// the shared random sequence.
void Announcer_CallLap(u32 newLap, u32 lapCount, u32 place) {
    const u32 cheerPick = place == 0 ? static_cast<u32>(Crt_Rand()) % 3 : 0;
    const u32 placePick = static_cast<u32>(Crt_Rand()) % 3;
    u32 lines[2];
    const u32 n = Announcer_ChooseLapLines(newLap, lapCount, place, cheerPick, placePick, lines);
    for (u32 i = 0; i < n; ++i) SoundBank_Play(lines[i], 1.0f, 0, nullptr);
}

u32 Announcer_Decide(const AnnouncerKart* karts, u32 count, f32 dt, f32* cooldown, u32* lines) {
    // One cooldown covers all karts. The call that brings it down to zero still returns without a
    // line, so the next comment can come on the following call at the earliest.
    if (*cooldown > 0.0f) {
        *cooldown = *cooldown - dt > 0.0f ? *cooldown - dt : 0.0f;
        return 0;
    }
    u32 started = 0;
    for (u32 a = 0; a < count; ++a) {
        // A kart that is out does not listen, but its explosion can still be commented on, since
        // only the exploding flag is checked for b.
        if (karts[a].out) continue;
        for (u32 b = 0; b < count; ++b) {
            if (!karts[b].exploding) continue;
            if (Vector3d_DistanceSquared(&karts[a].position, &karts[b].position) >= HEARING_DISTANCE_SQ) continue;
            // The random draw comes last, so it is made only for pairs in range and in view. Each
            // such pair has one chance in ten per call for as long as the kart counts as
            // exploding.
            if (!InView(karts[a], karts[b]) || Crt_Rand() % 10 != 0) continue;
            // Setting the cooldown does not end the loops, so several pairs can start lines in the
            // same frame. This is why lines needs room for count x count ids.
            lines[started++] = Math_RandomSigned() < 0.0f ? ANNOUNCER_EXPLOSION_1 : ANNOUNCER_EXPLOSION_2;
            *cooldown = ANNOUNCER_COOLDOWN;
        }
    }
    return started;
}

void Announcer_Update() {
    TruckMainState* state = TruckMain_GetState();
    if (state == nullptr) return;
    AnnouncerKart karts[PLAYERS_MAX] = {};
    u32 count = 0;
    for (u32 i = 0; i < Players_GetCount() && count < PLAYERS_MAX; ++i) {
        GameObject* kart = Players_GetRecord(i)->kart;
        if (kart == nullptr) continue;
        // Players without a kart are skipped, so an index into karts need not be the player's
        // number.
        AnnouncerKart& k = karts[count++];
        Truck_GetPosition(kart, &k.position);
        Vector3d up;
        FrameNode_GetWorldAxes(kart->frame, &k.facing, &up);
        // InView needs a unit facing for its cosine test.
        Vector3d_Normalize(&k.facing);
        k.out = Truck_IsOut(kart);
        k.exploding = Truck_IsWrecked(kart);
    }
    u32 lines[PLAYERS_MAX * PLAYERS_MAX];
    const u32 n = Announcer_Decide(karts, count, Game_GetFrameTime(), &state->announcerCooldown, lines);
    for (u32 i = 0; i < n; ++i) SoundBank_Play(lines[i], 1.0f, 0, nullptr);
}
