/*
 * Ties meshes to ad slots and works from three sides: the engine binds and releases surfaces, the
 * frame step drives the zone, the slots and the reports, and draws decide when downloaded media is
 * installed. All of it shares one manager object and the flags g_enabled and g_inZone. Engine
 * hooks must be set before Ads_Startup, which reads the configuration and key file through them.
 * Ads_Update pumps the client, steps the slots, reports and then counts views; draws made after it
 * supply what the next Ads_Update reports and counts.
 */
#include "adclient/admanager.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "adclient/admanager_records.h"
#include "base/format.h"

namespace {

const char kGameConfig[] = "GameData.cfg";
const char kUnknownSku[] = "** UNKNOWN SKU ID **";
const char kAdPrefix[] = "ADOBJECT-";

// Plain pointers without a destructor, so Ads_Log can still read them when the manager's
// destructor runs at program exit.
AdEngineHooks g_engine{};
AdRaceHooks g_race{};

class AdManager {
public:
    // Runs as the program ends, which it says on the log.
    ~AdManager() { Ads_Log("Bye!"); }

    u32 Init();
    u32 Shutdown();
    AdInstance* BindInstance(void* mesh, const char* name);
    void Update();
    // Every slot back to the start of its sequence and every instance's
    // measurement dropped; the bindings stay.
    void LeaveZone();
    void RequestLevelZone();
    void CountViews();
    // Puts the slot's media into the textures of every mesh bound to it.
    // The documented rule installs it only into the texture of the mesh
    // being drawn when the swap comes, then clears the ready flag; here every
    // surface of the ad takes it at that moment, because surfaces of one ad
    // need not share a texture and the others would keep their own face for
    // good.
    void Install(AdMediaSlot* slot);
    AdInstance* InstanceOf(const void* mesh);
    void Release(AdInstance* instance);

    AdMediaSlot slots[ADS_MEDIA_SLOTS];
    AdInstance instances[ADS_INSTANCES];
    u32 boundCount = 0;
    AdZoneRequest zone;
    char skuId[1024] = {};
    i32 zoneRetry = 0;
    u8 key[ADC_KEY_PACKET_SIZE] = {};
};

AdManager g_manager;
u32 g_enabled = 0;
// Set once the level's zone has been looked up, even if that failed; zone.status tells whether a
// request was accepted.
u32 g_inZone = 0;

// A missing SKU id is logged and replaced by a placeholder, and the start goes on; a missing key
// file, or one of the wrong size, ends it with 0.
u32 AdManager::Init() {
    const auto configValue = g_engine.configValue;
    if (!configValue || !configValue(kGameConfig, "SkuId", skuId, sizeof(skuId))) {
        Fmt_Copy(skuId, kUnknownSku);
        Ads_Log("** ERROR. No Sku id defined in %s **", kGameConfig);
    }
    char keyFile[260];
    if (!configValue || !configValue(kGameConfig, "KeyFile", keyFile, sizeof(keyFile))) {
        Ads_Log("** ERROR. No KeyFile defined in %s **", kGameConfig);
        return 0;
    }
    u32 size = 0;
    // A key file of another size is not a key packet.
    if (!g_engine.readFile || !g_engine.readFile(keyFile, key, sizeof(key), &size) || size != sizeof(key)) {
        Ads_Log("problem loading keyfile %s", keyFile);
        return 0;
    }
    Ads_Log("Keyfile %s loaded ok.", keyFile);
    const ADC_InitParams params{skuId, key, ADC_START_LOG_LEVELS, 0, 0};
    const u32 result = ADC_Initialise(&params);
    if (result != ADC_RESULT_SUCCESS) {
        Ads_Log("ERROR.AdClient library failed to initialize with sku ID %s. %s", skuId, ADC_GetResultText(result));
        return 0;
    }
    Ads_Log("The AdClient library initialized ok. Sku ID %s.", skuId);
    zoneRetry = 0;
    return 1;
}

u32 AdManager::Shutdown() {
    Ads_Log("Sending reset to all Add instances");
    // Releasing the instances cancels their slots' requests, so it comes before ADC_Shutdown
    // closes the session.
    for (AdInstance& instance : instances) {
        if (!instance.free) Release(&instance);
    }
    std::fputs("Sending reset to all Add media\n", stdout);
    const u32 result = ADC_Shutdown();
    if (result == ADC_RESULT_SUCCESS) {
        Ads_Log("AdClient library de-initialized.");
    } else {
        Ads_Log("AdClient library failed de-initialize. %s", ADC_GetResultText(result));
    }
    zone.status = 0;
    return result;
}

// Looks for a free instance first, so a full instance table returns null before a slot is claimed
// that no surface would ever release. A slot already holding the name is shared: two meshes named
// ADOBJECT-A use two of the 300 instances but one of the 32 slots.
AdInstance* AdManager::BindInstance(void* mesh, const char* name) {
    AdInstance* instance = nullptr;
    for (AdInstance& candidate : instances) {
        if (candidate.free) {
            instance = &candidate;
            break;
        }
    }
    if (!instance) {
        Ads_Log("* Error: Blew the ad instance budget. Increase it or lose some ad objects *");
        return nullptr;
    }
    AdMediaSlot* slot = nullptr;
    for (AdMediaSlot& candidate : slots) {
        if (!candidate.free && std::strcmp(candidate.name, name) == 0) {
            slot = &candidate;
            break;
        }
    }
    if (!slot) {
        for (AdMediaSlot& candidate : slots) {
            if (candidate.free) {
                slot = &candidate;
                break;
            }
        }
        if (!slot) {
            Ads_Log("* Error: Blew the ad media budget. Increase it or lose some ad object types *");
            return nullptr;
        }
        slot->free = 0;
        Fmt_Copy(slot->name, name);
        // A reused slot still holds the ids and state of its former ad; this starts its request
        // sequence afresh.
        slot->Reset();
    }
    *instance = AdInstance{};
    instance->free = 0;
    instance->mesh = mesh;
    instance->slot = slot;
    ++boundCount;
    return instance;
}

// Expects a bound instance, as its slot is used unchecked. The instance is marked free before the
// search below, so it does not count itself as a remaining user of the slot.
void AdManager::Release(AdInstance* instance) {
    AdMediaSlot* slot = instance->slot;
    instance->Disarm();
    instance->free = 1;
    instance->mesh = nullptr;
    instance->slot = nullptr;
    --boundCount;
    for (const AdInstance& other : instances) {
        if (!other.free && other.slot == slot) return;
    }
    // The last surface of the ad is gone: so is its slot.
    slot->Cancel();
    // Reset leaves this flag alone, so a later ad taking the slot could otherwise install the
    // former ad's media.
    slot->mediaReady = 0;
    slot->free = 1;
}

AdInstance* AdManager::InstanceOf(const void* mesh) {
    // Spares the scan of 300 entries on mesh draws while nothing is bound.
    if (boundCount == 0) return nullptr;
    for (AdInstance& instance : instances) {
        if (!instance.free && instance.mesh == mesh) return &instance;
    }
    return nullptr;
}

void AdManager::LeaveZone() {
    for (AdInstance& instance : instances) {
        if (instance.free) continue;
        instance.Disarm();
        instance.measurePending = 0;
    }
    for (AdMediaSlot& slot : slots) {
        if (slot.free) continue;
        // Cancel needs the elementId that Reset sets to 0, so the two cannot change places.
        slot.Cancel();
        slot.mediaReady = 0;
        slot.Reset();
    }
    zone.status = 0;
    // Makes the next Ads_Update look up and request the level's zone again.
    g_inZone = 0;
}

void AdManager::RequestLevelZone() {
    const char* config = g_race.trackConfig ? g_race.trackConfig() : nullptr;
    if (!config) return;
    char name[ADS_ZONE_NAME_CAPACITY];
    if (!g_engine.configValue || !g_engine.configValue(config, "ZoneName", name, sizeof(name))) {
        Ads_Log("** ERROR. No Ad Zone Name found in %s", config);
        return;
    }
    zone.RequestZone(name);
}

void AdManager::Update() {
    if (ADC_NetUpdate() != ADC_RESULT_SUCCESS) Ads_Log("ERROR. ADC_NetUpdate failed");
    if (zone.status != 1) {
        // Counts down once per update and fires on reaching 0: set to 300, it resends on the 300th
        // update after the trouble. At 0 it stays idle.
        if (zoneRetry > 0 && --zoneRetry == 0) {
            Ads_Log("Attempting retry");
            Ads_Log("Resending Zone info");
            zone.RequestZone(zone.zoneName);
        }
        return;
    }
    u32 status = ADC_STATUS_INVALID;
    const u32 result = ADC_GetStatus(zone.zoneId, &status);
    if (result != ADC_RESULT_SUCCESS) {
        Ads_Log("ERROR. Failed getting status. %s", ADC_GetResultText(result));
        return;
    }
    // Slots advance only while the zone is ready. A pending zone holds them where they are, but
    // the instances below still report.
    if (status == ADC_STATUS_OBJECT_READY) {
        for (AdMediaSlot& slot : slots) {
            if (!slot.free) slot.Step();
        }
    } else if (status != ADC_STATUS_OBJECT_PENDING) {
        zone.status = 0;
        zoneRetry = ADS_ZONE_RETRY_UPDATES;
        Ads_Log("Zone has problems. %s.", ADC_GetStatusName(status));
        Ads_Log("Will Retry soon.");
    }
    for (AdInstance& instance : instances) {
        if (!instance.free) instance.Report();
    }
}

void AdManager::Install(AdMediaSlot* slot) {
    for (AdInstance& instance : instances) {
        if (instance.free || instance.slot != slot) continue;
        const auto install = g_engine.installMedia;
        if (!install || !install(instance.mesh, slot->name, slot->media, slot->mediaSize)) {
            Ads_Log("* Ad media of %s not installed: the surface keeps its texture *", slot->name);
        }
    }
    // Cleared even when an install failed, so later draws do not retry it; the slot installs again
    // after its next TakeMedia.
    slot->mediaReady = 0;
}

void AdManager::CountViews() {
    for (AdMediaSlot& slot : slots) slot.CountView();
}

}  // namespace

void Ads_Log(const char* format, ...) {
    if (!g_engine.log) return;
    char text[512];
    va_list args;
    va_start(args, format);
    Fmt_PrintV(text, sizeof(text), format, args);
    va_end(args);
    g_engine.log(text);
}

const AdEngineHooks& Ads_EngineHooks() { return g_engine; }
const AdRaceHooks& Ads_RaceHooks() { return g_race; }

void Ads_SetEngineHooks(const AdEngineHooks* hooks) { g_engine = hooks ? *hooks : AdEngineHooks{}; }
void Ads_SetRaceHooks(const AdRaceHooks* hooks) { g_race = hooks ? *hooks : AdRaceHooks{}; }

// Sends the enter request with a client update on either side, on top of the one in Update. A
// refused request keeps the previous zoneName.
void AdZoneRequest::RequestZone(const char* name) {
    ADC_NetUpdate();
    const u32 result = ADC_EnterZone(name, &zoneId);
    ADC_NetUpdate();
    if (result != ADC_RESULT_SUCCESS) {
        Ads_Log("Requested Zone info. FAILED");
        status = 0;
        return;
    }
    // A retry passes zoneName itself, and copying the buffer onto itself is avoided.
    if (name != zoneName) Fmt_Copy(zoneName, name);
    Ads_Log("Requested Zone info. OK");
    status = 1;
}

u32 Ads_Startup() {
    const u32 started = g_manager.Init();
    if (started) {
        g_enabled = 1;
        g_inZone = 0;
    }
    return started;
}

void Ads_Shutdown() {
    if (!g_enabled) return;
    g_manager.Shutdown();
    g_inZone = 0;
}

void Ads_Update(f32) {
    if (!g_enabled) return;
    if (!g_inZone) {
        // Set whatever the outcome, so a level without a zone is not looked
        // up every frame.
        g_manager.RequestLevelZone();
        g_inZone = 1;
    }
    // Update runs first; CountViews then turns the seen flags left by the draws since the last
    // frame into swapAllowed for the coming draws, and clears them.
    g_manager.Update();
    g_manager.CountViews();
}

// Reduces a path to an ad name: "maps/x_adobject-sign.png" becomes "ADOBJECT-SIGN.PNG", dropping
// the folder and whatever precedes the prefix. Upper case makes names differing only in case share
// a slot.
u32 Ads_BindSurface(void* mesh, const char* name) {
    if (!g_enabled || !mesh || !name) return 0;
    const char* fileName = name;
    for (const char* c = name; *c; ++c) {
        if (*c == '\\' || *c == '/') fileName = c + 1;
    }
    // Done before the name is checked, so a mesh loaded again under a name that is no ad ends up
    // unbound.
    if (AdInstance* old = g_manager.InstanceOf(mesh)) g_manager.Release(old);
    // Names that do not fit are refused whole: cut short, two ads could
    // share a slot.
    char upper[1024];
    const size_t length = std::strlen(fileName);
    if (length >= sizeof(upper)) return 0;
    // Runs to length inclusive to copy the terminator. The cast to u8 keeps characters above 127
    // from reaching toupper as negative values, which it does not accept.
    for (size_t i = 0; i <= length; ++i) upper[i] = static_cast<char>(std::toupper(static_cast<u8>(fileName[i])));
    const char* adName = std::strstr(upper, kAdPrefix);
    if (!adName) return 0;
    if (std::strlen(adName) >= ADS_NAME_CAPACITY) {
        Ads_Log("* Error: ad name %s is too long *", adName);
        return 0;
    }
    // A surface bound inside a zone restarts all slots in use and has the zone requested again on
    // the next update.
    if (g_inZone) g_manager.LeaveZone();
    return g_manager.BindInstance(mesh, adName) ? 1 : 0;
}

// Unlike Ads_BindSurface this does not leave the zone: the source normally keeps the slot in use,
// so the new instance joins it at its present state.
u32 Ads_CopyBinding(void* mesh, void* instance) {
    if (!g_enabled || !instance) return 0;
    const AdInstance* source = g_manager.InstanceOf(mesh);
    if (!source) return 0;
    char name[ADS_NAME_CAPACITY];
    // Copied before the release because mesh and instance may be the same, and Release then clears
    // the source's slot pointer.
    Fmt_Copy(name, source->slot->name);
    if (AdInstance* old = g_manager.InstanceOf(instance)) g_manager.Release(old);
    return g_manager.BindInstance(instance, name) ? 1 : 0;
}

void Ads_ReportDraw(void* mesh, void* node, void* camera, void*) {
    if (!g_enabled || !g_inZone) return;
    AdInstance* instance = g_manager.InstanceOf(mesh);
    // One draw that passes the test updates all surfaces of the slot, not just the mesh being
    // drawn.
    if (instance && instance->ViewTest(node, camera)) g_manager.Install(instance->slot);
}

void Ads_ReleaseMesh(void* mesh) {
    if (AdInstance* instance = g_manager.InstanceOf(mesh)) g_manager.Release(instance);
}

// A null value is still returned after the report, so the caller has to handle it.
const void* Ads_CheckNonNull(const void* value) {
    if (!value && g_engine.error) g_engine.error(ADS_MODULE_ID, ADS_ERROR_NULL_ARGUMENT);
    return value;
}
