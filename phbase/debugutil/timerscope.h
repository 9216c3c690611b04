#pragma once
// A timed section: starts the timer monitor at path (relative to the current
// monitor node, looked up on first use and kept in the caller's static word)
// and stops it when the scope ends. Scopes nest strictly.
#include "phbase/debugutil/monitorstack.h"

class TimerScope {
public:
    TimerScope(const char* path, Monitor** cacheWord) : m_stack(MonitorStack::getInstance()) {
        if (!*cacheWord) *cacheWord = m_stack->getMonitor(path, cacheWord, MONITOR_TIMER);
        ++MonitorStack::counters.b;
        m_stack->startTimer(*cacheWord);
    }
    ~TimerScope() { m_stack->stopTimer(); }

    TimerScope(const TimerScope&) = delete;
    TimerScope& operator=(const TimerScope&) = delete;

private:
    MonitorStack* m_stack;
};
