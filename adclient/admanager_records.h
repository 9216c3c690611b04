#pragma once
// The ad manager's records: media slots (one per ad name), instances (one
// per bound mesh) and the level's zone request.
#include "adclient/adclient.h"
#include "adclient/admanager.h"

constexpr u32 ADS_MEDIA_SLOTS = 32;
constexpr u32 ADS_INSTANCES = 300;
// Media of this size or more is refused.
constexpr u32 ADS_MEDIA_CAPACITY = 0x40000;
constexpr u32 ADS_NAME_CAPACITY = 64;
constexpr u32 ADS_ZONE_NAME_CAPACITY = 128;
// Updates before a zone in trouble is asked for again.
constexpr i32 ADS_ZONE_RETRY_UPDATES = 300;

const AdEngineHooks& Ads_EngineHooks();
const AdRaceHooks& Ads_RaceHooks();

class AdMediaSlot {
public:
    // Where the slot is in its request sequence.
    enum State : u32 {
        REQUEST_ELEMENT = 0,
        AWAIT_ELEMENT = 1,
        FAILED = 2,
        REQUEST_CREX = 3,
        AWAIT_CREX = 4,
        REQUEST_MEDIA = 6,
        AWAIT_MEDIA = 7,
        TAKE_MEDIA = 9,
        SHOWING = 13,
    };

    // One step of the request sequence.
    void Step();
    void Cancel();
    // Back to the start of the sequence.
    void Reset();
    // Keeps a copy of the media to install; 0 when it is too big.
    u32 TakeMedia(const u8* data, u32 size);
    // Counts the frames in which no surface of the slot was seen.
    void CountView();

    u8 media[ADS_MEDIA_CAPACITY];
    char name[ADS_NAME_CAPACITY];
    u32 mediaReady = 0;
    u32 free = 1;
    u32 mediaSize = 0;
    u32 seenThisFrame = 0;
    u32 unseenFrames = 0;
    u32 swapAllowed = 0;
    u32 state = REQUEST_ELEMENT;
    u32 elementId = 0;
    u32 crexId = 0;

private:
    void Fail();
    // ADC_GetStatus of id: the status, or 0 after logging a call error.
    u32 Status(u32 id, const char* callError, u32* failed);
};

class AdInstance {
public:
    // The view test of one draw of the mesh; 1 when the slot's media is to
    // be installed now.
    u32 ViewTest(void* node, void* camera);
    // Measures the frame's view and reports the impression.
    void Report();
    void Disarm() { armed = 0; }

    u32 free = 1;
    void* mesh = nullptr;
    AdMediaSlot* slot = nullptr;
    AdView view{};
    u32 measurePending = 0;
    u32 crexId = 0;
    u32 elementId = 0;
    u32 armed = 0;
    ADC_ImpressionRecord record{};
};

class AdZoneRequest {
public:
    void RequestZone(const char* zoneName);

    u32 status = 0;
    char zoneName[ADS_ZONE_NAME_CAPACITY] = {};
    u32 zoneId = 0;
};
