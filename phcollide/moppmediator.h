#pragma once
// What the MOPP compiler sees of the primitives it compiles: their keys,
// their extents along a direction and the pieces left when one is clipped by
// a plane. Primitives come from providers; clipped pieces are kept by the
// mediator until the compilation ends.
#include <vector>

#include "base/types.h"
#include "phbase/math/vector4.h"

class phTriangleStore;

// One primitive in the compiler's work list: its key, where its vertices
// come from (a provider index below CLIPPED, else CLIPPED + the index of a
// clipped piece) and its extent along the direction last measured.
struct MoppPrimitiveRecord {
    static constexpr u32 CLIPPED = 65536;
    u32 key;
    u32 source;
    f32 min;
    f32 max;
};

// A source of triangles: its count, its keys one after another (-1 when
// there are no more) and the vertices of a key.
class MoppPrimitiveProvider {
public:
    virtual ~MoppPrimitiveProvider() = default;
    virtual u32 getNumPrimitives() const = 0;
    virtual i32 getNextPrimitiveKey() = 0;
    virtual void getVertices(u32 key, Vector4 out[3]) const = 0;
};

// The triangles of a geometry, keyed by their index.
class GeometryTriangleSource : public MoppPrimitiveProvider {
public:
    explicit GeometryTriangleSource(const phTriangleStore& geometry) : m_geometry(geometry) {}
    u32 getNumPrimitives() const override;
    i32 getNextPrimitiveKey() override;
    void getVertices(u32 key, Vector4 out[3]) const override;

private:
    const phTriangleStore& m_geometry;
    u32 m_next = 0;
};

// The part of a polygon on the side of a plane where normal . v - offset is
// at most 0.
struct MoppClippedPolygon {
    MoppClippedPolygon(const Vector4& normal, f32 offset, const Vector4* vertices, u32 count, u32 key, u32 provider);
    std::vector<Vector4> vertices;
    u32 key;
    u32 provider;
};

class MoppMediator {
public:
    virtual ~MoppMediator() = default;
    virtual u32 getNumPrimitives() const = 0;
    // One record per primitive, provider by provider; returns the number of
    // providers.
    virtual u32 fillPrimitiveRecords(MoppPrimitiveRecord* records) = 0;
    // Stores each record's extent along direction and returns the overall
    // extent.
    virtual void computeExtents(const Vector4& direction, MoppPrimitiveRecord* records, u32 n, f32& outMin,
                                f32& outMax) = 0;
    virtual void computeExtentsOnly(const Vector4& direction, const MoppPrimitiveRecord* records, u32 n,
                                    f32& outMin, f32& outMax) const = 0;
    // The part of record's primitive below the plane (normal . v <= offset)
    // as a new record.
    virtual void splitPrimitive(const MoppPrimitiveRecord& record, const Vector4& normal, f32 offset,
                                MoppPrimitiveRecord& outRecord) = 0;
    // Writes the record's properties (the provider it came from); returns
    // how many.
    virtual u32 getPrimitiveProperties(const MoppPrimitiveRecord& record, u32* out) const = 0;
};

class MoppShapeMediator : public MoppMediator {
public:
    MoppShapeMediator(MoppPrimitiveProvider* const* providers, u32 count);
    u32 getNumPrimitives() const override;
    u32 fillPrimitiveRecords(MoppPrimitiveRecord* records) override;
    void computeExtents(const Vector4& direction, MoppPrimitiveRecord* records, u32 n, f32& outMin,
                        f32& outMax) override;
    void computeExtentsOnly(const Vector4& direction, const MoppPrimitiveRecord* records, u32 n, f32& outMin,
                            f32& outMax) const override;
    void splitPrimitive(const MoppPrimitiveRecord& record, const Vector4& normal, f32 offset,
                        MoppPrimitiveRecord& outRecord) override;
    u32 getPrimitiveProperties(const MoppPrimitiveRecord& record, u32* out) const override;

private:
    // The record's polygon: three provider vertices or a clipped piece.
    const Vector4* verticesOf(const MoppPrimitiveRecord& record, Vector4 triangle[3], u32& count) const;
    void extentOf(const Vector4& direction, const MoppPrimitiveRecord& record, f32& lo, f32& hi) const;

    std::vector<MoppPrimitiveProvider*> m_providers;
    std::vector<MoppClippedPolygon> m_clipped;
};
