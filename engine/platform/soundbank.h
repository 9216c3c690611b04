#pragma once
// The global table of named game sounds. A module loads a list of sounds
// from a configuration section ("SoundList", with "SoundSettings::<key>"
// sub-sections), gets a group number for it, and plays sounds by id or by
// key name, group and index.
#include "base/types.h"
#include "engine/core/config.h"

struct Sound;
struct FrameNode;

constexpr u32 SOUNDBANK_FIRST_ID = 10000;
constexpr u32 SOUNDBANK_FIRST_GROUP = 2;

struct SoundBankEntry {
    u32 id;
    u32 pathHash;  // Hash_String(path, 0, 1)
    u32 keyHash;   // of the key the sound was listed under
    u32 group;     // 1 when the list was loaded without a group
    u32 index;     // among the entries of this key and group
    Sound* sound;
    u32 flags;     // 2 looping
};

void SoundBank_Init();
void SoundBank_Shutdown();
BlockPool* SoundBank_GetPool();
// Stops the one-shot sounds, releases every entry and starts the ids and
// groups again.
void SoundBank_Reset();
// Loads the sounds listed under section; *outGroup (when given) receives the
// list's group, or 0 when nothing loaded.
void SoundBank_LoadList(ConfigFile* cfg, const char* section, u32* outGroup);
SoundBankEntry* SoundBank_Load(const char* path, u32 flags, u32 id);
// A looping entry's playing copy (its owner releases it), else null.
Sound* SoundBank_Play(u32 id, f32 volume, u32 frequency, FrameNode* emitter);
// 1 when the id has a loaded sound to play (the play result cannot tell).
u32 SoundBank_Has(u32 id);
Sound* SoundBank_PlayByName(const char* keyName, u32 group, u32 index, f32 volume, u32 frequency,
                            FrameNode* emitter);
// The first entry of the path, or -1.
i32 SoundBank_GetId(const char* path);
// Group 0 is ignored.
void SoundBank_ReleaseGroup(u32 group);
