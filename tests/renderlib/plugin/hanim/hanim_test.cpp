/*
 * Takes animation hierarchies through their life: made, tied to a root frame, copied, streamed
 * with that frame and animated. Frame data passes through the calls of FrameRegistry, and the
 * chunks expected are spelled out word by word with Extension, so the writer is held to a layout
 * and not just to its own reader. Keyframes are handled by the functions registered under
 * HAnimStdKeyFrameType, which turn two keyframes into an interpolated frame and that into a node's
 * matrix.
 */
#include "renderlib/plugin/hanim/hanim.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "base/endian.h"
#include "support/plugin_engine.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/memorybytes.h"
#include "renderlib/src/plcore/pluginstream.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/tool/anim/anim.h"

namespace {

constexpr f32 Pi = 3.14159265f;

class HAnim : public PluginEngine {
protected:
    void AttachPlugins() override { ASSERT_EQ(HAnimPluginAttach(), 1); }

    // The caller destroys the frame. A null is reported by EXPECT, as ASSERT cannot be used in a
    // function that returns a value.
    Frame* NewFrame() {
        Frame* frame = FrameCreate();
        EXPECT_NE(frame, nullptr);
        return frame;
    }
    // Dereferences the entry found for the keyframe type, so it may be called only once the
    // plug-in is attached.
    static const AnimInterpolatorInfo& Scheme() { return *AnimGetInterpolatorInfo(HAnimStdKeyFrameType); }
};

// Writes the plug-in data of the frame alone, as an extension chunk, without the frame itself.
std::vector<u8> WriteFrame(const Frame* frame) {
    return MemoryStreamBytes(
        [&](Stream* stream) { EXPECT_NE(PluginRegistryWriteDataChunks(FrameRegistry(), stream, frame), nullptr); });
}

// Reads plug-in data into a frame that already exists and returns false when it is refused. The
// bytes are a copy that outlives the stream over them.
bool ReadFrame(std::vector<u8> bytes, Frame* frame) {
    MemoryBlock block{bytes.data(), bytes.size()};
    Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
    const bool read = PluginRegistryReadDataChunks(FrameRegistry(), stream, frame) != nullptr;
    StreamClose(stream, nullptr);
    return read;
}

// Stores the words in little-endian order whatever the machine, so expected bytes can be given as
// numbers.
std::vector<u8> Words(std::vector<u32> words) {
    std::vector<u8> bytes(words.size() * 4);
    for (std::size_t i = 0; i < words.size(); ++i) LE_WriteU32(&bytes[i * 4], words[i]);
    return bytes;
}

// An extension chunk holding the plug-in's chunk with these words.
std::vector<u8> Extension(const std::vector<u32>& body) {
    const u32 id = ChunkLibraryId(LibraryVersion, LibraryBuild);
    // The inner length counts the body and the outer one adds the 12 bytes of the inner header:
    // three words give 12 and 24.
    const u32 length = static_cast<u32>(body.size() * 4);
    std::vector<u32> words = {ChunkExtension, length + 12, id, HAnimPluginId, length, id};
    words.insert(words.end(), body.begin(), body.end());
    return Words(words);
}

// A quaternion holds half the angle: a quarter turn gives z and w of about 0.7071 each.
HAnimQuat AboutZ(f32 angle) { return HAnimQuat{0.0f, 0.0f, std::sin(angle / 2), std::cos(angle / 2)}; }

TEST_F(HAnim, AHierarchyNumbersItsNodesAndOwnsAlignedMatrices) {
    const i32 ids[] = {10, 20, 30};
    const i32 flags[] = {HAnimPushParentMatrix, 0, HAnimPopParentMatrix};
    HAnimHierarchy* hierarchy = HAnimHierarchyCreate(3, flags, ids, 0, static_cast<i32>(sizeof(HAnimKeyFrame)));
    ASSERT_NE(hierarchy, nullptr);
    EXPECT_EQ(hierarchy->numNodes, 3);
    // A new hierarchy is its own parent, and has no root frame until a frame is given it.
    EXPECT_EQ(hierarchy->parentHierarchy, hierarchy);
    EXPECT_EQ(hierarchy->rootFrame, nullptr);
    ASSERT_NE(HAnimHierarchyGetMatrixArray(hierarchy), nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(HAnimHierarchyGetMatrixArray(hierarchy)) % 16, 0u);
    EXPECT_EQ(hierarchy->interpolator->numNodes, 3);
    for (i32 i = 0; i < 3; ++i) {
        EXPECT_EQ(hierarchy->nodeInfo[i].nodeID, ids[i]);
        EXPECT_EQ(hierarchy->nodeInfo[i].nodeIndex, i);
        EXPECT_EQ(hierarchy->nodeInfo[i].flags, flags[i]);
    }

    Frame* frame = NewFrame();
    HAnimFrameSetHierarchy(frame, hierarchy);
    // Ties a node to a frame, so that the check below can show that a copy leaves such ties
    // behind.
    hierarchy->nodeInfo[1].frame = frame;
    // IDs and node flags come from the source, while the hierarchy's flags and the keyframe size
    // are those passed here.
    HAnimHierarchy* copy = HAnimHierarchyCreateFromHierarchy(hierarchy, HAnimHierarchyNoMatrices, 40);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(HAnimHierarchyGetMatrixArray(copy), nullptr) << "the caller supplies the matrices";
    EXPECT_EQ(copy->interpolator->maxKeyFrameSize, 40);
    for (i32 i = 0; i < 3; ++i) {
        EXPECT_EQ(copy->nodeInfo[i].nodeID, ids[i]);
        EXPECT_EQ(copy->nodeInfo[i].flags, flags[i]);
        EXPECT_EQ(copy->nodeInfo[i].frame, nullptr);
    }
    HAnimHierarchyDestroy(copy);
    // The frame outlives its hierarchy here, so it must drop its pointer when the hierarchy goes.
    HAnimHierarchyDestroy(hierarchy);
    EXPECT_EQ(HAnimFrameGetHierarchy(frame), nullptr) << "the root frame forgets it";
    FrameDestroy(frame);
}

TEST_F(HAnim, AnUntaggedFrameWritesNothingAndReadsAsUntagged) {
    Frame* frame = NewFrame();
    // -1 marks a frame without an ID.
    EXPECT_EQ(HAnimFrameGetID(frame), -1);
    EXPECT_EQ(PluginRegistryGetPluginDataSize(FrameRegistry(), frame), 0);
    // An extension of length 0: the header stands alone, with no chunk of the plug-in inside.
    EXPECT_EQ(WriteFrame(frame), Words({ChunkExtension, 0, ChunkLibraryId(LibraryVersion, LibraryBuild)}));
    Frame* read = NewFrame();
    ASSERT_TRUE(ReadFrame(WriteFrame(frame), read));
    EXPECT_EQ(HAnimFrameGetID(read), -1);
    // A tagged frame writes its ID and no nodes.
    HAnimFrameSetID(frame, 7);
    // The words are the version 256, the ID 7 and a node count of 0, after which nothing more
    // follows.
    EXPECT_EQ(WriteFrame(frame), Extension({256, 7, 0}));
    ASSERT_TRUE(ReadFrame(WriteFrame(frame), read));
    EXPECT_EQ(HAnimFrameGetID(read), 7);
    EXPECT_EQ(HAnimFrameGetHierarchy(read), nullptr);
    FrameDestroy(frame);
    FrameDestroy(read);
}

TEST_F(HAnim, AHierarchyTravelsWithItsRootFrameByteForByte) {
    const i32 ids[] = {1, 2};
    const i32 flags[] = {HAnimPushParentMatrix, HAnimPopParentMatrix};
    Frame* root = HAnimFrameSetID(NewFrame(), 1);
    HAnimFrameSetHierarchy(root, HAnimHierarchyCreate(2, flags, ids, HAnimHierarchyLocalSpaceMatrices, 36));
    const std::vector<u8> bytes = WriteFrame(root);
    // Version 256, frame ID 1 and two nodes; then the hierarchy's flags and keyframe size; then
    // ID, index and flags for each node, 1, 0, 2 and 2, 1, 1.
    EXPECT_EQ(bytes, Extension({256, 1, 2, 0x4000, 36, 1, 0, 2, 2, 1, 1}));
    // The size includes the plug-in's chunk header: 12 bytes for it and 44 for the eleven words of
    // the body, 56 in all.
    EXPECT_EQ(PluginRegistryGetPluginDataSize(FrameRegistry(), root), 12 + 20 + 2 * 12);

    Frame* read = NewFrame();
    ASSERT_TRUE(ReadFrame(bytes, read));
    const HAnimHierarchy* hierarchy = HAnimFrameGetHierarchy(read);
    ASSERT_NE(hierarchy, nullptr);
    EXPECT_EQ(hierarchy->rootFrame, read);
    EXPECT_EQ(hierarchy->flags, HAnimHierarchyLocalSpaceMatrices);
    EXPECT_NE(hierarchy->matrixArray, nullptr);
    EXPECT_EQ(hierarchy->nodeInfo[1].nodeID, 2);
    EXPECT_EQ(hierarchy->nodeInfo[1].flags, HAnimPopParentMatrix);
    EXPECT_EQ(WriteFrame(read), bytes);
    FrameDestroy(root);
    FrameDestroy(read);
}

TEST_F(HAnim, DamagedFrameDataIsRefused) {
    // The second case claims three nodes but holds the words of one. At 12 bytes a node, the huge
    // count gives a size that does not fit in 32 bits, so a product that wrapped could look small
    // enough.
    const struct {
        const char* what;
        std::vector<u32> body;
    } cases[] = {
        {"another version", {255, 1, 0}},
        {"more nodes than the chunk holds", {256, 1, 3, 0, 36, 1, 0, 0}},
        {"a huge node count", {256, 1, 0x7FFFFFFF, 0, 36}},
        {"a huge keyframe size", {256, 1, 1, 0, 0x7FFFFFFF, 1, 0, 0}},
        {"too short for the head", {256, 1}},
    };
    for (const auto& c : cases) {
        Frame* frame = NewFrame();
        EXPECT_FALSE(ReadFrame(Extension(c.body), frame)) << c.what;
        // A refusal must not leave a half-read hierarchy on the frame.
        EXPECT_EQ(HAnimFrameGetHierarchy(frame), nullptr) << c.what;
        FrameDestroy(frame);
    }
    // A chunk cut short inside a node.
    Frame* frame = NewFrame();
    std::vector<u8> cut = Extension({256, 1, 1, 0, 36, 1, 0, 0});
    // Takes away the node's flags, the last word, while both chunk lengths still count it.
    cut.resize(cut.size() - 4);
    EXPECT_FALSE(ReadFrame(cut, frame));
    FrameDestroy(frame);
    // Chunks claiming room for 80 million nodes in a stream of a few bytes:
    // refused when the stream ends, with nothing made for the nodes claimed.
    const u32 id = ChunkLibraryId(LibraryVersion, LibraryBuild);
    frame = NewFrame();
    // 0x05000000 nodes of 12 bytes need 0x3C000000 bytes, less than the 0x7FFFFF00 claimed for the
    // chunk. The lengths therefore agree with each other, and only the end of the stream gives
    // them away.
    EXPECT_FALSE(ReadFrame(Words({ChunkExtension, 0x7FFFFFF0u, id, HAnimPluginId, 0x7FFFFF00u, id, 256, 1,
                                  0x05000000u, 0, 36, 1, 0, 0}),
                           frame));
    EXPECT_EQ(HAnimFrameGetHierarchy(frame), nullptr);
    FrameDestroy(frame);
}

TEST_F(HAnim, ACopiedRootGetsAHierarchyOfItsOwn) {
    const i32 ids[] = {5, 6};
    Frame* root = HAnimFrameSetID(NewFrame(), 5);
    // Without an array of flags the nodes get 0, as the words expected below show.
    HAnimFrameSetHierarchy(root, HAnimHierarchyCreate(2, nullptr, ids, 0, 36));
    Frame* copy = NewFrame();
    ASSERT_NE(PluginRegistryCopyObject(FrameRegistry(), copy, root), nullptr);
    EXPECT_EQ(HAnimFrameGetID(copy), 5);
    const HAnimHierarchy* copied = HAnimFrameGetHierarchy(copy);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, HAnimFrameGetHierarchy(root));
    EXPECT_EQ(copied->rootFrame, copy);
    EXPECT_EQ(copied->nodeInfo[1].nodeID, 6);
    FrameDestroy(root);
    // Written after the original root is gone, so the copy's hierarchy cannot be leaning on the
    // root's memory.
    EXPECT_EQ(WriteFrame(copy), Extension({256, 5, 2, 0, 36, 5, 0, 0, 6, 1, 0}));
    FrameDestroy(copy);
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. The check below that a stored quaternion was flipped depends on this.
void ExpectQuat(const HAnimQuat& expected, const HAnimQuat& actual) {
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
    EXPECT_NEAR(expected.w, actual.w, 1e-5f);
}

TEST_F(HAnim, KeyFramesInterpolateRotationsOnTheShorterArc) {
    HAnimKeyFrame k1{nullptr, 1.0f, AboutZ(0.0f), {0, 0, 0}};
    HAnimKeyFrame k2{&k1, 3.0f, AboutZ(Pi / 2), {4, 0, -2}};
    HAnimInterpFrame out{};
    // Time 2 lies half way between the keyframes at 1 and 3, giving half the quarter turn and half
    // of (4, 0, -2).
    Scheme().interpolate(&out, &k1, &k2, 2.0f);
    ExpectQuat(AboutZ(Pi / 4), out.q);
    EXPECT_FLOAT_EQ(out.t.x, 2.0f);
    EXPECT_FLOAT_EQ(out.t.z, -1.0f);

    // The same rotation stored negated is taken the short way, and the
    // stored quaternion is flipped for the frames after.
    const HAnimQuat negated{-k2.q.x, -k2.q.y, -k2.q.z, -k2.q.w};
    k2.q = negated;
    Scheme().interpolate(&out, &k1, &k2, 2.0f);
    ExpectQuat(AboutZ(Pi / 4), out.q);
    // The second keyframe is written to as well as read: its negated rotation is back to what it
    // was.
    ExpectQuat(AboutZ(Pi / 2), k2.q);

    // Keyframes at the same time give the first.
    HAnimKeyFrame k3{&k1, 1.0f, AboutZ(0.01f), {8, 8, 8}};
    // Both times are 1, so the fraction of the way between them would be 0 / 0.
    Scheme().interpolate(&out, &k1, &k3, 1.0f);
    ExpectQuat(k1.q, out.q);
    EXPECT_FLOAT_EQ(out.t.x, 0.0f);
}

TEST_F(HAnim, FramesBlendAddAndTakeTheirStartAway) {
    HAnimInterpFrame a{AboutZ(Pi / 3), {1, 2, 3}};
    HAnimInterpFrame b{AboutZ(Pi / 6), {3, 2, 1}};
    HAnimInterpFrame out{};
    // Half way between a third and a sixth of Pi is a quarter, and between 1 and 3 is 2.
    Scheme().blend(&out, &a, &b, 0.5f);
    ExpectQuat(AboutZ(Pi / 4), out.q);
    EXPECT_FLOAT_EQ(out.t.x, 2.0f);
    // Adding joins the rotations, Pi / 3 + Pi / 6 = Pi / 2, and sums the translations: z is 3 + 1
    // = 4.
    Scheme().add(&out, &a, &b);
    ExpectQuat(AboutZ(Pi / 2), out.q);
    EXPECT_FLOAT_EQ(out.t.z, 4.0f);
    // Works in place on the sum and takes the first frame away again, which leaves the second: Pi
    // / 6 and z = 4 - 3 = 1.
    Scheme().mulRecip(&out, &a);
    ExpectQuat(AboutZ(Pi / 6), out.q);
    EXPECT_FLOAT_EQ(out.t.z, 1.0f);
    // A quaternion of zeros has no inverse, as its length is 0; the result is zeros and not the
    // outcome of a division by 0.
    HAnimInterpFrame zero{{0, 0, 0, 0}, {0, 0, 0}};
    Scheme().mulRecip(&out, &zero);
    ExpectQuat(HAnimQuat{0, 0, 0, 0}, out.q);
}

// Two nodes, each with keyframes at 0 and 2 seconds: at every time the
// node matrices hold the interpolated rotation and translation.
TEST_F(HAnim, AHierarchyAnimatesOverTime) {
    HAnimHierarchy* hierarchy = HAnimHierarchyCreate(2, nullptr, nullptr, 0, Scheme().keyFrameSize);
    ASSERT_NE(hierarchy, nullptr);
    // Ordered by time and then by node, so keys[node] and keys[node + 2] are the two ends for a
    // node. The later ones link back to the earlier of the same node.
    HAnimKeyFrame keys[4] = {
        {nullptr, 0.0f, AboutZ(0.0f), {0, 0, 0}},
        {nullptr, 0.0f, AboutZ(Pi), {0, 1, 0}},
        {&keys[0], 2.0f, AboutZ(Pi / 2), {2, 0, 0}},
        {&keys[1], 2.0f, AboutZ(Pi), {0, 1, 4}},
    };
    for (f32 time : {0.0f, 0.5f, 2.0f}) {
        Matrix* matrices = HAnimHierarchyGetMatrixArray(hierarchy);
        for (i32 node = 0; node < 2; ++node) {
            // The interpolator keeps one interpolated frame for each node; it is filled first, and
            // the node's matrix is then made from it.
            void* frame = AnimInterpolatorGetFrame(hierarchy->interpolator, node);
            Scheme().interpolate(frame, &keys[node], &keys[node + 2], time);
            Scheme().apply(&matrices[node], frame);
        }
        // Node 0 makes a quarter turn in 2 seconds, Pi / 4 a second: at 0.5 the angle is Pi / 8.
        const f32 angle = Pi / 4 * time;
        EXPECT_NEAR(matrices[0].right.x, std::cos(angle), 1e-5f) << time;
        EXPECT_NEAR(matrices[0].right.y, std::sin(angle), 1e-5f) << time;
        EXPECT_NEAR(matrices[0].up.x, -std::sin(angle), 1e-5f) << time;
        EXPECT_NEAR(matrices[0].at.z, 1.0f, 1e-5f) << time;
        EXPECT_FLOAT_EQ(matrices[0].pos.x, time);
        // Node 1 is turned by Pi at both ends, so its rotation stays put while z goes from 0 to 4,
        // 2 a second.
        EXPECT_NEAR(matrices[1].right.x, -1.0f, 1e-5f) << time;
        EXPECT_FLOAT_EQ(matrices[1].pos.z, 2.0f * time);
    }
    HAnimHierarchyDestroy(hierarchy);
}

TEST_F(HAnim, KeyFramesTravelByteForByteWithTheirLinks) {
    HAnimKeyFrame keys[3] = {
        {nullptr, 0.0f, AboutZ(0.5f), {1, 2, 3}},
        {nullptr, 0.0f, AboutZ(1.0f), {4, 5, 6}},
        {&keys[0], 1.5f, AboutZ(1.5f), {7, 8, 9}},
    };
    const std::vector<u8> bytes =
        MemoryStreamBytes([&](Stream* stream) { EXPECT_NE(Scheme().streamWrite(stream, keys, 3), nullptr); });
    ASSERT_EQ(bytes.size(), static_cast<std::size_t>(Scheme().streamGetSize(3)));
    // Three keyframes of 36 bytes.
    EXPECT_EQ(bytes.size(), 108u);
    // The third keyframe starts at 72 with its time, and its link is the last word, at 72 + 32 =
    // 104.
    EXPECT_EQ(LE_ReadF32(&bytes[72]), 1.5f);
    // A link is stored as the byte offset of the earlier keyframe from the first, with -1 for no
    // link.
    EXPECT_EQ(LE_ReadI32(&bytes[104]), 0) << "the first keyframe";
    EXPECT_EQ(LE_ReadI32(&bytes[32]), -1) << "none";

    auto read = [](std::vector<u8> stored, HAnimKeyFrame* out) {
        MemoryBlock block{stored.data(), stored.size()};
        Stream* stream = StreamOpen(StreamTypeMemory, StreamAccessRead, &block);
        const bool ok = Scheme().streamRead(stream, out, 3) != nullptr;
        StreamClose(stream, nullptr);
        return ok;
    };
    HAnimKeyFrame back[3];
    ASSERT_TRUE(read(bytes, back));
    // Reading turns the offset back into a pointer, now into the array being filled.
    EXPECT_EQ(back[2].prevFrame, &back[0]);
    EXPECT_EQ(back[1].prevFrame, nullptr);
    EXPECT_EQ(back[2].t.y, 8.0f);
    EXPECT_EQ(MemoryStreamBytes([&](Stream* stream) { Scheme().streamWrite(stream, back, 3); }), bytes);

    // Offsets that are no whole keyframe, or not an earlier one, and a cut
    // stream.
    for (i32 offset : {35, 72, 36000, -36}) {
        std::vector<u8> bad = bytes;
        // The third keyframe, at 72, may link to 0 or 36. Here 35 falls inside a keyframe, 72 is
        // the keyframe itself, 36000 lies past the end, and -36 is negative without being the -1
        // for none.
        LE_WriteI32(&bad[104], offset);
        EXPECT_FALSE(read(bad, back)) << offset;
    }
    // One byte short, so the link of the last keyframe cannot be read whole.
    std::vector<u8> cut(bytes.begin(), bytes.end() - 1);
    EXPECT_FALSE(read(cut, back));
}

}  // namespace
