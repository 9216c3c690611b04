/*
 * Gives the compiler its primitives as records and measures or clips them on request. A record's
 * source says where its polygon lives, either with a provider or in the mediator's list of clipped
 * pieces, and verticesOf hides that difference from the extent and clipping code. Pieces are only
 * ever appended, so the index held in a record stays good while the mediator lives.
 */
#include "phcollide/moppmediator.h"

#include <algorithm>

#include "phcollide/trianglestore.h"

u32 GeometryTriangleSource::getNumPrimitives() const { return m_geometry.getTriangleCount(); }

i32 GeometryTriangleSource::getNextPrimitiveKey() {
    // The position only moves forward, so a source serves one pass; after the last key each call
    // returns -1.
    return m_next < m_geometry.getTriangleCount() ? static_cast<i32>(m_next++) : -1;
}

void GeometryTriangleSource::getVertices(u32 key, Vector4 out[3]) const {
    const IndexTriangle& t = m_geometry.getTriangle(key);
    for (int k = 0; k < 3; ++k) out[k] = m_geometry.getVertex(t.indices[k]);
}

MoppClippedPolygon::MoppClippedPolygon(const Vector4& normal, f32 offset, const Vector4* in, u32 count, u32 key_,
                                       u32 provider_)
    : key(key_), provider(provider_) {
    // Cutting a convex polygon adds at most one vertex: a triangle that loses one corner becomes a
    // quad.
    vertices.reserve(count + 1);
    for (u32 i = 0; i < count; ++i) {
        const Vector4& a = in[i];
        const Vector4& b = in[(i + 1) % count];
        const f32 da = dot(normal, a) - offset, db = dot(normal, b) - offset;
        // A vertex on the plane is kept here, and the strict tests below add no crossing point for
        // it, so it is not doubled.
        if (da <= 0.0f) vertices.push_back(a);
        // The distances give the crossing point: da = -1 and db = 3 put it at -1 / -4 = 0.25 of
        // the way from a to b.
        if ((da < 0.0f && db > 0.0f) || (da > 0.0f && db < 0.0f)) vertices.push_back(a + (b - a) * (da / (da - db)));
    }
    // Rounding can leave nothing of a polygon that touches the plane; the
    // whole polygon then stands in for its piece.
    if (vertices.empty()) vertices.assign(in, in + count);
}

MoppShapeMediator::MoppShapeMediator(MoppPrimitiveProvider* const* providers, u32 count)
    : m_providers(providers, providers + count) {}

u32 MoppShapeMediator::getNumPrimitives() const {
    u32 n = 0;
    for (const MoppPrimitiveProvider* p : m_providers) n += p->getNumPrimitives();
    return n;
}

// The caller provides room for getNumPrimitives() records. The loop stops at a negative key and
// not at that count, so a provider's count and keys must agree. It uses up the providers' keys: a
// second call gets none from a GeometryTriangleSource.
u32 MoppShapeMediator::fillPrimitiveRecords(MoppPrimitiveRecord* records) {
    for (u32 index = 0; index < m_providers.size(); ++index)
        for (i32 key = m_providers[index]->getNextPrimitiveKey(); key >= 0;
             key = m_providers[index]->getNextPrimitiveKey())
            *records++ = {static_cast<u32>(key), index, 0.0f, 0.0f};
    return static_cast<u32>(m_providers.size());
}

// The result points into the caller's triangle or into a stored piece, so triangle must stay alive
// as long as the result is read.
const Vector4* MoppShapeMediator::verticesOf(const MoppPrimitiveRecord& record, Vector4 triangle[3],
                                             u32& count) const {
    if (record.source < MoppPrimitiveRecord::CLIPPED) {
        m_providers[record.source]->getVertices(record.key, triangle);
        count = 3;
        return triangle;
    }
    // A source of 65538 names piece 2.
    const MoppClippedPolygon& piece = m_clipped[record.source - MoppPrimitiveRecord::CLIPPED];
    count = static_cast<u32>(piece.vertices.size());
    return piece.vertices.data();
}

void MoppShapeMediator::extentOf(const Vector4& direction, const MoppPrimitiveRecord& record, f32& lo,
                                 f32& hi) const {
    Vector4 triangle[3];
    u32 count = 0;
    const Vector4* v = verticesOf(record, triangle, count);
    lo = 1e7f, hi = -1e7f;
    for (u32 i = 0; i < count; ++i) {
        const f32 d = dot(direction, v[i]);
        lo = std::min(lo, d);
        hi = std::max(hi, d);
    }
}

void MoppShapeMediator::computeExtents(const Vector4& direction, MoppPrimitiveRecord* records, u32 n, f32& outMin,
                                       f32& outMax) {
    // Starting values that the first record replaces; with n 0 they come back as they are, the
    // minimum above the maximum.
    outMin = 1e7f, outMax = -1e7f;
    for (u32 i = 0; i < n; ++i) {
        extentOf(direction, records[i], records[i].min, records[i].max);
        outMin = std::min(outMin, records[i].min);
        outMax = std::max(outMax, records[i].max);
    }
}

// Leaves the records alone, so their min and max still belong to the direction last given to
// computeExtents.
void MoppShapeMediator::computeExtentsOnly(const Vector4& direction, const MoppPrimitiveRecord* records, u32 n,
                                           f32& outMin, f32& outMax) const {
    outMin = 1e7f, outMax = -1e7f;
    for (u32 i = 0; i < n; ++i) {
        f32 lo, hi;
        extentOf(direction, records[i], lo, hi);
        outMin = std::min(outMin, lo);
        outMax = std::max(outMax, hi);
    }
}

void MoppShapeMediator::splitPrimitive(const MoppPrimitiveRecord& record, const Vector4& normal, f32 offset,
                                       MoppPrimitiveRecord& outRecord) {
    Vector4 triangle[3];
    u32 count = 0;
    // A copy: the new piece may move the pieces it is cut from.
    const Vector4* v = verticesOf(record, triangle, count);
    const std::vector<Vector4> polygon(v, v + count);
    u32 provider = record.source;
    // A piece cut from a piece takes over the first one's provider, so provider is always a real
    // provider index and never a CLIPPED value.
    if (provider >= MoppPrimitiveRecord::CLIPPED) provider = m_clipped[provider - MoppPrimitiveRecord::CLIPPED].provider;
    m_clipped.emplace_back(normal, offset, polygon.data(), count, record.key, provider);
    // The key is kept, so each piece still names its whole primitive. The extent is 0 until
    // computeExtents measures the new record, and the record that was cut is not changed.
    outRecord = {record.key, MoppPrimitiveRecord::CLIPPED + static_cast<u32>(m_clipped.size() - 1), 0.0f, 0.0f};
}

u32 MoppShapeMediator::getPrimitiveProperties(const MoppPrimitiveRecord& record, u32* out) const {
    out[0] = record.source < MoppPrimitiveRecord::CLIPPED
                 ? record.source
                 : m_clipped[record.source - MoppPrimitiveRecord::CLIPPED].provider;
    return 1;
}
