#pragma once
// Room for skid marks: one track of points per wheel, every point zero when
// made. The vehicle kit only holds them.
#include "base/types.h"
#include "phbase/math/vector4.h"
#include "phbase/object/physicsroot.h"

class SkidPoint : public PhysicsRoot {
public:
    Vector4 a;
    Vector4 b;
};

class SkidTrack : public PhysicsRoot {
public:
    explicit SkidTrack(u32 pointCount);
    ~SkidTrack() override;
    SkidTrack(const SkidTrack&) = delete;
    SkidTrack& operator=(const SkidTrack&) = delete;

    // No step of the game uses these; tests do.
    u32 getPointCount() const { return m_count; }
    const SkidPoint& getPoint(u32 i) const { return m_points[i]; }

    u32 word = 0;

private:
    SkidPoint* m_points = nullptr;
    u32 m_count;
};

class SkidPointList : public PhysicsRoot {
public:
    SkidPointList(u32 wheelCount, u32 pointsPerWheel);
    ~SkidPointList() override;
    SkidPointList(const SkidPointList&) = delete;
    SkidPointList& operator=(const SkidPointList&) = delete;

    // No step of the game uses these; tests do.
    u32 getWheelCount() const { return m_wheelCount; }
    const SkidTrack& getTrack(u32 wheel) const { return m_tracks[wheel]; }

private:
    u32 m_wheelCount;
    SkidTrack* m_tracks = nullptr;
};
