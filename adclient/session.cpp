/*
 * Sets up a session's key and gamer string, and extends the server's time with local ticks.
 */
#include "adclient/session.h"

#include "os/win32/timer.h"

CGameSession::CGameSession() {
    SessionKey_Generate(&key);
    Adc_MakeGamerString(gamerString);
}

CGameSession::~CGameSession() { SessionKey_Clear(&key); }

u64 CGameSession::Time() {
    u32 now = GetTickCount();
    if (!startTaken) {
        localStartTick = now;
        startTaken = true;
    }
    // The unsigned 32-bit difference stays right when the tick counter wraps once.
    return serverTime + static_cast<u32>(now - localStartTick);
}
