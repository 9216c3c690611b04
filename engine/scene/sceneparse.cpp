// ".lws" text: the line rules of the scene and of its items, bones and lights.
#include "engine/scene/sceneparse.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/format.h"
#include "engine/core/filesys.h"
#include "engine/core/strparse.h"
#include "engine/core/tokenize.h"
#include "engine/draw/colour.h"
#include "engine/scene/scene_internal.h"

namespace {

// The name buffers cut from a line share this size, so a name taken from a line fits.
constexpr u32 kLineCapacity = 1024;
constexpr f32 kDegreesToRadians = 3.14159265358979f / 180.0f;
// Holds until the file gives a rate, and replaces one that is not positive and finite.
constexpr f32 kDefaultFps = 30.0f;
constexpr u32 kItemStep = 10;  // the least the item tables grow by
constexpr u32 kFirstBoneCapacity = 100;

u8 ByteOf(i32 v) { return static_cast<u8>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Three values from token 1 on: integers 0..255 in the old format, floats
// 0..1 in the new one; alpha 255.
Colour ColourOf(const SceneParser* parser, const SceneLine* line) {
    if (parser->format == 1)
        return Colour_MakeRGB(ByteOf(Scene_TokenInt(line->Get(1))), ByteOf(Scene_TokenInt(line->Get(2))),
                              ByteOf(Scene_TokenInt(line->Get(3))));
    return Colour_FromRGB(Scene_TokenFloat(line->Get(1)), Scene_TokenFloat(line->Get(2)),
                          Scene_TokenFloat(line->Get(3)));
}

// The scale lets one reader serve plain positions (1), angles turned from degrees to radians, and
// pivots that are stored negated (-1).
Vector3d VectorOf(const SceneLine* line, f32 scale) {
    return Vector3d{Scene_TokenFloat(line->Get(1)) * scale, Scene_TokenFloat(line->Get(2)) * scale,
                    Scene_TokenFloat(line->Get(3)) * scale};
}

// The line's text after the keyword and one separating character.
const char* RestOf(const SceneLine* line, const char* keyword) {
    // Takes the text from the raw line rather than from the tokens, so names with spaces stay
    // whole. It counts from the start of the line, where the keyword has to stand. A keyword with
    // nothing after it gives an empty string.
    const size_t n = std::strlen(keyword);
    return std::strlen(line->raw) > n ? line->raw + n + 1 : "";
}

// An object's name: the last piece of its path, cut at ".lwo".
void ObjectName(const char* path, char separator, char* out, u32 capacity) {
    // With a backslash as separator, "Objects\Cone.lwo" gives "Cone". A path without the separator
    // is used whole, and a name too long for the buffer is shortened to leave room for the
    // terminator.
    const char* piece = std::strrchr(path, separator);
    piece = piece ? piece + 1 : path;
    size_t length = std::strlen(piece);
    if (const char* extension = Str_FindNoCase(piece, ".lwo")) length = static_cast<size_t>(extension - piece);
    if (length >= capacity) length = capacity - 1;
    std::memcpy(out, piece, length);
    out[length] = '\0';
}

// The name's offset in names; false, and the parse failed, when it cannot be
// added.
bool AppendName(SceneParser* parser, SceneNames* names, const char* name, u32* offset) {
    const i32 at = SceneNames_Append(names, name, static_cast<u32>(std::strlen(name)));
    if (at < 0) {
        parser->failed = true;
        return false;
    }
    *offset = static_cast<u32>(at);
    return true;
}

// Enlarges the three tables that share an item's index. Each new pointer is stored as soon as its
// own resize succeeds, but itemCapacity rises only after all three have, so it does not exceed the
// size of any of them.
bool GrowItems(SceneParser* parser) {
    LwsScene* scene = parser->scene;
    const u32 old = scene->itemCapacity;
    // From empty, the capacities run 10, 20, 30, 45 and so on, up to the item limit.
    u32 capacity = old + (old / 2 > kItemStep ? old / 2 : kItemStep);
    if (capacity > SCENE_MAX_ITEMS) capacity = SCENE_MAX_ITEMS;
    SceneItem* items = Scene_Resize(scene->items, old, capacity);
    if (items) scene->items = items;
    SceneItemLink* links = items ? Scene_Resize(scene->links, old, capacity) : nullptr;
    if (links) scene->links = links;
    u32* parents = links ? Scene_Resize(parser->parents, old, capacity) : nullptr;
    if (!parents) return false;
    parser->parents = parents;
    scene->itemCapacity = static_cast<u16>(capacity);
    return true;
}

// Fills the entry at itemCount without counting it yet: the item stays open for its own lines
// until ParseLine meets the blank line that ends it. Failures set parser->failed, which stops the
// reading loop.
void OpenItem(SceneParser* parser, u16 kind, const char* name) {
    LwsScene* scene = parser->scene;
    const u32 index = scene->itemCount;
    // As itemOpen stays false, the lines of the item left out go to TopLevelLine, which ignores
    // keywords it doesn't know.
    if (index >= SCENE_MAX_ITEMS) return;  // the item is left out
    if (index == scene->itemCapacity && !GrowItems(parser)) {
        parser->failed = true;
        return;
    }
    u32 nameOffset = 0;
    if (!AppendName(parser, &scene->itemNames, name, &nameOffset)) return;
    SceneItem* item = &scene->items[index];
    SceneItemLink* link = &scene->links[index];
    *item = SceneItem{};
    *link = SceneItemLink{};
    // 0 means no parent, which is why ItemLine stores parent numbers counted from one.
    parser->parents[index] = 0;
    if (kind & SCENEITEM_LIGHT) {
        // LightLine and ItemLine recognise a light by this pointer, so it must be there before the
        // item is opened.
        item->light = static_cast<SceneLightDef*>(Mem_CallocAligned(sizeof(SceneLightDef), 8));
        if (!item->light) {
            parser->failed = true;
            return;
        }
    }
    item->kind = kind;
    // Index 0 is a real bone, so -1 has to mark an item without any.
    item->firstBone = -1;
    link->name = nameOffset;
    link->ownerLink = link->parentBone = link->firstChild = link->nextSibling = -1;
    link->item = static_cast<i32>(index);
    // Searches backwards for the latest item of the same name, treating items with and without a
    // mesh as separate groups. If that item has instance 1, the new one gets 2.
    for (u32 j = index; j-- > 0;) {
        const bool sameSort = (scene->items[j].kind & SCENEITEM_NO_MESH) == (kind & SCENEITEM_NO_MESH);
        if (sameSort && std::strcmp(SceneNames_Get(&scene->itemNames, scene->links[j].name), name) == 0) {
            link->instance = scene->links[j].instance + 1;
            break;
        }
    }
    if (kind & SCENEITEM_CAMERA) {
        // Later cameras leave this index alone and just raise the count; Scene_GetCamera adds its
        // camera number to it.
        if (scene->firstCamera < 0) scene->firstCamera = static_cast<i32>(index);
        ++scene->cameraCount;
    }
    if (kind & SCENEITEM_LIGHT) {
        if (scene->firstLight < 0) scene->firstLight = static_cast<i32>(index);
        ++scene->lightCount;
    }
    parser->itemOpen = true;
    // Forgetting the previous item's bone keeps bone lines that precede this item's first AddBone
    // from changing it.
    parser->lastBone = -1;
}

void TopLevelLine(SceneParser* parser, const SceneLine* line) {
    LwsScene* scene = parser->scene;
    const char* value = line->Get(1);
    if (line->Is(0, "PreviewFirstFrame")) {
        parser->firstFrame = Scene_TokenInt(value);
    } else if (line->Is(0, "PreviewLastFrame")) {
        parser->lastFrame = Scene_TokenInt(value);
    } else if (line->Is(0, "FramesPerSecond")) {
        const f32 fps = Scene_TokenFloat(value);
        // The division below needs a positive rate, and the text may also spell an infinity or a
        // NaN, which strtof accepts.
        scene->fps = fps > 0.0f && std::isfinite(fps) ? fps : kDefaultFps;
        // Start and length use the frame numbers read so far, so those lines must come before this
        // one. Frames 1 to 61 at 30 per second start at 1/30 and last 2 seconds.
        scene->startTime = static_cast<f32>(parser->firstFrame) / scene->fps;
        scene->length = static_cast<f32>(parser->lastFrame) / scene->fps - scene->startTime;
    } else if (line->Is(0, "AmbientColor")) {
        if (parser->format == 1 || parser->format == 3) scene->ambientColour = ColourOf(parser, line);
    } else if (line->Is(0, "AmbIntensity") || line->Is(0, "AmbientIntensity")) {
        scene->ambientIntensity = Scene_TokenFloat(value);
    } else if (line->Is(0, "AddNullObject")) {
        OpenItem(parser, SCENEITEM_NO_MESH, RestOf(line, "AddNullObject"));
    } else if (line->Is(0, "LoadObject") && parser->format == 1) {
        char name[kLineCapacity];
        ObjectName(RestOf(line, "LoadObject"), '\\', name, sizeof(name));
        OpenItem(parser, 0, name);
    } else if (line->Is(0, "LoadObjectLayer") && parser->format == 3) {
        // The layer number comes first.
        const char* path = RestOf(line, "LoadObjectLayer");
        while (*path && *path != ' ' && *path != '\t') ++path;
        while (*path == ' ' || *path == '\t') ++path;
        // Unlike the old format, paths are split at forward slashes here: "LoadObjectLayer 1
        // Objects/Cone.lwo" gives "Cone".
        char name[kLineCapacity];
        ObjectName(path, '/', name, sizeof(name));
        OpenItem(parser, 0, name);
    } else if ((line->Is(0, "ShowCamera") && parser->format == 1) ||
               (line->Is(0, "AddCamera") && parser->format == 3)) {
        // Every camera gets the same name, so the instance number set in OpenItem is what tells
        // them apart.
        OpenItem(parser, SCENEITEM_NO_MESH | SCENEITEM_CAMERA, "Camera");
    } else if (line->Is(0, "AddLight")) {
        OpenItem(parser, SCENEITEM_NO_MESH | SCENEITEM_LIGHT, "Light");
    }
}

// Adds a bone to the open item. Bones of all items share one table, and each item's own bones are
// chained through next, starting at its firstBone.
void AddBone(SceneParser* parser) {
    LwsScene* scene = parser->scene;
    const u32 index = scene->boneCount;
    if (index >= SCENE_MAX_BONES) return;
    if (index == parser->boneCapacity) {
        // The capacity starts at 100 and doubles up to the limit. As in GrowItems, it is recorded
        // only once all the parallel tables have grown.
        u32 capacity = index ? index * 2 : kFirstBoneCapacity;
        if (capacity > SCENE_MAX_BONES) capacity = SCENE_MAX_BONES;
        SceneBone* bones = Scene_Resize(scene->bones, index, capacity);
        if (bones) scene->bones = bones;
        u32* parents = bones ? Scene_Resize(parser->boneParents, index, capacity) : nullptr;
        if (parents) parser->boneParents = parents;
        i32* owners = parents ? Scene_Resize(parser->boneOwners, index, capacity) : nullptr;
        if (!owners) {
            parser->failed = true;
            return;
        }
        parser->boneOwners = owners;
        parser->boneCapacity = capacity;
    }
    // The pointer is taken after any growth, since resizing may move the table.
    SceneBone* bone = &scene->bones[index];
    *bone = SceneBone{};
    bone->index = index;
    bone->firstChild = bone->next = -1;
    parser->boneParents[index] = 0;
    // The open item is not counted yet, so itemCount is its index.
    parser->boneOwners[index] = scene->itemCount;
    SceneItem* item = &scene->items[scene->itemCount];
    // firstBone and lastBone are both reset when an item opens and both set here, so once
    // firstBone is valid, lastBone names the bone to link from.
    if (item->firstBone < 0)
        item->firstBone = static_cast<i32>(index);
    else
        scene->bones[parser->lastBone].next = static_cast<i32>(index);
    parser->lastBone = static_cast<i32>(index);
    scene->boneCount = static_cast<u16>(index + 1);
}

// Bone keywords; 1 when the line was one.
u32 BoneLine(SceneParser* parser, const SceneLine* line) {
    LwsScene* scene = parser->scene;
    SceneItem* item = &scene->items[scene->itemCount];
    if (line->Is(0, "AddBone")) {
        AddBone(parser);
        return 1;
    }
    if (line->Is(0, "BoneFalloffType")) {
        // Type 3, for example, gives 4. A type outside 1 to 5 leaves the falloff as it was. The
        // value belongs to the item, so this line works before any bone exists.
        static const f32 kFalloff[] = {1.0f, 2.0f, 4.0f, 8.0f, 10.0f};
        const i32 type = Scene_TokenInt(line->Get(1));
        if (type >= 1 && type <= 5) item->boneFalloff = kFalloff[type - 1];
        return 1;
    }
    static const char* const kBoneKeywords[] = {"BoneName",  "BoneActive",        "BoneRestPosition",
                                                "BoneRestDirection", "BoneRestLength", "ScaleBoneStrength",
                                                "BoneStrength",      "BoneMotion",     "BoneWeightMapName"};
    bool isBoneKeyword = false;
    // Known keywords are recognised before the bone is looked up, so those without a bone are
    // still consumed and don't fall through to the item rules.
    for (const char* keyword : kBoneKeywords) isBoneKeyword = isBoneKeyword || line->Is(0, keyword);
    if (!isBoneKeyword) return 0;
    if (parser->lastBone < 0) return 1;  // no bone to apply it to
    SceneBone* bone = &scene->bones[parser->lastBone];
    const char* value = line->Get(1);
    if (line->Is(0, "BoneName")) {
        // A repeated BoneName replaces the earlier copy, which would otherwise leak.
        Mem_FreeAligned(bone->name);
        bone->name = Mem_StrDup(RestOf(line, "BoneName"));
        if (!bone->name) parser->failed = true;
    } else if (line->Is(0, "BoneActive")) {
        // A non-zero value sets the flag, but a zero does not clear one set earlier.
        if (Scene_TokenInt(value)) bone->flags |= SCENEBONE_ACTIVE;
    } else if (line->Is(0, "BoneRestPosition")) {
        bone->restPosition = VectorOf(line, 1.0f);
    } else if (line->Is(0, "BoneRestDirection")) {
        bone->restDirection = VectorOf(line, kDegreesToRadians);
    } else if (line->Is(0, "BoneRestLength")) {
        bone->restLength = Scene_TokenFloat(value);
    } else if (line->Is(0, "ScaleBoneStrength")) {
        if (Scene_TokenInt(value)) bone->flags |= SCENEBONE_SCALE_STRENGTH;
    } else if (line->Is(0, "BoneStrength")) {
        bone->strength = Scene_TokenFloat(value);
    } else if (line->Is(0, "BoneMotion")) {
        // The last argument tells a bone index from an item index; ItemLine passes false for its
        // motions.
        SceneMotion_Open(parser, parser->lastBone, true);
    } else {
        // Only BoneWeightMapName can get here. A keyword added to the list above needs its own
        // branch before this one, or its text would be stored as a weight map name.
        AppendName(parser, &scene->weightMapNames, RestOf(line, "BoneWeightMapName"), &bone->weightMapName);
    }
    return 1;
}

// Light keywords; 1 when the line was one (on a light item).
u32 LightLine(SceneParser* parser, const SceneLine* line) {
    LwsScene* scene = parser->scene;
    SceneLightDef* light = scene->items[scene->itemCount].light;
    if (!light) return 0;
    const char* value = line->Get(1);
    if (line->Is(0, "LightColor")) {
        if (parser->format == 1 || parser->format == 3) light->colour = ColourOf(parser, line);
    } else if (line->Is(0, "LightIntensity")) {
        // An animated intensity has this word in place of a number. The light then keeps its
        // present intensity, and in format 3 the keys are collected for the item, to be played by
        // Scene_SetTime.
        if (Str_EqualNoCase(value, "(envelope)")) {
            if (parser->format == 3)
                SceneEnvelope_Open(parser, SceneEnvelopeKind::Intensity, scene->itemCount);
        } else {
            light->intensity = Scene_TokenFloat(value);
        }
    } else if (line->Is(0, "LightType")) {
        light->type = Scene_TokenInt(value);
    } else if (line->Is(0, "LightFalloff") || line->Is(0, "LightFalloffType")) {
        light->falloff = Scene_TokenInt(value);
    } else if (line->Is(0, "LightRange")) {
        light->range = Scene_TokenFloat(value);
    } else if (line->Is(0, "ConeAngle") || line->Is(0, "LightConeAngle")) {
        light->coneAngle = Scene_TokenFloat(value);
    } else if (line->Is(0, "EdgeAngle") || line->Is(0, "LightEdgeAngle")) {
        light->edgeAngle = Scene_TokenFloat(value);
    } else if (line->Is(0, "LightName")) {
        // The given name is kept with the light; the item itself is still called "Light", which
        // its instance number is based on.
        AppendName(parser, &scene->itemNames, RestOf(line, "LightName"), &light->name);
    } else {
        return 0;
    }
    return 1;
}

// Handles a line of the open item. Bone rules come first, and the light rules come before the
// general ones; a line that matches none is ignored.
void ItemLine(SceneParser* parser, const SceneLine* line) {
    LwsScene* scene = parser->scene;
    const i32 index = scene->itemCount;
    SceneItem* item = &scene->items[index];
    // Once the item has a bone, parent and pivot lines apply to its latest bone. The item's own
    // must therefore come before its first AddBone.
    const bool hasBones = item->firstBone >= 0;
    if (BoneLine(parser, line)) return;
    if (line->Is(0, "CameraMotion") && (item->kind & SCENEITEM_CAMERA)) {
        SceneMotion_Open(parser, index, false);
    } else if (line->Is(0, "ZoomFactor") && (item->kind & SCENEITEM_CAMERA)) {
        scene->zoomFactor = Scene_TokenFloat(line->Get(1));
    } else if (line->Is(0, "LightMotion") && item->light) {
        SceneMotion_Open(parser, index, false);
    } else if (LightLine(parser, line)) {
    } else if (line->Is(0, "ObjectMotion")) {
        SceneMotion_Open(parser, index, false);
    } else if (line->Is(0, "ObjDissolve") || line->Is(0, "ObjectDissolve")) {
        if (line->Is(1, "(envelope)")) SceneEnvelope_Open(parser, SceneEnvelopeKind::Dissolve, index);
    } else if (line->Is(0, "ParentObject") && parser->format == 1) {
        const i32 n = Scene_TokenInt(line->Get(1));
        // Objects are numbered from one in this format. For an item, 3 is stored as 0x10000003,
        // the same value that ParentItem 10000002 gives. For a bone, the number counts within the
        // item: 3 with firstBone 5 is stored as 8, the table index 7 plus one.
        const bool valid = n >= 1 && n <= 0xFFFF;
        if (hasBones)
            parser->boneParents[parser->lastBone] = valid ? static_cast<u32>(n + item->firstBone) : 0;
        else
            parser->parents[index] = valid ? (1u << 28) | static_cast<u32>(n) : 0;
    } else if (line->Is(0, "ParentItem") && parser->format == 3) {
        // The id is hexadecimal and counts from zero, with the sort of parent in its top four
        // bits. Adding one keeps 0 free for "no parent".
        const u32 id = Str_ParseHex(line->Get(1), nullptr);
        if (!hasBones)
            parser->parents[index] = id + 1;
        else if (id >> 28 == 1)
            parser->boneParents[parser->lastBone] = 0;
        else
            parser->boneParents[parser->lastBone] = ((id >> 16) & 0xFFF) + 1 + static_cast<u32>(item->firstBone);
    } else if (line->Is(0, "PivotRotation")) {
        const Vector3d rotation = VectorOf(line, kDegreesToRadians);
        if (hasBones)
            scene->bones[parser->lastBone].pivotRotation = rotation;
        else
            item->pivotRotation = rotation;
    } else if (line->Is(0, "PivotPoint") || line->Is(0, "PivotPosition")) {
        // Stored negated so that Scene_PoseMatrix can simply add it, moving the pivot to the
        // origin before scaling and turning.
        const Vector3d pivot = VectorOf(line, -1.0f);
        if (hasBones)
            scene->bones[parser->lastBone].pivot = pivot;
        else
            item->pivot = pivot;
    }
}

bool IsEmpty(const char* text) {
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t') return false;
    return true;
}

void ParseLine(SceneParser* parser, char* text) {
    // The request covers one line, whatever it holds; even a blank line skipped this way does not
    // end the item.
    if (parser->skipLine) {
        parser->skipLine = false;
        return;
    }
    char raw[kLineCapacity];
    // The untouched copy is made before tokenizing, because names and the blank-line test need the
    // line as it was read.
    Fmt_Copy(raw, text);
    SceneLine line{};
    line.raw = raw;
    line.count = Str_Tokenize(text, line.token, SCENE_MAX_TOKENS, nullptr, 0);
    // Open motion and envelope blocks see the line first. Lines they take are not read as
    // keywords, and a blank line among them does not close the item.
    if (SceneMotion_Line(parser, &line) || SceneEnvelope_Line(parser, &line)) return;
    if (IsEmpty(raw)) {
        if (parser->itemOpen) {
            // Counting the item here is what completes it. Until then it is reached as
            // items[itemCount], and further blank lines have no effect.
            ++parser->scene->itemCount;
            parser->itemOpen = false;
        }
        return;
    }
    if (parser->itemOpen)
        ItemLine(parser, &line);
    else
        TopLevelLine(parser, &line);
}

}  // namespace

// The comparison is exact, including case.
bool SceneLine::Is(u32 i, const char* word) const { return std::strcmp(Get(i), word) == 0; }

// Reads leading digits and ignores what follows, so "12abc" gives 12 and text without a number
// gives 0. The limits matter where long is wider than 32 bits.
i32 Scene_TokenInt(const char* token) {
    char* end;
    const long v = std::strtol(token, &end, 10);
    if (end == token) return 0;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<i32>(v);
}

// Text that is not a number gives 0, but infinities and NaNs pass through, so callers that divide
// by the result must check it.
f32 Scene_TokenFloat(const char* token) {
    char* end;
    const f32 v = std::strtof(token, &end);
    return end == token ? 0.0f : v;
}

// Reads the whole file into the scene and returns 0 if any step failed. The caller receives the
// bone parent table in both cases and has to free it.
u32 Scene_ParseText(LwsScene* scene, void* file, u32** boneParents) {
    SceneParser parser{};
    parser.scene = scene;
    parser.lastBone = -1;
    scene->fps = kDefaultFps;
    char text[kLineCapacity];
    // The first line is read and passed over; the second holds the format number, on which many of
    // the keyword rules depend.
    if (Fs_ReadLine(text, sizeof(text), file) && Fs_ReadLine(text, sizeof(text), file))
        parser.format = Scene_TokenInt(text);
    while (!parser.failed && Fs_ReadLine(text, sizeof(text), file)) ParseLine(&parser, text);
    // Runs after a failure too, while the parent and owner tables still exist. The result is read
    // only afterwards, so a failure recorded here still counts.
    SceneParse_Finish(&parser);
    Mem_FreeAligned(parser.parents);
    Mem_FreeAligned(parser.boneOwners);
    *boneParents = parser.boneParents;
    return parser.failed ? 0 : 1;
}
