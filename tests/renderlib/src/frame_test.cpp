/*
 * Checks the frame hierarchy: how moves mark roots dirty, how the update pass brings world
 * matrices up to date and calls the attached objects' sync functions, and what reparenting and
 * destruction do to links and lists. The Frames fixture builds a chain of three frames with one
 * watcher on each; a test changes it, reads the engine's dirty list through DirtyRoots, runs
 * FrameSyncDirty and compares positions. Sync calls are logged in a file-wide list that tests
 * clear before the part they measure. Frame lists and frame plugins are tested at the end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "renderlib/src/engine.h"
#include "renderlib/src/frame.h"
#include "startedengine.h"

namespace {

struct Watcher {
    ObjectHasFrame header;
    const char* name;
};

std::vector<std::string> synced;

// The cast back to Watcher holds only because header is its first member, so both share one
// address.
ObjectHasFrame* Sync(ObjectHasFrame* object) {
    synced.push_back(reinterpret_cast<Watcher*>(object)->name);
    return object;
}

// The list is circular with its head inside the engine instance, so the walk ends on coming back
// to that head. The links sit inside the frames, and the member offset leads from a link back to
// its frame.
std::vector<Frame*> DirtyRoots() {
    std::vector<Frame*> roots;
    for (LLLink* link = engineInstance->dirtyFrameList.next; link != &engineInstance->dirtyFrameList;
         link = link->next)
        roots.push_back(LLLinkGetData<Frame>(link, offsetof(Frame, inDirtyListLink)));
    return roots;
}

void ExpectPos(const Matrix* m, Vector3 pos) {
    EXPECT_NEAR(m->pos.x, pos.x, 1e-3f);
    EXPECT_NEAR(m->pos.y, pos.y, 1e-3f);
    EXPECT_NEAR(m->pos.z, pos.z, 1e-3f);
}

// Post-concatenation applies the step after the frame's own rotation, so it runs along the
// parent's axes: the grandchild, turned 90 degrees, still moves along world x when given {3, 0,
// 0}.
void Move(Frame* frame, Vector3 by) {
    MatrixTranslate(&frame->modelling, &by, CombinePostConcat);
    FrameUpdateObjects(frame);
}

// Walks the used entries of the frame free list. The callback captures nothing so that it can
// serve as a plain function pointer, and the counter travels through the data argument.
i32 UsedFrames() {
    i32 count = 0;
    FreeList* frames = EngineModuleGlobals<FrameGlobals>(EngineGetPluginOffset(1027))->frameFreeList;
    FreeListForAllUsed(frames, [](void*, void* data) { ++*static_cast<i32*>(data); }, &count);
    return count;
}

// A hierarchy: root (at x 10), child (5 up from it), grandchild (a quarter
// turn about z, 1 along the child's x), each watched by an object.
class Frames : public StartedEngine {
protected:
    void SetUp() override {
        StartedEngine::SetUp();
        synced.clear();
        root_ = Made({10, 0, 0});
        child_ = Made({0, 5, 0});
        grandchild_ = Made({1, 0, 0});
        const Vector3 z{0, 0, 1};
        // Pre-concatenation turns the frame before its translation, so its position stays at (1,
        // 0, 0) and only its axes change; after the update its right axis points along y.
        MatrixRotate(&grandchild_->modelling, &z, 90.0f, CombinePreConcat);
        ASSERT_EQ(FrameAddChild(root_, child_), root_);
        ASSERT_EQ(FrameAddChild(child_, grandchild_), child_);
        Watch(root_, 0, "root");
        Watch(child_, 1, "child");
        Watch(grandchild_, 2, "grandchild");
    }
    void TearDown() override {
        // Frees just what still hangs under root_, while the engine is running. A test that cuts
        // frames loose has to destroy them itself.
        FrameDestroyHierarchy(root_);
        StartedEngine::TearDown();
    }
    Frame* Made(Vector3 pos) {
        Frame* frame = FrameCreate();
        EXPECT_NE(frame, nullptr);
        MatrixTranslate(&frame->modelling, &pos, CombineReplace);
        FrameUpdateObjects(frame);
        return frame;
    }
    void Watch(Frame* frame, int i, const char* name) {
        // Zeroing first makes the header's frame pointer null, so attaching starts from an object
        // that belongs to no frame.
        std::memset(&watchers_[i], 0, sizeof(Watcher));
        watchers_[i].name = name;
        watchers_[i].header.sync = Sync;
        ObjectHasFrameSetFrame(&watchers_[i].header, frame);
    }
    Frame* root_;
    Frame* child_;
    Frame* grandchild_;
    Watcher watchers_[3];
};

TEST_F(Frames, CreateGivesAnIdentityRoot) {
    Frame* frame = FrameCreate();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->root, frame);
    EXPECT_EQ(frame->parent, nullptr);
    EXPECT_EQ(frame->modelling.flags, 0x20003u);
    EXPECT_EQ(frame->ltm.flags, 0x20003u);
    EXPECT_EQ(FrameIsDirty(frame), 0u);
    FrameDestroy(frame);
}

TEST_F(Frames, TheUpdatePassKeepsWorldMatricesCurrentAfterMoves) {
    // Made updated three separate roots, yet one entry is left: once a frame becomes a child, its
    // root stands for it in the list.
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{root_});
    EXPECT_EQ(FrameSyncDirty(), 1);
    EXPECT_EQ(synced, (std::vector<std::string>{"root", "child", "grandchild"}));
    EXPECT_TRUE(DirtyRoots().empty());
    EXPECT_EQ(FrameIsDirty(grandchild_), 0u);
    ExpectPos(&root_->ltm, {10, 0, 0});
    ExpectPos(&child_->ltm, {10, 5, 0});
    ExpectPos(&grandchild_->ltm, {11, 5, 0});
    EXPECT_NEAR(grandchild_->ltm.right.y, 1.0f, 1e-3f);

    struct Step {
        const char* name;
        Frame* moved;
        Vector3 by;
        Vector3 root, child, grandchild;
    };
    // The steps build on one another, so each row starts from the positions of the row before: z
    // goes to 1 for the whole chain, then y from 5 to 7 for the lower two, then x from 11 to 14
    // for the grandchild alone.
    const Step steps[] = {
        {"parent", root_, {0, 0, 1}, {10, 0, 1}, {10, 5, 1}, {11, 5, 1}},
        {"child", child_, {0, 2, 0}, {10, 0, 1}, {10, 7, 1}, {11, 7, 1}},
        {"grandchild", grandchild_, {3, 0, 0}, {10, 0, 1}, {10, 7, 1}, {14, 7, 1}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        synced.clear();
        Move(s.moved, s.by);
        EXPECT_EQ(FrameIsDirty(s.moved), 0x3u);
        EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{root_});
        FrameSyncDirty();
        ExpectPos(&root_->ltm, s.root);
        ExpectPos(&child_->ltm, s.child);
        ExpectPos(&grandchild_->ltm, s.grandchild);
        // The pass syncs the objects of the whole hierarchy, even when just the grandchild has
        // moved.
        EXPECT_EQ(synced.size(), 3u);
    }
}

TEST_F(Frames, ReparentingRecomputesUnderTheNewParentAndDirtiesOnlyTheNewRoot) {
    FrameSyncDirty();
    Frame* other = Made({0, 0, 100});
    // Empties the dirty list again, so that the next check sees only what the reparenting adds.
    FrameSyncDirty();

    ASSERT_EQ(FrameAddChild(root_, grandchild_), root_);
    EXPECT_EQ(grandchild_->parent, root_);
    EXPECT_EQ(child_->child, nullptr);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{root_});
    FrameSyncDirty();
    // 10 from the root plus its own 1; the child's 5 in y no longer counts.
    ExpectPos(&grandchild_->ltm, {11, 0, 0});

    // Into another hierarchy: the old root is not dirtied.
    ASSERT_EQ(FrameAddChild(other, child_), other);
    EXPECT_EQ(child_->root, other);
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{other});
    FrameSyncDirty();
    ExpectPos(&child_->ltm, {0, 5, 100});
    ExpectPos(&grandchild_->ltm, {11, 0, 0});
    // Also takes child_, which now hangs here and is out of reach of TearDown.
    FrameDestroyHierarchy(other);
}

TEST_F(Frames, ARootIsInTheDirtyListOnceWhateverChanges) {
    FrameSyncDirty();
    Move(grandchild_, {1, 0, 0});
    Move(grandchild_, {1, 0, 0});
    // A move by nothing still goes through FrameUpdateObjects, but the root is already listed and
    // is not added again.
    Move(child_, {0, 0, 0});
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{root_});
    Frame* other = Made({0, 0, 0});
    EXPECT_EQ(DirtyRoots(), (std::vector<Frame*>{other, root_}));  // newest first
    FrameSyncDirty();
    // 10 from the root, 1 from its own start and two moves of 1 give x 13.
    ExpectPos(&grandchild_->ltm, {13, 5, 0});
    FrameDestroy(other);
}

TEST_F(Frames, ReadingAWorldMatrixUpdatesMatricesButNotObjects) {
    FrameSyncDirty();
    synced.clear();
    Move(child_, {0, 0, 4});
    // Asking for a world matrix brings the matrices of the hierarchy up to date at once. The
    // object half of the work stays pending: the root keeps its sync flag and its place in the
    // list, and the next pass still calls the watchers.
    const Matrix* world = FrameGetLTM(grandchild_);
    ExpectPos(world, {11, 5, 4});
    ExpectPos(&child_->ltm, {10, 5, 4});
    EXPECT_TRUE(synced.empty());
    EXPECT_EQ(FrameIsDirty(root_), u32{FrameHierarchySyncObjects});
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{root_});
    FrameSyncDirty();
    EXPECT_EQ(synced, (std::vector<std::string>{"root", "child", "grandchild"}));
    ExpectPos(&grandchild_->ltm, {11, 5, 4});
}

TEST_F(Frames, ADestroyedFrameLeavesItsChildrenRootsAndItsObjectsFree) {
    FrameSyncDirty();
    Frame* leaf = FrameCreate();
    FrameAddChild(grandchild_, leaf);
    // Taking out the middle frame splits the chain. The grandchild becomes a root and its subtree
    // must follow, so leaf's root pointer changes too, and the watcher of the destroyed frame is
    // detached.
    FrameDestroy(child_);
    EXPECT_EQ(root_->child, nullptr);
    EXPECT_EQ(grandchild_->parent, nullptr);
    EXPECT_EQ(grandchild_->root, grandchild_);
    EXPECT_EQ(leaf->root, grandchild_);
    EXPECT_EQ(watchers_[1].header.frame, nullptr);
    // The new root stands where its own matrix puts it.
    FrameSyncDirty();
    ExpectPos(&grandchild_->ltm, {1, 0, 0});
    ExpectPos(&leaf->ltm, {1, 0, 0});
    // No longer under root_, so TearDown would not free it.
    FrameDestroyHierarchy(grandchild_);
}

TEST_F(Frames, DestroyingAHierarchyReturnsEveryFrame) {
    const i32 before = UsedFrames();
    Frame* top = FrameCreate();
    for (int i = 0; i < 3; ++i) {
        Frame* branch = FrameCreate();
        FrameAddChild(top, branch);
        for (int j = 0; j < 2; ++j) FrameAddChild(branch, FrameCreate());
    }
    // One top, three branches and two leaves on each branch: 1 + 3 + 6 = 10.
    EXPECT_EQ(UsedFrames(), before + 10);
    EXPECT_EQ(FrameDestroyHierarchy(top), 1);
    EXPECT_EQ(UsedFrames(), before);
    EXPECT_EQ(FrameDestroyHierarchy(nullptr), 1);
    // The setup was never synced here, so root_ is still waiting; the destroyed frames have left
    // no entries behind.
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{root_});
}

// A refused call returns null and must leave the links as they were, otherwise the tree would hold
// a cycle.
TEST_F(Frames, AFrameCannotBecomeAChildOfItsOwnSubtree) {
    EXPECT_EQ(FrameAddChild(grandchild_, root_), nullptr);
    EXPECT_EQ(FrameAddChild(child_, child_), nullptr);
    EXPECT_EQ(root_->parent, nullptr);
    EXPECT_EQ(child_->parent, root_);
    EXPECT_EQ(grandchild_->root, root_);
}

TEST_F(Frames, ObjectsMoveBetweenFramesAndMarkTheirNewFrame) {
    FrameSyncDirty();
    synced.clear();
    Frame* other = FrameCreate();
    ObjectHasFrameSetFrame(&watchers_[0].header, other);
    EXPECT_EQ(watchers_[0].header.frame, other);
    EXPECT_TRUE(LLLinkIsEmpty(&root_->objectList));
    EXPECT_EQ(other->objectList.next, &watchers_[0].header.lFrame);
    // Only the frame that gains the object is marked; root_, which loses it, stays off the list.
    EXPECT_EQ(DirtyRoots(), std::vector<Frame*>{other});
    ObjectHasFrameReleaseFrame(&watchers_[0].header);
    EXPECT_TRUE(LLLinkIsEmpty(&other->objectList));
    FrameSyncDirty();
    // The object was released before the pass, so the dirty frame has nothing to sync.
    EXPECT_TRUE(synced.empty());
    FrameDestroy(other);
}

// Needs no engine: the frames are only compared by address. A count of zero or below finds
// nothing, and a failed search leaves -1 in index.
TEST(FrameLists, FindAFrameByIndex) {
    Frame a, b, c;
    Frame* frames[] = {&a, &b};
    struct Case {
        FrameList list;
        const Frame* frame;
        i32 found, index;
    };
    const Case cases[] = {
        {{frames, 2}, &b, 1, 1},
        {{frames, 2}, &a, 1, 0},
        {{frames, 2}, &c, 0, -1},
        {{frames, 0}, &a, 0, -1},
        {{frames, -3}, &a, 0, -1},
    };
    for (const Case& k : cases) {
        i32 index = -1;
        EXPECT_EQ(FrameListFindFrame(&k.list, k.frame, &index), k.found);
        EXPECT_EQ(index, k.index);
    }
}

std::vector<std::string> pluginLog;

void* PluginConstruct(void* object, i32 offset, i32) {
    *reinterpret_cast<i32*>(static_cast<u8*>(object) + offset) = 77;
    pluginLog.push_back("construct");
    return object;
}
void* PluginDestruct(void* object, i32, i32) {
    pluginLog.push_back("destruct");
    return object;
}
Stream* PluginRead(Stream* stream, i32, void*, i32, i32) { return stream; }

class FramePlugins : public StartedEngine {
protected:
    void RegisterPlugins() override {
        pluginLog.clear();
        offset_ = FrameRegisterPlugin(4, 0x7777, PluginConstruct, PluginDestruct, nullptr);
        // Plugin data lies behind the frame's own fields, so its offset cannot be smaller than the
        // struct.
        ASSERT_GE(offset_, static_cast<i32>(sizeof(Frame)));
        // Stream functions attach to a plugin registered earlier under the same id and give back
        // its offset; an unknown id gives -1.
        EXPECT_EQ(FrameRegisterPluginStream(0x7777, PluginRead, nullptr, nullptr), offset_);
        EXPECT_EQ(FrameRegisterPluginStream(0x7778, PluginRead, nullptr, nullptr), -1);
    }
    i32 offset_ = -1;
};

TEST_F(FramePlugins, RunOnEveryFrame) {
    Frame* frame = FrameCreate();
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(*reinterpret_cast<i32*>(reinterpret_cast<u8*>(frame) + offset_), 77);
    FrameDestroy(frame);
    EXPECT_EQ(pluginLog, (std::vector<std::string>{"construct", "destruct"}));
}

}  // namespace
