/*
 * Manages dynamic vertex buffers in two layers. The lower one keeps a list of records, which are
 * marked unused and handed out again instead of being freed; a record in use remembers its owner's
 * pointer, so a device reset can clear it and later store the new buffer there. The upper one is a
 * small ring of shared buffers, themselves owners in the lower layer, from which
 * D3D8DynamicVertexBufferLock hands out space. D3D8DynamicVertexBuffersOpen must come before the
 * first create, since it makes the free list the records come from.
 */
#include <cstring>

#include "renderlib/driver/d3d8/d3d8devlifecycle.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/src/engine.h"

namespace {

constexpr i32 RecordsPerBlock = 42;
constexpr i32 SharedSlots = 4;
constexpr UINT SharedLength = 0x40000;
constexpr DWORD DynamicUsage = D3DUSAGE_WRITEONLY | D3DUSAGE_DYNAMIC;

struct DynamicVertexBuffer {
    DWORD fvf;
    UINT length;
    bool inUse;
    IDirect3DVertexBuffer8* buffer;
    // Where the holder keeps its pointer. Release and restore write through it, so it must stay
    // valid until the buffer is destroyed; null while the record is unused.
    IDirect3DVertexBuffer8** owner;
    DynamicVertexBuffer* next;
};

struct SharedSlot {
    UINT length;
    UINT offset;  // bytes written since the last discard
    IDirect3DVertexBuffer8* buffer;
};

struct DynamicBuffers {
    FreeList* records;
    DynamicVertexBuffer* list;
    SharedSlot shared[SharedSlots];
    i32 current;
};

DynamicBuffers buffers;

// Default-pool buffers must go before a reset, while system-memory ones survive it; that is why
// the reset releases and restores records only with hardware transform and lighting.
D3DPOOL DynamicPool() { return D3D8HasHardwareTnL() ? D3DPOOL_DEFAULT : D3DPOOL_SYSTEMMEM; }

i32 UsedSlots() { return D3D8HasHardwareTnL() ? SharedSlots : 1; }

bool MakeBuffer(DynamicVertexBuffer* record) {
    record->buffer = nullptr;
    const HRESULT result = d3d8Driver.device->CreateVertexBuffer(record->length, DynamicUsage, record->fvf,
                                                                 DynamicPool(), &record->buffer);
    return !D3D8Failed(result);
}

void ReleaseBuffer(DynamicVertexBuffer* record) {
    if (record->buffer) record->buffer->Release();
    record->buffer = nullptr;
    if (record->owner) *record->owner = nullptr;
}

// Offsets must be whole multiples of the stride because the base vertex index counts vertices: 100
// with stride 32 becomes 128, vertex 4. The stride must not be 0.
UINT RoundUp(UINT offset, UINT stride) { return (offset + stride - 1) / stride * stride; }

bool Fits(const SharedSlot& slot, UINT stride, UINT size) {
    // The sum is taken in 64 bits, so a huge size cannot wrap round and seem to fit.
    const u64 offset = RoundUp(slot.offset, stride);
    return offset + size <= slot.length;
}

}  // namespace

i32 D3D8DynamicVertexBuffersOpen() {
    buffers = DynamicBuffers{};
    buffers.records =
        FreeListCreate(static_cast<i32>(sizeof(DynamicVertexBuffer)), RecordsPerBlock, alignof(DynamicVertexBuffer));
    return buffers.records ? 1 : 0;
}

void D3D8DynamicVertexBuffersClose() {
    DynamicVertexBuffer* record = buffers.list;
    while (record) {
        // Read first, because the record goes back to the free list below.
        DynamicVertexBuffer* next = record->next;
        ReleaseBuffer(record);
        engineInstance->freeListFree(buffers.records, record);
        record = next;
    }
    if (buffers.records) FreeListDestroy(buffers.records);
    buffers = DynamicBuffers{};
}

void D3D8DynamicVertexBuffersRelease() {
    for (DynamicVertexBuffer* record = buffers.list; record; record = record->next) ReleaseBuffer(record);
}

i32 D3D8DynamicVertexBuffersRestore() {
    for (DynamicVertexBuffer* record = buffers.list; record; record = record->next) {
        if (record->buffer) continue;
        if (!MakeBuffer(record)) return 0;
        // Unused records get a buffer again too, ready for a later create, but have no owner to
        // tell.
        if (record->inUse && record->owner) *record->owner = record->buffer;
    }
    return 1;
}

i32 D3D8SharedVertexBuffersCreate() {
    buffers.current = 0;
    for (i32 i = 0; i < UsedSlots(); ++i) {
        SharedSlot& slot = buffers.shared[i];
        slot.length = SharedLength;
        slot.offset = 0;
        // Each slot asks for the same format and length, so after a reset these calls pick up the
        // records left by the old slots. The slot's own pointer is the owner, so a release clears
        // it.
        if (!D3D8DynamicVertexBufferCreate(0, SharedLength, &slot.buffer)) return 0;
    }
    return 1;
}

void D3D8SharedVertexBuffersForget() {
    for (SharedSlot& slot : buffers.shared) {
        if (slot.buffer) D3D8DynamicVertexBufferDestroy(slot.buffer);
        slot = SharedSlot{};
    }
    buffers.current = 0;
}

// An unused record of the same format and length is taken as it is. Failing that, the longest
// unused record swaps its buffer for a new one, and a record is allocated only when none is
// unused. With unused lengths 1000 and 4000, a request for 2000 remakes the 4000 one.
i32 D3D8DynamicVertexBufferCreate(DWORD fvf, UINT length, IDirect3DVertexBuffer8** buffer) {
    DynamicVertexBuffer* largest = nullptr;
    for (DynamicVertexBuffer* record = buffers.list; record; record = record->next) {
        if (record->inUse) continue;
        if (record->fvf == fvf && record->length == length && record->buffer) {
            record->inUse = true;
            record->owner = buffer;
            *buffer = record->buffer;
            return 1;
        }
        if (!largest || record->length > largest->length) largest = record;
    }
    DynamicVertexBuffer* record = largest;
    bool isNew = false;
    if (record) {
        ReleaseBuffer(record);
    } else {
        record = static_cast<DynamicVertexBuffer*>(engineInstance->freeListAlloc(buffers.records));
        if (!record) return 0;
        std::memset(record, 0, sizeof(DynamicVertexBuffer));
        isNew = true;
    }
    record->fvf = fvf;
    record->length = length;
    record->owner = nullptr;
    // On failure a new record, not yet linked, goes back to the free list. A reused one stays in
    // the list, unused and without a buffer, which is why the match above also tests the buffer.
    if (!MakeBuffer(record)) {
        if (isNew) engineInstance->freeListFree(buffers.records, record);
        return 0;
    }
    if (isNew) {
        record->next = buffers.list;
        buffers.list = record;
    }
    record->inUse = true;
    record->owner = buffer;
    *buffer = record->buffer;
    return 1;
}

// Releases nothing: the record keeps its buffer for the next create that matches. 0 when no record
// in use holds the buffer.
i32 D3D8DynamicVertexBufferDestroy(IDirect3DVertexBuffer8* buffer) {
    for (DynamicVertexBuffer* record = buffers.list; record; record = record->next) {
        if (!record->inUse || record->buffer != buffer) continue;
        record->inUse = false;
        record->owner = nullptr;
        return 1;
    }
    return 0;
}

i32 D3D8DynamicVertexBufferLock(UINT stride, UINT count, IDirect3DVertexBuffer8** buffer, void** memory,
                                UINT* baseVertexIndex) {
    // Multiplied in 64 bits, so a request too large for a UINT is refused and not cut short.
    const u64 bytes = u64{stride} * count;
    if (stride == 0 || bytes == 0 || bytes > 0xFFFFFFFFu) return 0;
    const UINT size = static_cast<UINT>(bytes);
    UINT offset = 0;
    if (D3D8HasHardwareTnL()) {
        i32 chosen = -1;
        // The current slot is tried first, then the others. If none has room, the next in the ring
        // is started over at offset 0: a full slot 3 leads to slot 0.
        if (Fits(buffers.shared[buffers.current], stride, size)) chosen = buffers.current;
        for (i32 i = 0; i < SharedSlots && chosen < 0; ++i)
            if (Fits(buffers.shared[i], stride, size)) chosen = i;
        if (chosen >= 0) {
            buffers.current = chosen;
            offset = RoundUp(buffers.shared[chosen].offset, stride);
        } else {
            buffers.current = (buffers.current + 1) % SharedSlots;
        }
    } else {
        buffers.current = 0;
    }
    SharedSlot& slot = buffers.shared[buffers.current];
    // Only a slot being started over can be too short, since a slot that passed Fits holds offset
    // + size. Replacing its buffer therefore loses nothing that was to be kept.
    if (slot.length < size) {
        if (slot.buffer) D3D8DynamicVertexBufferDestroy(slot.buffer);
        slot.buffer = nullptr;
        slot.length = size;
        if (!D3D8DynamicVertexBufferCreate(0, size, &slot.buffer)) return 0;
    }
    if (!slot.buffer) return 0;
    BYTE* data = nullptr;
    HRESULT result;
    // Discarding lets the driver supply fresh memory while earlier draws still read the old.
    // Further in, NOOVERWRITE promises that bytes already written stay untouched, so there is no
    // wait for the device either.
    if (offset == 0) {
        result = slot.buffer->Lock(0, size, &data, D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK);
        *baseVertexIndex = 0;
    } else {
        result = slot.buffer->Lock(offset, size, &data, D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK);
        *baseVertexIndex = offset / stride;
    }
    // Ten vertices of stride 32 in a slot filled to 100 go to offset 128 with base vertex 4, and
    // leave the offset at 448.
    slot.offset = offset + size;
    *buffer = slot.buffer;
    *memory = data;
    return D3D8Failed(result) ? 0 : 1;
}

i32 D3D8DynamicVertexBufferUnlock(IDirect3DVertexBuffer8* buffer) {
    return D3D8Failed(buffer->Unlock()) ? 0 : 1;
}

i32 D3D8IndexBufferCreate(UINT numIndices, IDirect3DIndexBuffer8** buffer) {
    // Indices are 16-bit, two bytes each. The managed pool survives a device reset, so these
    // buffers need no record.
    return D3D8Failed(d3d8Driver.device->CreateIndexBuffer(numIndices * 2, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                                           D3DPOOL_MANAGED, buffer))
               ? 0
               : 1;
}
