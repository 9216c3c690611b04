// The compiled scene file "lsf": the parsed records field by field,
// little-endian, references as indexes (-1 for none). Reading checks every
// count against the bytes left and every index against its array, so a
// short or damaged file is refused whole.
#include <bit>
#include <vector>

#include "engine/core/filesys.h"
#include "engine/core/fsstream.h"
#include "engine/scene/scene_internal.h"

namespace {

// Saves a scene to a binary file and loads it back. The two directions mirror each other: a Write
// function puts out its fields in the order the matching Read function takes them, so a change on
// one side needs the same change on the other and in the minimum sizes below. Scene_WriteCache
// drives a CacheWriter and Scene_ReadCache a CacheReader; both hold a failure flag that is final
// once raised, so long runs of fields need no check in between. After the last field, IsSound
// tests the references before the load counts as successful.
constexpr u32 kKeyWords = MOTION_CHANNELS + 2;
constexpr u32 kKeyBytes = kKeyWords * 4;
// Bytes of an item with no keys, no envelopes and no light: 46 in all, in the order WriteItem puts
// them out. The last 4 are the word that tells whether a light follows.
constexpr u32 kItemMinBytes = 2 + 12 + 12 + 2 + 2 + 2 + 4 + 4 + 2 + 4;
constexpr u32 kLinkBytes = 7 * 4;
// 152 bytes for a bone without keys. The 64 is the bind matrix, and the final 8 allow for an empty
// name: its length word and 4 bytes of padded text.
constexpr u32 kBoneMinBytes = 4 * 12 + 4 + 4 + 2 + 4 + 4 + 64 + 4 + 4 + 4 + 2 + 8;

// After the first failed write ok_ stays false and the && skips the later stream calls, so a
// caller can write the whole scene and ask ok() once at the end.
class CacheWriter {
public:
    explicit CacheWriter(Stream* stream) : stream_(stream) {}
    bool ok() const { return ok_; }

    void U32(u32 v) { ok_ = ok_ && Fs_WriteInt32Array(stream_, &v, 1); }
    void I32(i32 v) { U32(static_cast<u32>(v)); }
    void U16(u16 v) { ok_ = ok_ && Fs_WriteInt16Array(stream_, &v, 1); }
    void Floats(const f32* v, u32 n) { ok_ = ok_ && Fs_WriteFloatArray(stream_, v, n); }
    void F32(f32 v) { Floats(&v, 1); }
    void Vector(const Vector3d& v) {
        const f32 xyz[3] = {v.x, v.y, v.z};
        Floats(xyz, 3);
    }
    void U32s(const u32* v, u32 n) { ok_ = ok_ && Fs_WriteInt32Array(stream_, v, n); }
    void String(const char* text, u32 length) { ok_ = ok_ && Fs_WriteString(stream_, text, length); }
    void Keys(const MotionKey* keys, u32 n) {
        // Each key is flattened to kKeyWords words: the channel values, then the time, then the
        // mask. CacheReader::Keys unpacks by the same positions.
        std::vector<u32> words(static_cast<size_t>(n) * kKeyWords);
        for (u32 k = 0; k < n; ++k) {
            u32* w = &words[static_cast<size_t>(k) * kKeyWords];
            for (u32 c = 0; c < MOTION_CHANNELS; ++c) w[c] = std::bit_cast<u32>(keys[k].value[c]);
            w[MOTION_CHANNELS] = std::bit_cast<u32>(keys[k].time);
            w[MOTION_CHANNELS + 1] = keys[k].mask;
        }
        ok_ = ok_ && Fs_WriteInt32Array(stream_, words.data(), static_cast<u32>(words.size()));
    }

private:
    Stream* stream_;
    bool ok_ = true;
};

// remaining_ starts at the file size and falls with each read, so a count can be judged before
// memory is allocated for it. After a failure Take refuses, and scalar reads give 0 without
// touching the stream.
class CacheReader {
public:
    CacheReader(Stream* stream, u64 size) : stream_(stream), remaining_(size) {}
    bool ok() const { return ok_; }
    u64 remaining() const { return remaining_; }

    // Whether n more bytes are there to read.
    bool Has(u64 n) {
        // The result is ok_, not the comparison, so an earlier failure also refuses here even when
        // n bytes remain. Nothing is deducted; Take and Padded do that.
        if (n > remaining_) ok_ = false;
        return ok_;
    }
    u32 U32() {
        u32 v = 0;
        if (Take(4)) ok_ = Fs_ReadInt32(stream_, &v) != 0;
        return v;
    }
    i32 I32() { return static_cast<i32>(U32()); }
    u16 U16() {
        u16 v = 0;
        if (Take(2)) ok_ = Fs_ReadInt16Array(stream_, &v, 1) != 0;
        return v;
    }
    f32 F32() { return std::bit_cast<f32>(U32()); }
    Vector3d Vector() {
        const f32 x = F32(), y = F32();
        // Braces evaluate their parts left to right, and x and y are read in earlier declarations,
        // so the stream order is x, y, z. Reads placed as ordinary function arguments would have
        // no fixed order.
        return Vector3d{x, y, F32()};
    }
    void Words(u32* out, u32 n) {
        if (Take(u64{n} * 4)) ok_ = Fs_ReadInt32Array(stream_, out, n) != 0;
    }
    // n floats into a new array; null for none or on failure.
    f32* FloatArray(u32 n) {
        // Testing the size first keeps a damaged count from causing a large allocation. A count of
        // 0 gives null with ok_ untouched, so callers tell "none" from failure by ok().
        if (n == 0 || !Has(u64{n} * 4)) return nullptr;
        f32* values = Scene_Resize<f32>(nullptr, 0, n);
        if (!values) {
            ok_ = false;
            return nullptr;
        }
        std::vector<u32> words(n);
        // If this read fails the array is still returned, with ok_ false. The caller must
        // therefore store the pointer before it checks ok(), or the memory is lost.
        Words(words.data(), n);
        for (u32 i = 0; i < n; ++i) values[i] = std::bit_cast<f32>(words[i]);
        return values;
    }
    MotionKey* Keys(u32 n) {
        if (n == 0 || !Has(u64{n} * kKeyBytes)) return nullptr;
        MotionKey* keys = Scene_Resize<MotionKey>(nullptr, 0, n);
        if (!keys) {
            ok_ = false;
            return nullptr;
        }
        std::vector<u32> words(static_cast<size_t>(n) * kKeyWords);
        Words(words.data(), static_cast<u32>(words.size()));
        for (u32 k = 0; k < n; ++k) {
            const u32* w = &words[static_cast<size_t>(k) * kKeyWords];
            for (u32 c = 0; c < MOTION_CHANNELS; ++c) keys[k].value[c] = std::bit_cast<f32>(w[c]);
            keys[k].time = std::bit_cast<f32>(w[MOTION_CHANNELS]);
            keys[k].mask = w[MOTION_CHANNELS + 1];
        }
        return keys;
    }
    // The padded text of a length word just read, into a new zeroed buffer
    // of capacity bytes (more than length); null on failure.
    char* Padded(u32 length, u32 capacity) {
        const u64 bytes = Fs_PaddedStringBytes(length);
        // The capacity must leave room for a terminator. The test also catches a wrapped sum: a
        // name length of 0xFFFFFFFF makes ReadBone pass a capacity of 0, which is refused.
        if (!Has(bytes) || capacity <= length || capacity > 0x7FFFFFF0u) {
            ok_ = false;
            return nullptr;
        }
        char* text = Scene_Resize<char>(nullptr, 0, capacity);
        // The padding is deducted along with the text; otherwise the final test for 0 bytes left
        // in ReadScene would fail on a good file.
        remaining_ -= bytes;
        if (!text || !Fs_ReadString(stream_, text, capacity, length)) {
            Mem_FreeAligned(text);
            ok_ = false;
            return nullptr;
        }
        return text;
    }

private:
    bool Take(u64 n) {
        if (!Has(n)) return false;
        remaining_ -= n;
        return true;
    }

    Stream* stream_;
    u64 remaining_;
    bool ok_ = true;
};

void WriteNames(CacheWriter* out, const SceneNames& names) {
    out->I32(names.used);
    // The block is written at its full capacity, unused tail included, and the length word in
    // front of it is what ReadNames takes as the capacity. An empty block is just the 0 above.
    if (names.used != 0) out->String(names.text, static_cast<u32>(names.capacity));
}

bool ReadNames(CacheReader* in, SceneNames* names) {
    const i32 used = in->I32();
    if (!in->ok() || used < 0) return false;
    if (used == 0) return true;
    const u32 capacity = in->U32();
    // The used part must fit the block, and the upper limit keeps the capacity positive when it is
    // stored as an i32.
    if (!in->ok() || capacity < static_cast<u32>(used) || capacity > 0x7FFFFFF0u) return false;
    names->text = in->Padded(capacity, capacity + 4);
    // The last used byte must be a terminator, so that a string starting at any offset below used
    // ends inside the block. On refusal the buffer stays in names->text, where SceneNames_Free
    // releases it.
    if (!names->text || names->text[used - 1] != '\0') return false;
    names->used = used;
    names->capacity = static_cast<i32>(capacity);
    return true;
}

void WriteItem(CacheWriter* out, const SceneItem& item) {
    out->U16(item.frameIndex);
    out->Vector(item.pivot);
    out->Vector(item.pivotRotation);
    out->U16(item.keyCount);
    out->U16(item.dissolveCount);
    out->Floats(item.dissolveValues, item.dissolveCount);
    out->Floats(item.dissolveTimes, item.dissolveCount);
    out->U16(item.intensityCount);
    out->Floats(item.intensityValues, item.intensityCount);
    out->Floats(item.intensityTimes, item.intensityCount);
    out->I32(item.firstBone);
    out->F32(item.boneFalloff);
    out->U16(item.kind);
    out->Keys(item.keys, item.keyCount);
    out->U32(item.light ? 1 : 0);
    if (const SceneLightDef* light = item.light) {
        out->U32(light->name);
        out->U32(light->colour);
        out->I32(light->type);
        out->F32(light->intensity);
        out->F32(light->range);
        out->F32(light->coneAngle);
        out->F32(light->edgeAngle);
        out->I32(light->falloff);
    }
}

bool ReadItem(CacheReader* in, SceneItem* item) {
    item->frameIndex = in->U16();
    item->pivot = in->Vector();
    item->pivotRotation = in->Vector();
    // Held in a local because the keys come much later in the record. item->keyCount is set only
    // together with the array, so it never announces keys that are not there.
    const u16 keyCount = in->U16();
    item->dissolveCount = in->U16();
    item->dissolveValues = in->FloatArray(item->dissolveCount);
    item->dissolveTimes = in->FloatArray(item->dissolveCount);
    item->intensityCount = in->U16();
    item->intensityValues = in->FloatArray(item->intensityCount);
    item->intensityTimes = in->FloatArray(item->intensityCount);
    item->firstBone = in->I32();
    item->boneFalloff = in->F32();
    item->kind = in->U16();
    item->keys = in->Keys(keyCount);
    item->keyCount = item->keys ? keyCount : 0;
    const u32 lightPresent = in->U32();
    // ok() is asked before the flag is used, since a failed read would look like 0, "no light".
    // Values above 1 are never written and mark a damaged record.
    if (!in->ok() || lightPresent > 1) return false;
    if (lightPresent) {
        // The item owns the light from here on, even if a later field fails; Scene_FreeShared
        // releases it.
        item->light = static_cast<SceneLightDef*>(Mem_CallocAligned(sizeof(SceneLightDef), 8));
        if (!item->light) return false;
        SceneLightDef* light = item->light;
        light->name = in->U32();
        light->colour = in->U32();
        light->type = in->I32();
        light->intensity = in->F32();
        light->range = in->F32();
        light->coneAngle = in->F32();
        light->edgeAngle = in->F32();
        light->falloff = in->I32();
    }
    return in->ok();
}

void WriteBone(CacheWriter* out, const SceneBone& bone) {
    out->Vector(bone.pivot);
    out->Vector(bone.pivotRotation);
    out->Vector(bone.restPosition);
    out->Vector(bone.restDirection);
    out->F32(bone.restLength);
    out->F32(bone.strength);
    out->U16(bone.keyCount);
    out->U32(bone.frameIndex);
    out->U32(bone.boneNumber);
    out->Floats(&bone.bind.m[0][0], 16);
    out->U32(bone.weightMapName);
    out->I32(bone.firstChild);
    out->I32(bone.next);
    out->U16(bone.flags);
    // A missing name is stored as an empty one, and ReadBone turns an empty one back into null, so
    // a bone with an empty name comes back with a null name.
    const u32 nameLength = bone.name ? static_cast<u32>(std::strlen(bone.name)) : 0;
    out->String(bone.name ? bone.name : "", nameLength);
    out->Keys(bone.keys, bone.keyCount);
}

bool ReadBone(CacheReader* in, SceneBone* bone) {
    bone->pivot = in->Vector();
    bone->pivotRotation = in->Vector();
    bone->restPosition = in->Vector();
    bone->restDirection = in->Vector();
    bone->restLength = in->F32();
    bone->strength = in->F32();
    const u16 keyCount = in->U16();
    bone->frameIndex = in->U32();
    bone->boneNumber = in->U32();
    for (u32 r = 0; r < 4; ++r)
        for (u32 c = 0; c < 4; ++c) bone->bind.m[r][c] = in->F32();
    bone->weightMapName = in->U32();
    bone->firstChild = in->I32();
    bone->next = in->I32();
    bone->flags = in->U16();
    const u32 nameLength = in->U32();
    if (!in->ok()) return false;
    char* name = in->Padded(nameLength, nameLength + 1);
    // Null means failure even for an empty name, because Padded still allocates one byte for the
    // terminator. That byte is freed below.
    if (!name) return false;
    if (nameLength)
        bone->name = name;
    else
        Mem_FreeAligned(name);
    bone->keys = in->Keys(keyCount);
    bone->keyCount = bone->keys ? keyCount : 0;
    return in->ok();
}

}  // namespace

// boneParents holds one word per bone: the parent's index plus 1, or 0 for no parent, so 3 means
// bone 2. It may be null, and then zeros are written for all bones. Returns 0 if the file cannot
// be opened or a write failed.
u32 Scene_WriteCache(const LwsScene* scene, const char* cachePath, const u32* boneParents) {
    Stream* stream = Fs_OpenStream(cachePath, "w");
    if (!stream) return 0;
    CacheWriter out(stream);
    out.F32(scene->fps);
    out.F32(scene->length);
    out.F32(scene->startTime);
    out.U32(scene->ambientColour);
    out.F32(scene->ambientIntensity);
    out.I32(scene->firstCamera);
    out.I32(scene->cameraCount);
    out.I32(scene->firstLight);
    out.I32(scene->lightCount);
    WriteNames(&out, scene->weightMapNames);
    WriteNames(&out, scene->itemNames);
    out.F32(scene->zoomFactor);
    out.U16(scene->spare[0]);
    out.U16(scene->spare[1]);
    out.U32(scene->flags);
    out.U16(scene->itemCount);
    out.U16(scene->boneCount);
    for (u32 i = 0; i < scene->itemCount; ++i) WriteItem(&out, scene->items[i]);
    for (u32 i = 0; i < scene->itemCount; ++i) {
        const SceneItemLink& link = scene->links[i];
        out.U32(link.name);
        out.I32(link.instance);
        out.I32(link.ownerLink);
        out.I32(link.parentBone);
        out.I32(link.firstChild);
        out.I32(link.nextSibling);
        out.I32(link.item);
    }
    out.I32(scene->rootLinks);
    for (u32 b = 0; b < scene->boneCount; ++b) WriteBone(&out, scene->bones[b]);
    if (scene->boneCount) {
        if (boneParents)
            out.U32s(boneParents, scene->boneCount);
        else
            out.U32s(std::vector<u32>(scene->boneCount).data(), scene->boneCount);
    }
    Fs_CloseStream(stream);
    return out.ok() ? 1 : 0;
}

namespace {

bool IndexOrNone(i32 index, u32 count) { return index == -1 || (index >= 0 && static_cast<u32>(index) < count); }

// A run of items starting at first, count long, inside the item table.
bool ItemRange(i32 first, i32 count, u32 itemCount) {
    if (count < 0) return false;
    if (count == 0) return IndexOrNone(first, itemCount);
    // Added as 64 bits so that the sum cannot wrap. With 5 items, first 3 and count 2 pass (5 <=
    // 5), while first 4 and count 2 are refused (6 > 5).
    return first >= 0 && static_cast<u64>(first) + static_cast<u64>(count) <= itemCount;
}

// Every reference points into its array; the links form one tree over all
// items; every bone chain ends and bones belong to at most one object; bone
// parents are bones of the same object, without loops.
bool IsSound(const LwsScene* scene, const u32* boneParents) {
    const u32 items = scene->itemCount, bones = scene->boneCount;
    const u32 nameEnd = static_cast<u32>(scene->itemNames.used);
    const u32 weightMapEnd = static_cast<u32>(scene->weightMapNames.used);
    if (!ItemRange(scene->firstCamera, scene->cameraCount, items) ||
        !ItemRange(scene->firstLight, scene->lightCount, items) || !IndexOrNone(scene->rootLinks, items))
        return false;
    // Runs before the chains are walked, because the walk below uses next as an index unchecked.
    // With an empty name block only offset 0 is accepted, which SceneNames_Get answers with an
    // empty string.
    for (u32 b = 0; b < bones; ++b) {
        const SceneBone& bone = scene->bones[b];
        if (!IndexOrNone(bone.firstChild, bones) || !IndexOrNone(bone.next, bones) ||
            bone.weightMapName >= (weightMapEnd ? weightMapEnd : 1))
            return false;
    }
    // The item whose chain holds each bone, -1 for a bone in no chain. Since a second visit is
    // refused, the walk over next always ends.
    std::vector<i32> ownerOf(bones, -1);
    for (u32 i = 0; i < items; ++i) {
        const SceneItem& item = scene->items[i];
        const SceneItemLink& link = scene->links[i];
        if (!IndexOrNone(item.firstBone, bones) || (item.light && item.light->name >= (nameEnd ? nameEnd : 1)))
            return false;
        // IndexOrNone lets -1 through, so link.item < 0 is tested as well: a link must have an
        // item. link.name gets no allowance for an empty block, so a scene with items needs item
        // names.
        if (link.name >= nameEnd || !IndexOrNone(link.ownerLink, items) || link.parentBone < -1 ||
            !IndexOrNone(link.firstChild, items) || !IndexOrNone(link.nextSibling, items) ||
            !IndexOrNone(link.item, items) || link.item < 0)
            return false;
        for (i32 b = item.firstBone; b >= 0; b = scene->bones[b].next) {
            if (ownerOf[b] >= 0) return false;  // shared or looping chain
            ownerOf[b] = static_cast<i32>(i);
        }
    }
    std::vector<u8> linkSeen(items, 0), itemSeen(items, 0);
    // A stack in place of recursion, so a deep hierarchy cannot exhaust the call stack. The
    // indexes were range-checked above, and a link or item met twice is refused, which ends the
    // walk on loops.
    std::vector<i32> pending{scene->rootLinks};
    u32 visited = 0;
    while (!pending.empty()) {
        const i32 at = pending.back();
        pending.pop_back();
        if (at < 0) continue;
        const SceneItemLink& link = scene->links[at];
        if (linkSeen[at] || itemSeen[link.item]) return false;
        linkSeen[at] = itemSeen[link.item] = 1;
        ++visited;
        pending.push_back(link.nextSibling);
        pending.push_back(link.firstChild);
    }
    // Links not reachable from rootLinks show up here as a shortfall. Together with the itemSeen
    // test this pairs links and items one to one.
    if (visited != items) return false;
    for (u32 b = 0; b < bones; ++b) {
        const u32 entry = boneParents[b];
        // The range test must come first, as it guards the ownerOf lookup. Two bones that are in
        // no chain both have owner -1 and may be parent and child.
        if (entry != 0 && (entry - 1 >= bones || entry - 1 == b || ownerOf[entry - 1] != ownerOf[b])) return false;
    }
    for (u32 b = 0; b < bones; ++b) {  // a walk up longer than the bone count is a loop
        // Parents {2, 1} for two bones lead from one to the other and back; the third step exceeds
        // 2 and is refused. A sound chain takes at most bones - 1 steps.
        u32 steps = 0;
        for (u32 entry = boneParents[b]; entry != 0; entry = boneParents[entry - 1])
            if (++steps > bones) return false;
    }
    return true;
}

bool ReadScene(CacheReader* in, LwsScene* scene, u32** boneParents) {
    scene->fps = in->F32();
    scene->length = in->F32();
    scene->startTime = in->F32();
    scene->ambientColour = in->U32();
    scene->ambientIntensity = in->F32();
    scene->firstCamera = in->I32();
    scene->cameraCount = in->I32();
    scene->firstLight = in->I32();
    scene->lightCount = in->I32();
    if (!ReadNames(in, &scene->weightMapNames) || !ReadNames(in, &scene->itemNames)) return false;
    scene->zoomFactor = in->F32();
    scene->spare[0] = in->U16();
    scene->spare[1] = in->U16();
    scene->flags = in->U32();
    const u16 itemCount = in->U16();
    const u16 boneCount = in->U16();
    // The least the announced tables can occupy, tested before they are allocated: 74 bytes per
    // item with its link, 4 for rootLinks, 156 per bone with its parent word. Two items and one
    // bone need 308.
    if (!in->Has(u64{itemCount} * (kItemMinBytes + kLinkBytes) + 4 + u64{boneCount} * (kBoneMinBytes + 4)))
        return false;
    scene->items = Scene_Resize<SceneItem>(nullptr, 0, itemCount);
    scene->links = Scene_Resize<SceneItemLink>(nullptr, 0, itemCount);
    scene->bones = Scene_Resize<SceneBone>(nullptr, 0, boneCount);
    if (!scene->items || !scene->links || !scene->bones) return false;
    // Set only once the tables exist, since Scene_FreeShared loops over these counts when it
    // cleans up a scene refused part way.
    scene->itemCount = scene->itemCapacity = itemCount;
    scene->boneCount = boneCount;
    for (u32 i = 0; i < itemCount; ++i)
        if (!ReadItem(in, &scene->items[i])) return false;
    for (u32 i = 0; i < itemCount; ++i) {
        SceneItemLink* link = &scene->links[i];
        link->name = in->U32();
        link->instance = in->I32();
        link->ownerLink = in->I32();
        link->parentBone = in->I32();
        link->firstChild = in->I32();
        link->nextSibling = in->I32();
        link->item = in->I32();
    }
    scene->rootLinks = in->I32();
    for (u32 b = 0; b < boneCount; ++b) {
        scene->bones[b].index = b;
        if (!ReadBone(in, &scene->bones[b])) return false;
    }
    if (boneCount) {
        *boneParents = Scene_Resize<u32>(nullptr, 0, boneCount);
        if (!*boneParents) return false;
        in->Words(*boneParents, boneCount);
    }
    // Bytes left over are refused too: the counts must account for the file exactly.
    if (!in->ok() || in->remaining() != 0) return false;
    static const u32 kNoBones = 0;
    return IsSound(scene, boneCount ? *boneParents : &kNoBones);
}

}  // namespace

// The scene should come in empty, as its pointers are overwritten without being freed. On success
// the caller owns *boneParents, which is null for a scene without bones. On failure only that
// array is freed here; the partly filled scene stays with the caller.
u32 Scene_ReadCache(LwsScene* scene, const char* cachePath, u32** boneParents) {
    *boneParents = nullptr;
    Stream* stream = Fs_OpenStream(cachePath, "r");
    if (!stream) return 0;
    CacheReader in(stream, Fs_GetFileSize(cachePath, 1));
    const bool ok = ReadScene(&in, scene, boneParents);
    Fs_CloseStream(stream);
    if (!ok) {
        Mem_FreeAligned(*boneParents);
        *boneParents = nullptr;
    }
    return ok ? 1 : 0;
}
