/*
 * Loads a compiled configuration file whole into a doubly linked list of nodes in file order,
 * where only each node's depth records the tree. Keys and values sit in one string block owned by
 * a context record, which is found again from any node by walking back to the first. A lookup
 * joins section, sub-section and key into a path, hashes its parts and matches them against stored
 * depths and hashes. Cfg_Init must run before Cfg_Open, which fails without the pools.
 */
#include "engine/core/config.h"

#include <cstdarg>
#include <cstring>

#include "base/format.h"
#include "engine/core/datacache.h"
#include "engine/core/filesys.h"
#include "engine/core/fsstream.h"
#include "engine/core/hash.h"
#include "engine/core/memory.h"
#include "engine/core/tokenize.h"

namespace {

constexpr u32 kMaxPathParts = 100;
constexpr u32 kKeyCapacity = 1024;
constexpr u32 kPathCapacity = 4096;

// State of one open file, kept outside the nodes so that a plain node pointer can serve as the
// handle. Pool blocks come zeroed, so a new file starts without a section.
struct ConfigContext {
    ConfigNode* first;
    char* strings;  // every text of the file, zero-filled, as large as the file
    char section[CFG_NAME_CAPACITY];
    char subSection[CFG_NAME_CAPACITY];
    // Set when a name did not fit, so that lookups fail instead of searching from the wrong level.
    bool sectionTooLong;
    bool subSectionTooLong;
};

BlockPool* nodePool = nullptr;
BlockPool* contextPool = nullptr;

// Any node of the file will do as the handle. The cost is a walk back to the first node plus a
// scan of the open files.
ConfigContext* FindContext(ConfigNode* node) {
    if (!node || !contextPool) return nullptr;
    while (node->previous) node = node->previous;
    auto isOwner = [](void* block, void* first) -> u32 {
        return static_cast<ConfigContext*>(block)->first == first ? 1 : 0;
    };
    return static_cast<ConfigContext*>(BlockPool_Iterate(contextPool, isOwner, node));
}

void FreeNodes(ConfigNode* node) {
    while (node) {
        ConfigNode* next = node->next;
        BlockPool_Free(nodePool, node);
        node = next;
    }
}

// Null clears the name and the flag. A name that is too long is stored as "" with the flag set;
// 1,023 characters still fit.
void SetName(char* name, bool* tooLong, const char* text) {
    *tooLong = text && std::strlen(text) >= CFG_NAME_CAPACITY;
    Fmt_Copy(name, CFG_NAME_CAPACITY, text && !*tooLong ? text : "");
}

// Reads the records that fill size bytes of the stream, checking every
// length against what is left before anything is copied.
ConfigNode* ReadNodes(Stream* stream, u32 size, char* strings) {
    ConfigNode* first = nullptr;
    ConfigNode* last = nullptr;
    u64 remaining = size;
    // remaining counts file bytes, used counts bytes of the string block. Key "abc" with value "1"
    // takes 4 + 8 + 4 + 4 + 4 + 4 = 28 bytes of file but only 4 + 2 = 6 of strings, so a block as
    // large as the file suffices.
    u32 used = 0;
    auto fail = [&first]() -> ConfigNode* {
        FreeNodes(first);
        return nullptr;
    };
    while (remaining > 0) {
        u32 keyLength, valueLength, depth, hash;
        if (remaining < 4 || !Fs_ReadInt32(stream, &keyLength)) return fail();
        remaining -= 4;
        const u64 keyBytes = Fs_PaddedStringBytes(keyLength);
        // The 12 bytes are the hash, value length and depth words that must still follow the key.
        if (keyBytes + 12 > remaining) return fail();
        auto* node = static_cast<ConfigNode*>(BlockPool_Alloc(nodePool));
        if (!node) return fail();
        // The node is linked before its texts are read, so that fail() frees it along with the
        // earlier ones.
        node->previous = last;
        if (last) last->next = node;
        else first = node;
        last = node;

        node->key = strings + used;
        if (!Fs_ReadString(stream, node->key, size - used, keyLength)) return fail();
        used += keyLength + 1;
        remaining -= keyBytes;
        if (!Fs_ReadInt32(stream, &hash) || !Fs_ReadInt32(stream, &valueLength)) return fail();
        remaining -= 8;
        const u64 valueBytes = Fs_PaddedStringBytes(valueLength);
        // The 4 bytes are the depth word that closes the record.
        if (valueBytes + 4 > remaining) return fail();
        node->value = strings + used;
        if (!Fs_ReadString(stream, node->value, size - used, valueLength)) return fail();
        used += valueLength + 1;
        remaining -= valueBytes;
        if (!Fs_ReadInt32(stream, &depth)) return fail();
        remaining -= 4;
        node->keyHash = hash;
        node->depth = depth;
    }
    return first;
}

// The key path below the current section and sub-section; false when it
// does not fit or a current name was too long.
bool BuildPath(const ConfigContext* context, const char* key, char* path, u32 capacity) {
    if (context->sectionTooLong || context->subSectionTooLong) return false;
    const char* parts[3];
    u32 count = 0;
    if (context->section[0]) parts[count++] = context->section;
    if (context->subSection[0]) parts[count++] = context->subSection;
    parts[count++] = key;
    u64 length = 0;
    // Measured before joining, because a cut path could name a different node. "a", "b" and "key"
    // give 1 + 3 + 5 = 9 characters, the length of "a::b::key".
    for (u32 i = 0; i < count; ++i) length += std::strlen(parts[i]) + (i ? 2 : 0);
    if (length + 1 > capacity) return false;
    path[0] = '\0';
    for (u32 i = 0; i < count; ++i) {
        if (i) Fmt_Append(path, capacity, "::");
        Fmt_Append(path, capacity, parts[i]);
    }
    return true;
}

// Whether the nodes before a candidate of depth n - 1 name the parts 0 .. n - 2.
bool AncestorsMatch(const ConfigNode* candidate, const u32* hashes, u32 n) {
    // Walking back through depth-first records, the first node one level up is the parent, the
    // next one two levels up the grandparent. For n = 3 the nearest depth 1 node must match
    // hashes[1], then the nearest depth 0 node hashes[0]. For n = 1 depth starts at -1 and the
    // match holds at once.
    i64 depth = static_cast<i64>(n) - 2;
    for (const ConfigNode* node = candidate->previous; node && depth >= 0; node = node->previous) {
        if (node->depth != depth) continue;
        if (node->keyHash != hashes[depth]) return false;
        --depth;
    }
    return depth < 0;
}

}  // namespace

void Cfg_Init() {
    if (!nodePool) nodePool = BlockPool_Create(sizeof(ConfigNode), 0);
    if (!contextPool) contextPool = BlockPool_Create(sizeof(ConfigContext), 0);
}

BlockPool* Cfg_GetNodePool() { return nodePool; }

BlockPool* Cfg_GetContextPool() { return contextPool; }

ConfigFile* Cfg_Open(const char* name) {
    if (!nodePool || !contextPool) return nullptr;
    char path[256];
    if (!Cache_MakePath(path, sizeof(path), name, 0, "cfb")) return nullptr;
    const u32 size = Fs_GetFileSize(path, 1);
    if (size == 0) return nullptr;
    Stream* stream = Fs_OpenStream(path, "r");
    if (!stream) return nullptr;
    auto* strings = static_cast<char*>(Mem_CallocAligned(size, 4));
    ConfigNode* first = strings ? ReadNodes(stream, size, strings) : nullptr;
    Fs_CloseStream(stream);
    auto* context = first ? static_cast<ConfigContext*>(BlockPool_Alloc(contextPool)) : nullptr;
    // One exit covers a failed string block, bad records and a failed context; FreeNodes accepts
    // null.
    if (!context) {
        FreeNodes(first);
        Mem_FreeAligned(strings);
        return nullptr;
    }
    context->first = first;
    context->strings = strings;
    return first;
}

void Cfg_Close(ConfigFile* cfg) {
    if (!cfg) return;
    // The context is looked up first, since the search follows links of the nodes freed below.
    if (ConfigContext* context = FindContext(cfg)) {
        Mem_FreeAligned(context->strings);
        BlockPool_Free(contextPool, context);
    }
    if (cfg->previous) cfg->previous->next = nullptr;
    FreeNodes(cfg);
}

void Cfg_SetSection(ConfigFile* cfg, const char* name) {
    if (ConfigContext* context = FindContext(cfg)) SetName(context->section, &context->sectionTooLong, name);
}

void Cfg_SetSubSection(ConfigFile* cfg, const char* name) {
    if (ConfigContext* context = FindContext(cfg))
        SetName(context->subSection, &context->subSectionTooLong, name);
}

const char* Cfg_MakeKey(const char* first, ...) {
    static char key[kKeyCapacity];
    key[0] = '\0';
    u64 length = 0;
    va_list args;
    va_start(args, first);
    u32 index = 0;
    for (const char* part = first; part; part = va_arg(args, const char*), ++index) {
        length += std::strlen(part) + (index ? 2 : 0);
        // A key that does not fit becomes "" rather than a shortened one; leaving by break still
        // reaches va_end.
        if (length + 1 > sizeof(key)) {
            key[0] = '\0';
            break;
        }
        if (index) Fmt_Append(key, sizeof(key), "::");
        Fmt_Append(key, sizeof(key), part);
    }
    va_end(args);
    return key;
}

ConfigNode* Cfg_FindNode(ConfigFile* cfg, const char* key) {
    ConfigContext* context = FindContext(cfg);
    if (!context || !key) return nullptr;
    char path[kPathCapacity];
    if (!BuildPath(context, key, path, sizeof(path))) return nullptr;
    char* parts[kMaxPathParts];
    // The key may itself contain "::": section "s" with key "a::b" gives three parts and looks for
    // b at depth 2.
    const u32 n = Str_Tokenize(path, parts, kMaxPathParts, "::", 1);
    // The count can exceed the array when the path has too many parts, so it is checked before
    // parts is read.
    if (n == 0 || n > kMaxPathParts) return nullptr;
    u32 hashes[kMaxPathParts];
    for (u32 i = 0; i < n; ++i) hashes[i] = Hash_String(parts[i], 1, 1);
    for (ConfigNode* node = context->first; node; node = node->next) {
        // Depth and last hash are compared before the costlier walk through the ancestors. A node
        // whose stored hash is 0 is never found.
        if (node->depth != n - 1 || node->keyHash == 0 || node->keyHash != hashes[n - 1]) continue;
        if (AncestorsMatch(node, hashes, n)) return node;
    }
    return nullptr;
}

ConfigNode* Cfg_GetFirstChild(ConfigFile* cfg, const char* key) {
    ConfigNode* node = Cfg_FindNode(cfg, key);
    // In depth-first order a first child comes directly after its parent, so one look ahead is
    // enough.
    return node && node->next && node->next->depth > node->depth ? node->next : nullptr;
}

ConfigNode* Cfg_GetNextSibling(ConfigNode* node) {
    if (!node) return nullptr;
    for (ConfigNode* next = node->next; next; next = next->next) {
        if (next->depth == node->depth) return next;
        // A shallower node ends the parent's subtree, while deeper ones are descendants to step
        // over. With depths 1, 2, 2, 1 the first node's sibling is the fourth.
        if (next->depth < node->depth) return nullptr;
    }
    return nullptr;
}

const char* Cfg_GetNodeKey(const ConfigNode* node) { return node ? node->key : nullptr; }

u32 Cfg_GetNodeHash(const ConfigNode* node) { return node ? node->keyHash : 0; }
