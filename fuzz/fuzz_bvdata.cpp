// Stored bounding-volume data (MOPP code, k-DOP and OBB trees) from
// arbitrary bytes, read for a small mesh: the reader refuses it or gives
// volumes that queries can walk.
#include <cstdint>
#include <string>

#include "phbase/stream/inputstream.h"
#include "phbase/streamfixtures.h"
#include "phbase/system/basesystem.h"
#include "phcollide/boundingvolumecache.h"
#include "phcollide/trianglefixtures.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = (BaseSystem::init(), true);
    (void)started;
    // A fresh mesh each time: its data goes with it.
    phTriangleStore* mesh = phNew<phTriangleStore>(MEMCLASS_GEOMETRY);
    addHeightGrid(*mesh, 4, 4, 2.0f, 0.0f, 0.0f, flatGround);
    MemoryDevice device(0, 0, std::string(reinterpret_cast<const char*>(data), size));
    InputStream in(&device, false);
    BoundingVolumeCache* cache = BoundingVolumeCache::instance();
    if (cache->readBVData(mesh, in)) {
        if (cache->acquireMopp(mesh)) cache->releaseMopp(mesh);
        if (cache->acquireKdop(mesh)) cache->releaseKdop(mesh);
        if (cache->acquireObbTree(mesh)) cache->releaseObbTree(mesh);
    }
    delete mesh;
    return 0;
}
