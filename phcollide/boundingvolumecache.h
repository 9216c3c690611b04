#pragma once
// The single cache of bounding-volume data per polygon geometry.
#include "phbase/object/physicsobject.h"

class KdopTreeHolder;
class MoppCode;
class Obb;
class ObbTreeHolder;
class OutputStream;
class VertexConnectivity;
class phTriangleStore;

class BoundingVolumeCache : public PhysicsObject {
public:
    // Made on first use; destroyed with the other singletons at quit.
    static BoundingVolumeCache* instance();

    // Per kind: build makes the geometry's data of that kind once, acquire
    // takes one reference to it (null when there is none), release gives one
    // back.
    void buildMopp(phTriangleStore* geometry);
    MoppCode* acquireMopp(phTriangleStore* geometry);
    void releaseMopp(phTriangleStore* geometry);
    void buildKdop(phTriangleStore* geometry);
    KdopTreeHolder* acquireKdop(phTriangleStore* geometry);
    void releaseKdop(phTriangleStore* geometry);
    void buildObbTree(phTriangleStore* geometry);
    ObbTreeHolder* acquireObbTree(phTriangleStore* geometry);
    void releaseObbTree(phTriangleStore* geometry);
    void buildObb(phTriangleStore* geometry);
    Obb* acquireObb(phTriangleStore* geometry);
    void releaseObb(phTriangleStore* geometry);
    void buildConnectivity(phTriangleStore* geometry);
    VertexConnectivity* acquireConnectivity(phTriangleStore* geometry);
    void releaseConnectivity(phTriangleStore* geometry);

    // Prints the hit and miss counters to stream, or records them as monitors
    // when stream is null.
    void reportStats(OutputStream* stream);
};
