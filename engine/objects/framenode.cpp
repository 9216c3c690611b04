/*
 * Keeps frame nodes in a block pool, links them into trees through parent, first-child and sibling
 * pointers, and stores their names back to back in one shared text buffer. FrameNode_Init makes
 * the pool that creation and destruction use, and FrameNode_Shutdown empties and releases it.
 * Attaching, moving and destroying a node go through Unlink, which keeps the sibling lists whole.
 * Nodes refer to names by offset, so the buffer can move when it grows and can be rebuilt without
 * the texts of destroyed nodes. Subtree walks follow the links instead of recursing, so depth
 * costs no call stack.
 */
#include "engine/objects/framenode.h"

#include <cstring>
#include <vector>

#include "base/format.h"
#include "engine/core/blockpool.h"
#include "engine/core/hash.h"
#include "engine/core/memory.h"

namespace {

constexpr u32 kNameStep = 1024;
constexpr u32 kNamedDestroysBeforeCompaction = 1000;

// All node names, each null-terminated, addressed by offset.
struct NameStore {
    char* text = nullptr;
    u32 capacity = 0;
    u32 length = 0;
    u32 namedDestroys = 0;
};

BlockPool* g_pool = nullptr;
NameStore g_names;

// The offset of the appended text, or FRAMENODE_NO_NAME when it does not fit.
u32 AppendName(NameStore* store, const char* name) {
    size_t size = std::strlen(name) + 1;
    // The size counts the terminator. Testing against the room left in 32 bits keeps the sum below
    // from wrapping around.
    if (size > 0xFFFFFFFFu - store->length) return FRAMENODE_NO_NAME;
    u32 needed = store->length + static_cast<u32>(size);
    if (needed > store->capacity) {
        // Counted in 64 bits so that the rounding up cannot wrap. With 1024 bytes held and 1030
        // needed, one step gives 2048.
        u64 capacity = store->capacity;
        while (capacity < needed) capacity += kNameStep;
        if (capacity > 0xFFFFFFFFu) return FRAMENODE_NO_NAME;
        // The store's fields change only after the allocation succeeds. The text may move here, so
        // a pointer into it does not outlive an append.
        char* grown = static_cast<char*>(Mem_ReallocAligned(store->text, 4, static_cast<u32>(capacity)));
        if (!grown) return FRAMENODE_NO_NAME;
        store->text = grown;
        store->capacity = static_cast<u32>(capacity);
    }
    u32 offset = store->length;
    std::memcpy(store->text + offset, name, size);
    store->length = needed;
    return offset;
}

// Pool callback of the compaction: context is the previous text, and the node's offset still
// refers to it until the append returns the new one.
u32 CopyNameInto(void* block, void* context) {
    FrameNode* node = static_cast<FrameNode*>(block);
    if (node->nameOffset != FRAMENODE_NO_NAME) {
        const char* old = static_cast<const char*>(context);
        node->nameOffset = AppendName(&g_names, old + node->nameOffset);
    }
    return 0;
}

u32 DestroyBlock(void* block, void*) {
    FrameNode_Destroy(static_cast<FrameNode*>(block));
    return 0;
}

// A node without a previous sibling is its parent's first child, so the parent's head pointer has
// to move on. The node's own children stay attached to it.
void Unlink(FrameNode* node) {
    if (node->prevSibling) node->prevSibling->nextSibling = node->nextSibling;
    else if (node->parent) node->parent->firstChild = node->nextSibling;
    if (node->nextSibling) node->nextSibling->prevSibling = node->prevSibling;
    node->parent = node->prevSibling = node->nextSibling = nullptr;
}

// Climbs from node to its root, so the cost is the depth and not the size of the subtree. The root
// counts as part of its own subtree, and a null node gives false.
bool IsInSubtree(const FrameNode* node, const FrameNode* root) {
    for (; node; node = node->parent)
        if (node == root) return true;
    return false;
}

// Pre-order successor of n within root's subtree, skipping n's children when
// descend is false; null at the end of the subtree.
template <typename Node>
Node* NextInSubtree(Node* n, const FrameNode* root, bool descend) {
    // Without a child to enter, the walk climbs until an ancestor has a next sibling. It stops at
    // root before looking at root's siblings, which lie outside the subtree.
    if (descend && n->firstChild) return n->firstChild;
    while (n != root && !n->nextSibling) n = n->parent;
    return n == root ? nullptr : n->nextSibling;
}

}  // namespace

BlockPool* FrameNode_Init() {
    if (!g_pool) g_pool = BlockPool_Create(sizeof(FrameNode), 4);
    return g_pool;
}

u32 FrameNode_Shutdown() {
    if (!g_pool) return 0;
    // Destroying a node still uses the pool and the name store, so both are released only
    // afterwards.
    BlockPool_Iterate(g_pool, DestroyBlock, nullptr);
    u32 result = BlockPool_Release(g_pool);
    g_pool = nullptr;
    Mem_FreeAligned(g_names.text);
    g_names = NameStore();
    return result;
}

BlockPool* FrameNode_GetPool() { return g_pool; }

FrameNode* FrameNode_Create(FrameNode* parent) {
    FrameNode* node = static_cast<FrameNode*>(BlockPool_Alloc(g_pool));
    if (!node) return nullptr;
    // The links, flags, hash and mesh are not set here, and Attach reads the links, so the pool
    // has to hand out zeroed blocks. The name offset needs its own value because 0 is a valid
    // offset.
    Matrix4_Identity(&node->local);
    Matrix4_Identity(&node->world);
    node->nameOffset = FRAMENODE_NO_NAME;
    FrameNode_Attach(node, parent);
    FrameNode_SetAlpha(node, 1.0f);
    return node;
}

void FrameNode_Destroy(FrameNode* node) {
    if (!node) return;
    while (FrameNode* child = node->firstChild) Unlink(child);
    // Only named nodes count. The old count is compared, so the 1002nd named destroy since the
    // last compaction, which sees 1001, starts the next one.
    if (node->nameOffset != FRAMENODE_NO_NAME && g_names.namedDestroys++ > kNamedDestroysBeforeCompaction)
        FrameNode_CompactNames();
    node->nameOffset = FRAMENODE_NO_NAME;
    node->nameHash = 0;
    // Must come before the block is freed, or the parent and siblings would keep pointing at it.
    Unlink(node);
    BlockPool_Free(g_pool, node);
}

void FrameNode_DestroyRef(FrameNode** held) {
    if (!held || !*held) return;
    FrameNode_Destroy(*held);
    *held = nullptr;
}

void FrameNode_SetName(FrameNode* node, const char* name) {
    if (!node) return;
    if (!name) {
        node->nameOffset = FRAMENODE_NO_NAME;
        node->nameHash = 0;
        return;
    }
    node->nameHash = Hash_String(name, 0, 1);
    // A new name is always appended. The earlier text stays in the store, unreferenced, until a
    // compaction drops it.
    node->nameOffset = AppendName(&g_names, name);
}

u32 FrameNode_GetName(const FrameNode* node, char* out, u32 capacity) {
    if (!out || capacity == 0) return 0;
    // Emptied first, so the caller has a terminated text even when 0 is returned.
    out[0] = '\0';
    if (!node || node->nameOffset == FRAMENODE_NO_NAME) return 0;
    Fmt_Copy(out, capacity, g_names.text + node->nameOffset);
    return 1;
}

u32 FrameNode_GetNameHash(const FrameNode* node) { return node ? node->nameHash : 0; }

FrameNode* FrameNode_FindByName(FrameNode* root, const char* name) {
    if (!root || !name) return nullptr;
    u32 hash = Hash_String(name, 0, 1);
    // Unnamed nodes carry hash 0, so searching for 0 would return the first unnamed node.
    if (hash == 0) return nullptr;
    for (FrameNode* n = root; n; n = NextInSubtree(n, root, true))
        if (n->nameHash == hash) return n;
    return nullptr;
}

void FrameNode_CompactNames() {
    g_names.namedDestroys = 0;
    if (!g_pool) return;
    // The old text is set aside and the store emptied before the nodes append their names again,
    // and it is freed only after the last copy. If "door" at 0 is gone and "gate" sits at 5,
    // "gate" moves to 0.
    char* old = g_names.text;
    g_names.text = nullptr;
    g_names.capacity = g_names.length = 0;
    BlockPool_Iterate(g_pool, CopyNameInto, old);
    Mem_FreeAligned(old);
}

Mesh* FrameNode_GetMesh(const FrameNode* node) { return node ? node->mesh : nullptr; }

void FrameNode_SetMesh(FrameNode* node, Mesh* mesh) {
    if (node) node->mesh = mesh;
}

void FrameNode_SetOwner(FrameNode* node, GameObject* owner) {
    if (node) node->owner = owner;
}

FrameNode* FrameNode_GetParent(const FrameNode* node) { return node ? node->parent : nullptr; }

void FrameNode_Attach(FrameNode* node, FrameNode* parent) {
    // A parent inside the node's own subtree would close a loop and the walks would not end. A
    // null parent passes the test and leaves the node a root.
    if (!node || IsInSubtree(parent, node)) return;
    Unlink(node);
    if (parent) {
        node->parent = parent;
        node->nextSibling = parent->firstChild;
        if (parent->firstChild) parent->firstChild->prevSibling = node;
        parent->firstChild = node;
    }
    FrameNode_MarkDirty(node);
}

FrameNode* FrameNode_SetFlags(FrameNode* node, u32 bits, u32 on) {
    if (!node) return nullptr;
    node->flags = on ? node->flags | bits : node->flags & ~bits;
    return node;
}

FrameNode* FrameNode_SetHidden(FrameNode* node, u32 on) { return FrameNode_SetFlags(node, FRAMENODE_HIDDEN, on); }

// An explicit stack of the siblings still to visit keeps deep hierarchies off
// the call stack; each next sibling is read before its node is visited.
void FrameNode_ForEach(FrameNode* node, FrameNodeFunction function, void* context) {
    if (!node || !function) return;
    function(node, context);
    std::vector<FrameNode*> pending;
    FrameNode* child = node->firstChild;
    for (;;) {
        if (child) {
            // Read before the call because the function may unlink the child, which clears its
            // sibling pointer.
            FrameNode* next = child->nextSibling;
            function(child, context);
            // A null sibling is pushed too; when popped it just leads to the next entry.
            pending.push_back(next);
            child = child->firstChild;
        } else if (!pending.empty()) {
            child = pending.back();
            pending.pop_back();
        } else {
            break;
        }
    }
}

void FrameNode_SetAlpha(FrameNode* node, f32 alpha) {
    // Overwrites the alpha of every node below as well; 0.5 is stored as 127.5.
    for (FrameNode* n = node; n; n = NextInSubtree(n, node, true)) n->alpha = alpha * 255.0f;
}

u32 FrameNode_IsAnyCulled(const FrameNode* node) {
    for (const FrameNode* n = node; n; n = NextInSubtree(n, node, true))
        if (n->flags & FRAMENODE_CULLED) return 1;
    return 0;
}

void FrameNode_MarkDirty(FrameNode* node) {
    // A node already dirty is taken to have a marked subtree, so moving it repeatedly before the
    // next update costs one walk.
    if (!node || (node->flags & FRAMENODE_DIRTY)) return;
    node->flags |= FRAMENODE_DIRTY;
    for (FrameNode* n = node->firstChild; n;) {
        // Read before the flag is set on the next line; afterwards the test would always find the
        // node dirty and no children would be entered.
        bool descend = !(n->flags & FRAMENODE_DIRTY);
        n->flags |= FRAMENODE_DIRTY;
        n = NextInSubtree(n, node, descend);
    }
}
