#pragma once
// A sample track's race under way, and its trackside objects found by their
// descriptions and seen through a view placed beside them.
#include <vector>

#include "engine/objects/vector.h"
#include "raceview_fixture.h"

struct GameObject;

class SightsViewTest : public RaceViewTest {
protected:
    static constexpr f32 kFrame = 0.04f;
    // The race on the track (a sample track's name, or a track configuration
    // "....cfg") with one kart, run until it is under way: the
    // track's objects update from then on.
    void StartOn(const char* track);
    // Race frames until the object's animation is between the two times of
    // its track (at most 4 s); true when it got there.
    static bool RunUntil(GameObject* object, f32 from, f32 to);
    // The objects the track scene made from the description, in pool order.
    static std::vector<GameObject*> Objects(const char* name);
    static Vector3d PositionOf(GameObject* object);
    // The race's last frame seen from `from` looking at `at`.
    std::vector<u32> LookAt(const Vector3d& from, const Vector3d& at);
};
