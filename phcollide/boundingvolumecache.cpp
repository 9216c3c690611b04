/*
 * Keeps bounding-volume data in a map from geometry address to one slot per kind, each slot with
 * its own reference count. Data enters through build, which makes one kind on demand, or through
 * readBVData, which fills several at once from a stream; both leave the counts at zero, and
 * acquire and release then move them. An entry goes when a release leaves every count at zero or
 * when the geometry reports its removal. While it lasts, the geometry carries an owner link to the
 * cache, through which childEvent hears of that removal.
 */
#include "phcollide/boundingvolumecache.h"

#include <algorithm>
#include <vector>

#include "base/endian.h"
#include "phbase/debugutil/monitorstack.h"
#include "phbase/stream/inputstream.h"
#include "phbase/stream/outputstream.h"
#include "phbase/system/singletonregistry.h"
#include "phcollide/kdoptree.h"
#include "phcollide/moppcode.h"
#include "phcollide/moppcompiler.h"
#include "phcollide/obb.h"
#include "phcollide/obbfitter.h"
#include "phcollide/obbtree.h"
#include "phcollide/trianglestore.h"
#include "phcollide/vertexconnectivity.h"

namespace {

PhysicsRoot* g_instance = nullptr;

// Stored MOPP code longer than this is taken for damage.
constexpr u32 MAX_STORED_CODE = 1u << 28;

// The counters in their stored order, with the names the stats print.
constexpr const char* kCounterLines[12] = {
    "MOPP Cache Hits      : %d\n", "MOPP Cache Misses    : %d\n", "KDOP Cache Hits      : %d\n",
    "KDOP Cache Misses    : %d\n", "OBBT Cache Hits      : %d\n", "OBBT Cache Misses    : %d\n",
    "OBB  Cache Hits      : %d\n", "OBB  Cache Misses    : %d\n", "CONN Cache Hits      : %d\n",
    "CONN Cache Misses    : %d\n", "Pre Cache Hits  : %d\n",       "Pre Cache Misses: %d\n",
};
// Same order as the counters: kind k has its hits at 2k and its misses at 2k + 1, so OBBT (2) uses
// 4 and 5. Entries 10 and 11 belong to the precomputed table.
constexpr const char* kMonitorNames[12] = {
    "MOPP Cache Hits      ", "MOPP Cache Misses    ", "KDOP Cache Hits      ", "KDOP Cache Misses    ",
    "OBBT Cache Hits      ", "OBBT Cache Misses    ", "OBB  Cache Hits      ", "OBB  Cache Misses    ",
    "CONN Cache Hits      ", "CONN Cache Misses    ", "Pre Cache Hits  ",      "Pre Cache Misses",
};

// A stored MOPP block: four code parameters, the code size and the code,
// read in pieces so that a damaged size cannot allocate more than the
// stream holds.
MoppCode* readMopp(InputStream& stream) {
    f32 parameters[4];
    for (f32& p : parameters) p = stream.readFloat32();
    // A negative stored size becomes at least 2^31 as unsigned and so fails the limit on the next
    // line.
    const u32 size = static_cast<u32>(stream.readInt32());
    if (!stream.getBuffer()->isGood() || size > MAX_STORED_CODE) return nullptr;
    std::vector<u8> code;
    while (code.size() < size) {
        const size_t offset = code.size();
        // The buffer grows by one piece at a time, and a short read ends the loop: 150000 bytes
        // come as 65536, 65536 and 18928.
        const i32 piece = static_cast<i32>(std::min<size_t>(size - offset, 65536));
        code.resize(offset + static_cast<size_t>(piece));
        if (stream.readBytes(code.data() + offset, piece) != piece) return nullptr;
    }
    return phNew<MoppCode>(MEMCLASS_BV_TREE, parameters, code.data(), size);
}

}  // namespace

// Owns the objects in its slots, which are indexed by Kind. Destroying an entry, or the
// half-filled local one in readBVData, deletes whatever has been set.
struct BoundingVolumeCache::BVData {
    PhysicsRoot* data[KIND_COUNT] = {};
    u32 counts[KIND_COUNT] = {};

    ~BVData() {
        for (PhysicsRoot* d : data) delete d;
    }
};

// Defined here because the header only forward-declares InputStream, and delete needs the complete
// type to run its destructor.
void BoundingVolumeCache::StreamDeleter::operator()(InputStream* stream) const { delete stream; }

// Two keys are equivalent in the multimap only when both counts and the hash agree.
bool PrecomputedKey::operator<(const PrecomputedKey& other) const {
    if (vertexCount != other.vertexCount) return vertexCount < other.vertexCount;
    if (triangleCount != other.triangleCount) return triangleCount < other.triangleCount;
    return hash < other.hash;
}

PrecomputedKey PrecomputedKey::of(const phTriangleStore& geometry) {
    u32 h = 0;
    for (u32 i = 0; i < geometry.getVertexCount(); ++i) {
        const f32 xyz[3] = {geometry.getVertex(i).x, geometry.getVertex(i).y, geometry.getVertex(i).z};
        u8 bytes[12];
        // Writing the floats in a fixed byte order gives the same hash on hosts of either
        // endianness, so stored keys keep matching.
        for (int k = 0; k < 3; ++k) LE_WriteF32(bytes + 4 * k, xyz[k]);
        // Bytes are added as signed values, wrapping modulo 2^32 before the remainder is taken:
        // from h = 0, byte 0x80 gives 4294967168, which reduces to 94966874. Changing the
        // signedness or the order of these steps would change the keys of existing data.
        for (u8 b : bytes) h = (h * 33u + static_cast<u32>(static_cast<i32>(static_cast<i8>(b)))) % 100000007u;
    }
    return {h, geometry.getVertexCount(), geometry.getTriangleCount()};
}

BoundingVolumeCache* BoundingVolumeCache::instance() {
    return SingletonRegistry::obtain<BoundingVolumeCache>(g_instance);
}

BoundingVolumeCache::BoundingVolumeCache() = default;

BoundingVolumeCache::~BoundingVolumeCache() {
    // Only the links need dropping by hand; the map frees the data itself when it is destroyed
    // after this body.
    for (auto& [geometry, data] : m_data) geometry->removeOwnerLinks(this);
}

BoundingVolumeCache::BVData* BoundingVolumeCache::find(phTriangleStore* geometry) {
    const auto it = m_data.find(geometry);
    return it == m_data.end() ? nullptr : it->second.get();
}

// Finds or creates the entry. An existing one comes back with its data and counts untouched, and
// the hasOwner test keeps a second link from being added.
BoundingVolumeCache::BVData& BoundingVolumeCache::insert(phTriangleStore* geometry) {
    std::unique_ptr<BVData>& slot = m_data[geometry];
    if (!slot) slot = std::make_unique<BVData>();
    if (!geometry->hasOwner(this)) geometry->addOwnerLink(this, 0);
    return *slot;
}

// Makes a kind only when its slot is empty. The new data starts with no references, so a user must
// still call acquire. A null result leaves the slot empty, and the next build tries again and
// counts another miss.
template <class Build>
void BoundingVolumeCache::build(phTriangleStore* geometry, Kind kind, Build make) {
    BVData* data = find(geometry);
    if (data && data->data[kind]) {
        countBuild(kind, true);
        return;
    }
    countBuild(kind, false);
    PhysicsRoot* made = make(*geometry);
    // The entry and its owner link are created only after make has returned, so no empty entry
    // exists while it runs.
    if (!data) data = &insert(geometry);
    data->data[kind] = made;
}

// Takes a reference but never builds, so the matching build or a load has to come first. The
// pointer leaves as void*, so the casts in the typed wrappers rely on PhysicsRoot sitting at the
// start of each kind's class.
void* BoundingVolumeCache::acquire(phTriangleStore* geometry, Kind kind) {
    BVData* data = find(geometry);
    if (!data || !data->data[kind]) return nullptr;
    ++data->counts[kind];
    return data->data[kind];
}

void BoundingVolumeCache::release(phTriangleStore* geometry, Kind kind) {
    BVData* data = find(geometry);
    if (!data) return;
    // The test keeps a surplus release from wrapping the unsigned count round to a huge value.
    if (data->counts[kind] > 0) --data->counts[kind];
    if (data->counts[kind] == 0) {
        delete data->data[kind];
        data->data[kind] = nullptr;
    }
    // The entry stays while some kind is still referenced. With MOPP at 1 and KDOP at 2, releasing
    // MOPP frees only the code; the second KDOP release then drops the link and the entry. Kinds
    // that were built or loaded but hold no references go with it.
    for (u32 count : data->counts)
        if (count) return;
    geometry->removeOwnerLinks(this);
    m_data.erase(geometry);
}

// Compiled also when the geometry already has data of other kinds: fixed
// geometry without MOPP code would give convex shapes no contacts.
void BoundingVolumeCache::buildMopp(phTriangleStore* geometry) {
    build(geometry, MOPP, [this](const phTriangleStore& g) -> PhysicsRoot* {
        MoppCompilerParams params(0);
        params.split.activeCap = 50;
        params.split.window = 5;
        // Of m_parameters, only values[2] (0.3 by default) and the three vector components (0.05
        // each) reach the compiler.
        params.code.leafSlack = m_parameters.values[2];
        std::copy_n(m_parameters.vector, 3, params.code.thin);
        return MoppCompiler(params).compile(g);
    });
}
MoppCode* BoundingVolumeCache::acquireMopp(phTriangleStore* g) { return static_cast<MoppCode*>(acquire(g, MOPP)); }
void BoundingVolumeCache::releaseMopp(phTriangleStore* g) { release(g, MOPP); }

void BoundingVolumeCache::buildKdop(phTriangleStore* geometry) {
    build(geometry, KDOP, [](const phTriangleStore& g) { return phNew<KdopTreeHolder>(MEMCLASS_BV_TREE, g); });
}
KdopTreeHolder* BoundingVolumeCache::acquireKdop(phTriangleStore* g) {
    return static_cast<KdopTreeHolder*>(acquire(g, KDOP));
}
void BoundingVolumeCache::releaseKdop(phTriangleStore* g) { release(g, KDOP); }

void BoundingVolumeCache::buildObbTree(phTriangleStore* geometry) {
    build(geometry, OBBT, [](const phTriangleStore& g) { return phNew<ObbTreeHolder>(MEMCLASS_BV_TREE, g); });
}
ObbTreeHolder* BoundingVolumeCache::acquireObbTree(phTriangleStore* g) {
    return static_cast<ObbTreeHolder*>(acquire(g, OBBT));
}
void BoundingVolumeCache::releaseObbTree(phTriangleStore* g) { release(g, OBBT); }

void BoundingVolumeCache::buildObb(phTriangleStore* geometry) {
    build(geometry, OBB, [](const phTriangleStore& g) {
        Obb* box = phNew<Obb>(MEMCLASS_COLLISION);
        ObbFitter::fitObb(*box, g.getVertices(), g.getTriangles(), g.getTriangleCount());
        return box;
    });
}
Obb* BoundingVolumeCache::acquireObb(phTriangleStore* g) { return static_cast<Obb*>(acquire(g, OBB)); }
void BoundingVolumeCache::releaseObb(phTriangleStore* g) { release(g, OBB); }

// Always the real neighbour lists: the hill-climbing support search reads
// them for every vertex.
void BoundingVolumeCache::buildConnectivity(phTriangleStore* geometry) {
    build(geometry, CONN, [](const phTriangleStore& g) { return phNew<VertexConnectivity>(MEMCLASS_CONTAINER, g); });
}
VertexConnectivity* BoundingVolumeCache::acquireConnectivity(phTriangleStore* g) {
    return static_cast<VertexConnectivity*>(acquire(g, CONN));
}
void BoundingVolumeCache::releaseConnectivity(phTriangleStore* g) { release(g, CONN); }

bool BoundingVolumeCache::readBVData(phTriangleStore* geometry, InputStream& stream) {
    // Existing data of whatever kind counts as success, and the stream is left unread.
    if (find(geometry)) return true;
    for (int k = 0; k < 3; ++k) stream.readInt32();
    // Indexed by Kind, so the stored flag order depends on MOPP to OBB staying 0 to 3 in the enum.
    // CONN is 4 and has no flag.
    bool present[4];
    for (bool& p : present) p = stream.readBool() != 0;
    if (!stream.getBuffer()->isGood()) return false;
    // Everything is read into this local first. On a failure its destructor frees the partly read
    // objects, and the cache stays as it was.
    BVData read;
    bool ok = true;
    if (present[MOPP]) {
        MoppCode* code = readMopp(stream);
        // Stored before it is verified, so that rejected code is still freed with read; the kinds
        // below follow the same order.
        read.data[MOPP] = code;
        ok = code && code->verify(geometry->getTriangleCount());
    }
    if (ok && present[KDOP]) {
        KdopTreeHolder* tree = phNew<KdopTreeHolder>(MEMCLASS_BV_TREE);
        read.data[KDOP] = tree;
        ok = KdopTree::read(*tree, *geometry, stream);
    }
    if (ok && present[OBBT]) {
        ObbTreeHolder* tree = phNew<ObbTreeHolder>(MEMCLASS_BV_TREE);
        read.data[OBBT] = tree;
        ok = ObbTree::read(*tree, *geometry, stream);
    }
    if (ok && present[OBB]) {
        Obb* box = phNew<Obb>(MEMCLASS_COLLISION);
        read.data[OBB] = box;
        ok = box->read(stream);
    }
    if (!ok) return false;
    BVData& data = insert(geometry);
    // The entry is new, since find gave null above, so read is left holding only null pointers and
    // frees nothing. If no flag was set, the entry is still made, with empty slots.
    for (int k = 0; k < KIND_COUNT; ++k) std::swap(data.data[k], read.data[k]);
    return true;
}

bool BoundingVolumeCache::loadPrecomputed(phTriangleStore* geometry) {
    if (find(geometry)) return true;
    const PrecomputedKey key = PrecomputedKey::of(*geometry);
    const auto it = m_precomputed.find(key);
    if (it == m_precomputed.end()) {
        ++m_counters[11];
        return false;
    }
    // Counts the lookup, not the read: a damaged stream still scores a hit.
    ++m_counters[10];
    const bool loaded = readBVData(geometry, *it->second);
    // Erasing by key drops all streams filed under it, whether or not the read succeeded, so a
    // consumed or damaged stream is not read again.
    m_precomputed.erase(key);
    return loaded;
}

void BoundingVolumeCache::addPrecomputed(const PrecomputedKey& key, InputStream* stream) {
    // The table takes ownership here and later frees the stream with delete, so it must come from
    // new. Equal keys are kept side by side.
    m_precomputed.emplace(key, stream);
}

// The cache links itself only to geometries, in insert, which is what allows the cast of child
// below. Other events leave the data alone.
int BoundingVolumeCache::childEvent(PhysicsObject* child, u32, int event) {
    if (event != PHYSICS_EVENT_REMOVED) return 0;
    child->removeOwnerLinks(this);
    // The key is the geometry's address, which a new geometry may take: its
    // data goes whatever references are still counted.
    m_data.erase(static_cast<phTriangleStore*>(child));
    return 0;
}

void BoundingVolumeCache::reportStats(OutputStream* stream) {
    if (stream) {
        stream->printf("\n\nBVData stats:\n");
        for (int i = 0; i < 12; ++i) stream->printf(kCounterLines[i], static_cast<int>(m_counters[i]));
        return;
    }
    static Monitor* s_monitors[12] = {};
    MonitorStack* stack = MonitorStack::getInstance();
    stack->enterPath("Bounding Volumes");
    for (int i = 0; i < 12; ++i) {
        // A monitor that was found is kept for later calls; a null one is asked for again on the
        // next report.
        if (!s_monitors[i]) s_monitors[i] = stack->getMonitor(kMonitorNames[i], &s_monitors[i], MONITOR_INTEGER);
        if (s_monitors[i]) s_monitors[i]->add(static_cast<f32>(m_counters[i]), 0);
    }
    stack->leavePath();
}
