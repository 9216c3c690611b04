#pragma once
// The single cache of bounding-volume data per polygon geometry: each kind
// (MOPP code, k-DOP tree, OBB tree, OBB, vertex connectivity) is built once
// per geometry and shared by reference count among the primitives that use
// it. The cache owns a link on every geometry it holds data for, so it drops
// that data when the geometry goes.
#include <map>
#include <memory>

#include "base/types.h"
#include "phbase/object/physicsobject.h"

class InputStream;
class KdopTreeHolder;
class MoppCode;
class Obb;
class ObbTreeHolder;
class OutputStream;
class VertexConnectivity;
class phTriangleStore;

// The settings the MOPP compiler is handed for a geometry.
struct BvBuildParameters {
    f32 values[3] = {0.4f, 0.1f, 0.3f};
    f32 vector[3] = {0.05f, 0.05f, 0.05f};
};

// Names stored bounding-volume data by the geometry it was made for.
struct PrecomputedKey {
    u32 hash;
    u32 vertexCount;
    u32 triangleCount;

    // By vertex count, then triangle count, then hash.
    bool operator<(const PrecomputedKey& other) const;
    // The key of a geometry: a hash of its vertices' x, y and z bytes.
    static PrecomputedKey of(const phTriangleStore& geometry);
};

class BoundingVolumeCache : public PhysicsObject {
public:
    enum Kind { MOPP, KDOP, OBBT, OBB, CONN, KIND_COUNT };

    // Made on first use; destroyed with the other singletons at quit.
    static BoundingVolumeCache* instance();

    BoundingVolumeCache();
    // Frees every geometry's data and drops the links on the geometries.
    ~BoundingVolumeCache() override;

    // Per kind: build makes the geometry's data of that kind once (counting
    // a hit when it exists, a miss when it is made), acquire takes one
    // reference to it (null when there is none), release gives one back and
    // frees the data with the last reference.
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

    // Reads the stored form of a geometry's data (all kinds but CONN): three
    // ignored u32, four presence flags (MOPP, KDOP, OBBT, OBB), then each
    // present kind. True when the geometry has data afterwards; a stream that
    // is damaged (short, a length or index out of range, nesting too deep)
    // leaves no data read from it.
    bool readBVData(phTriangleStore* geometry, InputStream& stream);
    // Takes the geometry's data from the precomputed table when it is there
    // (counting a hit, else a miss); true when the geometry has data.
    // No step of the game uses this; tests do.
    bool loadPrecomputed(phTriangleStore* geometry);
    // Files a stored form under a key; the table owns the stream.
    // No step of the game uses this; tests do.
    void addPrecomputed(const PrecomputedKey& key, InputStream* stream);

    // Prints the hit and miss counters to stream, or records them as monitors
    // under "Bounding Volumes" when stream is null.
    void reportStats(OutputStream* stream);

    // No step of the game uses these; tests do.
    u32 getHits(Kind kind) const { return m_counters[2 * kind]; }
    u32 getMisses(Kind kind) const { return m_counters[2 * kind + 1]; }
    u32 getPrecomputedHits() const { return m_counters[10]; }
    u32 getPrecomputedMisses() const { return m_counters[11]; }

    // A destroyed geometry's data is freed and forgotten.
    int childEvent(PhysicsObject* child, u32 listIndex, int event) override;

private:
    struct BVData;
    struct StreamDeleter {
        void operator()(InputStream* stream) const;
    };

    BVData* find(phTriangleStore* geometry);
    BVData& insert(phTriangleStore* geometry);
    void countBuild(Kind kind, bool hit) { ++m_counters[2 * kind + (hit ? 0 : 1)]; }
    void* acquire(phTriangleStore* geometry, Kind kind);
    void release(phTriangleStore* geometry, Kind kind);
    template <class Build>
    void build(phTriangleStore* geometry, Kind kind, Build make);

    std::map<phTriangleStore*, std::unique_ptr<BVData>> m_data;
    BvBuildParameters m_parameters;
    std::multimap<PrecomputedKey, std::unique_ptr<InputStream, StreamDeleter>> m_precomputed;
    u32 m_counters[12] = {};
};
