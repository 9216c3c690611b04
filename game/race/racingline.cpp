/*
 * Keeps a loop of waypoints in one shared table and answers which waypoint follows, precedes or
 * lies ahead of a point. Slots are filled first, with zero standing for a tuning value the node
 * name leaves out. The finishing step then derives directions, lengths, default speeds and lap
 * shares, which the search for the nearest waypoint relies on. Neighbours depend on the race
 * direction and the count, so both must be settled before finishing.
 */
#include "game/race/racingline.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/memory.h"
#include "game/frontend/gamestate.h"

namespace {

struct RacingLine {
    u32 count;
    u32 raceTotal;
    RacingLineWaypoint waypoints[RACINGLINE_MAX_WAYPOINTS];
};

RacingLine* gLine = nullptr;

constexpr u32 NAME_PIECE_LENGTH = 32;

// Splits the node name at every "_", empty pieces kept, and reads piece
// `piece` as a decimal number; 0 when the name has no such piece.
f32 NamePieceValue(const char* name, u32 piece) {
    // The two leading underscores make pieces 0 and 1 empty: in "__Waypoint3_12_20" piece 2 is
    // "Waypoint3", piece 3 reads 12 and piece 4 reads 20.
    u32 current = 0;
    const char* start = name;
    while (current < piece) {
        start = std::strchr(start, '_');
        if (start == nullptr) return 0.0f;
        ++start;
        ++current;
    }
    char text[NAME_PIECE_LENGTH] = {};
    u32 length = 0;
    while (start[length] != 0 && start[length] != '_' && length + 1 < NAME_PIECE_LENGTH) {
        text[length] = start[length];
        ++length;
    }
    // Text that is no number reads as 0, the same as a missing piece.
    return static_cast<f32>(std::strtod(text, nullptr));
}

// Normalises v; a zero vector becomes the fallback.
void NormaliseOr(Vector3d* v, const Vector3d* fallback) {
    if (Vector3d_LengthSquared(v) > 0.0f) {
        Vector3d_Normalize(v);
    } else {
        *v = *fallback;
    }
}

void MeasureWaypoint(RacingLineWaypoint* w, const Vector3d* fallbackDirection) {
    const RacingLineWaypoint* next = RacingLine_Next(w);
    const RacingLineWaypoint* previous = RacingLine_Previous(w);
    // The lengths are taken while the vectors still span the whole gap; further down both become
    // unit vectors.
    Vector3d_Sub(&w->toNext, &next->position, &w->position);
    w->lengthToNextSq = Vector3d_LengthSquared(&w->toNext);
    w->lengthToNext = Vector3d_Length(&w->toNext);
    Vector3d_Sub(&w->toPrevious, &previous->position, &w->position);
    w->lengthFromPreviousSq = Vector3d_LengthSquared(&w->toPrevious);
    w->lengthFromPrevious = Vector3d_Length(&w->toPrevious);

    // Coincident waypoints (or a single one) have no direction of their own:
    // they keep the one of the waypoint before.
    Vector3d backwards;
    Vector3d_Scale(&backwards, fallbackDirection, -1.0f);
    NormaliseOr(&w->toPrevious, &backwards);
    NormaliseOr(&w->toNext, fallbackDirection);
    Vector3d_Scale(&w->direction, &w->toPrevious, -1.0f);
    const Vector3d up = {0.0f, 1.0f, 0.0f};
    const Vector3d side = {1.0f, 0.0f, 0.0f};
    Vector3d_Cross(&w->lateral, &w->direction, &up);
    NormaliseOr(&w->lateral, &side);

    // Needs both vectors at unit length. Straight on gives a bend of 2, a right angle 1 and a full
    // reversal 0, so the default corner speed is 1, 0.5 or 0 (raised to 0.1 below) and the default
    // corner distance 0, 20 or 40.
    const f32 bend = Vector3d_Dot(&w->direction, &w->toNext) + 1.0f;
    if (w->cornerSpeedFactor == 0.0f) w->cornerSpeedFactor = 0.5f * bend;
    if (w->cornerDistance == 0.0f) w->cornerDistance = (2.0f - bend) * 20.0f;
    // A next waypoint 4 units away gives 0.4; from 10 units on it is held at 1.
    if (w->fullSpeedFactor == 0.0f) w->fullSpeedFactor = w->lengthToNext * 0.1f;
    if (w->cornerSpeedFactor < 0.1f) w->cornerSpeedFactor = 0.1f;
    if (w->cornerSpeedFactor > 1.0f) w->cornerSpeedFactor = 1.0f;
    if (w->fullSpeedFactor > 1.0f) w->fullSpeedFactor = 1.0f;
}

}  // namespace

u32 RacingLine_AddWaypoint(const Vector3d* position, u32 index, u32, const char* nodeName) {
    if (index >= RACINGLINE_MAX_WAYPOINTS) {
        std::fprintf(stderr, "racing line: waypoint %u of \"%s\" is outside 0..%u, left out\n", index,
                     nodeName ? nodeName : "", RACINGLINE_MAX_WAYPOINTS - 1);
        return 0;
    }
    if (gLine == nullptr) {
        gLine = static_cast<RacingLine*>(Mem_CallocAligned(sizeof(RacingLine), 16));
        if (gLine == nullptr) return 0;
    }
    RacingLineWaypoint* w = &gLine->waypoints[index];
    // Clears whatever an earlier node left at this index, so a repeat replaces it whole.
    std::memset(w, 0, sizeof(*w));
    const char* name = nodeName ? nodeName : "";
    w->position = *position;
    w->halfWidth = NamePieceValue(name, 3) * 0.5f;
    w->cornerDistance = NamePieceValue(name, 4);
    w->cornerSpeedFactor = NamePieceValue(name, 5);
    w->fullSpeedFactor = NamePieceValue(name, 6);
    w->flags |= WAYPOINT_FILLED;
    w->index = index;
    // The loop runs over every index up to the highest one, so that a gap
    // stays visible to the finishing step; a repeated index counts once.
    if (index + 1 > gLine->count) gLine->count = index + 1;
    return 1;
}

void RacingLine_Reset() {
    if (gLine == nullptr) return;
    // Keeps the block for reuse: waypoint pointers handed out earlier stay valid but read zeros.
    std::memset(gLine, 0, sizeof(*gLine));
}

void RacingLine_Free() {
    Mem_FreeAligned(gLine);
    gLine = nullptr;
}

void RacingLine_Finish() {
    if (gLine == nullptr) return;
    // 40 waypoints over 3 laps give 120. Set before the gap check, so it holds even for a line
    // left unmeasured.
    gLine->raceTotal = gLine->count * Game_GetLapCount();
    for (u32 i = 0; i < gLine->count; ++i) {
        if ((gLine->waypoints[i].flags & WAYPOINT_FILLED) == 0) {
            std::fprintf(stderr, "racing line: waypoint %u is missing, the line keeps its raw values\n", i);
            return;
        }
    }
    // Shares need the length of the whole lap, so this pass measures and the next one divides.
    // Each direction serves as the fallback for the following index.
    f32 total = 0.0f;
    Vector3d fallback = {0.0f, 0.0f, 1.0f};
    for (u32 i = 0; i < gLine->count; ++i) {
        RacingLineWaypoint* w = &gLine->waypoints[i];
        MeasureWaypoint(w, &fallback);
        fallback = w->direction;
        total += w->lengthFromPrevious;
    }
    f32 start = 0.0f;
    for (u32 i = 0; i < gLine->count; ++i) {
        RacingLineWaypoint* w = &gLine->waypoints[i];
        // Lengths of 30, 50 and 20 give shares 0.3, 0.5 and 0.2 and start shares 0, 0.3 and 0.8.
        w->share = total > 0.0f ? w->lengthFromPrevious / total : 0.0f;
        w->startShare = start;
        start += w->share;
    }
}

RacingLineWaypoint* RacingLine_GetWaypoint(u32 index) {
    // Checked against the table size, not the count, so a slot without WAYPOINT_FILLED can be
    // returned.
    if (gLine == nullptr || index >= RACINGLINE_MAX_WAYPOINTS) return nullptr;
    return &gLine->waypoints[index];
}

u32 RacingLine_GetCount() { return gLine ? gLine->count : 0; }
u32 RacingLine_GetRaceTotal() { return gLine ? gLine->raceTotal : 0; }

u32 RacingLine_NextIndex(u32 index) {
    // Signed and wide, so that a step back from 0 gives -1 and not a huge index. With 5 waypoints,
    // direction 1 takes 4 to 0 and direction -1 takes 0 to 4.
    const i64 next = static_cast<i64>(index) + Game_GetRaceDirection();
    const i64 count = RacingLine_GetCount();
    if (next >= count) return 0;
    if (next < 0) return count > 0 ? static_cast<u32>(count - 1) : 0;
    return static_cast<u32>(next);
}

u32 RacingLine_PreviousIndex(u32 index) {
    const i64 previous = static_cast<i64>(index) - Game_GetRaceDirection();
    const i64 count = RacingLine_GetCount();
    if (previous >= count) return 0;
    if (previous < 0) return count > 0 ? static_cast<u32>(count - 1) : 0;
    return static_cast<u32>(previous);
}

RacingLineWaypoint* RacingLine_Next(const RacingLineWaypoint* waypoint) {
    return RacingLine_GetWaypoint(RacingLine_NextIndex(waypoint->index));
}

RacingLineWaypoint* RacingLine_Previous(const RacingLineWaypoint* waypoint) {
    return RacingLine_GetWaypoint(RacingLine_PreviousIndex(waypoint->index));
}

f32 RacingLine_LineParam(const RacingLineWaypoint* waypoint, const Vector3d* point) {
    return Vector3d_ClosestLineParam(point, &waypoint->position, &waypoint->direction);
}

RacingLineWaypoint* RacingLine_FindNearest(const Vector3d* point) {
    RacingLineWaypoint* best = RacingLine_GetWaypoint(0);
    f32 bestDistance = 1e12f;
    for (u32 i = 0; i < RacingLine_GetCount(); ++i) {
        RacingLineWaypoint* w = &gLine->waypoints[i];
        if (RacingLine_LineParam(w, point) > 0.0f) continue;  // already passed
        Vector3d closest;
        const f32 distance =
            Vector3d_ClosestPointOnSegment(point, &RacingLine_Previous(w)->position, &w->position, &closest);
        // When the closest point is the waypoint itself, the point does not lie beside the segment
        // leading there, so the waypoint is left out. At equal distances the lower index stays.
        if (Vector3d_DistanceSquared(&closest, &w->position) > 0.00001f && distance < bestDistance) {
            bestDistance = distance;
            best = w;
        }
    }
    return best;
}

// The pointers from this getter and the next two reach into the waypoint itself, so they end with
// the table.
const Vector3d* RacingLine_GetPosition(const RacingLineWaypoint* waypoint) { return &waypoint->position; }
const Vector3d* RacingLine_GetDirection(const RacingLineWaypoint* waypoint) { return &waypoint->direction; }
const Vector3d* RacingLine_GetLateral(const RacingLineWaypoint* waypoint) { return &waypoint->lateral; }
f32 RacingLine_GetCornerSpeedFactor(const RacingLineWaypoint* waypoint) { return waypoint->cornerSpeedFactor; }
f32 RacingLine_GetFullSpeedFactor(const RacingLineWaypoint* waypoint) { return waypoint->fullSpeedFactor; }
f32 RacingLine_GetCornerDistance(const RacingLineWaypoint* waypoint) { return waypoint->cornerDistance; }
f32 RacingLine_GetHalfWidth(const RacingLineWaypoint* waypoint) { return waypoint->halfWidth; }
f32 RacingLine_GetLengthFromPrevious(const RacingLineWaypoint* waypoint) { return waypoint->lengthFromPrevious; }
f32 RacingLine_GetShare(const RacingLineWaypoint* waypoint) { return waypoint->share; }
f32 RacingLine_GetStartShare(const RacingLineWaypoint* waypoint) { return waypoint->startShare; }
u32 RacingLine_GetIndex(const RacingLineWaypoint* waypoint) { return waypoint->index; }
