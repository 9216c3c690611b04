/*
 * Checks the pool that hands out ranges of shared Direct3D 8 vertex buffers. A request names a
 * key, which picks the pool, plus a stride and a byte size, and gets back a buffer and a base
 * counted in vertices; a release must repeat those values. A spy device counts buffer creations,
 * which shows whether freed space was reused or a new buffer was made. The tests cover strides and
 * index ranges, placement and alignment, merging of freed neighbours, repeated release and
 * survival of a device reset.
 */
#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <vector>

#include "driverfixture.h"
#include "renderlib/driver/d3d8/d3d8devicecontrol.h"
#include "renderlib/driver/d3d8/d3d8vbpool.h"
#include "spydevice.h"

namespace {

// The base is in vertices of the request's stride, not in bytes: base 10 with stride 12 is byte
// 120.
struct Space {
    IDirect3DVertexBuffer8* buffer = nullptr;
    UINT base = 0;
};

// The real length of the whole buffer, which is usually larger than the request that created it.
UINT SizeOf(IDirect3DVertexBuffer8* buffer) {
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    return desc.Size;
}

class VertexBufferPool : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        Start();
        // The spy is installed before the pool opens, so that buffers the pool creates pass
        // through it and are counted.
        spy = InstallSpy();
        ASSERT_EQ(D3D8VertexBufferPoolOpen(), 1);
    }
    void TearDown() override {
        // The pool goes first, while the device that made its buffers still exists.
        D3D8VertexBufferPoolClose();
        DriverTest::TearDown();
    }

    // The key is either a vertex format or a stride shifted left by 16. On failure the test is
    // marked as failed but goes on, with whatever the pool left in the space.
    Space Alloc(u32 key, UINT stride, UINT size) {
        Space space;
        EXPECT_EQ(D3D8VertexBufferPoolAlloc(key, stride, size, &space.buffer, &space.base), 1);
        return space;
    }

    SpyDevice* spy = nullptr;
};

// The expected strides are sums of the parts in bytes: position 12, normal 12, diffuse 4 and one
// pair of texture coordinates 8 make 36. Five blend weights add 20 to the position, so with point
// size and specular the fourth case is 12 + 20 + 4 + 4 = 40.
TEST(VertexBufferPoolStride, FollowsTheFlexibleVertexFormat) {
    const struct {
        DWORD fvf;
        UINT stride;
    } cases[] = {
        {D3DFVF_XYZ, 12},
        {D3DFVF_XYZRHW | D3DFVF_DIFFUSE, 20},
        {D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1, 36},
        {D3DFVF_XYZB5 | D3DFVF_PSIZE | D3DFVF_SPECULAR, 40},
        {D3DFVF_XYZB2 | D3DFVF_TEX2, 36},
        // Sets of one, three and four floats beside a plain pair.
        {D3DFVF_XYZ | D3DFVF_TEX4 | D3DFVF_TEXCOORDSIZE1(0) | D3DFVF_TEXCOORDSIZE3(1) | D3DFVF_TEXCOORDSIZE4(2), 12 + 4 + 12 + 16 + 8},
    };
    for (const auto& c : cases) EXPECT_EQ(D3D8FvfStride(c.fvf), c.stride) << std::hex << c.fvf;
}

TEST(VertexBufferPoolIndexRange, SpansTheSmallestToTheLargestIndex) {
    const u16 indices[] = {7, 3, 9, 3};
    u32 count = 99, minimum = 99;
    // The count is the width of the span, 9 - 3 + 1 = 7, not the number of indices. Vertices
    // between the smallest and the largest are included even if no index uses them.
    D3D8IndexRange(indices, 4, &count, &minimum);
    EXPECT_EQ(count, 7u);
    EXPECT_EQ(minimum, 3u);
    // Without indices both outputs are set to 0, rather than left at the earlier values.
    D3D8IndexRange(indices, 0, &count, &minimum);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(minimum, 0u);
}

TEST_F(VertexBufferPool, HandsOutConsecutiveSpaceInOneManagedBuffer) {
    IDirect3DVertexBuffer8* buffer = nullptr;
    UINT base = 99;
    ASSERT_EQ(D3D8VertexBufferPoolCreate(D3DFVF_XYZ | D3DFVF_NORMAL, 24 * 10, &buffer, &base), 1);
    EXPECT_EQ(base, 0u);
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    EXPECT_EQ(desc.Pool, D3DPOOL_MANAGED);
    EXPECT_EQ(desc.FVF, static_cast<DWORD>(D3DFVF_XYZ | D3DFVF_NORMAL));
    // 0x20000 is 131072 bytes, or 5461 whole vertices of 24 with 8 bytes left over, so the buffer
    // holds 5462 vertices, 131088 bytes.
    EXPECT_EQ(desc.Size, 0x20000u / 24 * 24 + 24) << "the default size rounded up to whole vertices";
    const Space second = Alloc(D3DFVF_XYZ | D3DFVF_NORMAL, 24, 24 * 5);
    EXPECT_EQ(second.buffer, buffer);
    // The first request took 240 bytes, so the second starts at vertex 240 / 24 = 10.
    EXPECT_EQ(second.base, 10u);
    // Another layout gets a pool of its own; a shader layout's buffer has no
    // vertex format.
    const Space other = Alloc(32u << 16, 32, 64);
    EXPECT_NE(other.buffer, buffer);
    other.buffer->GetDesc(&desc);
    EXPECT_EQ(desc.FVF, 0u);
    EXPECT_EQ(spy->Count("CreateVertexBuffer"), 2);
}

TEST_F(VertexBufferPool, ARequestLargerThanTheDefaultGetsABufferOfExactlyItsSize) {
    // 0x30000 is 196608 bytes, exactly 16384 vertices of 12, so no rounding adds to it.
    const Space big = Alloc(D3DFVF_XYZ, 12, 0x30000);
    EXPECT_EQ(SizeOf(big.buffer), 0x30000u);
    EXPECT_EQ(big.base, 0u);
    IDirect3DVertexBuffer8* buffer = nullptr;
    UINT base = 0;
    EXPECT_EQ(D3D8VertexBufferPoolAlloc(D3DFVF_XYZ, 12, 0, &buffer, &base), 0) << "no bytes";
    EXPECT_EQ(D3D8VertexBufferPoolAlloc(D3DFVF_XYZ, 0, 12, &buffer, &base), 0) << "no stride";
}

TEST_F(VertexBufferPool, NeighboursFreedInEitherOrderMergeIntoOneRange) {
    for (bool lowerFirst : {true, false}) {
        const Space a = Alloc(D3DFVF_XYZ, 12, 120);
        const Space b = Alloc(D3DFVF_XYZ, 12, 120);
        // Stays allocated to keep the freed pair apart from the unused tail of the buffer. If the
        // pair did not merge, the double-sized request would have to go behind this block.
        const Space c = Alloc(D3DFVF_XYZ, 12, 120);
        ASSERT_EQ(b.base, a.base + 10);
        if (lowerFirst) {
            D3D8VertexBufferPoolDestroy(D3DFVF_XYZ, 120, a.buffer, a.base);
            D3D8VertexBufferPoolDestroy(D3DFVF_XYZ, 120, b.buffer, b.base);
        } else {
            D3D8VertexBufferPoolDestroy(D3DFVF_XYZ, 120, b.buffer, b.base);
            D3D8VertexBufferPoolDestroy(D3DFVF_XYZ, 120, a.buffer, a.base);
        }
        // The first fit for twice the size is the merged space.
        const Space merged = Alloc(D3DFVF_XYZ, 12, 240);
        EXPECT_EQ(merged.base, a.base) << (lowerFirst ? "lower first" : "upper first");
        // Both blocks are released, so the second pass starts from the same empty buffer as the
        // first.
        D3D8VertexBufferPoolDestroy(D3DFVF_XYZ, 240, merged.buffer, merged.base);
        D3D8VertexBufferPoolDestroy(D3DFVF_XYZ, 120, c.buffer, c.base);
    }
    EXPECT_EQ(spy->Count("CreateVertexBuffer"), 1);
}

// A programmable shader's layout is keyed by its stride alone; its space goes
// back by stride and is handed out again.
TEST_F(VertexBufferPool, SpaceKeyedByStrideGoesBackByStride) {
    const UINT stride = 20;
    const Space a = Alloc(stride << 16, stride, 200);
    const Space b = Alloc(stride << 16, stride, 200);
    ASSERT_EQ(b.base, a.base + 10);
    D3D8VertexBufferPoolDestroyByStride(stride, 200, a.buffer, a.base);
    const Space again = Alloc(stride << 16, stride, 200);
    EXPECT_EQ(again.buffer, a.buffer);
    EXPECT_EQ(again.base, a.base);
    // A format of the same stride has a pool of its own.
    const Space other = Alloc(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, stride, 200);
    // The format's stride is also 12 + 4 + 4 = 20, so only the key tells the two pools apart.
    EXPECT_NE(other.buffer, a.buffer);
    D3D8VertexBufferPoolDestroyByStride(stride, 200, again.buffer, again.base);
    D3D8VertexBufferPoolDestroyByStride(stride, 200, b.buffer, b.base);
    D3D8VertexBufferPoolDestroy(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR, 200, other.buffer, other.base);
    // Everything merged back: one buffer's worth fits without a new buffer.
    const int created = spy->Count("CreateVertexBuffer");
    // 400 bytes are the 20 vertices of the two released blocks together, so getting the first
    // block's base back shows that they merged.
    const Space whole = Alloc(stride << 16, stride, 400);
    EXPECT_EQ(whole.base, a.base);
    EXPECT_EQ(spy->Count("CreateVertexBuffer"), created);
}

// A free range that starts between two vertices of the requested stride
// must hold the request after its start moves to the next whole vertex.
TEST_F(VertexBufferPool, TheFitTestCountsTheBytesUpToTheNextWholeVertex) {
    // One key is used with strides 12 and 16 here, so both requests share a pool and a free range
    // need not start on a multiple of the next stride.
    const u32 key = 0x10000;
    const Space first = Alloc(key, 12, 60);
    const UINT length = SizeOf(first.buffer);
    // The rest starts at byte 60; stride 16 starts at byte 64, 4 bytes later.
    const Space tooBig = Alloc(key, 16, length - 60);
    EXPECT_NE(tooBig.buffer, first.buffer) << "the rest of the first buffer is 4 bytes short";
    EXPECT_EQ(tooBig.base, 0u);
    const Space fits = Alloc(key, 16, length - 64);
    EXPECT_EQ(fits.buffer, first.buffer);
    // Byte 64 divided by stride 16.
    EXPECT_EQ(fits.base, 4u);
    EXPECT_EQ(spy->Count("CreateVertexBuffer"), 2);
}

// Random requests and releases over mixed strides: every handed-out range
// lies inside its buffer, starts on a whole vertex and overlaps no other
// live range; once everything is released, every buffer is one free range
// again.
TEST_F(VertexBufferPool, RandomRequestsNeverOverlapAndEverythingMergesBack) {
    // Keeps what a release has to repeat, since a base means nothing without its stride.
    struct Live {
        u32 key;
        UINT stride;
        UINT size;
        Space space;
    };
    const u32 keys[] = {0x10000, D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_SPECULAR};
    const UINT strides[] = {12, 20, 24, 28, 36};
    // Fixed seeds, so that a failure can be repeated from the seed and step in its message.
    for (u32 seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        std::vector<Live> live;
        std::map<IDirect3DVertexBuffer8*, u32> bufferKeys;
        for (int step = 0; step < 3000; ++step) {
            // About 45 steps in 100 release something, so the live set grows slowly, to roughly
            // 300 ranges after 3000 steps, and the free space becomes fragmented.
            if (!live.empty() && random() % 100 < 45) {
                const std::size_t i = random() % live.size();
                const Live& gone = live[i];
                // This must come before the next line: the reference points into the vector, and
                // the element it names is about to be overwritten by the last one.
                D3D8VertexBufferPoolFree(gone.key, gone.stride, gone.size, gone.space.buffer, gone.space.base);
                live[i] = live.back();
                live.pop_back();
                continue;
            }
            Live next;
            next.key = keys[random() % 2];
            next.stride = next.key == keys[1] ? 24 : strides[random() % 5];
            // One request in ten may have up to 3000 vertices, the others up to 200. The largest,
            // 3000 * 36 = 108000 bytes, still fits a buffer of the default size.
            next.size = next.stride * (1 + random() % (random() % 10 == 0 ? 3000 : 200));
            ASSERT_EQ(D3D8VertexBufferPoolAlloc(next.key, next.stride, next.size, &next.space.buffer, &next.space.base), 1);
            // Ranges are compared in bytes because neighbours in a buffer may have different
            // strides, which makes their bases incomparable.
            const u64 start = u64{next.space.base} * next.stride;
            const u64 end = start + next.size;
            ASSERT_LE(end, SizeOf(next.space.buffer)) << "seed " << seed << " step " << step;
            for (const Live& other : live) {
                if (other.space.buffer != next.space.buffer) continue;
                const u64 otherStart = u64{other.space.base} * other.stride;
                // The ends are exclusive, so ranges that merely touch pass.
                ASSERT_TRUE(end <= otherStart || otherStart + other.size <= start)
                    << "seed " << seed << " step " << step << ": [" << start << ", " << end << ") overlaps ["
                    << otherStart << ", " << otherStart + other.size << ")";
            }
            bufferKeys[next.space.buffer] = next.key;
            live.push_back(next);
        }
        for (const Live& gone : live)
            D3D8VertexBufferPoolFree(gone.key, gone.stride, gone.size, gone.space.buffer, gone.space.base);
        // Asking for each buffer's whole length, longest first, takes every
        // buffer back without making one.
        std::vector<std::pair<UINT, u32>> wholes;
        for (const auto& [buffer, key] : bufferKeys) wholes.emplace_back(SizeOf(buffer), key);
        // Sorting through reverse iterators gives descending order. Lengths differ with the stride
        // that created a buffer, such as 131076 for 12 and 131096 for 28; asking for the shorter
        // first could take the longer buffer and leave the last request without a fit.
        std::sort(wholes.rbegin(), wholes.rend());
        const int created = spy->Count("CreateVertexBuffer");
        std::set<IDirect3DVertexBuffer8*> taken;
        for (const auto& [length, key] : wholes) {
            // The strides used above are all multiples of 4, so each buffer's length is a whole
            // number of 4-byte vertices.
            const Space whole = Alloc(key, 4, length);
            EXPECT_EQ(whole.base, 0u) << "seed " << seed;
            taken.insert(whole.buffer);
        }
        // Equal counts mean that each request got a different buffer, and so that none was missed.
        EXPECT_EQ(taken.size(), bufferKeys.size()) << "seed " << seed;
        EXPECT_EQ(spy->Count("CreateVertexBuffer"), created) << "seed " << seed;
        // The whole-buffer requests are still held, so the pool is closed and reopened to give the
        // next seed a fresh start.
        D3D8VertexBufferPoolClose();
        ASSERT_EQ(D3D8VertexBufferPoolOpen(), 1);
        spy->Clear();
    }
}

TEST_F(VertexBufferPool, SpaceReleasedTwiceIsHandedOutOnce) {
    const Space a = Alloc(D3DFVF_XYZ, 12, 120);
    D3D8VertexBufferPoolDestroy(D3DFVF_XYZ, 120, a.buffer, a.base);
    // The second release must change nothing. If the range were listed as free twice, both
    // requests below would get the same base.
    D3D8VertexBufferPoolDestroy(D3DFVF_XYZ, 120, a.buffer, a.base);
    const Space first = Alloc(D3DFVF_XYZ, 12, 120);
    const Space second = Alloc(D3DFVF_XYZ, 12, 120);
    EXPECT_EQ(first.base, a.base);
    EXPECT_EQ(second.base, a.base + 10);
}

// The pool's buffers are managed: a device reset keeps them and their
// vertices, and the pool goes on handing out space in them.
TEST_F(VertexBufferPool, ADeviceLossKeepsTheBuffersAndTheirVertices) {
    const Space a = Alloc(D3DFVF_XYZ, 12, 12 * 4);
    BYTE* bytes = nullptr;
    // Lock takes a byte offset, hence the base times 12; 48 bytes are the four vertices.
    ASSERT_EQ(a.buffer->Lock(a.base * 12, 48, &bytes, D3DLOCK_NOSYSLOCK), D3D_OK);
    for (int i = 0; i < 48; ++i) bytes[i] = static_cast<BYTE>(i * 5);
    a.buffer->Unlock();

    // The loss is simulated on the inner device, while the reset below goes through the driver and
    // is counted by the spy.
    D3DRef_LoseDevice(spy->inner);
    D3DRef_RegainDevice(spy->inner);
    ASSERT_EQ(D3D8DeviceReset(true), 1);
    EXPECT_EQ(spy->Count("Reset"), 1);

    ASSERT_EQ(a.buffer->Lock(a.base * 12, 48, &bytes, D3DLOCK_READONLY), D3D_OK);
    for (int i = 0; i < 48; ++i) EXPECT_EQ(bytes[i], static_cast<BYTE>(i * 5)) << i;
    a.buffer->Unlock();
    const Space b = Alloc(D3DFVF_XYZ, 12, 12 * 4);
    EXPECT_EQ(b.buffer, a.buffer);
    // The first four vertices are still taken, so the pool's record of used space survived the
    // reset along with the contents.
    EXPECT_EQ(b.base, 4u);
}

}  // namespace
