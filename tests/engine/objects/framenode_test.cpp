/*
 * Checks the frame node tree: how local changes reach world placement, how nodes are linked and
 * unlinked, how names are stored, and what the draw pass updates. The fixture starts and stops the
 * node system around each test, which builds a small tree, changes local matrices or links, and
 * reads the result back. Reading the world placement of a child brings it up to date on demand,
 * while a root's changes only when the draw pass runs. Rows of a matrix are right, up, at and
 * position, so translation sits in row 3.
 */
#include "engine/objects/framenode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/blockpool.h"
#include "renderlib/src/plcore/matrix.h"

namespace {

constexpr f32 kPi = 3.14159265f;
// Wide enough for float rounding: the cosine of kPi / 2 is not exactly 0, and long chains add such
// errors up.
constexpr f32 kEps = 1e-4f;
const Vector3d kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

void ExpectVec(const Vector3d& expected, const Vector3d& v) {
    EXPECT_NEAR(expected.x, v.x, kEps);
    EXPECT_NEAR(expected.y, v.y, kEps);
    EXPECT_NEAR(expected.z, v.z, kEps);
}

Vector3d WorldPosition(FrameNode* n) {
    // A value no test expects, so a getter that leaves its output unwritten fails the comparison.
    Vector3d p{-99, -99, -99};
    FrameNode_GetWorldPosition(n, &p);
    return p;
}

class FrameNodes : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(nullptr, FrameNode_Init()); }
    // Many tests end with nodes still alive, so the expected 0 has to hold for a pool that is not
    // empty.
    void TearDown() override { EXPECT_EQ(0u, FrameNode_Shutdown()); }
};

TEST_F(FrameNodes, DeepHierarchyFollowsMovesRotationsAndReparenting) {
    FrameNode* root = FrameNode_Create(nullptr);
    std::vector<FrameNode*> chain{root};
    for (int k = 1; k <= 20; ++k) {
        chain.push_back(FrameNode_Create(chain.back()));
        // Each node sits one unit along x from its parent, so node k starts at world x = k.
        FrameNode_SetPosition(chain.back(), &kX);
    }
    ExpectVec({20, 0, 0}, WorldPosition(chain[20]));

    Vector3d five{5, 0, 0};
    FrameNode_SetPosition(chain[1], &five);  // near the top
    // Node 1 moved from 1 to 5 and the 19 nodes below it still add one each: 5 + 19 = 24. The
    // change has to reach a node 19 levels further down.
    ExpectVec({24, 0, 0}, WorldPosition(chain[20]));

    // Setting the rotation keeps the node's own position, so node 3 stays at 5 + 1 + 1 = 7. The 17
    // steps from node 4 to node 20 now run along z.
    FrameNode_SetRotation(chain[3], &kY, kPi / 2);  // x turns into z below node 3
    ExpectVec({7, 0, 0}, WorldPosition(chain[3]));
    ExpectVec({7, 0, 17}, WorldPosition(chain[20]));
    Vector3d at, up;
    FrameNode_GetWorldAxes(chain[20], &at, &up);
    // The same quarter turn that takes x to z takes z to -x, and leaves the y axis alone.
    ExpectVec({-1, 0, 0}, at);
    ExpectVec({0, 1, 0}, up);

    Vector3d two{2, 0, 0};
    FrameNode_SetPosition(chain[15], &two);  // a child deep down
    ExpectVec({7, 0, 18}, WorldPosition(chain[20]));

    // Attaching keeps the local matrix, not the world placement. Node 10 lands at x = 1 under the
    // root, free of node 3's turn, and the ten nodes below add 11 because node 15 counts two: 12
    // in all.
    FrameNode_Attach(chain[10], root);
    EXPECT_EQ(root, FrameNode_GetParent(chain[10]));
    ExpectVec({12, 0, 0}, WorldPosition(chain[20]));
    ExpectVec({7, 0, 1}, WorldPosition(chain[4]));

    // Node 5 is at z = 2, so node 10 comes to z = 3 and node 20 to 3 + 11 = 14, turned by node 3
    // again.
    FrameNode_Attach(chain[10], chain[5]);
    ExpectVec({7, 0, 3}, WorldPosition(chain[10]));
    ExpectVec({7, 0, 14}, WorldPosition(chain[20]));
}

TEST_F(FrameNodes, NewRootsAndChildrenOrder) {
    FrameNode* root = FrameNode_Create(nullptr);
    Matrix4 m, identity;
    Matrix4_Identity(&identity);
    FrameNode_GetWorldMatrix(root, &m);
    // A bytewise comparison, stricter than comparing values: a negative zero would fail it.
    EXPECT_EQ(0, memcmp(&identity, &m, sizeof m));
    EXPECT_FLOAT_EQ(255.0f, root->alpha);

    // A root's world matrix is the one the last draw pass computed.
    Vector3d p{1, 2, 3};
    FrameNode_SetPosition(root, &p);
    // Reading does not refresh a root, so the new position stays unseen until DrawTree below.
    ExpectVec({0, 0, 0}, WorldPosition(root));
    EXPECT_EQ(1u, FrameNode_DrawTree(nullptr, nullptr, root));
    ExpectVec(p, WorldPosition(root));

    FrameNode* first = FrameNode_Create(root);
    FrameNode* second = FrameNode_Create(root);
    std::vector<FrameNode*> seen;
    FrameNode_ForEach(
        root, [](FrameNode* n, void* c) -> u32 { static_cast<std::vector<FrameNode*>*>(c)->push_back(n); return 1; },
        &seen);
    // A parent is visited before its children, and a new child goes to the front of the list, so
    // the later one comes first. The callback's 1 does not end the walk, nor does the 0 returned
    // in the next test.
    EXPECT_EQ((std::vector<FrameNode*>{root, second, first}), seen);
}

TEST_F(FrameNodes, ForEachAllowsUnlinkingTheVisitedNode) {
    FrameNode* root = FrameNode_Create(nullptr);
    FrameNode* a = FrameNode_Create(root);
    FrameNode* aChild = FrameNode_Create(a);
    FrameNode* b = FrameNode_Create(root);
    struct Walk {
        FrameNode* root;
        std::vector<FrameNode*> seen;
    } walk{root, {}};
    FrameNode_ForEach(
        root,
        [](FrameNode* n, void* c) -> u32 {
            Walk* w = static_cast<Walk*>(c);
            w->seen.push_back(n);
            // Unlinking changes the sibling links the walk is following. After b is detached the
            // walk must still reach a, and after a is detached it must still go down to aChild.
            if (n != w->root) FrameNode_Attach(n, nullptr);
            return 0;
        },
        &walk);
    EXPECT_EQ((std::vector<FrameNode*>{root, b, a, aChild}), walk.seen);
    EXPECT_EQ(nullptr, root->firstChild);
}

TEST_F(FrameNodes, WorldPlacementUnderATurnedParent) {
    FrameNode* root = FrameNode_Create(nullptr);
    FrameNode* parent = FrameNode_Create(root);
    Vector3d offset{10, 5, -3};
    FrameNode_SetRotation(parent, &kZ, 0.6f);
    FrameNode_SetPosition(parent, &offset);
    FrameNode* node = FrameNode_Create(parent);
    FrameNode* child = FrameNode_Create(node);
    FrameNode_SetPosition(child, &kX);

    Vector3d target{-4, 7, 2};
    // The target is in world space, so it has to be taken back through the parent's turn and
    // offset before it is stored as a local position.
    FrameNode_SetWorldPosition(node, &target);
    ExpectVec(target, WorldPosition(node));
    Vector3d childBefore = WorldPosition(child);
    // No scale is involved, so the child's one-unit offset keeps its length however the parents
    // are turned.
    EXPECT_NEAR(1.0f, Vector3d_Distance(&childBefore, &target), kEps);

    // A rotation set just before is kept.
    FrameNode_SetRotation(node, &kY, 0.3f);
    Vector3d atBefore;
    FrameNode_GetWorldAxes(node, &atBefore, nullptr);
    FrameNode_SetWorldPosition(node, &offset);
    Vector3d atAfter;
    FrameNode_GetWorldAxes(node, &atAfter, nullptr);
    ExpectVec(atBefore, atAfter);
    ExpectVec(offset, WorldPosition(node));

    Vector3d at{0, 0, -1}, up{0, 1, 0};
    FrameNode_SetWorldOrientation(node, &at, &up);
    Vector3d gotAt, gotUp;
    FrameNode_GetWorldAxes(node, &gotAt, &gotUp);
    ExpectVec(at, gotAt);
    ExpectVec(up, gotUp);
    ExpectVec(offset, WorldPosition(node));
    ExpectVec({offset.x - 1, offset.y, offset.z}, WorldPosition(child));  // right = up x at = -x

    Vector3d rel;
    // Measured in the node's own axes: the child lies one unit towards world -x, but the node's
    // right axis points that way too, giving +1.
    FrameNode_GetRelativePosition(child, node, &rel);
    ExpectVec({1, 0, 0}, rel);
    Vector3d in{0, 0, 2}, out;
    // Takes a point from the first node's space to the second's. The child is only shifted by (1,
    // 0, 0), so (0, 0, 2) becomes (-1, 0, 2).
    FrameNode_TransformPoint(node, child, &out, &in);
    ExpectVec({-1, 0, 2}, out);
}

TEST_F(FrameNodes, WorldRenderMatrixIsTheWorldMatrixMarkedChanged) {
    FrameNode* root = FrameNode_Create(nullptr);
    FrameNode* parent = FrameNode_Create(root);
    FrameNode* node = FrameNode_Create(parent);
    Vector3d offset{1, 2, 3}, position{0, 0, 5};
    FrameNode_SetPosition(parent, &offset);
    FrameNode_SetRotation(node, &kZ, 0.5f);
    FrameNode_SetPosition(node, &position);
    Matrix out{};
    // Both bits are set beforehand because the node is turned and moved: left set, they would
    // describe the matrix wrongly. The 0x40 bit shows that other flags pass through.
    out.flags = MatrixFlagIdentity | MatrixFlagOrthonormal | 0x40;
    FrameNode_GetWorldRenderMatrix(node, &out);
    Matrix4 world;
    FrameNode_GetWorldMatrix(node, &world);
    const Vector3* rows[] = {&out.right, &out.up, &out.at, &out.pos};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(rows[row]->x, world.m[row][0]);
        EXPECT_EQ(rows[row]->y, world.m[row][1]);
        EXPECT_EQ(rows[row]->z, world.m[row][2]);
    }
    // The parent is not turned, so the positions simply add: z = 3 + 5. The node's own rotation
    // does not move its origin.
    ExpectVec({1, 2, 8}, {out.pos.x, out.pos.y, out.pos.z});
    EXPECT_EQ(out.flags, 0x40u);  // identity and orthonormal bits cleared, others kept
}

TEST_F(FrameNodes, ScaleAndRotateOrders) {
    FrameNode* node = FrameNode_Create(nullptr);
    Vector3d p{1, 2, 3}, s{2, 2, 2}, out;
    // Order 0 applies the scale after the node's matrix, so the translation doubles as well; order
    // 1 applies it before, and only the axes grow.
    struct Case {
        u32 order;
        Vector3d scaledPosition;
    } const cases[] = {{0, {2, 4, 6}}, {1, {1, 2, 3}}};
    for (const Case& c : cases) {
        Matrix4 m;
        Matrix4_Identity(&m);
        // Scaling accumulates on the matrix, so without this reset the second case would find 4
        // rather than 2 in m[0][0].
        FrameNode_SetMatrix(node, &m);
        FrameNode_SetPosition(node, &p);
        FrameNode_Scale(node, &s, c.order);
        FrameNode_GetPosition(node, &out);
        ExpectVec(c.scaledPosition, out);
        FrameNode_GetMatrix(node, &m);
        EXPECT_FLOAT_EQ(2.0f, m.m[0][0]);
    }

    Matrix4 m;
    FrameNode_SetMatrix(node, Matrix4_Identity(&m));
    FrameNode_SetPosition(node, &kX);
    FrameNode_Rotate(node, &kY, kPi / 2, 0);  // the translation turns too
    FrameNode_GetPosition(node, &out);
    ExpectVec({0, 0, 1}, out);
    FrameNode_SetMatrix(node, Matrix4_Identity(&m));
    FrameNode_SetPosition(node, &kX);
    FrameNode_Rotate(node, &kY, kPi / 2, 1);
    FrameNode_GetPosition(node, &out);
    ExpectVec({1, 0, 0}, out);

    Vector3d at{1, 0, 0}, up{0, 1, 0}, gotAt, gotUp;
    FrameNode_SetOrientation(node, &at, &up);
    FrameNode_GetAxes(node, &gotAt, &gotUp);
    ExpectVec(at, gotAt);
    ExpectVec(up, gotUp);
    FrameNode_GetPosition(node, &out);
    ExpectVec({1, 0, 0}, out);
}

// A matrix set dirty marks the node and its subtree, whose world follows it
// at the next update.
TEST_F(FrameNodes, AMatrixSetDirtyMarksTheSubtree) {
    FrameNode* root = FrameNode_Create(nullptr);
    FrameNode* parent = FrameNode_Create(root);
    FrameNode* child = FrameNode_Create(parent);
    FrameNode_SetPosition(child, &kY);
    // This read also updates the child and clears its dirty flag, which gives the checks below a
    // clean start.
    ExpectVec(kY, WorldPosition(child));
    ASSERT_EQ(0u, child->flags & FRAMENODE_DIRTY);
    Matrix4 m;
    Matrix4_Identity(&m);
    m.m[3][0] = 2.0f;  // moved along x
    FrameNode_SetMatrixDirty(parent, &m);
    EXPECT_NE(0u, parent->flags & FRAMENODE_DIRTY);
    EXPECT_NE(0u, child->flags & FRAMENODE_DIRTY);
    ExpectVec({2, 1, 0}, WorldPosition(child));
    FrameNode_Destroy(child);
    FrameNode_Destroy(parent);
    FrameNode_Destroy(root);
}

TEST_F(FrameNodes, DestroyLeavesChildrenAsRootsWithTheirWorld) {
    FrameNode* root = FrameNode_Create(nullptr);
    FrameNode* parent = FrameNode_Create(root);
    FrameNode* child = FrameNode_Create(parent);
    FrameNode_SetPosition(parent, &kX);
    FrameNode_SetPosition(child, &kY);
    ExpectVec({1, 1, 0}, WorldPosition(child));
    FrameNode_Destroy(parent);
    EXPECT_EQ(nullptr, FrameNode_GetParent(child));
    EXPECT_EQ(nullptr, root->firstChild);
    // The child's own offset is only (0, 1, 0). The parent's share has to survive the parent, and
    // no draw pass runs in between.
    ExpectVec({1, 1, 0}, WorldPosition(child));
    FrameNode* held = child;
    // Destroys the node and clears the caller's pointer, so a repeated call finds null and does
    // nothing. A null argument is accepted too.
    FrameNode_DestroyRef(&held);
    EXPECT_EQ(nullptr, held);
    FrameNode_DestroyRef(&held);
    FrameNode_DestroyRef(nullptr);
    EXPECT_EQ(1u, BlockPool_Count(FrameNode_GetPool()));
}

TEST_F(FrameNodes, AttachRefusesCycles) {
    FrameNode* a = FrameNode_Create(nullptr);
    FrameNode* b = FrameNode_Create(a);
    FrameNode* c = FrameNode_Create(b);
    // c is a descendant of a, so this link would close a loop that a walk up or down the tree
    // could never leave. A refused call leaves the existing links as they were.
    FrameNode_Attach(a, c);
    FrameNode_Attach(b, b);
    EXPECT_EQ(nullptr, FrameNode_GetParent(a));
    EXPECT_EQ(a, FrameNode_GetParent(b));
    EXPECT_EQ(b, FrameNode_GetParent(c));
}

TEST_F(FrameNodes, NamesAndSearch) {
    FrameNode* root = FrameNode_Create(nullptr);
    // Two levels below the root, so the search has to go deeper than the direct children.
    FrameNode* wheel = FrameNode_Create(FrameNode_Create(root));
    FrameNode_SetName(root, "kart_root");
    FrameNode_SetName(wheel, "LFWheel_00");
    EXPECT_EQ(root, FrameNode_FindByName(root, "KART_ROOT"));
    // Names match without regard to case but otherwise in full; the inserted space below is enough
    // to miss. The search covers the start node and what lies under it, never its parents.
    EXPECT_EQ(wheel, FrameNode_FindByName(root, "lfwheel_00"));
    EXPECT_EQ(nullptr, FrameNode_FindByName(root, "LF Wheel_00"));
    EXPECT_EQ(nullptr, FrameNode_FindByName(root, ""));
    EXPECT_EQ(nullptr, FrameNode_FindByName(wheel, "kart_root"));

    char name[64];
    EXPECT_EQ(1u, FrameNode_GetName(wheel, name, sizeof name));
    EXPECT_STREQ("LFWheel_00", name);
    char small[5];
    // A short buffer gets as much as fits, here four characters and the terminator, and the result
    // is still 1.
    EXPECT_EQ(1u, FrameNode_GetName(wheel, small, sizeof small));
    EXPECT_STREQ("LFWh", small);
    FrameNode_SetName(wheel, nullptr);
    EXPECT_EQ(0u, FrameNode_GetName(wheel, name, sizeof name));
    EXPECT_STREQ("", name);
    EXPECT_EQ(nullptr, FrameNode_FindByName(root, "LFWheel_00"));
}

TEST_F(FrameNodes, NameStoreIsCompactedOnThe1002ndNamedDestroy) {
    FrameNode* keep = FrameNode_Create(nullptr);
    FrameNode_SetName(keep, "keep");
    // Only destroying a named node counts towards compaction, so one more or less before the check
    // below shifts the moment it happens.
    for (int i = 0; i < 1001; ++i) {
        FrameNode* n = FrameNode_Create(nullptr);
        FrameNode_SetName(n, ("temporary node " + std::to_string(i)).c_str());
        FrameNode_Destroy(n);
    }
    FrameNode* late = FrameNode_Create(keep);
    FrameNode_SetName(late, "late");
    // Destroyed names stay in the store until it is compacted: the 1,001 texts alone take 17,909
    // characters, and this name is added behind them.
    EXPECT_GT(late->nameOffset, 15000u);

    FrameNode* last = FrameNode_Create(nullptr);
    FrameNode_SetName(last, "last");
    FrameNode_Destroy(last);  // the 1,002nd
    // Compaction moves the surviving texts and rewrites the offsets in their nodes, so an offset
    // kept elsewhere across a named destroy may go stale.
    EXPECT_LT(late->nameOffset, 20u);
    char name[16];
    FrameNode_GetName(late, name, sizeof name);
    EXPECT_STREQ("late", name);
    FrameNode_GetName(keep, name, sizeof name);
    EXPECT_STREQ("keep", name);
    EXPECT_EQ(late, FrameNode_FindByName(keep, "LATE"));

    FrameNode* another = FrameNode_Create(nullptr);
    FrameNode_SetName(another, "another");
    FrameNode_Destroy(another);
    FrameNode_CompactNames();  // as at the end of a process
    EXPECT_LT(late->nameOffset, 10u);
    FrameNode_GetName(late, name, sizeof name);
    EXPECT_STREQ("late", name);
}

TEST_F(FrameNodes, AlphaCulledAndDrawPass) {
    FrameNode* root = FrameNode_Create(nullptr);
    FrameNode* shown = FrameNode_Create(root);
    FrameNode* off = FrameNode_Create(root);
    FrameNode* underOff = FrameNode_Create(off);
    FrameNode_SetAlpha(root, 0.5f);
    // Alpha is given from 0 to 1 and stored times 255, and it reaches the whole subtree at once,
    // without a draw pass.
    EXPECT_FLOAT_EQ(127.5f, underOff->alpha);

    EXPECT_EQ(0u, FrameNode_IsAnyCulled(root));
    FrameNode_SetFlags(underOff, FRAMENODE_CULLED, 1);
    EXPECT_EQ(1u, FrameNode_IsAnyCulled(root));
    EXPECT_EQ(0u, FrameNode_IsAnyCulled(shown));

    FrameNode_SetPosition(root, &kX);
    FrameNode_SetPosition(shown, &kY);
    FrameNode_SetPosition(underOff, &kZ);
    FrameNode_SetFlags(off, FRAMENODE_DISABLED, 1);
    EXPECT_EQ(1u, FrameNode_DrawTree(nullptr, nullptr, root));
    EXPECT_EQ(0u, shown->flags & FRAMENODE_DIRTY);
    // Reads the stored matrix directly, because the world getter would update it and hide whether
    // the draw pass had.
    ExpectVec({1, 1, 0}, Matrix4_Row(&shown->world, 3));
    EXPECT_NE(0u, underOff->flags & FRAMENODE_DIRTY);  // a disabled subtree is skipped
    // The skipped node keeps its old culled flag as well as its dirty one.
    EXPECT_EQ(1u, FrameNode_IsAnyCulled(root));

    FrameNode_SetFlags(off, FRAMENODE_DISABLED, 0);
    // Unlike a disabled node, a hidden one is still walked: the pass below updates the node under
    // it to (1, 0, 1) and clears its culled flag.
    FrameNode_SetHidden(off, 1);
    EXPECT_EQ(1u, FrameNode_DrawTree(nullptr, nullptr, root));
    EXPECT_EQ(0u, FrameNode_IsAnyCulled(root));
    ExpectVec({1, 0, 1}, Matrix4_Row(&underOff->world, 3));
    FrameNode_SetFlags(root, FRAMENODE_DISABLED, 1);
    EXPECT_EQ(0u, FrameNode_DrawTree(nullptr, nullptr, root));
}

}  // namespace
