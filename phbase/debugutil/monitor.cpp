/*
 * Collects named values and formats them for print-out. A value passes the optional id filter, is
 * added to a running sum and count, and stays there until endFrame or clear. The plain types then
 * start again from zero, the extremes type may keep its figures across frames, and the history
 * types first move the frame's sum into a ring, from which print computes mean and range.
 */
#include "phbase/debugutil/monitor.h"

#include <cstring>

#include "phbase/debugutil/clock.h"
#include "phbase/stream/outputstream.h"
#include "phbase/system/errorreport.h"

namespace {
const char kModulePath[] = "phbase/debugutil/monitor.cpp";
}

bool IdFilter::accepts(u32 id) const { return id == 0 || m_ids.isEmpty() || m_ids.contains(id); }

bool IdFilter::acceptsList(const MonitorIdList& ids) const {
    if (ids.isEmpty() || m_ids.isEmpty()) return true;
    for (u32 id : ids)
        if (m_ids.contains(id)) return true;
    return false;
}

MonitorName::MonitorName(const char* text) { assign(text, static_cast<i32>(std::strlen(text))); }

MonitorName::MonitorName(const char* text, i32 length) { assign(text, length); }

// The text need not be terminated: a zero is appended here, so the stored size is length + 1 and
// 15 characters just fill the inline 16.
void MonitorName::assign(const char* text, i32 length) {
    m_text.clear();
    m_text.reserve(static_cast<u32>(length) + 1);
    for (i32 i = 0; i < length; ++i) m_text.pushBack(text[i]);
    m_text.pushBack('\0');
}

// The sizes are compared first, so memcmp stays within the stored text and a mere prefix does not
// match: "ab" is stored with size 3 and cannot equal "abc", which needs 4.
bool MonitorName::equals(const char* text, i32 length) const {
    return m_text.getSize() == length + 1 && std::memcmp(m_text.data(), text, static_cast<size_t>(length)) == 0;
}

void Monitor::addList(f32 x, const MonitorIdList& ids) {
    if (!acceptsList(ids)) return;
    m_value += x;
    ++m_count;
}

// A rejected value changes neither sum nor count, so it does not weigh on the average.
void Monitor::add(f32 x, u32 id) {
    if (!accepts(id)) return;
    m_value += x;
    ++m_count;
}

void Monitor::print(OutputStream& stream) const { stream.writeText(getName()); }

// Divides only for two or more values; a single value is printed as it is, and none prints dashes
// instead of dividing by zero.
void AverageMonitor::print(OutputStream& stream) const {
    if (m_count > 1)
        stream.printf("%-12s: %6.4f(%i)", getName(), static_cast<double>(m_value / static_cast<f32>(m_count)), m_count);
    else if (m_count == 1)
        stream.printf("%-12s: %-6.4f", getName(), static_cast<double>(m_value));
    else
        stream.printf("%-12s: ---", getName());
}

// The sum is kept as a float, so whole numbers are exact only up to 16777216; the cast drops any
// fraction.
void IntegerMonitor::print(OutputStream& stream) const {
    stream.printf("%-12s: %6i", getName(), static_cast<int>(m_value));
}

ExtremesMonitor::ExtremesMonitor(const char* name, i32 nameLength, const IdFilter* filter, bool keptAcrossFrames)
    : Monitor(name, nameLength, filter), m_keptAcrossFrames(keptAcrossFrames) {
    // Replaces the zero extremes of the field initialisers, against which a first value of 5 would
    // never count as a minimum.
    reset();
}

void ExtremesMonitor::reset() {
    m_value = 0.0f;
    m_count = 0;
    m_last = 0.0f;
    m_sum = 0.0f;
    // The range starts inverted, so that the first ordinary value becomes both minimum and
    // maximum.
    m_minimum = 1e17f;
    m_maximum = -1e17f;
    m_minimumIds.clear();
    m_maximumIds.clear();
    m_adds = 0;
}

void ExtremesMonitor::record(f32 x) {
    m_value += x;
    ++m_count;
    m_last = x;
    m_sum += x;
    ++m_adds;
}

void ExtremesMonitor::add(f32 x, u32 id) {
    if (!accepts(id)) return;
    record(x);
    // The strict comparison keeps the ids of the first value to reach an extreme; a later equal
    // value does not replace them.
    if (x < m_minimum) {
        m_minimum = x;
        m_minimumIds.clear();
        m_minimumIds.pushBack(id);
    }
    // Tested separately rather than as an else, because the first value sets both extremes.
    if (x > m_maximum) {
        m_maximum = x;
        m_maximumIds.clear();
        m_maximumIds.pushBack(id);
    }
}

void ExtremesMonitor::addList(f32 x, const MonitorIdList& ids) {
    if (!acceptsList(ids)) return;
    record(x);
    if (x < m_minimum) {
        m_minimum = x;
        m_minimumIds.clear();
        for (u32 id : ids) m_minimumIds.pushBack(id);
    }
    if (x > m_maximum) {
        m_maximum = x;
        m_maximumIds.clear();
        for (u32 id : ids) m_maximumIds.pushBack(id);
    }
}

// Resets in either mode. The kept type must call reset itself, as its endFrame does nothing.
void ExtremesMonitor::clear() {
    if (m_keptAcrossFrames)
        reset();
    else
        endFrame();
}

void ExtremesMonitor::endFrame() {
    if (!m_keptAcrossFrames) reset();
}

void ExtremesMonitor::print(OutputStream& stream) const {
    // Avoids a division by zero: without any adds the average prints as 0, and the range shows its
    // inverted starting values.
    i32 n = m_adds == 0 ? 1 : m_adds;
    stream.printf("%-12s: %9.3f avg: %9.3f  [%8.2f .. %8.2f]", getName(), static_cast<double>(m_last),
                  static_cast<double>(m_sum / static_cast<f32>(n)), static_cast<double>(m_minimum),
                  static_cast<double>(m_maximum));
}

// Equal indices mean an empty ring, so the old samples can stay in the array unread.
void HistoryMonitor::clear() {
    m_write = 0;
    m_start = 0;
    m_value = 0.0f;
    m_count = 0;
}

// Stores the frame's sum, then drops the oldest sample if the write index has caught up with the
// start. One slot thus stays free to tell full from empty: the 60th call wraps m_write to 0 and
// moves m_start to 1, leaving 59 samples.
void HistoryMonitor::endFrame() {
    m_ring[m_write] = m_value;
    m_write = (m_write + 1) % RING_SIZE;
    m_value = 0.0f;
    m_count = 0;
    if (m_write == m_start) m_start = (m_start + 1) % RING_SIZE;
}

HistoryMonitor::Summary HistoryMonitor::summarize(f32 emptyMinimum) const {
    Summary summary{0.0f, emptyMinimum, 0.0f};
    f32 sum = 0.0f;
    i32 samples = 0;
    for (i32 i = m_start; i != m_write; i = (i + 1) % RING_SIZE, ++samples) {
        f32 v = m_ring[i];
        sum += v;
        if (v < summary.minimum) summary.minimum = v;
        if (v > summary.maximum) summary.maximum = v;
    }
    summary.mean = sum / (samples == 0 ? 1.0f : static_cast<f32>(samples));
    return summary;
}

// The first figure is the sum of the frame still running; mean and range cover only frames already
// ended.
void HistoryMonitor::print(OutputStream& stream) const {
    const Summary summary = summarize(1e16f);
    stream.printf("%-12s: %09.5f ", getName(), static_cast<double>(m_value));
    stream.printf("avg: %09.5f", static_cast<double>(summary.mean));
    stream.printf(" (%09.5f ... %09.5f)", static_cast<double>(summary.minimum),
                  static_cast<double>(summary.maximum));
}

void TimerMonitor::print(OutputStream& stream) const {
    // Seconds per tick, worked out at the first print only, since the calibration behind it runs
    // timing loops.
    static const f32 scale = 1.0f / static_cast<f32>(Clock::getTicksPerSecond());
    const Summary summary = summarize(1e6f);
    f32 s = scale * m_ring[m_start];
    // The percentage is relative to a sixtieth of a second: 0.005 s times 6000 reads 30%, and 1/60
    // s reads 100%. The name field is four wider without the count, which takes four characters,
    // so the columns line up.
    if (m_count > 1)
        stream.printf("%-12s(%2i): %06.3f%% =  ", getName(), m_count, static_cast<double>(s * 6000.0f));
    else
        stream.printf("%-16s: %06.3f%% =  ", getName(), static_cast<double>(s * 6000.0f));
    stream.printf("%06.4f   ms ", static_cast<double>(s * 1000.0f));
    stream.printf("avg: %7.3f", static_cast<double>(summary.mean * scale * 1000.0f));
    stream.printf(" (%7.3f ... %7.3f)", static_cast<double>(summary.minimum * scale * 1000.0f),
                  static_cast<double>(summary.maximum * scale * 1000.0f));
}

// Both extremes types share one class and differ only in the last argument. The caller must delete
// the result.
Monitor* MonitorFactory::createMonitor(const char* name, i32 nameLength, const IdFilter* filter, int type) {
    switch (type) {
        case MONITOR_LABEL: return phNew<Monitor>(MEMCLASS_GENERAL, name, nameLength, filter);
        case MONITOR_AVERAGE: return phNew<AverageMonitor>(MEMCLASS_GENERAL, name, nameLength, filter);
        case MONITOR_INTEGER: return phNew<IntegerMonitor>(MEMCLASS_GENERAL, name, nameLength, filter);
        case MONITOR_EXTREMES: return phNew<ExtremesMonitor>(MEMCLASS_GENERAL, name, nameLength, filter, false);
        case MONITOR_EXTREMES_KEPT: return phNew<ExtremesMonitor>(MEMCLASS_GENERAL, name, nameLength, filter, true);
        case MONITOR_HISTORY: return phNew<HistoryMonitor>(MEMCLASS_GENERAL, name, nameLength, filter);
        case MONITOR_TIMER: return phNew<TimerMonitor>(MEMCLASS_GENERAL, name, nameLength, filter);
        default:
            ErrorReport::handlers[REPORT_SLOT_ASSERT]("Error", "createMonitor called with an unknown type", kModulePath,
                                                      __LINE__);
            // Reached only if the error handler returns; makeChild checks for this null.
            return nullptr;
    }
}
