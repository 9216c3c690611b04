// The skin's data in a geometry's extension chunk, and the skin data older
// files keep with the atomic.
#include <cstring>
#include <vector>

#include "renderlib/plugin/skin2/skinplugin.h"
#include "renderlib/src/engine.h"
#include "renderlib/src/plcore/chunk.h"
#include "renderlib/src/plcore/error.h"
#include "renderlib/src/plcore/stream.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/chunkbody.h"
#include "renderlib/world/geometry.h"

namespace {

// ReadNative refuses data with any other platform word.
constexpr u32 NativePlatform = 8;
// A matrix travels as 64 bytes, copied word for word, so bits that are not numbers survive the
// trip as well.
constexpr u32 MatrixWords = 16;
constexpr std::size_t OldMatrixGap = 4;       // before each matrix in older geometry data
constexpr std::size_t OldAtomicBoneGap = 12;  // before each matrix in atomic data
constexpr i32 MaxStreamBones = 255;           // one byte in the packed count word

Skin* GeometrySkinOf(const void* geometry) {
    return *reinterpret_cast<Skin* const*>(static_cast<const u8*>(geometry) + SkinGeometryOffset());
}

// Nothing when the first count is zero, whatever the second is. With 30 bones, 10 first and 6
// second entries it is 30 + 2 * 16 = 62 bytes.
std::size_t SplitBlockBytes(const Skin& skin) {
    if (skin.split.firstCount == 0) return 0;
    return static_cast<std::size_t>(skin.numBones) +
           2 * (static_cast<std::size_t>(skin.split.firstCount) + static_cast<std::size_t>(skin.split.secondCount));
}

// Skips gap bytes before each matrix, so a bone takes 64 bytes in current data, 68 in older
// geometry data and 76 in atomic data.
bool ReadMatrices(BodyReader& reader, Skin* skin, std::size_t gap) {
    for (i32 b = 0; b < skin->numBones; ++b) {
        u32 words[MatrixWords];
        if (!reader.Take(gap)) return false;
        for (u32& word : words)
            if (!reader.U32(&word)) return false;
        std::memcpy(&skin->inverseMatrices[b], words, sizeof(words));
    }
    return true;
}

// The indices of the whole skin come first, then the weights, not interleaved by vertex.
bool ReadVertices(BodyReader& reader, Skin* skin) {
    for (i32 v = 0; v < skin->numVertices; ++v)
        if (!reader.U32(&skin->boneIndices[v])) return false;
    return reader.F32(skin->weights, 4 * static_cast<std::size_t>(skin->numVertices));
}

// Every bone a vertex leans on, and every used bone, is one of the skin's;
// checked before the used bones are worked out from the vertices.
bool BonesInRange(const Skin& skin) {
    for (i32 i = 0; i < skin.numUsedBones; ++i)
        if (skin.usedBones[i] >= skin.numBones) return false;
    for (i32 v = 0; v < skin.numVertices; ++v)
        for (i32 k = 0; k < 4; ++k) {
            // Slot 0 is checked even at zero weight, so a skin with vertices but no bones is
            // refused. Other slots count only when weighted: with 5 bones, indices 0x00000503 pass
            // on slot 0 and fail on slot 1 unless its weight is zero.
            if (k > 0 && skin.weights[4 * v + k] == 0.0f) continue;
            if (static_cast<i32>((skin.boneIndices[v] >> (8 * k)) & 0xFF) >= skin.numBones) return false;
        }
    return true;
}

// Data without a weight count: the weights and used bones are worked out.
void CountFromVertices(Skin* skin) {
    // Writes into the skin's own used-bone array, which was allocated with one entry per bone.
    // BonesInRange must have passed, or more distinct bones could turn up than there is room for.
    SkinCountWeightsAndBones(skin->numVertices, skin->weights, skin->boneIndices, &skin->maxWeights, skin->usedBones,
                             &skin->numUsedBones);
}

bool ReadSplit(BodyReader& reader, Skin* skin) {
    i32 counts[3];
    for (i32& count : counts)
        if (!reader.I32(&count)) return false;
    skin->split.value = counts[0];
    // No first entries means no block follows; the second count is dropped and stays zero in the
    // skin.
    if (counts[1] == 0) return true;
    // Negative counts are refused before they are turned into unsigned sizes.
    if (counts[1] < 0 || counts[2] < 0) return false;
    skin->split.firstCount = counts[1];
    skin->split.secondCount = counts[2];
    const std::size_t bytes = SplitBlockBytes(*skin);
    // Taking the bytes before allocating holds the counts against what the body really has, so an
    // oversized count fails without asking for memory.
    const u8* data = reader.Take(bytes);
    if (!data) return false;
    skin->split.block = static_cast<u8*>(engineInstance->memoryFuncs.alloc(bytes));
    if (!skin->split.block) return false;
    std::memcpy(skin->split.block, data, bytes);
    // The bone bytes come first: with 30 bones and 10 first entries, first starts at byte 30 and
    // second at byte 50.
    skin->split.first = skin->split.block + skin->numBones;
    skin->split.second = skin->split.first + 2 * static_cast<std::size_t>(skin->split.firstCount);
    return true;
}

Skin* ReadGeneric(BodyReader& reader, i32 numVertices) {
    u32 packed = 0;
    if (!reader.U32(&packed)) return nullptr;
    // The low byte is the bone count, the next the used bones, the third the weight count.
    // 0x00030C1E gives 30 bones, 12 of them used, and 3 weights.
    const i32 numBones = static_cast<i32>(packed & 0xFF);
    const i32 maxWeights = static_cast<i32>((packed >> 16) & 0xFF);
    // A weight count of zero marks the older layout, as current data has at least 1.
    const bool old = maxWeights == 0;
    // Older data has no used-bone list: room for every bone.
    Skin* skin = SkinAllocate(numVertices, numBones, old ? numBones : static_cast<i32>((packed >> 8) & 0xFF));
    if (!skin) return nullptr;
    bool read;
    if (old) {
        // SkinAllocate set this to the room reserved, but no bone is listed yet; CountFromVertices
        // fills in the true number.
        skin->numUsedBones = 0;
        read = ReadVertices(reader, skin) && ReadMatrices(reader, skin, OldMatrixGap) && BonesInRange(*skin);
        if (read) CountFromVertices(skin);
    } else {
        skin->maxWeights = maxWeights;
        const u8* used = reader.Take(static_cast<std::size_t>(skin->numUsedBones));
        if (used) std::memcpy(skin->usedBones, used, static_cast<std::size_t>(skin->numUsedBones));
        // The order follows the layout of the data, with the range check last as it needs both the
        // used bones and the vertices.
        read = used && maxWeights <= 4 && ReadVertices(reader, skin) && ReadMatrices(reader, skin, 0) &&
               ReadSplit(reader, skin) && BonesInRange(*skin);
    }
    if (read) return skin;
    // Also frees the split block if that had been read before the failure.
    SkinDestroy(skin);
    ErrorReport(CoreModuleId, ErrRead);
    return nullptr;
}

// A native geometry's skin: only its bone count, behind the platform word.
Skin* ReadNative(BodyReader& reader) {
    u32 type = 0, length = 0, libraryId = 0, platform = 0;
    i32 numBones = 0;
    if (!reader.U32(&type) || !reader.U32(&length) || !reader.U32(&libraryId) || type != ChunkStruct) return nullptr;
    u32 version = 0, build = 0;
    ChunkDecodeLibraryId(libraryId, &version, &build);
    if (version < ChunkVersionMin || version > LibraryVersion) {
        ErrorReport(SkinPluginId, ErrBadVersion);
        return nullptr;
    }
    if (!reader.U32(&platform) || platform != NativePlatform || !reader.I32(&numBones)) return nullptr;
    // The skin has no vertices, so the pipeline does not blend with it. A bone count outside 0 to
    // 256 gives null here.
    return SkinAllocate(0, numBones, 0);
}

}  // namespace

i32 SkinGeometryStreamGetSize(const void* object, i32, i32) {
    const auto* geometry = static_cast<const Geometry*>(object);
    const Skin* skin = GeometrySkinOf(geometry);
    // Zero for a geometry without a skin, a native one, or one whose vertex count differs from the
    // skin's.
    if (!skin || (geometry->flags & GeometryNative) || skin->numVertices != geometry->numVertices) return 0;
    // Must add up to what SkinGeometryStreamWrite puts out: 4 bytes for the packed word and 12 for
    // the three split values. With 30 bones, 100 vertices, 12 used bones and no split block it is
    // 1920 + 2000 + 12 + 16 = 3948.
    const std::size_t bytes = static_cast<std::size_t>(skin->numBones) * MatrixWords * 4 +
                              static_cast<std::size_t>(skin->numVertices) * 20 +
                              static_cast<std::size_t>(skin->numUsedBones) + 4 + 12 + SplitBlockBytes(*skin);
    return static_cast<i32>(bytes);
}

// The geometry must have a skin here. The fields go out in the order ReadGeneric takes them in, so
// the two have to change together.
Stream* SkinGeometryStreamWrite(Stream* stream, i32, const void* object, i32, i32) {
    const Skin* skin = GeometrySkinOf(object);
    // The bone and used-bone counts have one byte each in the packed word: a
    // skin of 256 bones would be written as one of none, which no reader can
    // take back, so the write fails instead.
    if (skin->numBones > MaxStreamBones || skin->numUsedBones > MaxStreamBones) {
        ErrorReport(SkinPluginId, ErrWrite);
        return nullptr;
    }
    BodyWriter writer;
    // The weight count is at least 1 in skins made here, so ReadGeneric does not mistake the data
    // for the older layout.
    writer.U32(static_cast<u32>(skin->numBones) | static_cast<u32>(skin->numUsedBones) << 8 |
               static_cast<u32>(skin->maxWeights) << 16);
    writer.Raw(skin->usedBones, static_cast<std::size_t>(skin->numUsedBones));
    for (i32 v = 0; v < skin->numVertices; ++v) writer.U32(skin->boneIndices[v]);
    writer.F32(skin->weights, 4 * static_cast<std::size_t>(skin->numVertices));
    for (i32 b = 0; b < skin->numBones; ++b) {
        u32 words[MatrixWords];
        std::memcpy(words, &skin->inverseMatrices[b], sizeof(words));
        for (u32 word : words) writer.U32(word);
    }
    writer.U32(static_cast<u32>(skin->split.value));
    writer.U32(static_cast<u32>(skin->split.firstCount));
    writer.U32(static_cast<u32>(skin->split.secondCount));
    writer.Raw(skin->split.block, SplitBlockBytes(*skin));
    return StreamWrite(stream, writer.bytes.data(), writer.bytes.size());
}

Stream* SkinGeometryStreamRead(Stream* stream, i32 length, void* object, i32, i32) {
    auto* geometry = static_cast<Geometry*>(object);
    std::vector<u8> body;
    // The whole chunk body is read before any of it is parsed, so bytes the parser leaves over do
    // not shift the stream.
    if (!StreamReadBody(stream, static_cast<std::size_t>(length), body)) return nullptr;
    BodyReader reader(body);
    Skin* skin = (geometry->flags & GeometryNative) ? ReadNative(reader) : ReadGeneric(reader, geometry->numVertices);
    if (!skin) return nullptr;
    // Attaching also sorts the weights, so skins from files end up in the same order as those set
    // by hand.
    SkinGeometrySetSkin(geometry, skin);
    return stream;
}

Stream* SkinAtomicStreamRead(Stream* stream, i32 length, void* object, i32, i32) {
    auto* atomic = static_cast<Atomic*>(object);
    std::vector<u8> body;
    if (!StreamReadBody(stream, static_cast<std::size_t>(length), body)) return nullptr;
    Geometry* geometry = atomic->geometry;
    // A skin already on the geometry wins, and the atomic's data is passed over. This comes after
    // the body is read, so the stream has still moved past it.
    if (!geometry || SkinGeometryGetSkin(geometry)) return stream;
    BodyReader reader(body);
    i32 numBones = 0;
    if (!reader.I32(&numBones) || !reader.Take(4)) return nullptr;
    // Room for one used bone per bone, as in the older geometry data, since this layout has no
    // list of them either.
    Skin* skin = SkinAllocate(geometry->numVertices, numBones, numBones);
    if (!skin) return nullptr;
    skin->numUsedBones = 0;
    const bool read =
        ReadVertices(reader, skin) && ReadMatrices(reader, skin, OldAtomicBoneGap) && BonesInRange(*skin);
    // Counting waits for a full read and a passed range check; otherwise the skin is destroyed and
    // the geometry is left without one.
    if (read) CountFromVertices(skin);
    if (!read) {
        SkinDestroy(skin);
        ErrorReport(CoreModuleId, ErrRead);
        return nullptr;
    }
    SkinGeometrySetSkin(geometry, skin);
    return stream;
}
