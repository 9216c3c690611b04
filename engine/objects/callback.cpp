/*
 * Keeps a pool of entries that pair a name's hash and a kind with a function pointer.
 * Callback_Init must come before registration; until then, and after shutdown, registering returns
 * 0 and lookups return null.
 */
#include "engine/objects/callback.h"

#include "engine/core/blockpool.h"
#include "engine/core/hash.h"
#include "engine/core/memory.h"

namespace {

struct CallbackRegistry {
    // Null when the pool could not be created; both entry points test for it.
    BlockPool* entries;
    CallbackFunction result;  // of the running lookup
};

CallbackRegistry* g_registry = nullptr;

struct FindArgs {
    u32 hash;
    CallbackKind kind;
};

// A nonzero return stops the walk, and the pool then hands back this block.
u32 MatchEntry(void* block, void* arg) {
    const auto* entry = static_cast<const CallbackEntry*>(block);
    const auto* find = static_cast<const FindArgs*>(arg);
    return entry->nameHash == find->hash && entry->kind == find->kind;
}

}  // namespace

void Callback_Init() {
    // A second call keeps the entries already registered.
    if (g_registry) return;
    g_registry = static_cast<CallbackRegistry*>(Mem_CallocAligned(sizeof(CallbackRegistry), 16));
    if (!g_registry) return;
    g_registry->entries = BlockPool_Create(sizeof(CallbackEntry), 4);
}

void Callback_Shutdown() {
    if (!g_registry) return;
    if (g_registry->entries) BlockPool_Release(g_registry->entries);
    Mem_FreeAligned(g_registry);
    g_registry = nullptr;
}

u32 Callback_RegisterKind(const char* name, CallbackKind kind, CallbackFunction function) {
    if (!g_registry || !g_registry->entries || !name) return 0;
    auto* entry = static_cast<CallbackEntry*>(BlockPool_Alloc(g_registry->entries));
    if (!entry) return 0;
    // Only the hash is kept, so the caller's string may go away. Duplicates are not refused, but a
    // later one is not found.
    entry->nameHash = Hash_String(name, 0, 1);
    entry->kind = kind;
    entry->function = function;
    return 1;
}

CallbackFunction Callback_FindKind(const char* name, CallbackKind kind) {
    if (!g_registry || !g_registry->entries || !name || !*name) return nullptr;
    g_registry->result = nullptr;
    FindArgs find{Hash_String(name, 0, 1), kind};
    // The pool walks in allocation order while nothing was freed: the first
    // registration of a name wins.
    auto* entry = static_cast<CallbackEntry*>(BlockPool_Iterate(g_registry->entries, MatchEntry, &find));
    if (entry) g_registry->result = entry->function;
    return g_registry->result;
}
