/*
 * Turns configuration files into game object prototypes and registers the parameters that go with
 * each. ObjectDesc_Load looks the name up first and makes an instance if a prototype exists;
 * otherwise it reads the file into a temporary ObjectDescription and a lasting ObjectParams, then
 * builds the prototype from them. Entries hold hashes in place of names. ObjectDesc_Init has to
 * run first, since without the registry loads and lookups return null.
 */
#include "engine/objects/objectdesc.h"

#include <cstdio>
#include <cstring>

#include "engine/core/blockpool.h"
#include "engine/core/config.h"
#include "engine/core/hash.h"
#include "engine/core/memory.h"
#include "engine/objects/framenode.h"
#include "engine/scene/objectmodel.h"
#include "engine/scene/scene.h"

namespace {

struct DescriptionRegistry {
    BlockPool* entries;
};

DescriptionRegistry* g_descriptions = nullptr;

// Hashes are compared, not texts, so two names with an equal hash count as the same. A nonzero
// result ends the iteration with this entry.
u32 MatchEntry(void* block, void* arg) {
    const auto* entry = static_cast<const ObjectParams*>(block);
    const u32 hash = *static_cast<const u32*>(arg);
    return entry->configNameHash == hash || entry->nameHash == hash;
}

const char* Value(ConfigFile* cfg, const char* key) { return Cfg_GetValue(cfg, key); }

u32 Bool(ConfigFile* cfg, const char* key) {
    u32 value = 0;
    Cfg_GetBool(cfg, key, &value);
    return value;
}

// The callback the key names; a name that is not registered leaves the slot
// empty and is reported, since the object will then not behave.
template <typename F>
F FindCallback(ConfigFile* cfg, const char* key, const char* configName) {
    char name[OBJECT_NAME_CAPACITY];
    Cfg_GetString(cfg, key, name, sizeof(name));
    F function = Callback_Find<F>(name);
    // An empty name is not reported, so a description may leave out callbacks.
    if (!function && name[0])
        std::fprintf(stderr, "%s: %s \"%s\" is not a registered callback\n", configName, key, name);
    return function;
}

void ReadDescription(ConfigFile* cfg, ObjectDescription* d) {
    Cfg_GetString(cfg, "Name", d->name, sizeof(d->name));
    d->visualModel = Value(cfg, "VisualModel");
    d->physicalModel = Value(cfg, "PhysicalModel");
    d->shadowName = Value(cfg, "ShadowName");
    d->shadowMask = Value(cfg, "ShadowMask");
    Cfg_GetInt(cfg, "ShadowPixelHeight", &d->shadowPixelHeight);
    Cfg_GetVector2(cfg, "ShadowSize", d->shadowSize);
    // Kept in locals because their bits in modelFlags depend on the kind of model file, tested at
    // the end.
    const u32 looping = Bool(cfg, "VisualIsLooping");
    const u32 lit = Bool(cfg, "VisualIsLit");
    const u32 writeable = Bool(cfg, "VisualIsWriteable");
    // The default goes in before the read, so a description without Friction keeps 1.0, while Mass
    // and Restitution start from the zero of the cleared record.
    d->friction = 1.0f;
    Cfg_GetFloat(cfg, "Mass", &d->mass);
    Cfg_GetFloat(cfg, "Friction", &d->friction);
    Cfg_GetFloat(cfg, "Restitution", &d->restitution);
    if (d->restitution < 0.0f) d->restitution = 0.0f;
    // Stored the other way round from the key: without Concave the body counts as convex.
    d->convex = !Bool(cfg, "Concave");
    d->composite = Bool(cfg, "Composite");
    d->scalable = Bool(cfg, "Scalable");
    d->active = Bool(cfg, "Active");
    d->phantom = Bool(cfg, "Phantom");
    d->pinned = Bool(cfg, "Pinned");
    d->noTextureSharing = Bool(cfg, "noTextureSharing");
    d->limitSpin[0] = Bool(cfg, "limitSpinXAxis");
    d->limitSpin[1] = Bool(cfg, "limitSpinYAxis");
    d->limitSpin[2] = Bool(cfg, "limitSpinZAxis");
    Cfg_GetVector3(cfg, "centreOfMassShift", &d->centreOfMassShift.x);
    i32 value = 0;
    // The signed value is converted, so -1 in the file becomes 0xFFFFFFFF.
    if (Cfg_GetInt(cfg, "CollisionGroup", &value)) d->collisionGroup = static_cast<u32>(value);
    value = 0;
    if (Cfg_GetInt(cfg, "RemoveFromPickList", &value)) d->removeFromPickList = value != 0;
    Cfg_GetFloat(cfg, "MotionDamping", &d->motionDamping);
    Cfg_GetFloat(cfg, "RotationDamping", &d->rotationDamping);

    d->constructor = FindCallback<ObjectConstructor>(cfg, "Constructor", d->configName);
    d->destructor = FindCallback<ObjectDestructor>(cfg, "Destructor", d->configName);
    d->update = FindCallback<ObjectUpdate>(cfg, "Update", d->configName);
    d->collision = FindCallback<ObjectCollision>(cfg, "Collision", d->configName);

    const char* visual = d->visualModel ? d->visualModel : "";
    // The same switch lands on different bits: lit and writeable give 1 | 2 = 3 for a .lwo model,
    // but 2 | 8 = 10 for a .lws one that does not loop. Without either extension the flags stay 0.
    if (std::strstr(visual, ".lwo"))
        d->modelFlags = (writeable ? OBJECTMODEL_FLAG_1 : 0) | (lit ? OBJECTMODEL_FLAG_2 : 0);
    else if (std::strstr(visual, ".lws"))
        d->modelFlags = (looping ? OBJECTMODEL_FLAG_1 : 0) | (lit ? OBJECTMODEL_FLAG_2 : 0) |
                        (writeable ? OBJECTMODEL_FLAG_8 : 0);
}

void ReadParameters(ConfigFile* cfg, ObjectParams* entry) {
    char key[32];
    for (u32 i = 0; i < OBJECTPARAM_VALUES; ++i) {
        i32 value = 0;
        std::snprintf(key, sizeof(key), "FPVal%u", i);
        Cfg_GetFloat(cfg, key, &entry->fpVal[i]);
        std::snprintf(key, sizeof(key), "U32Val%u", i);
        if (Cfg_GetInt(cfg, key, &value)) entry->u32Val[i] = static_cast<u32>(value);
        std::snprintf(key, sizeof(key), "S32Val%u", i);
        Cfg_GetInt(cfg, key, &entry->s32Val[i]);
        std::snprintf(key, sizeof(key), "Vector3dVal%u", i);
        Cfg_GetVector3(cfg, key, &entry->vector3dVal[i].x);
        std::snprintf(key, sizeof(key), "StringVal%u", i);
        Cfg_GetString(cfg, key, entry->stringVal[i], OBJECTPARAM_STRING_CAPACITY);
    }
    for (u32 i = 0; i < OBJECTPARAM_BOOLS; ++i) {
        std::snprintf(key, sizeof(key), "BoolVal%u", i);
        u32 on = 0;
        // Bits are set but not cleared here, so boolVal must start at 0. BoolVal0 and BoolVal5 on
        // give 1 | 32 = 33.
        if (Cfg_GetBool(cfg, key, &on) && on) entry->boolVal |= 1u << i;
    }
}

}  // namespace

void ObjectDesc_Init() {
    if (g_descriptions) return;
    g_descriptions = static_cast<DescriptionRegistry*>(Mem_CallocAligned(sizeof(DescriptionRegistry), 16));
    if (g_descriptions) g_descriptions->entries = BlockPool_Create(sizeof(ObjectParams), 4);
}

// The prototypes live in object pools and are not destroyed here. Once the pointer is null,
// ObjectDesc_ForgetPrototype returns at once.
void ObjectDesc_Shutdown() {
    if (!g_descriptions) return;
    if (g_descriptions->entries) BlockPool_Release(g_descriptions->entries);
    Mem_FreeAligned(g_descriptions);
    g_descriptions = nullptr;
}

ObjectParams* ObjectDesc_Find(const char* name) {
    if (!g_descriptions || !name || !*name) return nullptr;
    u32 hash = Hash_String(name, 0, 1);
    return static_cast<ObjectParams*>(BlockPool_Iterate(g_descriptions->entries, MatchEntry, &hash));
}

GameObject* ObjectDesc_Load(const char* configName, FrameNode* frame, ObjectPool* pool) {
    if (!g_descriptions || !g_descriptions->entries || !configName) return nullptr;
    if (ObjectParams* entry = ObjectDesc_Find(configName)) {
        GameObject* prototype = entry->prototype;
        // An instance goes under the prototype's parent, and its constructor gets the shared
        // entry.
        if (prototype) return Object_Create(frame, prototype, entry, FrameNode_GetParent(prototype->frame), pool);
        // The prototype has been destroyed since the last load: the old entry goes before the file
        // is read again, which avoids two entries with the same hashes.
        BlockPool_Free(g_descriptions->entries, entry);
    }
    ConfigFile* cfg = Cfg_Open(configName);
    if (!cfg) return nullptr;
    auto* entry = static_cast<ObjectParams*>(BlockPool_Alloc(g_descriptions->entries));
    if (!entry) {
        Cfg_Close(cfg);
        return nullptr;
    }
    Cfg_SetSection(cfg, "Object");
    Cfg_SetSubSection(cfg, "Description");
    auto* d = static_cast<ObjectDescription*>(Mem_CallocAligned(sizeof(ObjectDescription), 16));
    GameObject* prototype = nullptr;
    if (d) {
        // Filled before ReadDescription, which prints it when a callback name is not found.
        std::snprintf(d->configName, sizeof(d->configName), "%s", configName);
        d->frame = frame;
        ReadDescription(cfg, d);
        ReadParameters(cfg, entry);
        d->params = entry;
        d->parent = Object_GetRootFrame();
        entry->nameHash = Hash_String(d->name, 0, 1);
        // Hashed from the full argument, since the copy in d may be cut to its capacity.
        entry->configNameHash = Hash_String(configName, 0, 1);
        // The prototype's scene is its own: the objects made from it are
        // its instances, so the load bypasses the shared scene cache.
        Scene_DisableCache();
        prototype = Object_CreatePrototype(pool, d);
        Scene_EnableCache();
        entry->prototype = prototype;
        Mem_FreeAligned(d);
    }
    // Closed only after the prototype is built, because the model and shadow names in d point into
    // the file.
    Cfg_Close(cfg);
    // An entry without a prototype would only ever give null: drop it, so
    // that a later load can try again.
    if (!prototype) BlockPool_Free(g_descriptions->entries, entry);
    return prototype;
}

// A given params replaces the entry's values for the constructor only; the prototype still comes
// from entry.
GameObject* Object_CreateFromDesc(ObjectParams* entry, FrameNode* frame, ObjectParams* params, FrameNode* parent,
                                  ObjectPool* pool) {
    if (!entry) return nullptr;
    return Object_Create(frame, entry->prototype, params ? params : entry, parent, pool);
}

GameObject* Object_CreateByName(const char* name, FrameNode* frame, ObjectParams* params, FrameNode* parent,
                                ObjectPool* pool) {
    return Object_CreateFromDesc(ObjectDesc_Find(name), frame, params, parent, pool);
}

void ObjectDesc_ForgetPrototype(const GameObject* object) {
    if (!g_descriptions || !object) return;
    BlockPool_Iterate(
        g_descriptions->entries,
        [](void* block, void* arg) -> u32 {
            auto* entry = static_cast<ObjectParams*>(block);
            if (entry->prototype == arg) entry->prototype = nullptr;
            // Zero keeps the iteration going, so the remaining entries are checked too.
            return 0;
        },
        const_cast<GameObject*>(object));
}

// The range check also keeps the shift below the width of u32, beyond which its result is
// undefined. With boolVal 33, bit 5 gives 1 and bit 1 gives 0.
u32 ObjectDesc_GetBool(const ObjectParams* entry, u32 n) {
    if (!entry || n >= OBJECTPARAM_BOOLS) return 0;
    return (entry->boolVal >> n) & 1u;
}
