#pragma once
// The advertising client's public interface: a flat API of plain functions.
// Every function returns a result code (ADC_RESULT_*) that is also kept as
// the client's last result. Objects (zones, inventory elements, creatives)
// are addressed by the ids the functions hand out; their statuses change
// once per ADC_NetUpdate.
#include "base/types.h"

enum : u32 {
    ADC_RESULT_SUCCESS = 0,
    ADC_RESULT_UNCLASSIFIED = 1,
    ADC_RESULT_NOT_INITIALISED = 2,
    ADC_RESULT_INITIALISED_TWICE = 3,
    ADC_RESULT_BUSY = 4,
    ADC_RESULT_NOT_IMPLEMENTED = 5,
    ADC_RESULT_INVALID_PARAMETER = 6,
    ADC_RESULT_NO_CREX = 7,
    ADC_RESULT_NO_MEMORY = 8,
    ADC_RESULT_NO_NETWORK_HARDWARE = 9,
    ADC_RESULT_NO_CONNECTION = 10,
    ADC_RESULT_NETWORK_ERROR = 11,
    ADC_RESULT_LOST_CONNECTION = 12,
    ADC_RESULT_MULTIPLE_SESSIONS = 13,
    ADC_RESULT_COUNT = 14,
};

enum : u32 {
    ADC_STATUS_INVALID = 0,
    ADC_STATUS_OBJECT_READY = 1,
    ADC_STATUS_OBJECT_PENDING = 2,
    ADC_STATUS_OBJECT_NOT_FOUND = 3,
    ADC_STATUS_NEXT_BINARY_CHUNK = 4,
    ADC_STATUS_BINARY_CHUNK_ERROR = 5,
    ADC_STATUS_ROTATE_INVENTORY_ELEMENT = 6,
    ADC_STATUS_FLUSH_ZONE = 7,
    ADC_STATUS_COUNT = 8,
};

// Start flags.
enum : u32 {
    ADC_START_NO_AUTO_FLUSH = 0x1,      // impressions are flushed only by ADC_Flush
    ADC_START_PIECEWISE_MEDIA = 0x2,    // media is handed out piece by piece
    ADC_START_LOG_LEVELS = 0x4,         // the next four bits switch log levels off
    ADC_START_NO_LOG_LEVEL_0 = 0x100,
    ADC_START_NO_LOG_LEVEL_4 = 0x200,
    ADC_START_NO_LOG_LEVEL_3 = 0x400,
    ADC_START_NO_LOG_LEVEL_1 = 0x800,
};

// Length of the RSA public key packet the client encrypts its session key
// with.
constexpr u32 ADC_KEY_PACKET_SIZE = 144;

struct ADC_InitParams {
    const char* skuId;   // at most 256 characters
    const u8* keyData;   // ADC_KEY_PACKET_SIZE bytes
    u32 startFlags;
    u32 reserved1;
    u32 reserved2;
};

// What the game measured of one ad surface in one frame.
struct ADC_ImpressionRecord {
    u32 seen;          // 0 or 1
    u32 screenWidth;   // pixels
    u32 screenHeight;  // pixels
    i32 size;
    f32 angle;         // cosine between the view and the surface
};

u32 ADC_Initialise(const ADC_InitParams* params);
// Finishes the jobs under way (within a bound of a few seconds of client
// time, after which the rest are cancelled), closes the session and stops.
u32 ADC_Shutdown();
// The per-frame pump.
u32 ADC_NetUpdate();
u32 ADC_EnterZone(const char* name, u32* zoneId);
u32 ADC_RequestInventoryElement(const char* name, u32* elementId);
u32 ADC_GetStatus(u32 id, u32* status);
u32 ADC_GetCrex(u32 elementId, u32* crexId);
u32 ADC_GetNextCrex(u32 elementId, u32* crexId);
u32 ADC_RequestMedia(u32 crexId);
// The bytes stay valid until the next ADC_NetUpdate.
u32 ADC_GetMediaData(u32 crexId, const u8** data, u32* size);
u32 ADC_UpdateImpression(u32 elementId, u32 crexId, const ADC_ImpressionRecord* record);
u32 ADC_CancelRequest(u32 id);
const char* ADC_GetObjectName(u32 id);
u32 ADC_Flush();
u32 ADC_LeaveSession();

// The last result of any call.
// The game does not call it; part of the client's interface.
u32 ADC_GetLastResult();
// The message text of a result code ("Unclassified" for unknown codes).
const char* ADC_GetResultText(u32 result);
// The name of an object status ("ADC_STATUS_INVALID" for unknown values).
const char* ADC_GetStatusName(u32 status);
// "2.6.6.0.2005Oct06.71.000000"
// The game does not call it; part of the client's interface.
const char* ADC_GetVersion();
