#pragma once
// Walks over a world's sector tree with an explicit stack of fixed size.
// Trees made here have one level; a deeper tree than the stack holds stops
// the walk with an error instead of overrunning it.
#include "base/types.h"
#include "renderlib/src/plcore/bbox.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/world/world.h"

constexpr i32 SectorWalkDepth = 64;

inline f32 AxisValue(const Vector3& v, i32 axis) {
    return axis == SectorNodePlaneX ? v.x : axis == SectorNodePlaneY ? v.y : v.z;
}

// Every sector, left before right; visit returns false to stop. False when
// stopped, or when the tree is too deep (0x80000003).
template <typename Visit>
bool SectorWalk(SectorNode* root, Visit visit) {
    SectorNode* stack[SectorWalkDepth];
    i32 top = 0;
    stack[top++] = root;
    while (top > 0) {
        SectorNode* node = stack[--top];
        if (node->type == SectorNodeSector) {
            if (!visit(reinterpret_cast<WorldSector*>(node))) return false;
            continue;
        }
        if (top + 2 > SectorWalkDepth) {
            ErrorReport(CoreModuleId, ErrInvalidEnum);
            return false;
        }
        const auto* plane = reinterpret_cast<const PlaneSector*>(node);
        stack[top++] = plane->rightSubTree;
        stack[top++] = plane->leftSubTree;
    }
    return true;
}

// The sectors whose side of each plane the box reaches.
template <typename Visit>
bool SectorWalkBox(SectorNode* root, const BBox& box, Visit visit) {
    SectorNode* stack[SectorWalkDepth];
    i32 top = 0;
    SectorNode* node = root;
    for (;;) {
        while (node && node->type != SectorNodeSector) {
            const auto* plane = reinterpret_cast<const PlaneSector*>(node);
            const f32 low = AxisValue(box.inf, plane->type);
            const f32 high = AxisValue(box.sup, plane->type);
            if (low < plane->leftValue) {
                if (high > plane->rightValue) {
                    if (top == SectorWalkDepth) {
                        ErrorReport(CoreModuleId, ErrInvalidEnum);
                        return false;
                    }
                    stack[top++] = plane->rightSubTree;
                }
                node = plane->leftSubTree;
            } else {
                node = high > plane->rightValue ? plane->rightSubTree : nullptr;
            }
        }
        if (node && !visit(reinterpret_cast<WorldSector*>(node))) return false;
        if (top == 0) return true;
        node = stack[--top];
    }
}
