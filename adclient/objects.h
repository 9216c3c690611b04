#pragma once
// The kinds of client object the server's zone response fills.
#include "adclient/mediaobject.h"

// Thresholds of an impression when the element has no crex.
constexpr u16 ADC_DEFAULT_MIN_SIZE = 100;
constexpr f32 ADC_DEFAULT_MIN_ANGLE_COS = 0.64278f;
constexpr u32 ADC_MAX_IMPRESSION_RECORDS = 30;
constexpr u32 ADC_IMPRESSION_RECORD_SIZE = 32;

// A creative execution: one ad and its media.
class CCrex : public MediaObject {
public:
    CCrex();
    ~CCrex() override;
    // Frees or forgets the media (see the buffer-release job).
    void ReleaseMedia();

    u32 mediaSize = 0;
    char* mediaPath = nullptr;
    u8 expectedMd5[16] = {};
    u32 impressionCrexId = 0;
    u16 minSize = ADC_DEFAULT_MIN_SIZE;
    u16 rotationDuration = 0;
    f32 minAngleCos = ADC_DEFAULT_MIN_ANGLE_COS;
    u32 mediaType = 0;
    u8* media = nullptr;
    u32 mediaLength = 0;
    bool ownsMedia = false;
    bool handedOut = false;
};

// One closed impression as uploaded.
struct ImpressionRecord {
    u32 crexId;
    u16 valid;
    u32 duration;
    f32 angle;
    u32 size;
    u64 sessionTime;
};

struct ImpressionBlock {
    u16 count;
    ImpressionRecord records[ADC_MAX_IMPRESSION_RECORDS];
};

// Impression states of one report; a smaller number is better.
enum : u32 {
    ADC_IMPRESSION_VALID = 1,
    ADC_IMPRESSION_INVALID = 2,
    ADC_IMPRESSION_NONE = 3,
};

// What the element accumulates between pumps and over one impression.
struct ImpressionAccumulator {
    u32 current = ADC_IMPRESSION_NONE;   // best state reported since the last pump
    u32 previous = ADC_IMPRESSION_NONE;  // the state of the last pump
    // The sample of this pump.
    f32 angle = 0;
    i32 size = 0;
    u32 screenWidth = 0;
    u32 crexId = 0;
    u32 rotationDuration = 0;
    u32 lastUpdateTick = 0;
    // The running impression.
    u32 startTick = 0;
    f64 angleSum = 0;
    i64 sizeSum = 0;
    u32 count = 0;
    u32 runningWidth = 0;
    u32 runningCrexId = 0;
};

// An ad place of the zone, with the crexes that rotate through it.
class CInventoryElement : public MediaObject {
public:
    CInventoryElement();
    ~CInventoryElement() override;
    // Replaces the crex reference list; false when it cannot be stored.
    bool SetCrexReferences(const u32* references, u16 count);
    // The crex at an index of the list, or null.
    CCrex* CrexAt(u16 index) const;
    // Stores one report of the game.
    void Update(CCrex* crex, const struct ADC_ImpressionRecord& record);
    // The impression step of every pump; true when it set the zone's status
    // to flush.
    bool PumpImpressions();
    // Closes the running impression into a record; false when the record
    // was refused (the block is full or could not be made).
    bool CloseImpression();

    u16 crexCount = 0;
    u32* crexReferences = nullptr;
    u16 currentIndex = 0;
    u16 nextIndex = 0;
    u16 restriction = 0;  // 0 none, 1 zone, 2 line of sight
    ImpressionAccumulator impression;
    u64 reportingTime = 0;  // ms accumulated since the last stored record
    u32 reportingTick = 0;  // when it was last accumulated
    // The records, made with the first one: most places of a large zone are
    // never seen and keep none.
    ImpressionBlock* block = nullptr;
};

class CZone : public MediaObject {
public:
    CZone();
    ~CZone() override;
    bool SetElementReferences(const u32* references, u16 count);

    u16 elementCount = 0;
    u32* elementReferences = nullptr;
};
