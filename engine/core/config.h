#pragma once
// Compiled configuration files ("cfb" in the data cache): a tree of named
// nodes with text values, read whole and queried by "::"-joined key paths
// below a current section and sub-section.
//
// File: node records up to the end, depth first. Each record: key length L,
// the key padded to 4 x ((L + 1) / 4 + 1) bytes, the key's
// Hash_String(key, 1, 1), value length V, the value padded the same way, the
// depth (0 for top-level nodes); words little-endian.
#include "base/types.h"
#include "engine/core/blockpool.h"

constexpr u32 CFG_NAME_CAPACITY = 1024;

struct ConfigNode {
    char* key;
    char* value;
    u32 depth;
    u32 keyHash;
    ConfigNode* next;
    ConfigNode* previous;
};

// An open file is its first node.
using ConfigFile = ConfigNode;

void Cfg_Init();
BlockPool* Cfg_GetNodePool();
BlockPool* Cfg_GetContextPool();

// Reads the cache file of the logical name. Null when it is missing, empty
// or not a well-formed record sequence.
ConfigFile* Cfg_Open(const char* name);
void Cfg_Close(ConfigFile* cfg);

// Null clears. A name longer than CFG_NAME_CAPACITY - 1 makes lookups fail.
void Cfg_SetSection(ConfigFile* cfg, const char* name);
void Cfg_SetSubSection(ConfigFile* cfg, const char* name);
// Joins the texts up to the null with "::" into one static buffer that the
// next call overwrites; "" when they do not fit.
const char* Cfg_MakeKey(const char* first, ...) __attribute__((sentinel));

// The first node in file order whose path of names matches section,
// sub-section and key (each compared by Hash_String(part, 1, 1)).
ConfigNode* Cfg_FindNode(ConfigFile* cfg, const char* key);

// Getters: 0 (null) when the key is missing, outputs then unchanged.
const char* Cfg_GetValue(ConfigFile* cfg, const char* key);
// Copies the value cut to capacity; a missing key empties out.
u32 Cfg_GetString(ConfigFile* cfg, const char* key, char* out, u32 capacity);
// A copy from the aligned heap that the caller frees.
char* Cfg_GetStringAlloc(ConfigFile* cfg, const char* key);
// The value's leading decimal number (0 when it has none).
u32 Cfg_GetFloat(ConfigFile* cfg, const char* key, f32* out);
// The leading decimal number truncated toward zero (saturated to 32 bits).
u32 Cfg_GetInt(ConfigFile* cfg, const char* key, i32* out);
// TRUE, YES, ON or 1 in any case give 1; a null out only tests the key.
u32 Cfg_GetBool(ConfigFile* cfg, const char* key, u32* out);
// 1, 0, or 2 for a missing key.
u32 Cfg_GetBoolOr2(ConfigFile* cfg, const char* key);
// "r:g:b" and "r:g:b:a", integers 0..255 scaled to 0..1; other part counts give 0.
u32 Cfg_GetColourRGB(ConfigFile* cfg, const char* key, f32* r, f32* g, f32* b);
u32 Cfg_GetColourRGBA(ConfigFile* cfg, const char* key, f32* r, f32* g, f32* b, f32* a);
// "r,g,b,a" or "r,g,b" (alpha 255) as bytes; other part counts give 0.
u32 Cfg_GetRGBA8(ConfigFile* cfg, const char* key, u8 out[4]);
// "x,y[,z]": x and y from the parts that exist, z only with exactly three
// parts; 1 whenever the key exists.
u32 Cfg_GetFloatPair(ConfigFile* cfg, const char* key, f32* x, f32* y, f32* z);
// Exactly two / three comma parts.
u32 Cfg_GetVector2(ConfigFile* cfg, const char* key, f32 out[2]);
u32 Cfg_GetVector3(ConfigFile* cfg, const char* key, f32 out[3]);

// The node right after the key's node when it is deeper.
ConfigNode* Cfg_GetFirstChild(ConfigFile* cfg, const char* key);
// The next node of the same depth before any shallower one.
ConfigNode* Cfg_GetNextSibling(ConfigNode* node);
const char* Cfg_GetNodeKey(const ConfigNode* node);
u32 Cfg_GetNodeHash(const ConfigNode* node);
