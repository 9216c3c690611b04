/*
 * Hands out stretches of large managed vertex buffers, so that many small vertex arrays share few
 * Direct3D buffers. Each key has its own pool, with a list of buffers and one list of the free
 * ranges across them; allocation takes the first range that fits or makes a new buffer, and
 * release merges the space back. Only free space is recorded, so the caller must keep the buffer,
 * base vertex, size and key and pass the same ones back. The bookkeeping records come from three
 * free lists, so opening must precede allocation.
 */
#include "renderlib/driver/d3d8/d3d8vbpool.h"

#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/src/engine.h"

namespace {

// A free stretch of one buffer. It is linked both ways so that it can leave the list without a
// search for its predecessor.
struct PoolRange {
    UINT offset;  // bytes
    UINT size;    // bytes
    IDirect3DVertexBuffer8* buffer;
    PoolRange* next;
    PoolRange* prev;
};

struct PoolBuffer {
    IDirect3DVertexBuffer8* buffer;
    PoolBuffer* next;
};

struct Pool {
    u32 key;
    PoolRange* firstFree;
    PoolBuffer* firstBuffer;
    Pool* next;
};

struct PoolState {
    Pool* pools;
    FreeList* poolRecords;
    FreeList* ranges;
    FreeList* buffers;
};

PoolState state;

template <typename T>
T* Take(FreeList* list) {
    return static_cast<T*>(engineInstance->freeListAlloc(list));
}

template <typename T>
void Give(FreeList* list, T* entry) {
    engineInstance->freeListFree(list, entry);
}

Pool* FindPool(u32 key) {
    for (Pool* pool = state.pools; pool; pool = pool->next)
        if (pool->key == key) return pool;
    return nullptr;
}

Pool* FindOrMakePool(u32 key) {
    if (Pool* pool = FindPool(key)) return pool;
    Pool* pool = Take<Pool>(state.poolRecords);
    if (!pool) return nullptr;
    *pool = Pool{key, nullptr, nullptr, state.pools};
    state.pools = pool;
    return pool;
}

// Bytes from offset up to the next whole vertex.
u64 Padding(u64 offset, u64 stride) { return (stride - offset % stride) % stride; }

void LinkAtHead(Pool* pool, PoolRange* range) {
    range->prev = nullptr;
    range->next = pool->firstFree;
    if (pool->firstFree) pool->firstFree->prev = range;
    pool->firstFree = range;
}

void Unlink(Pool* pool, PoolRange* range) {
    if (range->prev) range->prev->next = range->next;
    else pool->firstFree = range->next;
    if (range->next) range->next->prev = range->prev;
}

PoolRange* AddRange(Pool* pool, UINT offset, UINT size, IDirect3DVertexBuffer8* buffer) {
    PoolRange* range = Take<PoolRange>(state.ranges);
    if (!range) return nullptr;
    *range = PoolRange{offset, size, buffer, nullptr, nullptr};
    LinkAtHead(pool, range);
    return range;
}

// A new managed buffer of the pool's layout, free from end to end.
PoolRange* AddBuffer(Pool* pool, UINT stride, UINT sizeBytes) {
    // Rounds the default size up to whole vertices: stride 24 turns 131072 into 131088, room for
    // 5462 vertices. The sum is 64-bit so that a large stride cannot wrap it.
    const u64 rounded = (u64{D3D8VertexBufferPoolDefaultSize} + stride - 1) / stride * stride;
    const u64 length = sizeBytes > rounded ? sizeBytes : rounded;
    if (length > 0xFFFFFFFFu) return nullptr;
    // The record is taken before the buffer is created, and the range after it, so each failure
    // gives back what was obtained and leaves the pool as it was.
    PoolBuffer* node = Take<PoolBuffer>(state.buffers);
    if (!node) return nullptr;
    IDirect3DVertexBuffer8* buffer = nullptr;
    // Keys of 0x10000 and above reach Direct3D as FVF 0, a buffer with no fixed vertex format.
    const DWORD fvf = pool->key < 0x10000u ? pool->key : 0;
    if (D3D8Failed(d3d8Driver.device->CreateVertexBuffer(static_cast<UINT>(length), D3DUSAGE_WRITEONLY, fvf,
                                                         D3DPOOL_MANAGED, &buffer))) {
        Give(state.buffers, node);
        return nullptr;
    }
    PoolRange* range = AddRange(pool, 0, static_cast<UINT>(length), buffer);
    if (!range) {
        buffer->Release();
        Give(state.buffers, node);
        return nullptr;
    }
    *node = PoolBuffer{buffer, pool->firstBuffer};
    pool->firstBuffer = node;
    return range;
}

// The first free range that holds the request once its start is moved to a
// whole vertex.
PoolRange* FirstFit(const Pool* pool, UINT stride, UINT sizeBytes) {
    for (PoolRange* range = pool->firstFree; range; range = range->next)
        if (Padding(range->offset, stride) + sizeBytes <= range->size) return range;
    return nullptr;
}

// A free range of the buffer that touches [start, end), or null.
PoolRange* Neighbour(const Pool* pool, const IDirect3DVertexBuffer8* buffer, u64 start, u64 end,
                     const PoolRange* except) {
    for (PoolRange* range = pool->firstFree; range; range = range->next) {
        // Offsets are relative to a buffer, so equal offsets in different buffers do not make
        // ranges neighbours.
        if (range == except || range->buffer != buffer) continue;
        if (u64{range->offset} + range->size == start || range->offset == end) return range;
    }
    return nullptr;
}

// Ranges that only touch do not overlap: [0, 96) and [96, 192) give false.
bool OverlapsFree(const Pool* pool, const IDirect3DVertexBuffer8* buffer, u64 start, u64 end) {
    for (const PoolRange* range = pool->firstFree; range; range = range->next)
        if (range->buffer == buffer && range->offset < end && start < u64{range->offset} + range->size) return true;
    return false;
}

// Reads each next pointer before the record goes back to its list. Buffers are released even when
// space in them is still handed out.
void FreePool(Pool* pool) {
    for (PoolRange* range = pool->firstFree; range;) {
        PoolRange* next = range->next;
        Give(state.ranges, range);
        range = next;
    }
    for (PoolBuffer* node = pool->firstBuffer; node;) {
        PoolBuffer* next = node->next;
        node->buffer->Release();
        Give(state.buffers, node);
        node = next;
    }
    Give(state.poolRecords, pool);
}

}  // namespace

i32 D3D8VertexBufferPoolOpen() {
    D3D8VertexBufferPoolClose();
    state.poolRecords = FreeListCreate(static_cast<i32>(sizeof(Pool)), 16, alignof(Pool));
    state.ranges = FreeListCreate(static_cast<i32>(sizeof(PoolRange)), 100, alignof(PoolRange));
    state.buffers = FreeListCreate(static_cast<i32>(sizeof(PoolBuffer)), 100, alignof(PoolBuffer));
    if (state.poolRecords && state.ranges && state.buffers) return 1;
    // Closing copes with lists that were not made, so it also clears up a partial open.
    D3D8VertexBufferPoolClose();
    return 0;
}

void D3D8VertexBufferPoolClose() {
    // Pools go first, because their records are given back to the lists destroyed below.
    for (Pool* pool = state.pools; pool;) {
        Pool* next = pool->next;
        FreePool(pool);
        pool = next;
    }
    if (state.poolRecords) FreeListDestroy(state.poolRecords);
    if (state.ranges) FreeListDestroy(state.ranges);
    if (state.buffers) FreeListDestroy(state.buffers);
    state = PoolState{};
}

// Adds up the parts that the format bits select. Position, normal, diffuse and one two-float
// texture set, 0x152, give 12 + 12 + 4 + 8 = 36 bytes.
UINT D3D8FvfStride(DWORD fvf) {
    static constexpr UINT PositionBytes[8] = {0, 12, 16, 16, 20, 24, 28, 32};
    static constexpr UINT TexCoordBytes[4] = {8, 12, 16, 4};
    UINT stride = PositionBytes[(fvf & D3DFVF_POSITION_MASK) >> 1];
    if (fvf & D3DFVF_NORMAL) stride += 12;
    if (fvf & D3DFVF_PSIZE) stride += 4;
    if (fvf & D3DFVF_DIFFUSE) stride += 4;
    if (fvf & D3DFVF_SPECULAR) stride += 4;
    const DWORD sets = (fvf >> 8) & 15;
    // Each texture set has two bits from bit 16 up: 0 means two floats, 1 three, 2 four and 3 one.
    for (DWORD set = 0; set < sets; ++set) stride += TexCoordBytes[(fvf >> (16 + 2 * set)) & 3];
    return stride;
}

i32 D3D8VertexBufferPoolCreate(DWORD fvf, UINT sizeBytes, IDirect3DVertexBuffer8** outBuffer,
                               UINT* outBaseVertex) {
    return D3D8VertexBufferPoolAlloc(fvf, D3D8FvfStride(fvf), sizeBytes, outBuffer, outBaseVertex);
}

i32 D3D8VertexBufferPoolAlloc(u32 key, UINT stride, UINT sizeBytes, IDirect3DVertexBuffer8** outBuffer,
                              UINT* outBaseVertex) {
    if (!state.ranges || stride == 0 || sizeBytes == 0) return 0;
    Pool* pool = FindOrMakePool(key);
    if (!pool) return 0;
    PoolRange* range = FirstFit(pool, stride, sizeBytes);
    if (!range && !(range = AddBuffer(pool, stride, sizeBytes))) return 0;

    // With stride 24 and a range at offset 100, padding is 20, so the vertices start at byte 120
    // and the base vertex is 5.
    const u64 padding = Padding(range->offset, stride);
    const u64 start = range->offset + padding;
    const u64 end = start + sizeBytes;
    const u64 rangeEnd = u64{range->offset} + range->size;
    IDirect3DVertexBuffer8* buffer = range->buffer;
    // The request begins at the range's own start, so the range shrinks from the front and its
    // record goes back when nothing remains.
    if (padding == 0) {
        range->offset = static_cast<UINT>(end);
        range->size = static_cast<UINT>(rangeEnd - end);
        if (range->size == 0) {
            Unlink(pool, range);
            Give(state.ranges, range);
        }
    } else {
        // The bytes before the first whole vertex stay free, so a neighbour
        // released later merges with them.
        if (rangeEnd > end && !AddRange(pool, static_cast<UINT>(end), static_cast<UINT>(rangeEnd - end), buffer))
            return 0;
        // Done last, so that a failure to get a record above leaves the range whole.
        range->size = static_cast<UINT>(padding);
    }
    *outBuffer = buffer;
    *outBaseVertex = static_cast<UINT>(start / stride);
    return 1;
}

void D3D8VertexBufferPoolDestroy(DWORD fvf, UINT sizeBytes, IDirect3DVertexBuffer8* buffer, UINT baseVertex) {
    D3D8VertexBufferPoolFree(fvf, D3D8FvfStride(fvf), sizeBytes, buffer, baseVertex);
}

void D3D8VertexBufferPoolDestroyByStride(UINT stride, UINT sizeBytes, IDirect3DVertexBuffer8* buffer,
                                         UINT baseVertex) {
    D3D8VertexBufferPoolFree(stride << 16, stride, sizeBytes, buffer, baseVertex);
}

void D3D8VertexBufferPoolFree(u32 key, UINT stride, UINT sizeBytes, IDirect3DVertexBuffer8* buffer,
                              UINT baseVertex) {
    Pool* pool = FindPool(key);
    if (!pool || sizeBytes == 0) return;
    const u64 start = u64{stride} * baseVertex;
    const u64 end = start + sizeBytes;
    if (end > 0xFFFFFFFFu) return;
    // Space released twice would be handed out twice.
    if (OverlapsFree(pool, buffer, start, end)) return;

    // Joins the released bytes to one touching range, then absorbs further neighbours until none
    // is left. With [0, 96) and [192, 288) free, releasing 96 bytes at base vertex 4 of stride 24
    // first gives [0, 192) or [96, 288), then [0, 288) in a single record.
    PoolRange* grown = Neighbour(pool, buffer, start, end, nullptr);
    if (!grown) {
        AddRange(pool, static_cast<UINT>(start), sizeBytes, buffer);
        return;
    }
    if (grown->offset == end) grown->offset = static_cast<UINT>(start);
    grown->size += sizeBytes;
    while (PoolRange* other = Neighbour(pool, buffer, grown->offset, u64{grown->offset} + grown->size, grown)) {
        if (other->offset < grown->offset) grown->offset = other->offset;
        grown->size += other->size;
        Unlink(pool, other);
        Give(state.ranges, other);
    }
}

void D3D8IndexRange(const u16* indices, u32 count, u32* outVertexCount, u32* outMinimum) {
    if (count == 0) {
        *outVertexCount = 0;
        *outMinimum = 0;
        return;
    }
    // Indices 7, 4 and 9 give minimum 4 and count 6, which includes vertices in between that no
    // index names.
    u32 minimum = indices[0];
    u32 maximum = indices[0];
    for (u32 i = 1; i < count; ++i) {
        if (indices[i] < minimum) minimum = indices[i];
        if (indices[i] > maximum) maximum = indices[i];
    }
    *outVertexCount = maximum - minimum + 1;
    *outMinimum = minimum;
}
