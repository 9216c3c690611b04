/*
 * Builds a contact graph from short lists of body pairs and checks which records it hands out
 * together as an island. Each record carries its list index as its distance, so an island can be
 * read back as a list of numbers. The graph is built once per list and then asked for one island
 * per call until it answers false. Records belong together when a chain of movable bodies connects
 * them; fixed and pinned bodies do not connect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phcollide/contactgraph.h"
#include "phdynamics/world/boxprimitive.h"
#include "phdynamics/world/worldfakes.h"

namespace {

// Bodies named by letters: a to e movable, g fixed ground, p pinned.
class ContactGraphTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        for (char name : std::string("abcdegp")) {
            RigidBody* body = phNew<RigidBody>(MEMCLASS_BODY);
            // Each body gets one box, because the records name primitives and not bodies.
            attachBox(*body, Vector4(0.5f, 0.5f, 0.5f), 1.0f);
            if (name == 'g') body->makeFixed();
            if (name == 'p') body->setPinned(true);
            bodies.push_back(body);
            // Letters and bodies are added in step, so a letter's place in names is its body's
            // index.
            names += name;
        }
    }
    void TearDown() override {
        // The bodies go before the base class tears the library down.
        for (RigidBody* body : bodies) delete body;
        LibraryTest::TearDown();
    }

    // Expects one of the seven letters; for another, find gives npos, which is no valid index.
    Primitive* box(char name) { return bodies[names.find(name)]->getPrimitive(0); }

    // One record per two-letter pair; each record's distance is its index.
    ContactListVector records(const std::vector<std::string>& pairs) {
        ContactListVector out;
        for (const std::string& pair : pairs) {
            ContactPoint point;
            // Read before the push, so the first record gets 0.
            point.distance = static_cast<f32>(out.size());
            out.push_back(ContactList({box(pair[0]), box(pair[1])}, point));
        }
        return out;
    }

    static std::vector<int> indices(const ContactListVector& list) {
        std::vector<int> out;
        for (const ContactList& r : list) out.push_back(static_cast<int>(r.point.distance));
        return out;
    }

    std::vector<RigidBody*> bodies;
    std::string names;
};

TEST_F(ContactGraphTest, IslandsLinkRecordsThroughMovableBodiesOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> pairs;
        std::vector<std::vector<int>> islands;
    };
    // Islands come in the order of their first record, with records ascending inside each. In the
    // late chain, ab and the group of cd and ed are separate until bc joins them. A record between
    // ground and a pinned body has no movable body, yet still forms an island of its own.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"two bodies on the ground", {"ag", "bg"}, {{0}, {1}}},
        {"and touching each other", {"ag", "bg", "ab"}, {{0, 1, 2}}},
        {"two stacks", {"ag", "ba", "cg", "dc", "eg"}, {{0, 1}, {2, 3}, {4}}},
        {"ground named first", {"ga", "bg", "ca"}, {{0, 2}, {1}}},
        {"a pinned body links nothing", {"ap", "pb", "gp"}, {{0}, {1}, {2}}},
        {"a chain joined late", {"ab", "cd", "ed", "bc"}, {{0, 1, 2, 3}}},
        {"several records of a pair in a row", {"ag", "ag", "ba", "ba", "ba", "cg", "cg"}, {{0, 1, 2, 3, 4}, {5, 6}}},
        {"a pair again after another", {"ag", "bg", "ag", "gp", "gp"}, {{0, 2}, {1}, {3, 4}}},
    };
    // One graph for every case: each build starts over.
    ContactGraph graph;
    for (const Case& c : cases) {
        ContactListVector all = records(c.pairs);
        graph.build(all);
        std::vector<std::vector<int>> islands;
        ContactListVector island;
        while (graph.reorderRecords(island)) islands.push_back(indices(island));
        EXPECT_EQ(islands, c.islands) << c.name;
        EXPECT_FALSE(graph.reorderRecords(island)) << c.name;
    }
}

TEST_F(ContactGraphTest, AnIslandReplacesTheTargetWithCopies) {
    ContactListVector all = records({"ag", "bg", "ab", "cg"});
    ContactGraph graph;
    graph.build(all);
    EXPECT_EQ(graph.getNodeCount(), 4);
    // These two records must be gone after the call, not merely followed by the new ones.
    ContactListVector target = records({"de", "de"});
    ASSERT_TRUE(graph.reorderRecords(target));
    EXPECT_EQ(indices(target), (std::vector<int>{0, 1, 2}));
    // Record 2 was made from "ab", so its primitives must keep that order.
    EXPECT_EQ(target[2].first, box('a'));
    EXPECT_EQ(target[2].second, box('b'));
    ASSERT_TRUE(graph.reorderRecords(target));
    EXPECT_EQ(indices(target), std::vector<int>{3});
    // After the last island the target stays as it is.
    EXPECT_FALSE(graph.reorderRecords(target));
    EXPECT_EQ(indices(target), std::vector<int>{3});
    // Handing out islands takes nothing from the source list.
    EXPECT_EQ(all.size(), 4u);
}

}  // namespace
