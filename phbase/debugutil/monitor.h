#pragma once
// Monitors: named values that statistics and timers add to, kept per frame
// and printed on request. The factory makes the seven types.
#include "base/types.h"
#include "phbase/container/physicsarray.h"
#include "phbase/object/physicsroot.h"

class OutputStream;

using MonitorIdList = PhysicsArray<u32>;

enum MonitorType {
    MONITOR_LABEL = 0,
    MONITOR_AVERAGE = 1,
    MONITOR_INTEGER = 2,
    MONITOR_EXTREMES = 3,       // reset every frame
    MONITOR_EXTREMES_KEPT = 4,  // kept across frames
    MONITOR_HISTORY = 5,
    MONITOR_TIMER = 6,
};

// Accepts an id when the id is 0, when the filter is empty, or when the id is
// listed; a list when it or the filter is empty, or when any of its ids is
// listed.
class IdFilter : public PhysicsRoot {
public:
    void add(u32 id) { m_ids.pushBack(id); }
    bool accepts(u32 id) const;
    bool acceptsList(const MonitorIdList& ids) const;

private:
    PhysicsArray<u32> m_ids;
};

// A monitor name: up to 15 characters inline, longer ones in grown storage.
class MonitorName {
public:
    explicit MonitorName(const char* text);
    MonitorName(const char* text, i32 length);
    MonitorName(const MonitorName&) = delete;
    MonitorName& operator=(const MonitorName&) = delete;

    const char* c_str() const { return m_text.data(); }
    bool equals(const char* text, i32 length) const;

private:
    void assign(const char* text, i32 length);

    char m_inline[16];
    PhysicsArray<char> m_text{m_inline, sizeof m_inline};
};

class Monitor : public PhysicsRoot {
public:
    Monitor(const char* name, i32 nameLength, const IdFilter* filter) : m_name(name, nameLength), m_filter(filter) {}

    // No step of the game uses addList, addInt or getAverage; tests do.
    virtual void addList(f32 x, const MonitorIdList& ids);
    virtual void addInt(i32 x, u32 id) { add(static_cast<f32>(x), id); }
    virtual void add(f32 x, u32 id);
    // No step of the game reads it (print-outs format the sum and count
    // themselves); tests do.
    virtual f32 getAverage() const { return m_value / static_cast<f32>(m_count); }
    virtual void clear() { endFrame(); }
    virtual void endFrame() {
        m_value = 0.0f;
        m_count = 0;
    }
    // No step of the game uses this; tests do.
    virtual void print(OutputStream& stream) const;

    const char* getName() const { return m_name.c_str(); }
    bool hasName(const char* text, i32 length) const { return m_name.equals(text, length); }
    // No step of the game uses this; tests do.
    f32 getValue() const { return m_value; }
    i32 getCount() const { return m_count; }

protected:
    bool accepts(u32 id) const { return !m_filter || m_filter->accepts(id); }
    bool acceptsList(const MonitorIdList& ids) const { return !m_filter || m_filter->acceptsList(ids); }

    MonitorName m_name;
    f32 m_value = 0.0f;
    i32 m_count = 0;
    const IdFilter* m_filter;
};

class AverageMonitor : public Monitor {
public:
    using Monitor::Monitor;
    void print(OutputStream& stream) const override;
};

class IntegerMonitor : public Monitor {
public:
    using Monitor::Monitor;
    void print(OutputStream& stream) const override;
};

// The last value, the sum and the extremes with the ids that produced them.
class ExtremesMonitor : public Monitor {
public:
    ExtremesMonitor(const char* name, i32 nameLength, const IdFilter* filter, bool keptAcrossFrames);

    void addList(f32 x, const MonitorIdList& ids) override;
    void add(f32 x, u32 id) override;
    void clear() override;
    void endFrame() override;
    void print(OutputStream& stream) const override;

    // No step of the game uses these; tests do.
    f32 getMinimum() const { return m_minimum; }
    f32 getMaximum() const { return m_maximum; }
    const MonitorIdList& getMinimumIds() const { return m_minimumIds; }
    const MonitorIdList& getMaximumIds() const { return m_maximumIds; }

private:
    void reset();
    void record(f32 x);

    bool m_keptAcrossFrames;
    f32 m_last = 0.0f;
    f32 m_sum = 0.0f;
    f32 m_minimum = 0.0f;
    f32 m_maximum = 0.0f;
    MonitorIdList m_minimumIds;
    MonitorIdList m_maximumIds;
    i32 m_adds = 0;
};

// The values of the last frames in a ring of 60.
class HistoryMonitor : public Monitor {
public:
    static constexpr i32 RING_SIZE = 60;

    using Monitor::Monitor;
    void clear() override;
    void endFrame() override;
    void print(OutputStream& stream) const override;

    // No step of the game uses this; tests do.
    i32 getSampleCount() const { return (m_write - m_start + RING_SIZE) % RING_SIZE; }

protected:
    struct Summary {
        f32 mean;
        f32 minimum;
        f32 maximum;
    };
    // Mean, minimum and maximum of the ring; emptyMinimum when it holds none.
    Summary summarize(f32 emptyMinimum) const;

    f32 m_ring[RING_SIZE] = {};
    i32 m_write = 0;
    i32 m_start = 0;
};

// A history of timer ticks, printed in milliseconds.
class TimerMonitor : public HistoryMonitor {
public:
    using HistoryMonitor::HistoryMonitor;
    void print(OutputStream& stream) const override;
};

class MonitorFactory : public PhysicsRoot {
public:
    // An unknown type is reported as an error, which stops the program.
    Monitor* createMonitor(const char* name, i32 nameLength, const IdFilter* filter, int type);
};
