#pragma once
// The game session with the ad servers: its ids, the session key and the
// server's time.
#include "adclient/alloc.h"
#include "adclient/machineid.h"
#include "adclient/sessionkey.h"

class CGameSession : public AdcHeapObject {
public:
    // Generates and encrypts the session key and makes the gamer string.
    CGameSession();
    ~CGameSession();
    CGameSession(const CGameSession&) = delete;
    CGameSession& operator=(const CGameSession&) = delete;

    // Milliseconds: the server's time at the open plus the ticks since the
    // session time was first asked for.
    u64 Time();

    u32 sessionId = 0;
    u32 gamerId = 0;
    SessionKey key{};
    u8 requestFlag = 0;
    u8 opened = 0;
    u64 serverTime = 0;
    u32 localStartTick = 0;
    bool startTaken = false;
    char gamerString[ADC_GAMER_STRING_CAPACITY] = "";
};
