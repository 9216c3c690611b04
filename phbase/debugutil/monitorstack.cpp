/*
 * Builds and walks a tree of monitors addressed by paths. getMonitor enters the directory part of
 * a path, finds or makes the leaf there, and leaves again; enterPath does the same walk but stays
 * until leavePath. The top of the node stack is where relative paths start, so each enterPath
 * needs its own leavePath. The tree owns its nodes and monitors, and clears the callers' cached
 * pointers when it goes.
 */
#include "phbase/debugutil/monitorstack.h"

#include <cstring>

#include "phbase/system/singletonregistry.h"

namespace {
PhysicsRoot* g_monitorStack = nullptr;
}

MonitorStack::Counters MonitorStack::counters;

MonitorStack::MonitorStack() : m_root(nullptr, MONITOR_LABEL, nullptr) {
    // The counters are static and outlive a tree, so each new one starts them from zero.
    counters = Counters{};
    m_nodeStack.pushBack(&m_root);
    m_factory = phNew<MonitorFactory>(MEMCLASS_GENERAL);
}

// Walks the tree with an explicit stack instead of recursion. The root is a member and has no
// monitor, so the walk starts at its children.
MonitorStack::~MonitorStack() {
    MonitorNode* inlineStack[128];
    PhysicsArray<MonitorNode*> pending(inlineStack, 128);
    for (MonitorNode* c = m_root.m_firstChild; c; c = c->m_nextSibling) pending.pushBack(c);
    while (!pending.isEmpty()) {
        MonitorNode* node = pending.back();
        pending.popBack();
        delete node->m_monitor;
        for (Monitor** word : node->m_cacheWords) *word = nullptr;
        // The children must be queued before their parent, which holds the links to them, is
        // deleted.
        for (MonitorNode* c = node->m_firstChild; c; c = c->m_nextSibling) pending.pushBack(c);
        delete node;
    }
    delete m_factory;
}

MonitorStack* MonitorStack::getInstance() { return SingletonRegistry::obtain<MonitorStack>(g_monitorStack); }

MonitorNode* MonitorStack::findChild(MonitorNode* node, const char* name, i32 length) const {
    for (MonitorNode* c = node->m_firstChild; c; c = c->m_nextSibling)
        if (c->m_monitor && c->m_monitor->hasName(name, length)) return c;
    return nullptr;
}

// Appends at the end, so siblings stay in order of creation. Following the address of each link
// makes an empty list no special case.
MonitorNode* MonitorStack::makeChild(MonitorNode* node, const char* name, i32 length, int type) {
    Monitor* monitor = m_factory->createMonitor(name, length, &m_filter, type);
    if (!monitor) return nullptr;
    MonitorNode* child = phNew<MonitorNode>(MEMCLASS_BUFFER, monitor, type, node);
    MonitorNode** link = &node->m_firstChild;
    while (*link) link = &(*link)->m_nextSibling;
    *link = child;
    return child;
}

// From any node, "/a//b/../c" goes to the root, a, b, back to a, then c: empty parts and "." are
// skipped, and ".." at the root stays there. Missing parts are made as labels.
void MonitorStack::enterRange(const char* begin, const char* end) {
    MonitorNode* node = m_nodeStack.back();
    const char* p = begin;
    if (p < end && *p == '/') {
        node = &m_root;
        ++p;
    }
    while (p < end) {
        const char* slash = p;
        while (slash < end && *slash != '/') ++slash;
        i32 length = static_cast<i32>(slash - p);
        if (length == 2 && p[0] == '.' && p[1] == '.') {
            if (node->m_parent) node = node->m_parent;
        } else if (length > 0 && !(length == 1 && p[0] == '.')) {
            MonitorNode* child = findChild(node, p, length);
            if (!child) child = makeChild(node, p, length, MONITOR_LABEL);
            node = child;
        }
        p = slash < end ? slash + 1 : end;
    }
    // One push for the whole path, whatever its depth, so one leavePath undoes it.
    m_nodeStack.pushBack(node);
}

void MonitorStack::enterPath(const char* path) { enterRange(path, path + std::strlen(path)); }

void MonitorStack::leavePath() {
    if (m_nodeStack.getSize() > 1) m_nodeStack.popBack();
}

Monitor* MonitorStack::getMonitor(const char* path, Monitor** cacheWord, int type) {
    const char* leaf = path;
    const char* lastSlash = std::strrchr(path, '/');
    if (lastSlash) {
        // "/name" looks in the root itself.
        enterRange(path, lastSlash == path ? path + 1 : lastSlash);
        leaf = lastSlash + 1;
    }
    i32 length = static_cast<i32>(std::strlen(leaf));
    MonitorNode* current = m_nodeStack.back();
    MonitorNode* node = findChild(current, leaf, length);
    // The type matters only here; a monitor that already exists keeps its own.
    if (!node) node = makeChild(current, leaf, length, type);
    // Registers the address only; storing the monitor in the word is left to the caller.
    if (node && cacheWord) node->m_cacheWords.pushBack(cacheWord);
    if (lastSlash) leavePath();
    return node ? node->m_monitor : nullptr;
}
