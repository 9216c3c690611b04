#include "phcollide/boundingvolumecache.h"

#include "phbase/system/singletonregistry.h"

namespace {
PhysicsRoot* g_instance = nullptr;
}

BoundingVolumeCache* BoundingVolumeCache::instance() {
    return SingletonRegistry::obtain<BoundingVolumeCache>(g_instance);
}

// PLACEHOLDER: the counters arrive with the cache's data.
void BoundingVolumeCache::reportStats(OutputStream*) {}
