/*
 * Keeps the one record that hit-mode objects share: clip distances, a message queue, the watcher
 * list and event bits. Registration allocates it with default distances, the config then replaces
 * those it finds, and objects add themselves to the count as they are constructed. Posted messages
 * stay queued until the objects' updates have counted them down. Without the record, the functions
 * that use it do nothing or return zero or null.
 */
#include "game/race/world/hitmode.h"

#include <cstdio>

#include "engine/core/config.h"
#include "engine/core/hash.h"
#include "engine/core/memory.h"
#include "engine/objects/callback.h"
#include "engine/objects/gameobject.h"
#include "game/race/world/hitmode_internal.h"

namespace {

HitModeModule* gModule = nullptr;

}  // namespace

HitModeModule* HitMode_GetModule() { return gModule; }

u32 HitMode_Hash(const char* text) { return text && text[0] ? Hash_String(text, 1, 1) : 0; }

void HitMode_Register() {
    // The named callbacks go with each race's registry.
    Callback_Register("PhysUtils_HitModeObject_Constructor", HitMode_Constructor);
    Callback_Register("PhysUtils_HitModeObject_Destructor", HitMode_Destructor);
    Callback_Register("PhysUtils_HitModeObject_Update", HitMode_Update);
    // A record that already exists keeps its distances and its queue.
    if (gModule != nullptr) return;
    gModule = static_cast<HitModeModule*>(Mem_CallocAligned(sizeof(HitModeModule), 16));
    if (gModule == nullptr) return;
    // Squares, to compare with squared distances: 100 stands for 10 units, 400 for 20 and 2500 for
    // 50.
    gModule->unclippedDistSq = 100.0f;
    gModule->clippedDistSq = 400.0f;
    gModule->verticalClippedDist = 17.0f;
    gModule->visualClipDistSq = 2500.0f;
}

void HitMode_ReadConfig() {
    if (gModule == nullptr) return;
    // Constructors count up from here, so this has to run before the race's objects are made.
    gModule->objectCount = 0;
    gModule->watcherCount = 0;
    ConfigFile* cfg = Cfg_Open("Configs\\HitModeObject.cfg");
    if (cfg == nullptr) return;
    Cfg_SetSection(cfg, "HitModeObject");
    Cfg_SetSubSection(cfg, nullptr);
    f32 value = 0.0f;
    if (Cfg_GetFloat(cfg, "objectUnclippedDist", &value)) gModule->unclippedDistSq = value * value;
    if (Cfg_GetFloat(cfg, "objectClippedDist", &value)) gModule->clippedDistSq = value * value;
    Cfg_GetFloat(cfg, "objectVerticalClippedDist", &gModule->verticalClippedDist);
    if (Cfg_GetFloat(cfg, "visualClipDist", &value)) gModule->visualClipDistSq = value * value;
    Cfg_Close(cfg);
}

void HitMode_ClearLists() {
    if (gModule == nullptr) return;
    gModule->watcherCount = 0;
    gModule->messageCount = 0;
}

void HitMode_Free() {
    Mem_FreeAligned(gModule);
    gModule = nullptr;
}

u32 HitMode_PostMessage(u32 targetId, u32 bits, u32 on, u32 slot) {
    // With no objects the life would start at 0, and no update would come to count it down.
    if (gModule == nullptr || gModule->objectCount == 0) return 0;
    for (u32 i = 0; i < gModule->messageCount; ++i) {
        const ObjectMessage& m = gModule->messages[i];
        // A message equal to one still queued is dropped, and the queued one's life is not
        // renewed.
        if (m.target == targetId && m.bits == bits && m.on == on && m.slot == slot) return 0;
    }
    if (gModule->messageCount >= HITMODE_MAX_MESSAGES) {
        std::fprintf(stderr, "hit-mode: message queue full; message to %08x dropped\n", targetId);
        return 0;
    }
    // Every object sees it once over one pass of updates.
    gModule->messages[gModule->messageCount++] = {targetId, gModule->objectCount, bits, on, slot};
    return 1;
}

void HitMode_AddWatcher(GameObject* object) {
    if (gModule == nullptr || object == nullptr || gModule->watcherCount >= HITMODE_MAX_WATCHERS) return;
    gModule->watchers[gModule->watcherCount++] = object;
}

void HitMode_RaiseEvent(u32 bits) {
    // Bits gather here until the last update of a pass moves them to lastEvents.
    if (gModule != nullptr) gModule->collectedEvents |= bits;
}

u32 HitMode_GetEvents() { return gModule ? gModule->lastEvents : 0; }
u32 HitMode_GetObjectCount() { return gModule ? gModule->objectCount : 0; }
u32 HitMode_GetMessageCount() { return gModule ? gModule->messageCount : 0; }
