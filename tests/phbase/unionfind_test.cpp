/*
 * Checks the union-find container through small edge lists. Most tests call the local build, which
 * copies edges into a PhysicsArray and hands them over with a node count; groups are then drained
 * with nextGroup, or the forest is inspected with unite, find and getParent. A root's parent entry
 * is negative and holds minus the size of its set, while other nodes hold the index of their
 * parent. Groups list edge indices, not node indices.
 */
#include <gtest/gtest.h>

#include <vector>

#include "phbase/container/unionfind.h"

namespace {

std::vector<std::vector<i32>> allGroups(UnionFind& sets) {
    std::vector<std::vector<i32>> groups;
    // One array serves every call, so the expected groups match only if nextGroup replaces what
    // the array held before.
    PhysicsArray<i32> group;
    while (sets.nextGroup(group)) groups.emplace_back(group.begin(), group.end());
    return groups;
}

void build(UnionFind& sets, const std::vector<UnionFind::Edge>& edges, i32 nodeCount) {
    PhysicsArray<UnionFind::Edge> list;
    for (const UnionFind::Edge& e : edges) list.pushBack(e);
    sets.build(list, nodeCount);
}

TEST(UnionFind, UniteAttachesTheSmallerSetAndAnswersTheSmallerRootIndex) {
    UnionFind sets;
    build(sets, {}, 6);
    // Equal sizes: the second root goes under the first.
    EXPECT_EQ(sets.unite(4, 1), 1);
    EXPECT_EQ(sets.getParent(1), 4);
    EXPECT_EQ(sets.getParent(4), -2);
    // {3} joins {4, 1} under 4, though the answer is 3.
    EXPECT_EQ(sets.unite(3, 1), 3);
    EXPECT_EQ(sets.getParent(3), 4);
    EXPECT_EQ(sets.getParent(4), -3);
    // Both nodes have root 4, so nothing is attached and the answer is that root.
    EXPECT_EQ(sets.unite(1, 3), 4);  // one set already
    EXPECT_EQ(sets.find(3), 4);
    EXPECT_EQ(sets.find(0), 0);
}

TEST(UnionFind, FindLinksTheWholePathToTheRoot) {
    UnionFind sets;
    build(sets, {}, 4);
    sets.unite(0, 1);  // 1 under 0
    sets.unite(2, 3);  // 3 under 2
    sets.unite(2, 0);  // {0, 1} under 2: the path 1 -> 0 -> 2
    ASSERT_EQ(sets.getParent(1), 0);
    EXPECT_EQ(sets.find(1), 2);
    EXPECT_EQ(sets.getParent(1), 2);
    EXPECT_EQ(sets.getParent(0), 2);
}

TEST(UnionFind, GroupsComeOutInOrderOfTheirFirstEdge) {
    struct Case {
        const char* name;
        std::vector<UnionFind::Edge> edges;
        i32 nodes;
        std::vector<std::vector<i32>> groups;
    };
    // In "interleaved sets", edges 0, 2 and 4 link nodes 0, 1 and 4, while edges 1 and 3 touch
    // only nodes 2 and 3, which gives {0, 2, 4} and {1, 3}.
    const Case cases[] = {
        {"no edges", {}, 3, {}},
        {"interleaved sets", {{0, 1}, {2, 3}, {1, 4}, {3, 3}, {4, 0}}, 5, {{0, 2, 4}, {1, 3}}},
        {"self edges stay apart", {{0, 0}, {1, 1}, {0, 0}}, 2, {{0, 2}, {1}}},
        // Two sets that the last edge joins: one group of every edge.
        {"late merge", {{0, 1}, {2, 3}, {4, 5}, {1, 2}}, 6, {{0, 1, 3}, {2}}},
        {"chain", {{5, 4}, {4, 3}, {3, 2}, {2, 1}, {1, 0}}, 6, {{0, 1, 2, 3, 4}}},
    };
    for (const Case& c : cases) {
        UnionFind sets;
        build(sets, c.edges, c.nodes);
        EXPECT_EQ(allGroups(sets), c.groups) << c.name;
        PhysicsArray<i32> more;
        EXPECT_FALSE(sets.nextGroup(more)) << c.name;
    }
}

TEST(UnionFind, ABuildStartsAfresh) {
    UnionFind sets;
    build(sets, {{0, 1}, {1, 2}}, 3);
    PhysicsArray<i32> group;
    ASSERT_TRUE(sets.nextGroup(group));
    // Node 2 was joined to the others by the first build; its parent of -1 below shows it is a set
    // of one again.
    build(sets, {{1, 0}, {2, 2}}, 3);
    EXPECT_EQ(allGroups(sets), (std::vector<std::vector<i32>>{{0}, {1}}));
    EXPECT_EQ(sets.getParent(2), -1);
}

}  // namespace
