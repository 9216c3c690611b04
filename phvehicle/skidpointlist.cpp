/*
 * Builds and frees two levels of arrays: the list makes one track per wheel, and each track makes
 * its own points. Both levels use the same pair of helpers, and a count of zero becomes a null
 * array that teardown accepts.
 */
#include "phvehicle/skidpointlist.h"

#include <new>

#include "phbase/memory/physicsmemory.h"

namespace {

// count objects made in place in one block of the vehicle kit's memory.
template <class T, class... Args>
T* makeArray(u32 count, Args... args) {
    if (count == 0) return nullptr;
    T* items = static_cast<T*>(PhysicsMemory::allocate(sizeof(T) * count, MEMCLASS_VEHICLE));
    // The arguments are passed as they are and not moved, so every item is built from the same
    // values.
    for (u32 i = 0; i < count; ++i) ::new (&items[i]) T(args...);
    return items;
}

template <class T>
void destroyArray(T* items, u32 count) {
    // count must be the one the array was made with, as it sets both the destructor calls and the
    // size handed back.
    if (!items) return;
    for (u32 i = 0; i < count; ++i) items[i].~T();
    PhysicsMemory::deallocateSized(items, sizeof(T) * count, MEMCLASS_VEHICLE);
}

}  // namespace

SkidTrack::SkidTrack(u32 pointCount) : m_points(makeArray<SkidPoint>(pointCount)), m_count(pointCount) {}

SkidTrack::~SkidTrack() { destroyArray(m_points, m_count); }

SkidPointList::SkidPointList(u32 wheelCount, u32 pointsPerWheel)
    : m_wheelCount(wheelCount), m_tracks(makeArray<SkidTrack>(wheelCount, pointsPerWheel)) {}

SkidPointList::~SkidPointList() { destroyArray(m_tracks, m_wheelCount); }
