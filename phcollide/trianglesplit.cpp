/*
 * Deals triangles into two lists by the side of the mean their centroids fall on. One pass gathers
 * centroids and sums, which give the mean, the variance and the axis; a second deals the triangles
 * out in list order. Deep lists are cut at the middle without reading a vertex.
 */
#include "phcollide/trianglesplit.h"

namespace {

Vector4 centroid(const Vector4* vertices, const IndexTriangle& t) {
    const Vector4 sum = vertices[t.indices[0]] + vertices[t.indices[1]] + vertices[t.indices[2]];
    return sum * 0.33333334f;
}

int splitAxis(const Vector4& variance) {
    if (variance.x > variance.y && variance.x > variance.z) return 0;
    if (variance.y > variance.x && variance.y > variance.z) return 1;
    return 2;
}

}  // namespace

void TriangleSplit::split(const Vector4* vertices, const std::vector<const IndexTriangle*>& list, int depth,
                          std::vector<const IndexTriangle*>& first, std::vector<const IndexTriangle*>& second) {
    first.clear();
    second.clear();
    if (depth >= MEAN_SPLIT_DEPTH) {
        // An odd list gives second the extra triangle: 5 become 2 and 3.
        const size_t half = list.size() / 2;
        first.assign(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(half));
        second.assign(list.begin() + static_cast<std::ptrdiff_t>(half), list.end());
        return;
    }
    std::vector<Vector4> centres;
    centres.reserve(list.size());
    Vector4 sum, sumSquares;
    for (const IndexTriangle* t : list) {
        const Vector4 c = centroid(vertices, *t);
        centres.push_back(c);
        sum += c;
        sumSquares += Vector4(c.x * c.x, c.y * c.y, c.z * c.z);
    }
    const f32 n = static_cast<f32>(list.size());
    const Vector4 mean = sum * (1.0f / n);
    const Vector4 meanSquares = sumSquares * (1.0f / n);
    // Mean of the squares less the square of the mean: coordinates 1 and 3 give 5 - 4 = 1.
    const Vector4 variance(meanSquares.x - mean.x * mean.x, meanSquares.y - mean.y * mean.y,
                           meanSquares.z - mean.z * mean.z);
    const int axis = splitAxis(variance);
    for (size_t i = 0; i < list.size(); ++i) (centres[i][axis] < mean[axis] ? first : second).push_back(list[i]);
    // Coinciding centroids can all land on one side, in second when they equal the mean, in first
    // when rounding lifts it above them. Moving one triangle over keeps both lists filled.
    if (second.empty()) {
        second.push_back(first.back());
        first.pop_back();
    }
    if (first.empty()) {
        first.push_back(second.back());
        second.pop_back();
    }
}
