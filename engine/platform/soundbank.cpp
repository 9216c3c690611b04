/*
 * Holds loaded sounds in one block pool, each entry found by a linear walk over its id, path hash,
 * or key hash, group and index. Nothing can be loaded until SoundBank_Init has created the pool.
 * Loading a list hands out ids and a group from the shared counters; playing finds an entry and
 * goes through PlayEntry, which treats looping and one-shot sounds differently. Release by group,
 * reset and shutdown share ReleaseEntries.
 */
#include "engine/platform/soundbank.h"

#include "engine/core/hash.h"
#include "engine/platform/sound.h"

namespace {

// Serves both as the load flag given to Sound_Load and as the bit PlayEntry tests in the entry.
constexpr u32 kLooping = 2;

struct SoundBank {
    BlockPool* entries = nullptr;
    u32 nextId = SOUNDBANK_FIRST_ID;
    u32 nextGroup = SOUNDBANK_FIRST_GROUP;
} bank;

// The first entry for which match(entry) holds.
template <typename Match>
SoundBankEntry* Find(Match match) {
    // Without a pool every lookup finds nothing, so the play and query functions need no check of
    // their own.
    if (!bank.entries) return nullptr;
    return static_cast<SoundBankEntry*>(BlockPool_Iterate(
        bank.entries, [](void* block, void* arg) -> u32 { return (*static_cast<Match*>(arg))(*static_cast<SoundBankEntry*>(block)) ? 1 : 0; },
        &match));
}

SoundBankEntry* FindId(u32 id) {
    return Find([id](const SoundBankEntry& e) { return e.id == id; });
}

// Group 0 matches every entry here. The callback returns 0 even after freeing a block, because a
// nonzero result would end the walk at the first match.
void ReleaseEntries(u32 group) {
    BlockPool_Iterate(
        bank.entries,
        [](void* block, void* arg) -> u32 {
            auto* entry = static_cast<SoundBankEntry*>(block);
            const u32 group = *static_cast<u32*>(arg);
            if (group == 0 || entry->group == group) {
                Sound_Release(entry->sound);
                BlockPool_Free(bank.entries, entry);
            }
            return 0;
        },
        &group);
}

// A looping entry plays as a separate copy, so volume and frequency are set on that copy. A
// one-shot has them set on the loaded sound before it starts and returns null even when it plays.
// Frequency 0 means leave it alone.
Sound* PlayEntry(SoundBankEntry* entry, f32 volume, u32 frequency, FrameNode* emitter) {
    if (!entry || !entry->sound) return nullptr;
    if (entry->flags & kLooping) {
        Sound* copy = Sound_PlayLooped(entry->sound, emitter);
        if (copy) {
            Sound_SetVolume(copy, volume);
            if (frequency) Sound_SetFrequency(copy, frequency);
        }
        return copy;
    }
    // The copy inherits the loaded sound's volume and frequency.
    Sound_SetVolume(entry->sound, volume);
    if (frequency) Sound_SetFrequency(entry->sound, frequency);
    Sound_Play(entry->sound, emitter);
    return nullptr;
}

}  // namespace

void SoundBank_Init() {
    if (bank.entries) return;
    bank = SoundBank{};
    bank.entries = BlockPool_Create(sizeof(SoundBankEntry), 8);
}

void SoundBank_Shutdown() {
    if (!bank.entries) return;
    Sound_StopAll(nullptr, nullptr);
    ReleaseEntries(0);
    BlockPool_Release(bank.entries);
    bank = SoundBank{};
}

BlockPool* SoundBank_GetPool() { return bank.entries; }

void SoundBank_Reset() {
    if (!bank.entries) return;
    Sound_StopAll(nullptr, nullptr);
    ReleaseEntries(0);
    bank.nextId = SOUNDBANK_FIRST_ID;
    bank.nextGroup = SOUNDBANK_FIRST_GROUP;
}

// The entry starts with key hash, group and index 0; SoundBank_LoadList fills them in. One loaded
// directly keeps group 0, so only a reset or shutdown releases it.
SoundBankEntry* SoundBank_Load(const char* path, u32 flags, u32 id) {
    if (!bank.entries || !path) return nullptr;
    Sound* sound = Sound_Load(path, flags);
    if (!sound) return nullptr;
    auto* entry = static_cast<SoundBankEntry*>(BlockPool_Alloc(bank.entries));
    if (!entry) {
        Sound_Release(sound);
        return nullptr;
    }
    *entry = SoundBankEntry{id, Hash_String(path, 0, 1), 0, 0, 0, sound, flags};
    return entry;
}

void SoundBank_LoadList(ConfigFile* cfg, const char* section, u32* outGroup) {
    const u32 group = outGroup ? bank.nextGroup : 1;
    u32 loaded = 0;
    if (cfg && bank.entries) {
        Cfg_SetSection(cfg, section);
        for (ConfigNode* node = Cfg_GetFirstChild(cfg, "SoundList"); node; node = Cfg_GetNextSibling(node)) {
            if (!node->value || !*node->value) continue;
            const char* key = Cfg_GetNodeKey(node);
            Cfg_SetSubSection(cfg, Cfg_MakeKey("SoundSettings", key, nullptr));
            u32 looping = 0;
            Cfg_GetBool(cfg, "Looping", &looping);
            Cfg_SetSubSection(cfg, nullptr);
            SoundBankEntry* entry = SoundBank_Load(node->value, looping ? kLooping : 0, bank.nextId);
            if (!entry) continue;
            const u32 keyHash = Cfg_GetNodeHash(node);
            u32 index = 0;
            // The test answers false throughout so that the walk covers the whole pool and counts.
            // Two sounds listed under one key in the same group get index 0 and 1.
            Find([&](const SoundBankEntry& e) {
                if (&e != entry && e.keyHash == keyHash && e.group == group) ++index;
                return false;
            });
            entry->keyHash = keyHash;
            entry->group = group;
            entry->index = index;
            ++bank.nextId;
            ++loaded;
        }
    }
    if (outGroup) *outGroup = loaded ? group : 0;
    // The number is used up even when nothing loaded.
    ++bank.nextGroup;
}

Sound* SoundBank_Play(u32 id, f32 volume, u32 frequency, FrameNode* emitter) {
    return PlayEntry(FindId(id), volume, frequency, emitter);
}

u32 SoundBank_Has(u32 id) {
    const SoundBankEntry* entry = FindId(id);
    return entry && entry->sound ? 1 : 0;
}

Sound* SoundBank_PlayByName(const char* keyName, u32 group, u32 index, f32 volume, u32 frequency,
                            FrameNode* emitter) {
    if (!keyName) return nullptr;
    // Must give the same hash as Cfg_GetNodeHash gave for the listed key.
    const u32 keyHash = Hash_String(keyName, 1, 1);
    return PlayEntry(Find([&](const SoundBankEntry& e) {
                         return e.keyHash == keyHash && e.group == group && e.index == index;
                     }),
                     volume, frequency, emitter);
}

i32 SoundBank_GetId(const char* path) {
    if (!path) return -1;
    const u32 hash = Hash_String(path, 0, 1);
    const SoundBankEntry* entry = Find([hash](const SoundBankEntry& e) { return e.pathHash == hash; });
    return entry ? static_cast<i32>(entry->id) : -1;
}

void SoundBank_ReleaseGroup(u32 group) {
    // Group 0 must stop here, since ReleaseEntries would take it as all groups.
    if (group != 0 && bank.entries) ReleaseEntries(group);
}
