#include "engine/assets/matanim.h"

#include <strings.h>

#include <cstdlib>
#include <cstring>

#include "base/format.h"
#include "engine/assets/mesh.h"
#include "engine/assets/meshtexture.h"
#include "engine/core/blockpool.h"
#include "engine/core/config.h"
#include "engine/core/engineflags.h"
#include "engine/core/filesys.h"
#include "engine/core/memory.h"
#include "renderlib/plugin/matfx/matfx.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/material.h"

namespace {

constexpr u32 kLineCapacity = 1024;

struct Swap {
    char from[260];
    char to[260];
};

struct State {
    BlockPool* anims = nullptr;
    BlockPool* slots = nullptr;
    u32 slotCounter = 0;
    Swap swaps[MATANIM_MAX_SWAPS];
    u32 swapCount = 0;
} state;

template <typename Each>
void ForEach(BlockPool* pool, Each each) {
    if (!pool) return;
    BlockPool_Iterate(
        pool,
        [](void* block, void* arg) -> u32 {
            (*static_cast<Each*>(arg))(block);
            return 0;
        },
        &each);
}

bool StartsWithNoCase(const char* text, const char* prefix) {
    return strncasecmp(text, prefix, std::strlen(prefix)) == 0;
}

void FreeAnim(MatAnim* anim) {
    ForEach(state.slots, [anim](void* block) {
        auto* slot = static_cast<MatAnimSlot*>(block);
        if (slot->owner != anim) return;
        if (slot->texture) TextureDestroy(slot->texture);
        BlockPool_Free(state.slots, slot);
    });
    Mem_FreeAligned(anim->frames);
    Mem_FreeAligned(anim->framesWide);
    BlockPool_Free(state.anims, anim);
}


// The sequence's own name: the mesh's folder and the frames' common name,
// the first frame's file name without its number ("Karts\Blaze\" and
// "BlazePaint0.png" give "Karts\Blaze\BlazePaint.png"); a number written
// after an underscore goes with it, so a name that ends in digits itself
// keeps them ("Char01_0.png" gives "Char01.png"). The documented rule
// names a record and its settings after the sequence file; the data cache
// names that file by a hash, which no search by folder (the showroom's
// "Karts\Blaze\*") and no configuration of the data could name, so the
// sequence's own name stands in for it.
void SequenceName(char* out, u32 capacity, const Mesh* mesh, const char* firstFrame) {
    Fmt_Copy(out, capacity, mesh && mesh->name ? mesh->name : "");
    char* folderEnd = std::strrchr(out, '\\');
    *(folderEnd ? folderEnd + 1 : out) = '\0';
    const char* base = std::strrchr(firstFrame, '\\') ? std::strrchr(firstFrame, '\\') + 1 : firstFrame;
    const char* dot = std::strrchr(base, '.');
    const char* digits = dot ? dot : base + std::strlen(base);
    while (digits > base && digits[-1] >= '0' && digits[-1] <= '9') --digits;
    if (digits > base && digits < (dot ? dot : base + std::strlen(base)) && digits[-1] == '_') --digits;
    const u32 kept = static_cast<u32>(std::strlen(out));
    Fmt_Print(out + kept, capacity - kept, "%.*s%s", static_cast<int>(digits - base), base, dot ? dot : "");
}

// TIME, FRAMES and FRAMESWIDE from the sequence's configuration (section
// "SQT"), named after the sequence without its ".bmp" or ".png" ("SQT" of
// "Karts\Blaze\BlazePaint.cfg"). Without one the record stays on frame 0.
void ReadSequenceSettings(MatAnim* anim, const char* sequence) {
    char name[260];
    Fmt_Copy(name, sequence);
    if (char* dot = std::strrchr(name, '.')) *dot = '\0';
    Fmt_Append(name, sizeof name, ".cfg");
    ConfigFile* cfg = Cfg_Open(name);
    if (!cfg) return;
    Cfg_SetSection(cfg, "SQT");
    Cfg_GetFloat(cfg, "TIME", &anim->frameTime);
    char text[kLineCapacity];
    if (Cfg_GetString(cfg, "FRAMES", text, sizeof text) && *text) anim->frames = Mem_StrDup(text);
    if (Cfg_GetString(cfg, "FRAMESWIDE", text, sizeof text) && *text) anim->framesWide = Mem_StrDup(text);
    Cfg_Close(cfg);
}

// "SEQ:file#...": the material flips through the textures the file lists.
void SetupSequence(const Mesh* mesh, Material* material, const char* text) {
    char path[260], sequence[260] = "";
    Fmt_Copy(path, text);
    if (char* hash = std::strchr(path, '#')) *hash = '\0';
    void* file = Fs_Open(path, "r");
    if (!file) return;
    MatAnim* anim = nullptr;
    char line[kLineCapacity], previous[kLineCapacity] = "";
    while (Fs_ReadLine(line, sizeof line, file)) {
        if (line[0] == '\r') line[0] = '\0';
        if (!*line) Fmt_Copy(line, previous);
        if (!*line) continue;
        Fmt_Copy(previous, line);
        const char* base = std::strrchr(line, '\\') ? std::strrchr(line, '\\') + 1 : line;
        if (!std::strchr(base, '.')) Fmt_Append(line, sizeof line, ".bmp");
        Texture* texture = MeshTexture_Read(line);
        if (!texture) continue;
        // The documented rule gives every frame linear mipmapped filtering;
        // here a frame takes the filter the same image gets as a still
        // texture, so a sequence shows as the still it stands for.
        MeshTexture_SetFilter(texture, line);
        if (!anim) {
            anim = static_cast<MatAnim*>(BlockPool_Alloc(state.anims));
            if (!anim) {
                TextureDestroy(texture);
                break;
            }
            SequenceName(sequence, sizeof sequence, mesh, line);
            u32 same = 0;
            ForEach(state.anims, [&](void* block) {
                if (block != anim && StartsWithNoCase(static_cast<MatAnim*>(block)->name, sequence)) ++same;
            });
            Fmt_Print(anim->name, sizeof anim->name, "%s_%.2u", sequence, same);
            anim->material = material;
            anim->baseKey = state.slotCounter;
        }
        auto* slot = static_cast<MatAnimSlot*>(BlockPool_Alloc(state.slots));
        if (!slot) {
            TextureDestroy(texture);
            break;
        }
        slot->key = anim->baseKey + anim->slotCount++;
        slot->texture = texture;
        slot->owner = anim;
        Fmt_Copy(slot->textureName, line);
        ++state.slotCounter;
    }
    Fs_Close(file);
    if (!anim) return;
    MatAnim_SetFrame(anim, 0);
    ReadSequenceSettings(anim, sequence);
    anim->active = 1;
    anim->remaining = anim->frameTime;
    anim->frameIndex = 0;
}

// "ENV:coefficient|texture#...": an environment map.
void SetupEnvironmentMap(Mesh* mesh, Material* material, const char* text) {
    if (!EngineFlags_Test(ENGINEFLAG_MATERIALEFFECTS) || !mesh || !mesh->matAnim ||
        mesh->matAnim->envTextureCount >= MESH_MAX_ENV_TEXTURES) {
        return;
    }
    const f32 coefficient = std::strtof(text, nullptr);
    const char* bar = std::strchr(text, '|');
    if (!bar) return;
    char name[260];
    Fmt_Copy(name, bar + 1);
    if (char* hash = std::strchr(name, '#')) *hash = '\0';
    Texture* texture = MeshTexture_Read(name);
    if (!texture) return;
    mesh->matAnim->envTextures[mesh->matAnim->envTextureCount++] = texture;
    // A cached mesh whose material lost its effect in the cache file is set
    // up as a converted one.
    if (mesh->fromCache && MatFXMaterialGetEffects(material) == MatFXEffectEnvMap) {
        MatFXMaterialSetEnvMapFrame(material, Mesh_GetEnvMapFrame());
        MatFXMaterialSetEnvMapTexture(material, texture);
        if (Mesh_GetEnvMapCoefficient() >= 0.0f) MatFXMaterialSetEnvMapCoefficient(material, Mesh_GetEnvMapCoefficient());
    } else {
        MatFXMaterialSetEffects(material, MatFXEffectEnvMap);
        MatFXMaterialSetupEnvMap(material, texture, Mesh_GetEnvMapFrame(), 0, coefficient);
        MatFXAtomicEnableEffects(mesh->atomic);
    }
}

}  // namespace

void MatAnim_Init() {
    if (state.anims) return;
    state.anims = BlockPool_Create(sizeof(MatAnim), 8);
    state.slots = BlockPool_Create(sizeof(MatAnimSlot), 8);
}

void MatAnim_Shutdown() {
    MatAnim_FreeAll();
    if (state.anims) BlockPool_Release(state.anims);
    if (state.slots) BlockPool_Release(state.slots);
    state.anims = state.slots = nullptr;
}

void MatAnim_FreeAll() {
    ForEach(state.anims, [](void* block) { FreeAnim(static_cast<MatAnim*>(block)); });
}

BlockPool* MatAnim_GetPool() { return state.anims; }
BlockPool* MatAnim_GetSlotPool() { return state.slots; }

MatAnim* MatAnim_Find(const char* name) {
    if (!name || !state.anims) return nullptr;
    const std::size_t length = std::strlen(name);
    const bool prefix = length > 0 && name[length - 1] == '*';
    MatAnim* found = nullptr;
    ForEach(state.anims, [&](void* block) {
        auto* anim = static_cast<MatAnim*>(block);
        if (found) return;
        const bool match = prefix ? strncasecmp(anim->name, name, length - 1) == 0 : strcasecmp(anim->name, name) == 0;
        if (match) found = anim;
    });
    return found;
}

void MatAnim_SetFrame(MatAnim* anim, u32 frame) {
    if (!anim) return;
    anim->currentKey = anim->baseKey + frame;
    ForEach(state.slots, [anim](void* block) {
        auto* slot = static_cast<MatAnimSlot*>(block);
        if (slot->owner == anim && slot->key == anim->currentKey) MaterialSetTexture(anim->material, slot->texture);
    });
}

void MatAnim_GetFrameName(MatAnim* anim, u32 frame, char* out, u32 capacity) {
    if (!anim || !out || capacity == 0) return;
    MatAnim_SetFrame(anim, frame);
    ForEach(state.slots, [&](void* block) {
        auto* slot = static_cast<MatAnimSlot*>(block);
        if (slot->owner == anim && slot->key == anim->currentKey) Fmt_Copy(out, capacity, slot->textureName);
    });
}

void MatAnim_UpdateAll(f32 dt) {
    ForEach(state.anims, [dt](void* block) {
        auto* anim = static_cast<MatAnim*>(block);
        if (!anim->active) return;
        anim->remaining -= dt;
        if (anim->remaining > 0.0f) return;
        anim->remaining = anim->frameTime;
        ++anim->frameIndex;
        if (anim->frames) {
            if (anim->frameIndex >= std::strlen(anim->frames)) anim->frameIndex = 0;
            MatAnim_SetFrame(anim, static_cast<u32>(anim->frames[anim->frameIndex] - '0'));
        } else if (anim->framesWide) {
            if (2 * anim->frameIndex + 1 >= std::strlen(anim->framesWide)) anim->frameIndex = 0;
            const char* pair = anim->framesWide + 2 * anim->frameIndex;
            MatAnim_SetFrame(anim, static_cast<u32>((pair[0] - '0') * 10 + (pair[1] - '0')));
        }
    });
}

void MatAnim_Release(Material* material) {
    ForEach(state.anims, [material](void* block) {
        auto* anim = static_cast<MatAnim*>(block);
        if (anim->material != material) return;
        MatAnim_SetFrame(anim, 0);
        FreeAnim(anim);
    });
}

void MatAnim_SetupMaterial(Mesh* mesh, Material* material, const char* surfaceText) {
    if (!surfaceText) return;
    if (const char* seq = std::strstr(surfaceText, "SEQ:"); seq && Mesh_GetSequenceSwitch()) {
        SetupSequence(mesh, material, seq + 4);
    }
    if (const char* env = std::strstr(surfaceText, "ENV:")) SetupEnvironmentMap(mesh, material, env + 4);
}

// Both names are kept as texture names (without folder and extension), the
// names by which meshes read their textures: a swap registered from the
// file names of a sequence's frames ("BlazePaint0.png") applies to them.
void Mesh_AddTextureSwap(const char* from, const char* to) {
    if (!from || !to) return;
    char fromName[sizeof(Swap::from)], toName[sizeof(Swap::to)];
    MeshTexture_Name(fromName, sizeof fromName, from);
    MeshTexture_Name(toName, sizeof toName, to);
    for (u32 i = 0; i < state.swapCount; ++i) {
        if (strcasecmp(state.swaps[i].from, fromName) == 0) {
            Fmt_Copy(state.swaps[i].to, toName);
            return;
        }
    }
    if (state.swapCount == MATANIM_MAX_SWAPS) return;
    Fmt_Copy(state.swaps[state.swapCount].from, fromName);
    Fmt_Copy(state.swaps[state.swapCount].to, toName);
    ++state.swapCount;
}

void Mesh_ClearTextureSwaps() {
    for (Swap& swap : state.swaps) swap = Swap{};
    state.swapCount = 0;
}

const char* Mesh_SwapTextureName(const char* name) {
    for (u32 i = 0; i < state.swapCount; ++i) {
        if (strcasecmp(state.swaps[i].from, name) == 0) return state.swaps[i].to;
    }
    return name;
}
