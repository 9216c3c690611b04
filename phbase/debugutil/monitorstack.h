#pragma once
// The monitor tree and the timer scopes. Monitors are addressed by
// '/'-separated paths; a leading '/' starts at the root, otherwise at the
// current node (the top of the node stack). Call sites look a monitor up once
// and keep it in a static word; the tree clears every such word when it is
// destroyed, so that the sites look their monitor up again after a restart.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/debugutil/clock.h"
#include "phbase/debugutil/monitor.h"
#include "phbase/object/physicsroot.h"

class MonitorNode : public PhysicsRoot {
public:
    MonitorNode(Monitor* monitor, int type, MonitorNode* parent) : m_monitor(monitor), m_parent(parent), m_type(type) {}

    Monitor* getMonitor() const { return m_monitor; }
    // No step of the game uses this; tests do.
    MonitorNode* getFirstChild() const { return m_firstChild; }
    MonitorNode* getNextSibling() const { return m_nextSibling; }
    // No step of the game uses these; tests do.
    MonitorNode* getParent() const { return m_parent; }
    int getType() const { return m_type; }

private:
    friend class MonitorStack;

    Monitor* m_monitor;
    Monitor** m_inlineCacheWord[1] = {};
    PhysicsArray<Monitor**> m_cacheWords{m_inlineCacheWord, 1};
    MonitorNode* m_firstChild = nullptr;
    MonitorNode* m_nextSibling = nullptr;
    MonitorNode* m_parent;
    int m_type;
};

class MonitorStack : public PhysicsRoot {
public:
    // Event counters for the timer overhead correction: A counts monitor
    // values recorded by the world step, B timer starts, C monitor path changes.
    struct Counters {
        u32 a = 0;
        u32 b = 0;
        u32 c = 0;
    };
    static Counters counters;

    MonitorStack();
    ~MonitorStack() override;

    static MonitorStack* getInstance();

    // The monitor at path, made with the given type when absent. cacheWord,
    // when given, is the caller's static word; it is cleared with the tree.
    // Null only when the type is unknown and its error report is silenced.
    Monitor* getMonitor(const char* path, Monitor** cacheWord, int type);
    void enterPath(const char* path);
    // Pops the node stack; the root always stays.
    void leavePath();

    // Inline, as each agent call of the narrowphase starts and stops one.
    void startTimer(Monitor* monitor, void* = nullptr) {
        const u32 size = static_cast<u32>(m_scopes.getSize());
        if (size + 1 > m_scopes.getCapacity()) m_scopes.reallocate(2 * (size + 1));
        m_scopes.pushBack(Scope{0, monitor, counters.c, counters.b, counters.a});
        m_scopes.back().startTicks = Clock::getTicks();
    }
    // Adds the ticks since the matching start to the timer; nothing when no
    // timer runs.
    void stopTimer() {
        if (m_scopes.isEmpty()) return;
        const u64 now = Clock::getTicks();
        const Scope& scope = m_scopes.back();
        const f32 elapsed = static_cast<f32>(now - scope.startTicks);
        const f32 overhead = static_cast<f32>(counters.a - scope.a) * costA +
                             static_cast<f32>(counters.b - scope.b) * costB +
                             static_cast<f32>(counters.c - scope.c) * costC + costScope;
        scope.monitor->add(elapsed - overhead, 0);
        m_scopes.popBack();
    }

    // No step of the game uses these; tests do.
    MonitorNode* getRoot() { return &m_root; }
    MonitorNode* getCurrentNode() const { return m_nodeStack.back(); }
    i32 getOpenTimerCount() const { return m_scopes.getSize(); }

    // Costs per counted event subtracted from every timer scope.
    f32 costC = 0.0f;
    f32 costB = 0.0f;
    f32 costScope = 0.0f;
    f32 costA = 0.0f;

private:
    struct Scope {
        u64 startTicks;
        Monitor* monitor;
        u32 c, b, a;
    };

    void enterRange(const char* begin, const char* end);
    MonitorNode* findChild(MonitorNode* node, const char* name, i32 length) const;
    MonitorNode* makeChild(MonitorNode* node, const char* name, i32 length, int type);

    MonitorNode m_root;
    PhysicsArray<MonitorNode*> m_nodeStack;
    PhysicsArray<Scope> m_scopes;
    MonitorFactory* m_factory;
    IdFilter m_filter;
};
