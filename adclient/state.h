#pragma once
// The client's one global state block.
#include "adclient/adclient.h"
#include "adclient/channel.h"

class CGameSession;
class CZone;

struct AdClientState {
    u8 initialised;
    u8 shuttingDown;
    u32 lastResult;
    u32 startFlags;
    const char* skuId;
    CGameSession* session;         // the current session
    CGameSession* startupSession;  // the one made at start-up
    CGameSession* joinedSession;   // set only by joining another session
    CZone* zone;
    CChannel* locatorChannel;
    CChannel* zoneChannel;
    CChannel* impressionChannel;
    CChannel* mediaChannel;
    u32 lastPumpTick;
    u32 previousPumpTick;
    AdcConnectionFactory connectionFactory;
};

extern AdClientState client;

// Keeps result as the last result and returns it.
u32 Adc_Result(u32 result);
// Destroys a session and clears every pointer of the state to it.
void Adc_DestroySession(CGameSession* session);
// Destroys the zone object, if any.
void Adc_DestroyZone();
// The host the locator channel reaches.
extern const char* const ADC_LOCATOR_HOST;
