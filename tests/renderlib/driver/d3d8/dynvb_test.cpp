/*
 * Checks how the driver hands out memory for changing vertices, both from the shared buffers that
 * successive locks fill and from buffers that belong to one owner and are reused through records.
 * LockShared locks and unlocks at once, so the tests judge the returned buffer and base vertex,
 * not the contents. Where buffers must be made again after a device reset, a spy device counts the
 * creations.
 */
#include <set>

#include "driverfixture.h"
#include "renderlib/driver/d3d8/d3d8devicecontrol.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "spydevice.h"

namespace {

// In bytes: 262144, which is 16384 vertices of stride 16 or 8192 of stride 32.
constexpr UINT SharedLength = 0x40000;

struct Lock {
    i32 result;
    IDirect3DVertexBuffer8* buffer;
    UINT base;
};

Lock LockShared(UINT stride, UINT count) {
    // The odd starting base shows up in the tests if a successful lock fails to write it.
    Lock lock{0, nullptr, 12345};
    void* memory = nullptr;
    lock.result = D3D8DynamicVertexBufferLock(stride, count, &lock.buffer, &memory, &lock.base);
    if (lock.result) {
        EXPECT_NE(memory, nullptr);
        D3D8DynamicVertexBufferUnlock(lock.buffer);
    }
    return lock;
}

D3DPOOL PoolOf(IDirect3DVertexBuffer8* buffer) {
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    return desc.Pool;
}

UINT SizeOf(IDirect3DVertexBuffer8* buffer) {
    D3DVERTEXBUFFER_DESC desc{};
    buffer->GetDesc(&desc);
    return desc.Size;
}

using SharedBuffers = DriverTest;

TEST_F(SharedBuffers, LocksAppendBehindEachOther) {
    Start();
    const Lock first = LockShared(28, 10);
    ASSERT_EQ(first.result, 1);
    EXPECT_EQ(first.base, 0u);
    EXPECT_EQ(PoolOf(first.buffer), D3DPOOL_DEFAULT);
    const Lock second = LockShared(28, 5);
    EXPECT_EQ(second.buffer, first.buffer);
    // The base counts vertices, not bytes: the first lock took 10 * 28 = 280 bytes.
    EXPECT_EQ(second.base, 10u);
    // A new stride starts at the next whole vertex: 420 bytes round up to 432.
    const Lock third = LockShared(36, 1);
    EXPECT_EQ(third.buffer, first.buffer);
    EXPECT_EQ(third.base, 12u);
}

TEST_F(SharedBuffers, ALockThatDoesNotFitMovesToTheNextBufferAndDiscardsIt) {
    Start();
    std::set<IDirect3DVertexBuffer8*> seen;
    // 16382 vertices leave 32 bytes free, and the next lock needs 3 * 16 = 48.
    const Lock nearlyFull = LockShared(16, SharedLength / 16 - 2);
    seen.insert(nearlyFull.buffer);
    // Three vertices no longer fit in the first buffer; the other three are
    // empty and the first of them is taken.
    const Lock moved = LockShared(16, 3);
    ASSERT_EQ(moved.result, 1);
    EXPECT_NE(moved.buffer, nearlyFull.buffer);
    EXPECT_EQ(moved.base, 0u);
    seen.insert(moved.buffer);
    // Filling every buffer: the lock after the fourth wraps to a discard.
    for (int i = 0; i < 3; ++i) seen.insert(LockShared(16, SharedLength / 16).buffer);
    // The set keeps a buffer once however often it is returned, so its size is the number of
    // different buffers.
    EXPECT_EQ(seen.size(), 4u);
    const Lock wrapped = LockShared(16, SharedLength / 16);
    EXPECT_EQ(wrapped.result, 1);
    EXPECT_EQ(wrapped.base, 0u);
    EXPECT_EQ(seen.count(wrapped.buffer), 1u);
}

TEST_F(SharedBuffers, ALockLargerThanABufferGrowsIt) {
    Start();
    const Lock big = LockShared(32, SharedLength / 32 + 100);
    ASSERT_EQ(big.result, 1);
    EXPECT_EQ(big.base, 0u);
    // 8192 + 100 vertices of 32 bytes are 265344 bytes, 3200 more than the usual length.
    EXPECT_EQ(SizeOf(big.buffer), SharedLength + 3200);
    EXPECT_EQ(LockShared(0, 10).result, 0) << "no stride";
    EXPECT_EQ(LockShared(16, 0).result, 0) << "no vertices";
}

TEST_F(SharedBuffers, WithoutHardwareTransformOneSystemMemoryBufferIsRewritten) {
    // Has to come before Start, which creates the device from the profile.
    D3DRef_Profile().hardwareTnL = false;
    Start();
    const Lock first = LockShared(28, 10);
    ASSERT_EQ(first.result, 1);
    EXPECT_EQ(PoolOf(first.buffer), D3DPOOL_SYSTEMMEM);
    const Lock second = LockShared(28, 10);
    EXPECT_EQ(second.buffer, first.buffer);
    // The second lock does not append at vertex 10 but overwrites the first from the start.
    EXPECT_EQ(second.base, 0u);
}

using DynamicBuffers = DriverTest;

TEST_F(DynamicBuffers, RecordsAreReusedByFormatAndLength) {
    Start();
    IDirect3DVertexBuffer8* a = nullptr;
    IDirect3DVertexBuffer8* b = nullptr;
    ASSERT_EQ(D3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 4096, &a), 1);
    EXPECT_EQ(SizeOf(a), 4096u);
    // Destroy only marks the record unused; its buffer stays and is handed out again below.
    ASSERT_EQ(D3D8DynamicVertexBufferDestroy(a), 1);
    ASSERT_EQ(D3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 4096, &b), 1);
    EXPECT_EQ(b, a) << "the unused record's buffer";
    IDirect3DVertexBuffer8* c = nullptr;
    ASSERT_EQ(D3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 4096, &c), 1);
    EXPECT_NE(c, b) << "b is in use";
    EXPECT_EQ(D3D8DynamicVertexBufferDestroy(c), 1);
    EXPECT_EQ(D3D8DynamicVertexBufferDestroy(c), 0) << "already unused";
    // Another length takes the largest unused record with a new buffer.
    IDirect3DVertexBuffer8* d = nullptr;
    ASSERT_EQ(D3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 512, &d), 1);
    EXPECT_EQ(SizeOf(d), 512u);
    D3D8DynamicVertexBufferDestroy(b);
    D3D8DynamicVertexBufferDestroy(d);
}

TEST_F(DynamicBuffers, OwnersGetNewBuffersAfterAReset) {
    Start();
    SpyDevice* spy = InstallSpy();
    IDirect3DVertexBuffer8* owned = nullptr;
    // The test reads owned again after the reset without another Create, so the driver has to
    // store the new buffer through this address. The variable must stay in place until Destroy.
    ASSERT_EQ(D3D8DynamicVertexBufferCreate(D3DFVF_XYZ, 2048, &owned), 1);
    // Forgets the creation above, so that only those made by the reset are counted.
    spy->Clear();
    ASSERT_EQ(D3D8DeviceReset(false), 1);
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(SizeOf(owned), 2048u);
    // The owner's buffer and the four shared ones were made again.
    EXPECT_EQ(spy->Count("CreateVertexBuffer"), 5);
    const Lock after = LockShared(28, 3);
    EXPECT_EQ(after.result, 1);
    D3D8DynamicVertexBufferDestroy(owned);
}

}  // namespace
