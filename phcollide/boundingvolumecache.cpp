#include "phcollide/boundingvolumecache.h"

#include "phbase/system/singletonregistry.h"

namespace {
PhysicsRoot* g_instance = nullptr;
}

BoundingVolumeCache* BoundingVolumeCache::instance() {
    return SingletonRegistry::obtain<BoundingVolumeCache>(g_instance);
}

// PLACEHOLDER: no data is built yet; every acquire answers null.
void BoundingVolumeCache::buildMopp(phTriangleStore*) {}
// PLACEHOLDER
MoppCode* BoundingVolumeCache::acquireMopp(phTriangleStore*) { return nullptr; }
// PLACEHOLDER
void BoundingVolumeCache::releaseMopp(phTriangleStore*) {}
// PLACEHOLDER
void BoundingVolumeCache::buildKdop(phTriangleStore*) {}
// PLACEHOLDER
KdopTreeHolder* BoundingVolumeCache::acquireKdop(phTriangleStore*) { return nullptr; }
// PLACEHOLDER
void BoundingVolumeCache::releaseKdop(phTriangleStore*) {}
// PLACEHOLDER
void BoundingVolumeCache::buildObbTree(phTriangleStore*) {}
// PLACEHOLDER
ObbTreeHolder* BoundingVolumeCache::acquireObbTree(phTriangleStore*) { return nullptr; }
// PLACEHOLDER
void BoundingVolumeCache::releaseObbTree(phTriangleStore*) {}
// PLACEHOLDER
void BoundingVolumeCache::buildObb(phTriangleStore*) {}
// PLACEHOLDER
Obb* BoundingVolumeCache::acquireObb(phTriangleStore*) { return nullptr; }
// PLACEHOLDER
void BoundingVolumeCache::releaseObb(phTriangleStore*) {}
// PLACEHOLDER
void BoundingVolumeCache::buildConnectivity(phTriangleStore*) {}
// PLACEHOLDER
VertexConnectivity* BoundingVolumeCache::acquireConnectivity(phTriangleStore*) { return nullptr; }
// PLACEHOLDER
void BoundingVolumeCache::releaseConnectivity(phTriangleStore*) {}

// PLACEHOLDER: the counters arrive with the cache's data.
void BoundingVolumeCache::reportStats(OutputStream*) {}
