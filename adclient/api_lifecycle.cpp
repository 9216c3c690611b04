// Starting, pumping and stopping the client; entering and leaving zones and
// sessions.
#include <cstring>

#include "adclient/clientclock.h"
#include "adclient/htmllog.h"
#include "adclient/job.h"
#include "adclient/objects.h"
#include "adclient/serverjobs.h"
#include "adclient/session.h"
#include "adclient/state.h"
#include "os/win32/timer.h"

namespace {

// Both limits are inclusive and leave out the terminator: a zone name of 64 characters passes, one
// of 65 is refused.
constexpr u32 kMaxSkuLength = 256;
constexpr u32 kMaxZoneNameLength = 64;
constexpr u32 kFlushInterval = 5000;  // ms between pumps that force a flush
// Client seconds a shut-down waits for its jobs before cancelling them, so
// that the game's exit never stalls on a silent server.
constexpr f64 kShutdownBound = 2.0;

// Kept outside client, because ADC_Initialise resets the whole state before it picks a factory.
// Null selects Adc_CreateWinsockConnection.
AdcConnectionFactory hostFactory = nullptr;

// Frees everything the state holds and leaves the client uninitialised.
void Teardown() {
    // Jobs go first, while the channels, sessions and objects they were created for still exist.
    Jobs_DestroyAll();
    Adc_DestroyZone();
    Channel_Destroy(client.locatorChannel);
    Channel_Destroy(client.zoneChannel);
    Channel_Destroy(client.impressionChannel);
    Channel_Destroy(client.mediaChannel);
    Adc_DestroySession(client.joinedSession);
    Adc_DestroySession(client.startupSession);
    Objects_DestroyAll();
    AdLog_Close();
    AdcConnectionFactory factory = client.connectionFactory;
    client = AdClientState{};
    client.connectionFactory = factory;
}

// Pumps with 10 ms sleeps until the job list is empty or the shut-down's
// time is up.
void PumpUntilEmpty(f64 deadline) {
    // The deadline is an absolute Adc_ClockSeconds time, so the waits of one shut-down share a
    // single budget: if the first takes 1.5 s, 0.5 s is left for the rest. It is tested only
    // between pumps, so a slow pump can overrun it.
    while (Jobs_Count() && Adc_ClockSeconds() < deadline) {
        ADC_NetUpdate();
        Sleep(10);
    }
}

void ApplyLogFlags(u32 flags) {
    AdLog_EnableAllLevels();
    // The single switches count only when ADC_START_LOG_LEVELS is set too; without it all levels
    // stay on. Level 2 has no switch here.
    if (!(flags & ADC_START_LOG_LEVELS)) return;
    const struct {
        u32 bit, level;
    } switches[] = {{ADC_START_NO_LOG_LEVEL_0, 0}, {ADC_START_NO_LOG_LEVEL_4, 4}, {ADC_START_NO_LOG_LEVEL_3, 3},
                    {ADC_START_NO_LOG_LEVEL_1, 1}};
    for (const auto& s : switches)
        if (flags & s.bit) AdLog_DisableLevel(s.level);
}

}  // namespace

void Adc_SetConnectionFactory(AdcConnectionFactory factory) { hostFactory = factory; }

u32 ADC_Initialise(const ADC_InitParams* params) {
    if (client.initialised) return Adc_Result(ADC_RESULT_INITIALISED_TWICE);
    client = AdClientState{};
    // Must be set before the first Channel_Create, which returns null without a factory.
    client.connectionFactory = hostFactory ? hostFactory : Adc_CreateWinsockConnection;
    Adc_ClockStart();
    if (!params || !params->skuId || std::strlen(params->skuId) > kMaxSkuLength || !params->keyData)
        return Adc_Result(ADC_RESULT_INVALID_PARAMETER);
    // keyData must point to at least ADC_KEY_PACKET_SIZE bytes, as its length can't be checked
    // here. The key code works on a local copy.
    u8 packet[ADC_KEY_PACKET_SIZE];
    std::memcpy(packet, params->keyData, sizeof packet);
    SessionKey_SetPublicKey(packet);
    client.skuId = params->skuId;
    client.startFlags = params->startFlags;
    ApplyLogFlags(params->startFlags);

    // Only the locator channel is opened at the start. While zoneChannel is null, ADC_EnterZone
    // makes its jobs wait for a locate job.
    client.locatorChannel = Channel_Create(ADC_LOCATOR_HOST, ADC_SERVER_PORT);
    if (!client.locatorChannel) {
        AdLog_Log(4, "Unable to initialize CMChannel manager\n");
        Teardown();
        return Adc_Result(ADC_RESULT_NETWORK_ERROR);
    }
    client.startupSession = new CGameSession;
    if (!client.startupSession) {
        Teardown();
        return Adc_Result(ADC_RESULT_UNCLASSIFIED);
    }
    // session is only an alias for the session in use: Teardown frees startupSession and
    // joinedSession, and ADC_LeaveSession points the alias back here.
    client.session = client.startupSession;
    AdLog_Log(2, "Initialized AdClient library\n");
    AdLog_Log(0, "Startup flags are 0x%x\n", client.startFlags);
    // Starting from the present tick keeps the first ADC_NetUpdate from seeing a gap of more than
    // kFlushInterval and flushing at once.
    client.lastPumpTick = client.previousPumpTick = GetTickCount();
    client.initialised = 1;
    return Adc_Result(ADC_RESULT_SUCCESS);
}

u32 ADC_Shutdown() {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    client.shuttingDown = 1;
    const f64 deadline = Adc_ClockSeconds() + kShutdownBound;
    PumpUntilEmpty(deadline);
    // A successful flush may leave new uploads in the job list, so the list is drained a second
    // time before the sessions close.
    if (ADC_Flush() == ADC_RESULT_SUCCESS) PumpUntilEmpty(deadline);
    // The result is ignored: without a joined session the call only logs and returns, which is
    // normal here.
    ADC_LeaveSession();
    // An opened session has to be closed through a job, which the next wait pumps; one that never
    // opened is simply destroyed.
    if (client.startupSession && client.startupSession->opened) {
        if (!Job_CloseSession(client.startupSession))
            AdLog_Log(4, "Unable to create CJobCloseSession for pGameSession\n");
    } else {
        Adc_DestroySession(client.startupSession);
    }
    PumpUntilEmpty(deadline);
    if (Jobs_Count()) {
        AdLog_Log(4, "Shutdown ran out of time; cancelling %u jobs\n", Jobs_Count());
        Jobs_CancelAll();
        Jobs_Pump();
    }
    Teardown();
    return Adc_Result(ADC_RESULT_SUCCESS);
}

u32 ADC_NetUpdate() {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    const u32 now = GetTickCount();
    // Measures the gap since the last pump, not since the last flush, so a game that pumps every
    // frame never flushes here. The unsigned subtraction survives the wrap of the tick count: from
    // 0xFFFFFF00 to 0x100 gives 512 ms.
    if (now - client.lastPumpTick > kFlushInterval) ADC_Flush();
    client.previousPumpTick = client.lastPumpTick;
    client.lastPumpTick = now;
    // Runs before the channels and jobs, so a status that Jobs_Pump leaves pending below is not
    // committed until the next pump.
    Objects_CommitStatuses();
    Channel_Pump(client.locatorChannel);
    // This channel and the two below may still be null; Channel_Pump skips those.
    Channel_Pump(client.zoneChannel);
    Channel_Pump(client.mediaChannel);
    Channel_Pump(client.impressionChannel);
    bool flushAsked = false;
    for (MediaObject* object = Objects_First(); object; object = object->next)
        if (object->type == ADC_TYPE_INVENTORY_ELEMENT)
            flushAsked |= static_cast<CInventoryElement*>(object)->PumpImpressions();
    // ADC_START_NO_AUTO_FLUSH holds back only this flush; the one after a long gap between pumps
    // still happens. The |= above doesn't short-circuit, so PumpImpressions runs for every element
    // even after one has asked.
    if (flushAsked && !(client.startFlags & ADC_START_NO_AUTO_FLUSH)) {
        AdLog_Log(2, "setting zone status to auto-flush..");
        ADC_Flush();
    }
    Jobs_Pump();
    return Adc_Result(ADC_RESULT_SUCCESS);
}

u32 ADC_EnterZone(const char* name, u32* zoneId) {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    if (!zoneId) return Adc_Result(ADC_RESULT_INVALID_PARAMETER);
    *zoneId = 0;
    // A bad name changes nothing, so it is refused before the old zone goes.
    const size_t length = name ? std::strlen(name) : 0;
    if (length < 1 || length > kMaxZoneNameLength) return Adc_Result(ADC_RESULT_INVALID_PARAMETER);
    ADC_NetUpdate();
    if (client.session && client.session->opened) Jobs_CancelAllButUploads();
    ADC_NetUpdate();
    // Flushed before Adc_DestroyZone, while the old zone's data is still there to send.
    ADC_Flush();
    Adc_DestroyZone();
    ADC_NetUpdate();

    // Each job made below waits for the one whose id is in dependency; 0 means no wait. On a first
    // entry the chain is locate, create session, download zone. With a zone channel and an open
    // session the download depends on nothing.
    u32 dependency = 0;
    if (!client.zoneChannel) {
        // A lookup already in the list is reused, so entering another zone before it ends doesn't
        // start a second one.
        dependency = Jobs_Find(ADC_LOCATE_JOB_NAME);
        if (!dependency) {
            CJob* locate = Job_LocateService();
            if (!locate) {
                AdLog_Log(4, "Unable to create CJobLocateService\n");
                return Adc_Result(ADC_RESULT_UNCLASSIFIED);
            }
            dependency = locate->id;
        }
    }
    if (!client.session || !client.session->opened) {
        CJob* open = client.session ? Job_CreateSession(client.session, dependency) : nullptr;
        if (!open) {
            AdLog_Log(4, "Unable to create CJobCreateSession\n");
            return Adc_Result(ADC_RESULT_UNCLASSIFIED);
        }
        dependency = open->id;
    }
    client.zone = static_cast<CZone*>(Objects_FindOrCreate(ADC_TYPE_ZONE, name));
    if (!client.zone) {
        AdLog_Log(4, "Unable to create zone\n");
        return Adc_Result(ADC_RESULT_NO_MEMORY);
    }
    // The caller's id stays 0 until this job exists, so a nonzero id means the download was
    // queued.
    if (!Job_DownloadZone(client.zone, dependency)) {
        AdLog_Log(4, "Unable to create CJobDownloadZone\n");
        return Adc_Result(ADC_RESULT_UNCLASSIFIED);
    }
    *zoneId = client.zone->id;
    ADC_NetUpdate();
    ADC_NetUpdate();
    return Adc_Result(ADC_RESULT_SUCCESS);
}

u32 ADC_LeaveSession() {
    if (!client.initialised) return Adc_Result(ADC_RESULT_NOT_INITIALISED);
    if (!client.joinedSession) {
        AdLog_Log(3, "Cant leave session if never even tried to join one\n");
        return Adc_Result(ADC_RESULT_UNCLASSIFIED);
    }
    // An opened session passes to the close job, so only the pointer is dropped here. If that job
    // can't be made, the function returns with session and zone untouched and can be called again.
    if (client.joinedSession->opened) {
        if (!Job_CloseSession(client.joinedSession)) {
            AdLog_Log(4, "Unable to create CJobCloseSession\n");
            return Adc_Result(ADC_RESULT_UNCLASSIFIED);
        }
        client.joinedSession = nullptr;  // the close job destroys it
    } else {
        Adc_DestroySession(client.joinedSession);
    }
    Adc_DestroyZone();
    // Later zone and media requests go through the start-up session again.
    client.session = client.startupSession;
    return Adc_Result(ADC_RESULT_SUCCESS);
}
