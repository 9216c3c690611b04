#pragma once
// The single cache of bounding-volume data per polygon geometry.
#include "phbase/object/physicsobject.h"

class OutputStream;

class BoundingVolumeCache : public PhysicsObject {
public:
    // Made on first use; destroyed with the other singletons at quit.
    static BoundingVolumeCache* instance();

    // Prints the hit and miss counters to stream, or records them as monitors
    // when stream is null.
    void reportStats(OutputStream* stream);
};
