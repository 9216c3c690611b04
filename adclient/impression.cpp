// The impression model of an inventory element: the game's per-frame
// reports become running impressions, closed into 32-byte records that are
// uploaded when the zone flushes.
#include "adclient/adclient.h"
#include "adclient/htmllog.h"
#include "adclient/objects.h"
#include "adclient/session.h"
#include "adclient/state.h"
#include "os/win32/timer.h"

namespace {

constexpr u32 kDumpAfter = 2000;          // ms without a pump while reports go on
constexpr u32 kDefaultRotation = 15000;   // ms
constexpr u64 kFlushAfter = 60001;        // ms of reporting time

u32 StateOf(const CCrex* crex, const ADC_ImpressionRecord& record) {
    const f32 minAngle = crex ? crex->minAngleCos : ADC_DEFAULT_MIN_ANGLE_COS;
    const i32 minSize = crex ? crex->minSize : ADC_DEFAULT_MIN_SIZE;
    return record.angle >= minAngle && record.size >= minSize && record.seen ? ADC_IMPRESSION_VALID
                                                                             : ADC_IMPRESSION_INVALID;
}

// Empties only the sample of this pump; the running sums stay, so CloseImpression can still turn
// them into a record afterwards.
void ClearSample(ImpressionAccumulator& a) {
    a.angle = 0;
    a.size = 0;
    a.screenWidth = 0;
    a.crexId = 0;
}

// A new running impression from the current sample.
void StartImpression(ImpressionAccumulator& a) {
    a.startTick = a.lastUpdateTick;
    a.angleSum = a.angle;
    a.sizeSum = a.size;
    a.count = 1;
    a.runningWidth = a.screenWidth;
    a.runningCrexId = a.crexId;
}

}  // namespace

void CInventoryElement::Update(CCrex* crex, const ADC_ImpressionRecord& record) {
    ImpressionAccumulator& a = impression;
    const u32 now = GetTickCount();
    // The signed difference copes with tick wrap-around: an update at 5000 with the previous pump
    // at 2500 gives 2500 and dumps, while a pump later than the update gives a negative value and
    // does not. A lastUpdateTick of 0 means nothing has been reported yet.
    if (a.lastUpdateTick && static_cast<i32>(a.lastUpdateTick - client.previousPumpTick) > static_cast<i32>(kDumpAfter)) {
        AdLog_Log(3, "Dumping Impression for Crex[%d] due to lack of Impression State Change Updating",
                  crex ? crex->impressionCrexId : 0);
        ClearSample(a);
        a.current = ADC_IMPRESSION_NONE;
        CloseImpression();
        // Moved on only after the close, which measures the duration up to the last accepted
        // report.
        a.lastUpdateTick = now;
        return;
    }
    if (!client.zone || status == ADC_STATUS_INVALID) {
        AdLog_Log(4, "CInventoryElement::Update error");
        return;
    }
    const u32 state = StateOf(crex, record);
    // Lower states rank better. An equal state is let through, so among equals the latest report
    // of the pump wins.
    if (a.current < state) return;  // a better report came in this pump
    a.current = state;
    a.angle = record.angle;
    a.size = record.size;
    a.screenWidth = record.screenWidth;
    a.crexId = crex ? crex->impressionCrexId : 0;
    a.rotationDuration = crex ? crex->rotationDuration : kDefaultRotation;
    a.lastUpdateTick = now;
}

// Compares this pump's best state c with the last one p. A change closes the running impression
// and starts another, a repeat adds to the sums. Coming from no reports (p is NONE) neither branch
// runs: that first sample is not summed, and the next pump with the same state starts the
// impression.
bool CInventoryElement::PumpImpressions() {
    ImpressionAccumulator& a = impression;
    const u32 c = a.current, p = a.previous;
    bool started = false, rotationDue = false, blockFull = false;
    if (c != p && p < ADC_IMPRESSION_NONE) {
        // The close must come before a.previous is updated, because the record takes its validity
        // from there. It ends at the tick where the new impression starts, so no time is lost
        // between them.
        blockFull = !CloseImpression();
        StartImpression(a);
        started = true;
    } else if (c == p && p < ADC_IMPRESSION_NONE) {
        // A close without a restart, as for a flush, leaves startTick at 0; the impression then
        // begins with the latest report.
        if (!a.startTick) {
            AdLog_Log(0, "Starting New Impression with no time");
            a.startTick = a.lastUpdateTick;
        }
        a.angleSum += a.angle;
        a.sizeSum += a.size;
        ++a.count;
        a.runningWidth = a.screenWidth;
        a.runningCrexId = a.crexId;
        // Only valid viewing counts towards rotation: started at 1000 with a duration of 15000, it
        // is due from an update at 16000.
        rotationDue = p == ADC_IMPRESSION_VALID && a.lastUpdateTick - a.startTick >= a.rotationDuration;
    }
    const u32 now = GetTickCount();
    reportingTime += now - reportingTick;
    reportingTick = now;
    // CloseImpression sets reportingTime back to 0 when it stores a record, so the time limit is
    // reached when no record has been stored for that long.
    bool flushDue = blockFull || reportingTime >= kFlushAfter;
    if (rotationDue || flushDue || !(c == p || c == ADC_IMPRESSION_NONE || started)) {
        if (!CloseImpression()) flushDue = true;
        if (rotationDue) {
            // Copies the current sample, so it has to run before ClearSample below.
            StartImpression(a);
            pendingStatus = ADC_STATUS_ROTATE_INVENTORY_ELEMENT;
        }
    }
    // The documented rule flushes at once, from the element's own step;
    // here the pump flushes once after every element has stepped (see
    // ADC_NetUpdate), because with thousands of elements due together each
    // would otherwise flush the whole zone again.
    bool flushAsked = false;
    // The status check lets one element ask for the flush; the others due in the same pump return
    // false.
    if (flushDue && client.zone && client.zone->pendingStatus != ADC_STATUS_FLUSH_ZONE) {
        AdLog_Log(2, "setting zone status to flush.");
        client.zone->pendingStatus = ADC_STATUS_FLUSH_ZONE;
        flushAsked = true;
    }
    ClearSample(a);
    a.previous = c;
    a.current = ADC_IMPRESSION_NONE;
    if (pendingStatus == ADC_STATUS_ROTATE_INVENTORY_ELEMENT) {
        // Covers a count of 0 too, which keeps the modulo below from dividing by zero.
        if (crexCount <= 1) {
            pendingStatus = ADC_STATUS_OBJECT_READY;
        } else if (restriction == 1) {
            AdLog_Log(2, "Not rotating due to zone restriction [%d]\n", restriction);
            pendingStatus = ADC_STATUS_OBJECT_READY;
        } else if (restriction == 2) {
            AdLog_Log(2, "Not rotating due to LOS restriction\n");
            pendingStatus = ADC_STATUS_OBJECT_READY;
        } else if (nextIndex == currentIndex) {
            AdLog_Log(2, "Time to rotate target [%s]\n", name ? name : "");
            // Wraps round: with 3 crexes, index 2 is followed by 0. While nextIndex already
            // differs from currentIndex, a switch is under way and the index stays.
            nextIndex = static_cast<u16>((currentIndex + 1) % crexCount);
        }
    }
    return flushAsked;
}

// False means that a record was due but found no block or no room in it. The sums are cleared
// either way.
bool CInventoryElement::CloseImpression() {
    ImpressionAccumulator& a = impression;
    bool stored = true;
    if (a.count && a.sizeSum) {
        const f64 meanAngle = a.count < 2 ? a.angleSum : a.angleSum / a.count;
        const i64 meanSize = a.sizeSum / a.count;
        // Scales the mean size to a screen 1024 wide: 128 at width 1280 gives 102. A width of 0
        // gives size 0, and then no record is made.
        const u32 size = a.runningWidth && meanSize > 0 ? static_cast<u32>(meanSize * 1024 / a.runningWidth) : 0;
        const u32 duration = a.lastUpdateTick - a.startTick;
        AdLog_Log(0, "Impression State [%d] %d %d %d %d\n", a.previous, a.runningCrexId, duration, size, a.count);
        if (duration && size) {
            if (!block) block = static_cast<ImpressionBlock*>(Adc_Calloc(1, sizeof(ImpressionBlock)));
            if (block && block->count < ADC_MAX_IMPRESSION_RECORDS) {
                ImpressionRecord& r = block->records[block->count++];
                r.crexId = a.runningCrexId;
                r.valid = a.previous == ADC_IMPRESSION_VALID ? 1 : 0;
                r.duration = duration;
                r.angle = static_cast<f32>(meanAngle);
                r.size = size;
                r.sessionTime = client.session ? client.session->Time() : 0;
                reportingTime = 0;
            } else {
                stored = false;
            }
        }
    }
    a.startTick = 0;
    a.angleSum = 0;
    a.sizeSum = 0;
    a.count = 0;
    a.runningCrexId = 0;
    a.runningWidth = 0;
    return stored;
}
