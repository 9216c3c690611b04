// The one call into the hull library; kept apart because the library reports
// errors by a long jump, which must not cross C++ objects.
#include <csetjmp>
#include <cstdio>

#include "phcollide/convexhullbuilder.h"

extern "C" {
#include "libqhull_r/qhull_ra.h"
}

namespace {

// Triangulates the hull in qh; false when the library raised an error.
bool triangulate(qhT* qh) {
    qh->NOerrexit = False;
    if (setjmp(qh->errexit)) {
        qh->NOerrexit = True;
        return false;
    }
    qh_triangulate(qh);
    qh->NOerrexit = True;
    return true;
}

// Writes each triangle's three point indices; false when a facet is not a
// triangle or the facets walked differ from the count.
bool collectTriangles(qhT* qh, std::vector<i32>& out) {
    out.reserve(3u * static_cast<u32>(qh->num_facets));
    int walked = 0;
    facetT* facet;
    FORALLfacets {
        setT* vertices = qh_facet3vertex(qh, facet);
        const bool triangle = qh_setsize(qh, vertices) == 3;
        if (triangle) {
            vertexT *vertex, **vertexp;
            FOREACHvertex_(vertices) out.push_back(qh_pointid(qh, vertex->point));
        }
        qh_settempfree(qh, &vertices);
        if (!triangle) return false;
        ++walked;
    }
    return walked == qh->num_facets;
}

}  // namespace

bool ConvexHullBuilder::computeConvexHullTriangles(u32 n, const f32* packedPoints, std::vector<i32>& trianglesOut) {
    trianglesOut.clear();
    std::vector<coordT> coordinates(packedPoints, packedPoints + 3u * n);
    static char options[] = "qhull Qt Pp W1e-7 E1e-7";
    FILE* quiet = std::fopen("/dev/null", "w");
    qhT state;
    qhT* qh = &state;
    qh_zero(qh, quiet ? quiet : stderr);
    const int exitCode = qh_new_qhull(qh, 3, static_cast<int>(n), coordinates.data(), False, options, nullptr,
                                      quiet ? quiet : stderr);
    bool ok = exitCode == 0 && triangulate(qh) && collectTriangles(qh, trianglesOut);
    qh_freeqhull(qh, !qh_ALL);
    int currentLong = 0, totalLong = 0;
    qh_memfreeshort(qh, &currentLong, &totalLong);
    if (quiet) std::fclose(quiet);
    if (!ok) trianglesOut.clear();
    return ok;
}
